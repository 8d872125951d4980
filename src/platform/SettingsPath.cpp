#include "SettingsPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace ombrel {

std::string DirectoryOfExecutable(std::string_view exePath)
{
    auto pos = exePath.rfind('\\');
    if (pos == std::string_view::npos)
        pos = exePath.rfind('/');
    if (pos == std::string_view::npos)
        return {};
    return std::string(exePath.substr(0, pos + 1));
}

std::string ProgramDirectory()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path())
        return "./";
    // Only '/' separates here: a backslash is an ordinary byte of a Linux file name.
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string SettingsPathInDirectory(std::string_view directory)
{
    return std::string(directory) + "Ombrel.INI";
}

std::string SettingsFilePath()
{
    return SettingsFilePathFor(ProgramDirectory());
}

bool IsSystemProgramDirectory(std::string_view dir)
{
    // An installed program lives in folders the package system owns; root may write there, but
    // user settings do not belong among the package's files.
    for (const std::string_view prefix : { "/usr/", "/bin/", "/sbin/" })
        if (dir.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

std::string SettingsFilePathFor(const std::string& dir)
{
    if (const char* env = std::getenv("OMBREL_INI"); env && *env)
        return env;

    if (!dir.empty() && !IsSystemProgramDirectory(dir) && ::access(dir.c_str(), W_OK) == 0)
        return SettingsPathInDirectory(dir);

    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = ".config";
    config /= "Ombrel";
    std::error_code ec;
    std::filesystem::create_directories(config, ec);
    return (config / "Ombrel.INI").string();
}

} // namespace ombrel
