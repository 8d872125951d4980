#pragma once

#include <string>
#include <string_view>

namespace ombrel {

/// The separator that stands for "::" in a rewritten handler name: `function OmbScript::OnStart()`
/// becomes `function OmbScript$$OnStart()`, an ordinary global function of the same length.
inline constexpr std::string_view kJsEventSeparator = "$$";

/// Rewrites the script's own event syntax `function Item::Event(...)` into a plain function
/// declaration named Item$$Event. Strings, comments, template and regular-expression literals are
/// left alone. Line breaks are kept where they stand, so error line numbers stay those of the file.
std::string RewriteJsEventHandlers(std::string_view source);

} // namespace ombrel
