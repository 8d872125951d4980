#include "ProfileFile.h"

#include <cstdint>
#include <sys/stat.h>

#include "platform/FileBytes.h"
#include "platform/ProfileText.h"

namespace ombrel {

struct ProfileFile::Snapshot {
    bool exists = false;
    struct stat status {};
    std::string text; ///< empty when the file is missing or unreadable (reads give defaults)
    ProfileText parsed { std::string_view() };

    bool SameFile(const struct stat& s) const
    {
        return exists && s.st_dev == status.st_dev && s.st_ino == status.st_ino
            && s.st_size == status.st_size && s.st_mtim.tv_sec == status.st_mtim.tv_sec
            && s.st_mtim.tv_nsec == status.st_mtim.tv_nsec && s.st_ctim.tv_sec == status.st_ctim.tv_sec
            && s.st_ctim.tv_nsec == status.st_ctim.tv_nsec;
    }
};

const ProfileFile::Snapshot& ProfileFile::Current() const
{
    struct stat s {};
    const bool exists = ::stat(m_path.c_str(), &s) == 0;
    if (m_snapshot && exists && m_snapshot->SameFile(s))
        return *m_snapshot;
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
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, bufferSize ? bufferSize - 1 : 0));
}

/// Leading blanks, an optional sign, then the decimal digits as far as they go; the number
/// wraps at 32 bits like the Windows conversion does.
int LeadingInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::uint32_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

/// Reads the file, applies `edit` to its text and writes the result back when it changed.
template <typename Edit> bool EditFile(const std::string& path, Edit edit)
{
    std::string text;
    if (ReadFileBytes(path, text) == ReadStatus::Failed)
        return false;
    std::optional<std::string> changed = edit(ProfileText(text));
    if (!changed)
        return false;
    if (*changed == text)
        return true;
    return ReplaceFileBytes(path, *changed);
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
    m_snapshot.reset();
    return EditFile(m_path, [&](const ProfileText& t) { return t.WithValue(section, key, value); });
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool ProfileFile::DeleteSection(std::string_view section)
{
    m_snapshot.reset();
    return EditFile(m_path, [&](const ProfileText& t) {
        return std::optional<std::string>(t.WithoutSection(section));
    });
}

bool ProfileFile::DeleteKey(std::string_view section, std::string_view key)
{
    m_snapshot.reset();
    return EditFile(m_path, [&](const ProfileText& t) {
        return std::optional<std::string>(t.WithoutKey(section, key));
    });
}

std::vector<std::string> ProfileFile::SectionNames(std::size_t bufferSize) const
{
    std::vector<std::string> names = Current().parsed.SectionNames();
    // The buffer holds each name with its NUL and one closing NUL.
    std::size_t used = 1;
    std::size_t fit = 0;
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
