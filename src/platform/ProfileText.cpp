#include "ProfileText.h"

#include <algorithm>
#include <unordered_set>

namespace ombrel {

namespace {
constexpr std::string_view kNewLine = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return LowerAscii(x) == LowerAscii(y);
    });
}

std::string LowerCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

std::string WithoutLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

std::string_view StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}
} // namespace

ProfileText::ProfileText(std::string_view text)
    : m_text(text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        std::size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) {
            line.contentEnd = line.end = text.size();
        } else {
            line.contentEnd = eol;
            line.end = eol + 1;
            if (text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n')
                line.end = eol + 2;
        }
        ParseLine(line);
        m_lines.push_back(line);
        pos = line.end;
    }

    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section)
            continue;
        if (!m_sections.empty())
            m_sections.back().endLine = i;
        m_sections.push_back({ m_lines[i].name, i, m_lines.size() });
    }
}

void ProfileText::ParseLine(Line& line) const
{
    std::string_view content = Trim(m_text.substr(line.begin, line.contentEnd - line.begin));
    if (content.empty()) {
        line.kind = Kind::Blank;
        return;
    }
    if (content.front() == '[') {
        std::size_t close = content.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            line.kind = Kind::Section;
            line.name = Trim(content.substr(1, close - 1));
            return;
        }
    }
    if (content.front() == ';')
        return;
    std::size_t eq = content.find('=');
    if (eq == std::string_view::npos)
        return;
    std::string_view name = Trim(content.substr(0, eq));
    if (name.empty())
        return;
    line.kind = Kind::Key;
    line.name = name;
    line.value = Trim(content.substr(eq + 1));
}

const ProfileText::Section* ProfileText::FindSection(std::string_view name) const
{
    name = Trim(name);
    for (const Section& s : m_sections)
        if (EqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

const ProfileText::Line* ProfileText::FindKey(const Section& section, std::string_view key) const
{
    key = Trim(key);
    for (std::size_t i = section.header + 1; i < section.endLine; ++i)
        if (m_lines[i].kind == Kind::Key && EqualsNoCase(m_lines[i].name, key))
            return &m_lines[i];
    return nullptr;
}

std::optional<std::string_view> ProfileText::Find(
    std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const Line* line = FindKey(*s, key);
    if (!line)
        return std::nullopt;
    return StripQuotes(line->value);
}

std::vector<std::string> ProfileText::SectionNames() const
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Section& s : m_sections)
        if (!s.name.empty() && seen.insert(LowerCopy(s.name)).second)
            names.emplace_back(s.name);
    return names;
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const Section* s = FindSection(section);
    if (!s)
        return names;
    std::unordered_set<std::string> seen;
    for (std::size_t i = s->header + 1; i < s->endLine; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key && seen.insert(LowerCopy(line.name)).second)
            names.emplace_back(line.name);
    }
    return names;
}

std::optional<std::string> ProfileText::WithValue(
    std::string_view section, std::string_view key, std::string_view value) const
{
    const std::string cleanSection(Trim(WithoutLineBreaks(section)));
    const std::string cleanKey(Trim(WithoutLineBreaks(key)));
    const std::string cleanValue = WithoutLineBreaks(value);
    // Such a key would read back as something else (a header, a comment, another key).
    if (cleanKey.empty() || cleanKey.front() == '[' || cleanKey.front() == ';'
        || cleanKey.find('=') != std::string::npos)
        return std::nullopt;

    std::string out;
    out.reserve(m_text.size() + cleanSection.size() + cleanKey.size() + cleanValue.size() + 8);

    const Section* s = FindSection(cleanSection);
    if (!s) {
        out.append(m_text);
        if (!m_lines.empty()) {
            const Line& last = m_lines.back();
            if (last.contentEnd == last.end)
                out.append(kNewLine);
            if (last.kind != Kind::Blank)
                out.append(kNewLine);
        }
        out.append("[").append(cleanSection).append("]").append(kNewLine);
        out.append(cleanKey).append("=").append(cleanValue).append(kNewLine);
        return out;
    }

    if (const Line* line = FindKey(*s, cleanKey)) {
        out.append(m_text.substr(0, line->begin));
        out.append(line->name).append("=").append(cleanValue);
        out.append(m_text.substr(line->contentEnd));
        return out;
    }

    std::size_t after = s->header;
    for (std::size_t i = s->header + 1; i < s->endLine; ++i)
        if (m_lines[i].kind != Kind::Blank)
            after = i;
    const Line& anchor = m_lines[after];
    out.append(m_text.substr(0, anchor.end));
    if (anchor.contentEnd == anchor.end)
        out.append(kNewLine);
    out.append(cleanKey).append("=").append(cleanValue).append(kNewLine);
    out.append(m_text.substr(anchor.end));
    return out;
}

std::string ProfileText::WithoutKey(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::string(m_text);
    key = Trim(key);
    std::string out;
    out.reserve(m_text.size());
    std::size_t copied = 0;
    for (std::size_t i = s->header + 1; i < s->endLine; ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Kind::Key || !EqualsNoCase(line.name, key))
            continue;
        out.append(m_text.substr(copied, line.begin - copied));
        copied = line.end;
    }
    out.append(m_text.substr(copied));
    return out;
}

std::string ProfileText::WithoutSection(std::string_view section) const
{
    section = Trim(section);
    std::string out;
    out.reserve(m_text.size());
    std::size_t copied = 0;
    for (const Section& s : m_sections) {
        if (!EqualsNoCase(s.name, section))
            continue;
        std::size_t from = m_lines[s.header].begin;
        std::size_t to = s.endLine < m_lines.size() ? m_lines[s.endLine].begin : m_text.size();
        out.append(m_text.substr(copied, from - copied));
        copied = to;
    }
    out.append(m_text.substr(copied));
    return out;
}

} // namespace ombrel
