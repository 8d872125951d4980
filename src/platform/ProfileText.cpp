/*
 * Reads an INI text in place: the constructor cuts it into section spans and sorts their indices
 * by name, while a section's keys are parsed and sorted only when a lookup first needs them. Find
 * locates the section and then the key by binary search, ignoring letter case. The values it
 * returns are views into the caller's text, whereas the name lists are copies. KeysOf is const yet
 * fills the shared m_keys cache.
 */
#include "ProfileText.h"

#include <algorithm>
#include <numeric>

#include "platform/AsciiText.h"

namespace ombrel {

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view StripQuotes(std::string_view v)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one; a
    // mismatched pair such as "a' stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

ProfileLine ProfileLine::Parse(std::string_view line)
{
    ProfileLine out;
    const std::string_view content = TrimBlanks(line);
    if (content.empty()) {
        out.kind = Kind::Blank;
        return out;
    }
    // The last ']' closes the header, so "[a]b] x" names the section "a]b" and "[]" gives an empty
    // name. Without any ']' the line falls through and can still be a key: "[a=b" has the name
    // "[a".
    if (content.front() == '[') {
        const std::size_t close = content.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            out.kind = Kind::Section;
            out.name = TrimBlanks(content.substr(1, close - 1));
            return out;
        }
    }
    if (content.front() == ';')
        return out;
    // The first '=' splits the line, so "a=b=c" is the key "a" with the value "b=c".
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos)
        return out;
    const std::string_view name = TrimBlanks(content.substr(0, eq));
    if (name.empty())
        return out;
    out.kind = Kind::Key;
    out.name = name;
    out.value = TrimBlanks(content.substr(eq + 1));
    return out;
}

std::size_t ProfileLine::End(std::string_view text, std::size_t pos, std::size_t& contentEnd)
{
    const std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string_view::npos) {
        contentEnd = text.size();
        return text.size();
    }
    contentEnd = eol;
    // CR LF counts as one line end: for "a\r\nb" and pos 0, contentEnd is 1 and the result 3. The
    // result lies beyond any pos inside the text, which lets the scanning loops finish.
    if (text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n')
        return eol + 2;
    return eol + 1;
}

namespace {
bool LessNoCase(std::string_view a, std::string_view b)
{
    return AsciiCompareNoCase(a, b) < 0;
}
} // namespace

ProfileText::ProfileText(std::string_view text)
    : m_text(text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t contentEnd = 0;
        const std::size_t end = ProfileLine::End(text, pos, contentEnd);
        // Only headers are indexed here; a quick look at the first byte skips most lines.
        const std::size_t first = text.find_first_not_of(" \t", pos);
        // On a blank line the search runs on to the line end or further, or gives npos; the
        // comparison with contentEnd then fails, so a '[' on a later line is not taken for this
        // one.
        if (first < contentEnd && text[first] == '[') {
            const ProfileLine line = ProfileLine::Parse(text.substr(pos, contentEnd - pos));
            if (line.kind == ProfileLine::Kind::Section) {
                // A section reaches to the end of the text until the next header cuts it short.
                if (!m_sections.empty())
                    m_sections.back().end = pos;
                m_sections.push_back({ line.name, pos, text.size() });
            }
        }
        pos = end;
    }
    m_sections.shrink_to_fit();
    m_byName.resize(m_sections.size());
    std::iota(m_byName.begin(), m_byName.end(), 0u);
    // Stability keeps sections of equal name in file order, so lower_bound lands on the first. For
    // Main, Com, MAIN m_byName becomes 1, 0, 2, and a search for "main" returns index 0.
    std::stable_sort(m_byName.begin(), m_byName.end(), [this](std::uint32_t a, std::uint32_t b) {
        return LessNoCase(m_sections[a].name, m_sections[b].name);
    });
}

std::optional<std::size_t> ProfileText::FindSection(std::string_view name) const
{
    name = TrimBlanks(name);
    auto it = std::lower_bound(m_byName.begin(), m_byName.end(), name,
        [this](std::uint32_t s, std::string_view n) { return LessNoCase(m_sections[s].name, n); });
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name.
    if (it == m_byName.end() || !AsciiEqualNoCase(m_sections[*it].name, name))
        return std::nullopt;
    return *it;
}

// The returned reference stays valid when other sections are added later, since unordered_map does
// not move its elements.
const ProfileText::Keys& ProfileText::KeysOf(std::size_t section) const
{
    auto found = m_keys.find(section);
    if (found != m_keys.end())
        return found->second;
    Keys keys;
    const Span& span = m_sections[section];
    std::size_t contentEnd = 0;
    std::size_t pos = ProfileLine::End(m_text, span.begin, contentEnd); // after the header
    while (pos < span.end) {
        const std::size_t end = ProfileLine::End(m_text, pos, contentEnd);
        const ProfileLine line = ProfileLine::Parse(m_text.substr(pos, contentEnd - pos));
        if (line.kind == ProfileLine::Kind::Key)
            keys.inFileOrder.push_back({ line.name, line.value });
        pos = end;
    }
    // Sorted by name with the file order kept among equal names; then only the first of each
    // name stays, in file order again.
    std::vector<std::uint32_t> order(keys.inFileOrder.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return LessNoCase(keys.inFileOrder[a].name, keys.inFileOrder[b].name);
    });
    std::vector<std::uint32_t> firsts;
    // Keys b, a, B, c give the order 1, 0, 2, 3, and firsts becomes 1, 0, 3 because B equals its
    // neighbour b.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0
            || !AsciiEqualNoCase(
                keys.inFileOrder[order[i]].name, keys.inFileOrder[order[i - 1]].name))
            firsts.push_back(order[i]);
    }
    std::vector<std::uint32_t> fileOrder = firsts;
    std::sort(fileOrder.begin(), fileOrder.end());
    std::vector<Key> kept;
    kept.reserve(fileOrder.size());
    // Dropping duplicates shifts positions, so this maps an old index to its place in kept. In the
    // example 0, 1, 3 become 0, 1, 2, and byName ends as 1, 0, 2. The slots of dropped keys are
    // never read.
    std::vector<std::uint32_t> newIndex(keys.inFileOrder.size());
    for (std::uint32_t old : fileOrder) {
        newIndex[old] = static_cast<std::uint32_t>(kept.size());
        kept.push_back(keys.inFileOrder[old]);
    }
    keys.byName.reserve(firsts.size());
    for (std::uint32_t old : firsts)
        keys.byName.push_back(newIndex[old]);
    keys.inFileOrder = std::move(kept);
    return m_keys.emplace(section, std::move(keys)).first->second;
}

std::optional<std::string_view> ProfileText::Find(
    std::string_view section, std::string_view key) const
{
    const std::optional<std::size_t> s = FindSection(section);
    if (!s)
        return std::nullopt;
    const Keys& keys = KeysOf(*s);
    key = TrimBlanks(key);
    auto it = std::lower_bound(
        keys.byName.begin(), keys.byName.end(), key, [&](std::uint32_t k, std::string_view n) {
            return LessNoCase(keys.inFileOrder[k].name, n);
        });
    if (it == keys.byName.end() || !AsciiEqualNoCase(keys.inFileOrder[*it].name, key))
        return std::nullopt;
    // The value was trimmed before its quotes go, so blanks inside the quotes survive. A key with
    // an empty value still returns a value, unlike a missing key.
    return StripQuotes(keys.inFileOrder[*it].value);
}

std::vector<std::string> ProfileText::SectionNames() const
{
    // The first spelling of each name, in file order.
    std::vector<std::uint32_t> firsts;
    for (std::size_t i = 0; i < m_byName.size(); ++i) {
        const std::string_view name = m_sections[m_byName[i]].name;
        if (name.empty())
            continue;
        // Equal names are neighbours in m_byName, earliest first, so comparing with the previous
        // entry is enough; the sort below restores file order.
        if (i == 0 || !AsciiEqualNoCase(name, m_sections[m_byName[i - 1]].name))
            firsts.push_back(m_byName[i]);
    }
    std::sort(firsts.begin(), firsts.end());
    std::vector<std::string> names;
    names.reserve(firsts.size());
    for (std::uint32_t s : firsts)
        names.emplace_back(m_sections[s].name);
    return names;
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const std::optional<std::size_t> s = FindSection(section);
    if (!s)
        return names;
    for (const Key& key : KeysOf(*s).inFileOrder)
        names.emplace_back(key.name);
    return names;
}

} // namespace ombrel
