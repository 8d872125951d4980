#pragma once

#include <string>
#include <string_view>

namespace ombrel {

/// The directory part of an executable path: everything up to and including the last backslash,
/// failing that the last forward slash; empty when the path has neither.
std::string DirectoryOfExecutable(std::string_view exePath);

/// The settings file in a directory as DirectoryOfExecutable gives it (ending with its separator,
/// or empty): the directory followed by "Ombrel.INI".
std::string SettingsPathInDirectory(std::string_view directory);

/// Where Ombrel.INI lives: $OMBREL_INI when set and not empty; otherwise the directory of the
/// running executable + "Ombrel.INI" when that directory is writable; otherwise
/// $XDG_CONFIG_HOME/Ombrel/Ombrel.INI (default ~/.config), whose directory is created.
std::string SettingsFilePath();

/// A folder of installed programs (/usr/..., /bin, /sbin): the settings never go there, even
/// for a user who may write to it.
bool IsSystemProgramDirectory(std::string_view dir);

/// SettingsFilePath for a given program directory (ending with '/').
std::string SettingsFilePathFor(const std::string& programDirectory);

/// The directory of the running executable (from /proc/self/exe), ending with '/'. Only '/'
/// counts as a separator here, since the path is a Linux one.
std::string ProgramDirectory();

} // namespace ombrel
