#pragma once

#include <string>

namespace ombrel {

/// Copies the file `from` to `to` byte for byte, replacing `to` when it exists (the *.SPT export
/// and import of the settings file). `to` is replaced whole or not at all. False when `from`
/// cannot be read or `to` cannot be written.
[[nodiscard]] bool CopySettingsFile(const std::string& from, const std::string& to);

} // namespace ombrel
