#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

class ProfileEdit;

/// An INI file with the semantics of the Windows private-profile calls.
///
/// Every call reads (and every write, or batch of writes, rewrites) the file on disk, so several
/// objects naming the same path always agree; a read that finds the file unchanged since the last
/// one (same inode, size and times) reuses the text it parsed then. Sections and keys are matched
/// without regard to letter case (ASCII);
/// of duplicate sections or keys the first one counts. Values are trimmed (spaces, tabs) and one
/// pair of enclosing quotes ("..." or '...') is stripped on read; a value ends at a NUL byte as
/// it would in a C buffer. A write updates the key in place or appends it after the last
/// non-blank line of its section; a new section goes to the end of the file. Lines the call does
/// not change are kept byte for byte; line ends written are CR LF. Bytes are never re-encoded
/// (values are ANSI text).
///
/// A line break cannot be stored in an INI line, so writes drop CR and LF from section names,
/// keys and values. A file that exists but cannot be read gives the defaults and is never
/// written. Writes replace the file through a new file in the same directory, so a failed write
/// leaves the old content in place (ProfileText.h has the exact line rules).
///
/// Several writes that belong together (one save step) go through a Batch: the file is read and
/// parsed once, the writes are applied in their order, and the file is replaced once, with the
/// same bytes as the writes one by one would give.
class ProfileFile {
public:
    class Batch;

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

    /// The value as GetString reads it, or no value when the file, section or key is missing.
    std::optional<std::string> FindString(
        std::string_view section, std::string_view key, std::size_t bufferSize = 255) const;

    /// WritePrivateProfileString with a value. False when the file could not be read or written
    /// (it is then unchanged), and for a key that would not read back as itself (empty, starting
    /// with '[' or ';', or holding '=').
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Convenience: writes the decimal text of `value`.
    bool WriteInt(std::string_view section, std::string_view key, int value);

    /// WritePrivateProfileString with a null key: removes the section with all its lines (every
    /// section of that name, so that none of them shows up again). True also when there was none.
    bool DeleteSection(std::string_view section);
    /// WritePrivateProfileString with a null value: removes the key (each line of it in the
    /// section). True also when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);

    /// GetPrivateProfileSectionNames into a buffer of `bufferSize` bytes: all section names in
    /// file order, each once, as far as they fit (each name plus its terminating NUL, one more NUL
    /// at the end). A name that does not fit whole is left out rather than cut.
    std::vector<std::string> SectionNames(std::size_t bufferSize = 32768) const;

    /// The key names of one section in file order, each once.
    std::vector<std::string> KeyNames(std::string_view section) const;

    /// Removes the temporary files that a write killed half way left beside the file (those of a
    /// process that no longer runs). Called once at start-up.
    void RemoveStaleTemporaryFiles() const;

private:
    struct Snapshot;
    /// The parsed text for reads; read again whenever the file's identity, size or times differ
    /// from the last read, so every read still sees the file as it is on disk.
    const Snapshot& Current() const;

    std::string m_path;
    mutable std::shared_ptr<const Snapshot> m_snapshot;
};

/// The writes of one save step, applied to the file when the batch ends (or at Commit). Reads
/// through the ProfileFile see the writes once they are committed.
class ProfileFile::Batch {
public:
    explicit Batch(ProfileFile& file);
    /// Commits what is not committed yet.
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    /// As ProfileFile's calls of the same names; false when the file could not be read (the
    /// batch then writes nothing) or the key cannot be stored.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteSection(std::string_view section);
    bool DeleteKey(std::string_view section, std::string_view key);

    /// Replaces the file when the writes changed it. False when it could not be read or
    /// written (it is then unchanged). Later writes start a new step.
    bool Commit();

private:
    /// The text being edited, read when the step's first write comes; none when unreadable.
    ProfileEdit* Edit();

    ProfileFile& m_file;
    std::unique_ptr<ProfileEdit> m_edit;
    bool m_read = false;
};

} // namespace ombrel
