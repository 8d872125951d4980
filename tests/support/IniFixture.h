#pragma once

#include <string>

#include "platform/ProfileFile.h"
#include "support/TempDir.h"

namespace ombrel::test {

/// A settings file "Ombrel.INI" in a fresh temporary directory.
class TempIni {
public:
    const std::string& Dir() const { return m_dir.Path(); }
    std::string Path() const { return m_dir.File("Ombrel.INI"); }
    /// Another file next to the settings file.
    std::string File(const std::string& name) const { return m_dir.File(name); }
    void Write(const std::string& text) const { WriteBytes(Path(), text); }
    std::string Read() const { return ReadBytes(Path()); }

private:
    TempDir m_dir;
};

/// Whether ProfileFile reads back a file written by hand; tests that need real INI files
/// check it first so that a broken reader shows up as one clear failure.
inline bool ProfileFileReadsFiles()
{
    TempDir dir;
    const std::string ini = dir.Write("probe.ini", "[S]\r\nK=v\r\n");
    return ProfileFile(ini).GetString("S", "K", "") == "v";
}

} // namespace ombrel::test
