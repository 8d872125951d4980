#pragma once

#include <string>
#include <string_view>

namespace ombrel {

/// The directory part of an executable path: everything up to and including the last backslash,
/// failing that the last forward slash; empty when the path has neither.
std::string DirectoryOfExecutable(std::string_view exePath);

/// Where Ombrel.INI lives: $OMBREL_INI when set and not empty; otherwise the directory of the
/// running executable + "Ombrel.INI" when that directory is writable; otherwise
/// $XDG_CONFIG_HOME/Ombrel/Ombrel.INI (default ~/.config), whose directory is created.
std::string SettingsFilePath();

/// The directory of the running executable (from /proc/self/exe), ending with '/'.
std::string ProgramDirectory();

} // namespace ombrel
