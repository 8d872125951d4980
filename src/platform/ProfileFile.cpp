/*
 * Serves reads from a parsed copy of the file and sends writes through a batch that edits the text
 * in memory and replaces the file once. A read checks the file's status first and parses again
 * when it differs from the stored one. A single write is a batch of one, so both ways share the
 * same rules. The first edit and the commit each drop the parsed copy, so the next read goes back
 * to disk.
 */
#include "ProfileFile.h"

#include <cstdint>
#include <sys/stat.h>

#include "platform/DecimalText.h"
#include "platform/FileBytes.h"
#include "platform/ProfileEdit.h"
#include "platform/ProfileText.h"

namespace ombrel {

struct ProfileFile::Snapshot {
    bool exists = false;
    struct stat status { };
    std::string text; ///< empty when the file is missing or unreadable (reads give defaults)
    ProfileText parsed { std::string_view() };

    // A replacement by rename shows as another inode, a write in place as another size or time.
    // The change time is compared too, because the modification time can be set back by a program.
    // A snapshot of a missing file never matches.
    bool SameFile(const struct stat& s) const
    {
        return exists && s.st_dev == status.st_dev && s.st_ino == status.st_ino
            && s.st_size == status.st_size && s.st_mtim.tv_sec == status.st_mtim.tv_sec
            && s.st_mtim.tv_nsec == status.st_mtim.tv_nsec
            && s.st_ctim.tv_sec == status.st_ctim.tv_sec
            && s.st_ctim.tv_nsec == status.st_ctim.tv_nsec;
    }
};

const ProfileFile::Snapshot& ProfileFile::Current() const
{
    struct stat s { };
    // The status is taken before the content, so a write that falls between the two leaves the
    // older status stored, and the next read can see the difference.
    const bool exists = ::stat(m_path.c_str(), &s) == 0;
    if (m_snapshot && exists && m_snapshot->SameFile(s))
        return *m_snapshot;
    m_snapshot.reset(); // so that a large file is never held twice
    auto next = std::make_shared<Snapshot>();
    next->exists = exists;
    next->status = s;
    if (exists && ReadFileBytes(m_path, next->text) != ReadStatus::Ok)
        next->text.clear();
    next->parsed = ProfileText(next->text);
    m_snapshot = std::move(next);
    return *m_snapshot;
}

namespace {

std::string CutToBuffer(std::string_view value, std::size_t bufferSize)
{
    // Cut at the NUL first, then to the buffer: size 255 leaves at most 254 characters, and size 0
    // or 1 leaves none.
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, bufferSize ? bufferSize - 1 : 0));
}

/// Leading blanks, an optional sign, then the decimal digits as far as they go; the number
/// wraps at 32 bits like the Windows conversion does.
int LeadingInteger(std::string_view s)
{
    return ReadLeadingDecimal(s, { LeadingSpace::Blanks }).Wrapped32();
}

} // namespace

ProfileFile::ProfileFile(std::string path)
    : m_path(std::move(path))
{ }

std::optional<std::string> ProfileFile::FindString(
    std::string_view section, std::string_view key, std::size_t bufferSize) const
{
    std::optional<std::string_view> value = Current().parsed.Find(section, key);
    if (!value)
        return std::nullopt;
    // Copies the found bytes, so the caller's string does not depend on a snapshot that a later
    // call may replace.
    return CutToBuffer(*value, bufferSize);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
    std::string_view defaultValue, std::size_t bufferSize) const
{
    std::optional<std::string> value = FindString(section, key, bufferSize);
    return value ? std::move(*value) : CutToBuffer(defaultValue, bufferSize);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    // An empty value counts as missing, as with GetPrivateProfileInt.
    std::optional<std::string> value = FindString(section, key);
    if (!value || value->empty())
        return defaultValue;
    return LeadingInteger(*value);
}

bool ProfileFile::WriteString(
    std::string_view section, std::string_view key, std::string_view value)
{
    Batch batch(*this);
    const bool ok = batch.WriteString(section, key, value);
    // Commit comes first so that it runs even when the key was refused; with nothing edited it
    // leaves the file alone.
    return batch.Commit() && ok;
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool ProfileFile::DeleteSection(std::string_view section)
{
    Batch batch(*this);
    const bool ok = batch.DeleteSection(section);
    return batch.Commit() && ok;
}

bool ProfileFile::DeleteKey(std::string_view section, std::string_view key)
{
    Batch batch(*this);
    const bool ok = batch.DeleteKey(section, key);
    return batch.Commit() && ok;
}

void ProfileFile::RemoveStaleTemporaryFiles() const
{
    RemoveStaleReplaceFiles(m_path);
}

ProfileFile::Batch::Batch(ProfileFile& file)
    : m_file(file)
{ }

// The result is lost here, so a caller that must know whether the write worked calls Commit
// itself. The ProfileFile must outlive the batch, which holds a reference to it.
ProfileFile::Batch::~Batch()
{
    (void)Commit();
}

ProfileEdit* ProfileFile::Batch::Edit()
{
    if (!m_read) {
        // Set before the read, so after a failure the remaining writes of the step fail at once
        // instead of trying again.
        m_read = true;
        // The parsed text for reads is stale once this step writes; it goes now, so that a
        // large file is not held twice.
        m_file.m_snapshot.reset();
        std::string text;
        // A missing file counts as empty text, which lets the first write create it. Only Failed
        // leaves no editor, and this keeps an unreadable file from being overwritten.
        if (ReadFileBytes(m_file.m_path, text) != ReadStatus::Failed)
            m_edit = std::make_unique<ProfileEdit>(std::move(text));
    }
    return m_edit.get();
}

bool ProfileFile::Batch::WriteString(
    std::string_view section, std::string_view key, std::string_view value)
{
    ProfileEdit* edit = Edit();
    return edit && edit->SetValue(section, key, value);
}

bool ProfileFile::Batch::WriteInt(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool ProfileFile::Batch::DeleteSection(std::string_view section)
{
    ProfileEdit* edit = Edit();
    if (!edit)
        return false;
    // Reports success whether or not the section was there; Commit then sees an unchanged text and
    // writes nothing.
    edit->RemoveSection(section);
    return true;
}

bool ProfileFile::Batch::DeleteKey(std::string_view section, std::string_view key)
{
    ProfileEdit* edit = Edit();
    if (!edit)
        return false;
    edit->RemoveKey(section, key);
    return true;
}

bool ProfileFile::Batch::Commit()
{
    if (!m_read)
        return true;
    // Reset before anything can fail, so a second Commit or the destructor does not repeat the
    // step, and a later write reads the file afresh.
    m_read = false;
    const std::unique_ptr<ProfileEdit> edit = std::move(m_edit);
    // A read took place but gave no editor, so the step's writes were lost and the caller is told.
    if (!edit)
        return false;
    m_file.m_snapshot.reset();
    if (!edit->Edited())
        return true;
    const std::string text = edit->Text();
    // Edits can cancel out or set the value already there; the file then keeps its inode and
    // times, and is not rewritten.
    if (text == edit->Original())
        return true;
    return ReplaceFileBytes(m_file.m_path, text);
}

std::vector<std::string> ProfileFile::SectionNames(std::size_t bufferSize) const
{
    std::vector<std::string> names = Current().parsed.SectionNames();
    // The buffer holds each name with its NUL and one closing NUL.
    std::size_t used = 1;
    std::size_t fit = 0;
    // Stops at the first name that does not fit, even if a shorter one follows. With "ab" and
    // "cde" the need is 1 + 3 + 4 = 8 bytes: a buffer of 8 returns both, one of 7 only "ab".
    for (; fit < names.size(); ++fit) {
        if (used + names[fit].size() + 1 > bufferSize)
            break;
        used += names[fit].size() + 1;
    }
    names.resize(fit);
    return names;
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const
{
    return Current().parsed.KeyNames(section);
}

} // namespace ombrel
