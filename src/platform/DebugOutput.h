#pragma once

#include <functional>
#include <string_view>

namespace ombrel {

/// Low-level diagnostics ("Open: ...", "ERROR: ..."): written to stderr as they are, with a line
/// end added when the text has none.
void DebugOutput(std::string_view text);

/// Tests install a sink to see the diagnostics; an empty function restores stderr.
/// The sink may be called from any thread.
using DebugSink = std::function<void(std::string_view)>;
void SetDebugSink(DebugSink sink);

} // namespace ombrel
