/*
 * Gives tests a scratch directory that lasts as long as its TempDir object, and helpers that write
 * and read whole files byte for byte. The last function combines them to probe ProfileFile with a
 * small hand-written file.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProfileFile.h"

namespace ombrel::test {

/// A fresh directory under the system temp dir, removed with its contents at the end.
class TempDir {
public:
    // mkdtemp replaces the X characters in place, so it needs a writable string. If it fails,
    // m_path stays empty.
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ombrel-send-XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            m_path = tmpl;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Whether ProfileFile reads back a file written by hand.
inline bool ProfileFileReadsFiles()
{
    TempDir dir;
    const std::string ini = dir.File("probe.ini");
    WriteFile(ini, "[S]\r\nK=v\r\n");
    return ProfileFile(ini).GetString("S", "K", "") == "v";
}

} // namespace ombrel::test
