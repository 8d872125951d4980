#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// An INI file with the semantics of the Windows private-profile calls.
///
/// Every call reads (and every write rewrites) the file on disk, so several objects naming the
/// same path always agree. Sections and keys are matched without regard to letter case; values are
/// trimmed and one pair of enclosing quotes is stripped on read. A write updates the key in place
/// or appends it at the end of its section; a new section goes to the end of the file. Lines the
/// call does not change are kept byte for byte; line ends written are CR LF. Bytes are never
/// re-encoded (values are ANSI text).
class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return m_path; }

    /// GetPrivateProfileString into a buffer of `bufferSize` bytes: at most bufferSize - 1
    /// characters of the value come back. A missing file, section or key gives `defaultValue`
    /// (also cut to the buffer).
    std::string GetString(std::string_view section, std::string_view key,
        std::string_view defaultValue, std::size_t bufferSize = 255) const;

    /// GetPrivateProfileInt: the leading decimal digits of the value (an optional sign first);
    /// a value without leading digits gives 0, a missing key `defaultValue`.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    /// WritePrivateProfileString with a value. False when the file could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Convenience: writes the decimal text of `value`.
    bool WriteInt(std::string_view section, std::string_view key, int value);

    /// WritePrivateProfileString with a null key: removes the section with all its lines.
    bool DeleteSection(std::string_view section);
    /// WritePrivateProfileString with a null value: removes one key.
    bool DeleteKey(std::string_view section, std::string_view key);

    /// GetPrivateProfileSectionNames into a buffer of `bufferSize` bytes: all section names in
    /// file order, as far as they fit (each name plus its terminating NUL, one more NUL at the end).
    std::vector<std::string> SectionNames(std::size_t bufferSize = 32768) const;

    /// The key names of one section in file order.
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    std::string m_path;
};

} // namespace ombrel
