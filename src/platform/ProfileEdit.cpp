/*
 * Applies edits to an INI text as a list of blocks, one for the lines before the first header and
 * one per section. An untouched block stays a range of the original text; the first edit that
 * needs its lines splits it, and from then on the line list stands for it. Lines are views into
 * the original text or into strings kept by the object, so an edit swaps a view instead of
 * shifting text. Joining the blocks that are not removed, in order, yields the result.
 */
#include "ProfileEdit.h"

#include "platform/AsciiText.h"

namespace ombrel {

namespace {
// Views of this literal stay valid for the whole run, so a blank line made from it needs no owned
// copy.
constexpr std::string_view kNewLine = "\r\n";

std::string WithoutLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}
} // namespace

ProfileEdit::ProfileEdit(std::string text)
    : m_base(std::move(text))
    , m_index(m_base)
{
    const auto& sections = m_index.Sections();
    m_blocks.reserve(sections.size() + 1);
    // Block 0 holds the lines before the first header, so section i of the index is block i + 1;
    // FindBlock relies on that shift.
    m_blocks.push_back({ {}, 0, m_index.PreambleEnd() });
    for (const ProfileText::Span& s : sections)
        m_blocks.push_back({ s.name, s.begin, s.end });
}

std::string_view ProfileEdit::Own(std::string bytes)
{
    // Appending to a deque does not move its elements, so views handed out earlier stay valid,
    // short strings included.
    return m_owned.emplace_back(std::move(bytes));
}

// The result points into the given bytes, which must therefore live as long as the line does.
ProfileEdit::Line ProfileEdit::MakeLine(std::string_view bytes)
{
    Line line;
    line.bytes = bytes;
    (void)ProfileLine::End(bytes, 0, line.contentSize);
    const ProfileLine parsed = ProfileLine::Parse(bytes.substr(0, line.contentSize));
    line.kind = parsed.kind;
    line.name = parsed.name;
    return line;
}

void ProfileEdit::Index(Lines& l)
{
    l.keys.clear();
    l.lastNonBlank = 0;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const Line& line = l.lines[i];
        if (line.kind == ProfileLine::Kind::Key)
            l.keys.emplace(AsciiLower(line.name), i);
        if (line.kind != ProfileLine::Kind::Blank)
            l.lastNonBlank = i;
    }
}

ProfileEdit::Lines& ProfileEdit::Split(std::size_t block)
{
    Block& b = m_blocks[block];
    if (b.split)
        return *b.split;
    // The deque keeps this element in place when more are added, so the pointer stored in the
    // block stays good.
    Lines& l = m_splits.emplace_back();
    const std::string_view text(m_base);
    for (std::size_t pos = b.begin; pos < b.end;) {
        std::size_t contentEnd = 0;
        const std::size_t end = ProfileLine::End(text, pos, contentEnd);
        l.lines.push_back(MakeLine(text.substr(pos, end - pos)));
        pos = end;
    }
    Index(l);
    b.split = &l;
    return l;
}

std::optional<std::size_t> ProfileEdit::FindBlock(std::string_view name) const
{
    name = TrimBlanks(name);
    // Added sections come first: after a section is removed and written again, the index still
    // finds the removed block, while this map names the new one.
    if (!m_added.empty()) {
        auto added = m_added.find(AsciiLower(name));
        if (added != m_added.end())
            return added->second;
    }
    const std::optional<std::size_t> s = m_index.FindSection(name);
    // Removing a section removes every section of its name, so the first one tells.
    if (!s || m_blocks[*s + 1].removed)
        return std::nullopt;
    return *s + 1;
}

ProfileEdit::Lines* ProfileEdit::LastNonEmptyBlock()
{
    for (std::size_t i = m_blocks.size(); i-- > 0;) {
        const Block& b = m_blocks[i];
        if (b.removed || (!b.split && b.begin == b.end))
            continue;
        Lines& l = Split(i);
        if (!l.lines.empty())
            return &l;
    }
    return nullptr;
}

bool ProfileEdit::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // Copied into a string, because the trimmed view points into a temporary that ends with this
    // statement.
    const std::string cleanSection(TrimBlanks(WithoutLineBreaks(section)));
    const std::string cleanKey(TrimBlanks(WithoutLineBreaks(key)));
    const std::string cleanValue = WithoutLineBreaks(value);
    // Such a key would read back as something else (a header, a comment, another key).
    if (cleanKey.empty() || cleanKey.front() == '[' || cleanKey.front() == ';'
        || cleanKey.find('=') != std::string::npos)
        return false;
    // Set only after the key has passed, so a refused key leaves no trace.
    m_edited = true;
    const std::string keyLine = cleanKey + "=" + cleanValue + std::string(kNewLine);

    const std::optional<std::size_t> found = FindBlock(cleanSection);
    if (!found) {
        // The last line gets a line end first, then a blank line separates the sections. Writing
        // y=2 to new section b after "[a] CR LF x=1" completes the x line, then adds an empty
        // line, "[b]" and "y=2". The older block's key positions stay right, since lines are only
        // appended and the completed line keeps its place.
        if (Lines* last = LastNonEmptyBlock()) {
            Line& tail = last->lines.back();
            if (!tail.HasLineEnd())
                tail = MakeLine(Own(std::string(tail.bytes) + std::string(kNewLine)));
            if (tail.kind != ProfileLine::Kind::Blank)
                last->lines.push_back(MakeLine(kNewLine));
        }
        Lines& l = m_splits.emplace_back();
        l.lines.push_back(MakeLine(Own("[" + cleanSection + "]" + std::string(kNewLine))));
        l.lines.push_back(MakeLine(Own(keyLine)));
        Index(l);
        // The block's index is the list size before the push below.
        m_added[AsciiLower(cleanSection)] = m_blocks.size();
        m_blocks.push_back({ l.lines.front().name, 0, 0, false, &l });
        return true;
    }

    Lines& l = Split(*found);
    auto existing = l.keys.find(AsciiLower(cleanKey));
    if (existing != l.keys.end()) {
        Line& line = l.lines[existing->second];
        // Setting foo to 2 on "Foo=1" with a lone LF gives "Foo=2" with that LF. Position and name
        // stay the same, so the key index needs no update.
        line = MakeLine(Own(std::string(line.name) + "=" + cleanValue
            + std::string(line.bytes.substr(line.contentSize))));
        return true;
    }
    // Only blank lines follow the anchor, so no key line moves.
    Line& anchor = l.lines[l.lastNonBlank];
    if (!anchor.HasLineEnd())
        anchor = MakeLine(Own(std::string(anchor.bytes) + std::string(kNewLine)));
    // With the header at 0, a key at 1 and a blank line at 2, the new key goes to 2 and the blank
    // line moves to 3.
    const std::size_t at = l.lastNonBlank + 1;
    l.lines.insert(l.lines.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(Own(keyLine)));
    l.keys.emplace(AsciiLower(cleanKey), at);
    l.lastNonBlank = at;
    return true;
}

void ProfileEdit::RemoveKey(std::string_view section, std::string_view key)
{
    const std::optional<std::size_t> found = FindBlock(section);
    if (!found)
        return;
    m_edited = true;
    key = TrimBlanks(key);
    Lines& l = Split(*found);
    std::vector<Line> kept;
    kept.reserve(l.lines.size());
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const Line& line = l.lines[i];
        if (i > 0 && line.kind == ProfileLine::Kind::Key && AsciiEqualNoCase(line.name, key))
            continue;
        // A lone CR that now meets an empty LF line reads as one CR LF line end.
        if (!kept.empty() && line.bytes == "\n" && kept.back().bytes.back() == '\r') {
            Line& before = kept.back();
            // Example: ";a" CR, "k=1" LF, LF. Without the key line, the first and last would be
            // two lines here but one when the text is read again.
            before = MakeLine(Own(std::string(before.bytes) + "\n"));
            continue;
        }
        kept.push_back(line);
    }
    l.lines = std::move(kept);
    // Removal shifts later lines, so positions and the last non-blank line are worked out anew.
    Index(l);
}

void ProfileEdit::RemoveSection(std::string_view section)
{
    m_edited = true;
    section = TrimBlanks(section);
    for (std::size_t i = 1; i < m_blocks.size(); ++i) {
        // Blocks are marked rather than erased, because the section index and the map of added
        // sections refer to them by position.
        if (AsciiEqualNoCase(m_blocks[i].name, section))
            m_blocks[i].removed = true;
    }
    m_added.erase(AsciiLower(section));
}

std::string ProfileEdit::Text() const
{
    // The first pass adds up the size so that the second fills the string without growing it.
    std::size_t size = 0;
    for (const Block& b : m_blocks) {
        if (b.removed)
            continue;
        if (!b.split) {
            size += b.end - b.begin;
            continue;
        }
        for (const Line& line : b.split->lines)
            size += line.bytes.size();
    }
    std::string out;
    out.reserve(size);
    for (const Block& b : m_blocks) {
        if (b.removed)
            continue;
        if (!b.split) {
            out.append(m_base, b.begin, b.end - b.begin);
            continue;
        }
        for (const Line& line : b.split->lines)
            out.append(line.bytes);
    }
    return out;
}

} // namespace ombrel
