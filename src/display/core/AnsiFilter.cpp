/*
 * Strips escape sequences from a byte stream and returns the remaining text cut into runs of equal
 * rendition. Filter feeds each byte to a state machine; a CSI sequence collects its parameters in
 * m_params, and a final 'm' hands them to ApplySgr, which updates the colour and style members.
 * Current turns those members into concrete attributes for each shown character. State, parameters
 * and rendition are members, so a sequence or colour begun in one block carries on in the next
 * until Reset.
 */
#include "AnsiFilter.h"

#include <array>

namespace ombrel {

namespace {
constexpr char kEsc = '\x1B';
// Sequences longer than this are not terminal control: the filter gives them up.
constexpr std::size_t kMaxCsi = 256;
constexpr std::size_t kMaxOsc = 4096;

// The parameters of a sequence: groups separated by ';', each a number with optional
// ':'-separated sub-parameters (the ISO form of the extended colours). Empty numbers are 0.
// None for private or intermediate bytes: not a rendition we read.
std::optional<std::vector<std::vector<int>>> SplitParams(const std::string& params)
{
    // Starts with one open group, so an empty parameter string yields the single number 0 and ESC
    // [ m acts as a reset. Every group ends up with at least one number, which ApplySgr relies on
    // when it calls front().
    std::vector<std::vector<int>> out(1);
    int value = 0;
    bool any = false;
    for (const char c : params) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing int.
            value = std::min(value * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';' || c == ':') {
            out.back().push_back(any ? value : 0);
            if (c == ';')
                out.emplace_back();
            value = 0;
            any = false;
        } else {
            return std::nullopt;
        }
    }
    out.back().push_back(any ? value : 0);
    return out;
}

std::uint32_t Rgb(int r, int g, int b)
{
    // Masking keeps an oversized component from spilling into its neighbour.
    return (static_cast<std::uint32_t>(r & 0xFF) << 16)
        | (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}
} // namespace

std::uint32_t AnsiFilter::PaletteColour(int index)
{
    static constexpr std::array<std::uint32_t, 16> kBasic
        = { 0x000000, 0xB00000, 0x008000, 0x808000, 0x0000C0, 0xA000A0, 0x008080, 0x808080,
              0x404040, 0xFF0000, 0x00B000, 0xB0B000, 0x4040FF, 0xFF00FF, 0x00B0B0, 0xA0A0A0 };
    if (index < 0 || index > 255)
        return 0;
    if (index < 16)
        return kBasic[static_cast<std::size_t>(index)];
    // Entries 16 to 231 form a 6x6x6 cube with red as the slowest digit. Index 196 gives i = 180,
    // so the levels are 5, 0, 0 and the colour is 0xFF0000.
    if (index < 232) {
        static constexpr std::array<std::uint32_t, 6> kLevel = { 0, 95, 135, 175, 215, 255 };
        const int i = index - 16;
        return (kLevel[static_cast<std::size_t>(i / 36)] << 16)
            | (kLevel[static_cast<std::size_t>(i / 6 % 6)] << 8)
            | kLevel[static_cast<std::size_t>(i % 6)];
    }
    // The last 24 entries are a grey ramp, from 8 per component at index 232 to 238 at index 255.
    const std::uint32_t grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return (grey << 16) | (grey << 8) | grey;
}

AnsiFilter::Attributes AnsiFilter::Current() const
{
    Attributes a;
    // Bold is applied here and not when the code is read, so 1;31 and 31;1 give the same colour: 1
    // + 8 = palette entry 9. Bright and bold together still add 8 only once. Explicit colours are
    // not brightened.
    if (m_fg.basic >= 0)
        a.rgb = PaletteColour(m_fg.basic + ((m_fg.bright || m_bold) ? 8 : 0));
    else
        a.rgb = m_fg.rgb;
    if (m_bg.basic >= 0)
        a.background = PaletteColour(m_bg.basic + (m_bg.bright ? 8 : 0));
    else
        a.background = m_bg.rgb;
    a.bold = m_bold;
    a.underline = m_underline;
    a.inverse = m_inverse;
    return a;
}

void AnsiFilter::ApplySgr()
{
    // Parameters that cannot be split leave the rendition untouched.
    const auto groups = SplitParams(m_params);
    if (!groups)
        return;
    // The numbers in order, with the sub-parameters of a group kept together.
    const std::vector<std::vector<int>>& g = *groups;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const int code = g[i].front();
        if (code == 38 || code == 48) {
            // Extended colour: 5;n or 2;r;g;b, as following parameters or as sub-parameters
            // (38:2::r:g:b carries a colour-space id first).
            std::vector<int> args(g[i].begin() + 1, g[i].end());
            std::size_t used = 0;
            if (args.empty()) {
                // In the semicolon form the arguments are the groups that follow. This only looks
                // ahead; i moves on once the colour is known to be complete.
                for (std::size_t j = i + 1; j < g.size() && args.size() < 5; ++j)
                    args.push_back(g[j].front());
                // In 38;5;196;1 the colour takes two groups (5 and 196), so used = 2 and the loop
                // goes on with 1 as bold. The direct form takes four: 2, r, g, b.
                const std::size_t need = !args.empty() && args[0] == 5 ? 2 : 4;
                // A colour cut short ends the sequence, because its remaining numbers could be
                // misread as codes of their own. Codes before it stay in force.
                if (args.size() < need)
                    return;
                args.resize(need);
                used = need;
            } else if (args[0] == 2 && args.size() >= 5) {
                // Drops what stands between the 2 and the last three numbers: 2::10:20:30 arrives
                // as 2, 0, 10, 20, 30 and becomes 2, 10, 20, 30.
                args.erase(
                    args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(args.size() - 3));
            }
            // An explicit colour is stored with basic = -1, which makes Current use rgb instead of
            // the palette.
            std::optional<std::uint32_t> rgb;
            if (args.size() >= 2 && args[0] == 5)
                rgb = PaletteColour(args[1]);
            else if (args.size() >= 4 && args[0] == 2)
                rgb = Rgb(args[1], args[2], args[3]);
            else
                return;
            (code == 38 ? m_fg : m_bg) = Colour { rgb, -1, false };
            i += used;
            continue;
        }
        if (code == 0) {
            m_fg = m_bg = Colour {};
            m_bold = m_underline = m_inverse = false;
        } else if (code == 1) {
            m_bold = true;
        } else if (code == 22) {
            m_bold = false;
        } else if (code == 4) {
            m_underline = true;
        } else if (code == 24) {
            m_underline = false;
        } else if (code == 7) {
            m_inverse = true;
        } else if (code == 27) {
            m_inverse = false;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
            // The last digit is the colour number: 31 and 91 both give 1, the latter marked
            // bright. Assigning a whole Colour also clears any earlier explicit rgb.
            m_fg = Colour { std::nullopt, code % 10, code >= 90 };
        } else if (code == 39) {
            m_fg = Colour {};
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
            m_bg = Colour { std::nullopt, code % 10, code >= 100 };
        } else if (code == 49) {
            m_bg = Colour {};
        }
    }
}

std::vector<AnsiFilter::Run> AnsiFilter::Filter(std::string_view bytes)
{
    std::vector<Run> runs;
    Attributes last;
    auto emit = [&](char c) {
        const Attributes a = Current();
        // The empty test must come first: with the default rendition the first character equals
        // last, yet there is no run to append to.
        if (runs.empty() || last != a) {
            runs.push_back({ {}, a.rgb, a.background, a.bold, a.underline, a.inverse });
            last = a;
        }
        runs.back().text.push_back(c);
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (m_state) {
        case State::Text:
            if (c == kEsc) {
                m_state = State::Escape;
                // Both are cleared at the start of a sequence, so nothing from the previous one
                // leaks into its parameters or its length limit.
                m_params.clear();
                m_sequenceLength = 0;
            } else {
                emit(c);
            }
            break;
        case State::Escape:
            if (c == '[')
                m_state = State::Csi;
            else if (c == ']')
                m_state = State::Osc;
            else if (b >= 0x20 && b <= 0x2F)
                m_state = State::EscapeIntermediate; // ESC ( B and the like
            else if (c == kEsc)
                m_state = State::Escape;
            else
                m_state = State::Text; // a two-byte escape, hidden
            break;
        case State::EscapeIntermediate:
            // Further intermediates keep waiting; the first other byte ends the sequence and is
            // hidden with it. In ESC ( B that is the B.
            if (b < 0x20 || b > 0x2F)
                m_state = State::Text;
            break;
        case State::Csi:
            // Bytes 0x40 to 0x7E end a CSI sequence. Only 'm' has an effect; cursor movement,
            // erasing and the rest are just swallowed.
            if (b >= 0x40 && b <= 0x7E) {
                if (c == 'm')
                    ApplySgr();
                m_state = State::Text;
            } else if (++m_sequenceLength > kMaxCsi) {
                // The byte that exceeds the limit is dropped, and display resumes with the next
                // one, so an unterminated sequence cannot hide the stream for good.
                m_state = State::Text;
            } else {
                m_params.push_back(c);
            }
            break;
        case State::Osc:
            // An OSC string ends with BEL or with ESC and a backslash. Its content is counted but
            // not stored.
            if (c == '\a')
                m_state = State::Text;
            else if (c == kEsc)
                m_state = State::OscEscape;
            else if (++m_sequenceLength > kMaxOsc)
                m_state = State::Text;
            break;
        case State::OscEscape:
            // An ESC followed by anything but a backslash does not end the string, and both bytes
            // stay hidden.
            m_state = c == '\\' ? State::Text : State::Osc;
            break;
        }
    }
    return runs;
}

} // namespace ombrel
