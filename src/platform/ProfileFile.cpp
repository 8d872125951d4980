// FIXME: placeholder until the private-profile implementation lands.
#include "ProfileFile.h"

namespace ombrel {

ProfileFile::ProfileFile(std::string path)
    : m_path(std::move(path))
{
}

std::string ProfileFile::GetString(std::string_view, std::string_view, std::string_view def,
    std::size_t bufferSize) const
{
    return std::string(def.substr(0, bufferSize ? bufferSize - 1 : 0));
}

int ProfileFile::GetInt(std::string_view, std::string_view, int def) const { return def; }
bool ProfileFile::WriteString(std::string_view, std::string_view, std::string_view) { return false; }
bool ProfileFile::WriteInt(std::string_view s, std::string_view k, int v)
{
    return WriteString(s, k, std::to_string(v));
}
bool ProfileFile::DeleteSection(std::string_view) { return false; }
bool ProfileFile::DeleteKey(std::string_view, std::string_view) { return false; }
std::vector<std::string> ProfileFile::SectionNames(std::size_t) const { return {}; }
std::vector<std::string> ProfileFile::KeyNames(std::string_view) const { return {}; }

} // namespace ombrel
