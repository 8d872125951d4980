/*
 * Converts an RTF document into runs of Windows-1252 text, each with one RGB colour. A single
 * forward pass splits the input into braces, backslash controls and plain characters; braces push
 * and pop a stack of group states, and controls either change the top state or produce characters.
 * Whatever becomes output goes through Text(), which decides by the current destination whether a
 * character is kept, ends a colour entry or is dropped. Reading stops when the outermost group
 * closes, and data cut off early yields the runs gathered so far.
 */
#include "RtfStream.h"
#include "platform/AsciiText.h"
#include "platform/DecimalText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace ombrel {

namespace {
/// Deeper groups are still counted, so their braces match, but they share the state of the
/// group at this depth.
constexpr std::size_t kMaxDepth = 256;
// Longer than any word compared below, so an overlong word cut to this length cannot match one by
// accident.
constexpr std::size_t kMaxWordLength = 32;
constexpr int kMaxFallback = 16;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The Windows-1252 byte of a UTF-16 unit, '?' when the code page has none, nothing for the
/// second half of a surrogate pair (the first half already gave its '?').
std::optional<char> Cp1252FromUnicode(std::uint32_t u)
{
    if (u >= 0xDC00 && u <= 0xDFFF)
        return std::nullopt;
    const int byte = u <= 0xFFFF ? UnicodeToWindows1252(static_cast<char16_t>(u)) : -1;
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Where the characters of a group go: into the runs, into the colour table, or nowhere.
enum class Destination { Text, ColourTable, Skip };

// Copied to the inner group on '{' and dropped on '}', so a colour, fallback count or destination
// set inside a group ends with it.
struct GroupState {
    Destination destination = Destination::Skip;
    int colour = 0;
    int fallback = 1; // \ucN: bytes that stand in for each \uN
};

// Holds only a view, so the input must outlive the reader. Read() works once per object: it moves
// the runs out and does not rewind the position.
class RtfReader {
public:
    explicit RtfReader(std::string_view in)
        : m_in(in)
    { }

    std::vector<ColoredRun> Read()
    {
        m_stack.push_back(GroupState {}); // outside the outermost group nothing is text
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                if (CloseGroup())
                    return std::move(m_runs);
                break;
            case '\\':
                Control();
                break;
            case '\r':
            // Raw line breaks merely wrap the RTF source; breaks in the text come from controls
            // such as \par.
            case '\n':
            case '\0':
                break;
            default:
                Text(c);
                break;
            }
        }
        return std::move(m_runs);
    }

private:
    GroupState& State() { return m_stack.back(); }

    void OpenGroup()
    {
        // Pending fallback characters do not carry across a brace, in either direction.
        m_skipFallback = 0;
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        GroupState inner = State();
        // Only the outermost group switches from Skip to Text. Deeper ones inherit, so everything
        // nested in a skipped group is skipped too.
        if (m_stack.size() == 1)
            inner.destination = Destination::Text;
        m_stack.push_back(inner);
    }

    /// True when the outermost group has ended.
    bool CloseGroup()
    {
        m_skipFallback = 0;
        // Groups beyond the depth limit were never pushed, so their closing braces must use up
        // this count before anything is popped.
        if (m_overflow > 0) {
            --m_overflow;
            return false;
        }
        if (m_stack.size() <= 1)
            return false; // a stray brace before the document
        m_stack.pop_back();
        return m_stack.size() == 1;
    }

    void Text(char c)
    {
        GroupState& state = State();
        if (state.destination == Destination::ColourTable) {
            if (c == ';')
                EndColourEntry();
            return;
        }
        if (state.destination != Destination::Text)
            return;
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        // An index outside the colour table gives 0, black, which also covers documents with no
        // table.
        const std::uint32_t rgb
            = state.colour >= 0 && static_cast<std::size_t>(state.colour) < m_colours.size()
            ? m_colours[static_cast<std::size_t>(state.colour)]
            : 0;
        // Runs are compared by colour value, not index, so neighbouring text in two equal table
        // entries stays in one run.
        if (m_runs.empty() || m_runs.back().rgb != rgb)
            m_runs.push_back({ {}, rgb });
        m_runs.back().text += c;
    }

    // An entry without components counts as black. In "{\colortbl;\red255\green0\blue0;}" the
    // first ';' stores 0 as entry 0 and the second stores 0xFF0000 as entry 1, which \cf1 selects.
    void EndColourEntry()
    {
        m_colours.push_back(m_entry.value_or(0));
        m_entry.reset();
    }

    // Replaces one byte of the entry and keeps the others, so the components may come in any
    // order.
    void SetComponent(int shift, int value)
    {
        const auto v = static_cast<std::uint32_t>(std::clamp(value, 0, 255));
        m_entry = (m_entry.value_or(0) & ~(0xFFu << shift)) | (v << shift);
    }

    void Control()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (IsLetter(c)) {
            Word();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(c);
            break;
        case '\'':
            HexByte();
            break;
        case '\r':
        case '\n':
            // A backslash before a line break means the same as \par.
            Text('\n');
            break;
        case '~':
            Text('\xA0');
            break;
        case '_':
            Text('-');
            break;
        case '*':
            // \* marks a destination that readers may ignore, and here the whole group is ignored,
            // even if its word is known.
            State().destination = Destination::Skip;
            break;
        default: // \- \| \: and unknown symbols carry no text
            break;
        }
    }

    void HexByte()
    {
        // A broken or cut escape is dropped together with the hex digit it has.
        const int hi = m_pos < m_in.size() ? HexDigitValue(m_in[m_pos]) : -1;
        if (hi < 0)
            return;
        ++m_pos;
        const int lo = m_pos < m_in.size() ? HexDigitValue(m_in[m_pos]) : -1;
        if (lo < 0)
            return;
        ++m_pos;
        // For example \'e9 gives 14 * 16 + 9 = 233.
        Text(static_cast<char>(hi * 16 + lo));
    }

    void Word()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos]))
            ++m_pos;
        // m_pos has passed all the letters, so only the name is shortened and the rest does not
        // leak into the text.
        const std::string_view word = m_in.substr(start, std::min(m_pos - start, kMaxWordLength));

        // The parameter: digits, a '-' before them only when digits follow it.
        const bool minus = m_pos < m_in.size() && m_in[m_pos] == '-';
        const std::size_t digitsAt = m_pos + (minus ? 1 : 0);
        const LeadingDecimal param
            = ReadLeadingDecimal(m_in.substr(digitsAt), { LeadingSpace::None, false });
        const bool hasParam = param.digits > 0;
        // Without digits the position stays at the '-', which is then read as ordinary text.
        if (hasParam)
            m_pos = digitsAt + param.end;
        // A word that runs into the end of the data may have been cut ("\pard" to "\par").
        if (m_pos >= m_in.size())
            return;
        // One space ends the control word and belongs to it; a second space is text.
        if (m_in[m_pos] == ' ')
            ++m_pos;
        // The limit is one above INT32_MAX so that -2147483648 can still be represented; on the
        // positive side the clamp brings it down to 2147483647.
        const std::int64_t magnitude = param.Saturated(std::int64_t { INT32_MAX } + 1);
        const auto value = static_cast<int>(std::clamp(minus ? -magnitude : magnitude,
            std::int64_t { INT32_MIN }, std::int64_t { INT32_MAX }));
        Apply(word, hasParam, value);
    }

    // Unknown words fall through without effect. The data after \binN is jumped over in every
    // destination, since raw bytes may contain braces or backslashes that would upset the group
    // count; the jump is limited to the remaining input.
    void Apply(std::string_view word, bool hasParam, int value)
    {
        GroupState& state = State();
        if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page")
            Text('\n');
        else if (word == "tab" || word == "cell")
            Text('\t');
        else if (const char special = Special(word))
            Text(special);
        else if (word == "cf")
            state.colour = hasParam ? std::max(value, 0) : 0;
        else if (word == "plain")
            state.colour = 0;
        else if (word == "uc")
            state.fallback = std::clamp(value, 0, kMaxFallback);
        else if (word == "u")
            Unicode(value);
        else if (word == "bin")
            m_pos += std::min(static_cast<std::size_t>(std::max(value, 0)), m_in.size() - m_pos);
        else if (word == "colortbl" && state.destination == Destination::Text) {
            // Reached only from body text, so a table inside a skipped group is left alone. The
            // closing brace restores the previous destination.
            state.destination = Destination::ColourTable;
            m_entry.reset();
        } else if (state.destination == Destination::ColourTable) {
            if (word == "red")
                SetComponent(16, value);
            else if (word == "green")
                SetComponent(8, value);
            else if (word == "blue")
                SetComponent(0, value);
        } else if (IsSkippedDestination(word))
            state.destination = Destination::Skip;
    }

    void Unicode(int value)
    {
        const auto unit = static_cast<std::uint32_t>(value < 0 ? value + 65536 : value) & 0xFFFFu;
        const int fallback = State().fallback;
        if (unit != 0)
            if (std::optional<char> c = Cp1252FromUnicode(unit))
                Text(*c);
        m_skipFallback = fallback;
    }

    static char Special(std::string_view word)
    {
        static constexpr std::pair<std::string_view, char> kSpecials[] = { { "emdash", '\x97' },
            { "endash", '\x96' }, { "lquote", '\x91' }, { "rquote", '\x92' },
            { "ldblquote", '\x93' }, { "rdblquote", '\x94' }, { "bullet", '\x95' },
            { "emspace", ' ' }, { "enspace", ' ' }, { "qmspace", ' ' } };
        for (const auto& [name, c] : kSpecials)
            if (word == name)
                return c;
        // Works as "not found" because no entry maps to a zero character.
        return '\0';
    }

    // These groups hold fonts, styles, pictures, page headers and other data that is not body
    // text, so their contents must not reach the runs.
    static bool IsSkippedDestination(std::string_view word)
    {
        static constexpr std::string_view kDestinations[]
            = { "fonttbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
                  "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
                  "fldinst", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                  "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl",
                  "revtbl", "pgdsctbl", "userprops", "docvar", "nonshppict", "mmathPr", "private" };
        return std::find(std::begin(kDestinations), std::end(kDestinations), word)
            != std::end(kDestinations);
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::vector<GroupState> m_stack;
    std::size_t m_overflow = 0;
    int m_skipFallback = 0;
    std::vector<std::uint32_t> m_colours;
    std::optional<std::uint32_t> m_entry; // colour table entry being read
    std::vector<ColoredRun> m_runs;
};
} // namespace

std::vector<ColoredRun> ReadRtf(std::string_view rtf)
{
    return RtfReader(rtf).Read();
}

} // namespace ombrel
