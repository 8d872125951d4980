/*
 * Runs a byte-at-a-time state machine over terminal output, copying plain text into coloured runs
 * and swallowing escape sequences. Parser state, collected parameters and colour attributes are
 * members, so a sequence or colour begun in one block carries on in the next. An ESC [ sequence
 * ending in m goes to ApplySgr, which updates the colour members, and Current derives the colour
 * of the characters that follow from them. A basic colour and an explicit one exclude each other:
 * setting either clears the other.
 */
#include "AnsiFilter.h"

#include <array>

namespace ombrel {

namespace {
constexpr char kEsc = '\x1B';
// Sequences longer than this are not terminal control: the filter gives them up.
constexpr std::size_t kMaxCsi = 256;
constexpr std::size_t kMaxOsc = 4096;

// An empty field counts as 0, so "" gives {0} and "1;;31" gives {1, 0, 31}; ESC [ m therefore
// resets just like ESC [ 0 m. An empty result makes ApplySgr change nothing.
std::vector<int> SplitParams(const std::string& params)
{
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (const char c : params) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long string of digits from overflowing int.
            value = std::min(value * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';' || c == ':') {
            out.push_back(any ? value : 0);
            value = 0;
            any = false;
        } else {
            return {}; // private or intermediate bytes: not a colour sequence we read
        }
    }
    out.push_back(any ? value : 0);
    return out;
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
    // A 6x6x6 cube with red as the slowest digit. Index 208 gives i = 192, hence 192 / 36 = 5, 192
    // / 6 % 6 = 2 and 192 % 6 = 0: levels 255, 135, 0, or 0xFF8700.
    if (index < 232) {
        static constexpr std::array<std::uint32_t, 6> kLevel = { 0, 95, 135, 175, 215, 255 };
        const int i = index - 16;
        return (kLevel[static_cast<std::size_t>(i / 36)] << 16)
            | (kLevel[static_cast<std::size_t>(i / 6 % 6)] << 8)
            | kLevel[static_cast<std::size_t>(i % 6)];
    }
    // A grey ramp for 232..255, from 0x080808 to 0xEEEEEE.
    const std::uint32_t grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return (grey << 16) | (grey << 8) | grey;
}

std::optional<std::uint32_t> AnsiFilter::Current() const
{
    // Brightness is added here, not stored in m_basic, so bold also affects a colour set before
    // it: 31 gives entry 1, and a later 1 moves it to entry 9. Bold on top of 91 stays at entry 9.
    if (m_basic >= 0)
        return PaletteColour(m_basic + ((m_bright || m_bold) ? 8 : 0));
    return m_rgb;
}

void AnsiFilter::ApplySgr()
{
    const std::vector<int> p = SplitParams(m_params);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i];
        if (code == 0) {
            m_rgb.reset();
            m_basic = -1;
            m_bright = m_bold = false;
        } else if (code == 1) {
            m_bold = true;
        } else if (code == 22) {
            m_bold = false;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
            // The last digit is the palette index in both ranges: 31 and 91 both give 1.
            m_basic = code % 10;
            m_bright = code >= 90;
            m_rgb.reset();
        } else if (code == 39) {
            m_basic = -1;
            m_rgb.reset();
        } else if (code == 38 || code == 48) {
            // Extended colours: 5;n or 2;r;g;b. Backgrounds are read to skip their numbers.
            std::optional<std::uint32_t> rgb;
            // i moves to the last number of the colour and the loop's ++i steps past it. In
            // 38;5;208;1 it goes from 0 to 2, so the next code read is the 1 for bold.
            if (i + 2 < p.size() && p[i + 1] == 5) {
                rgb = PaletteColour(p[i + 2]);
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                rgb = (static_cast<std::uint32_t>(p[i + 2] & 0xFF) << 16)
                    | (static_cast<std::uint32_t>(p[i + 3] & 0xFF) << 8)
                    | static_cast<std::uint32_t>(p[i + 4] & 0xFF);
                i += 4;
            } else {
                // Without a complete colour there is no telling where the next code starts, so the
                // rest is dropped; codes before it have already taken effect.
                return;
            }
            if (code == 38) {
                m_rgb = rgb;
                m_basic = -1;
            }
        }
    }
}

std::vector<AnsiFilter::Run> AnsiFilter::Filter(std::string_view bytes)
{
    std::vector<Run> runs;
    auto emit = [&](char c) {
        const std::optional<std::uint32_t> rgb = Current();
        // A run is created only when there is a character to put in it, and neighbouring runs of
        // one result differ in colour.
        if (runs.empty() || runs.back().rgb != rgb)
            runs.push_back({ {}, rgb });
        runs.back().text.push_back(c);
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (m_state) {
        case State::Text:
            if (c == kEsc) {
                m_state = State::Escape;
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
            // The first byte outside the intermediate range ends the sequence and is swallowed
            // with it.
            if (b < 0x20 || b > 0x2F)
                m_state = State::Text;
            break;
        case State::Csi:
            if (b >= 0x40 && b <= 0x7E) {
                if (c == 'm')
                    ApplySgr();
                m_state = State::Text;
            } else if (++m_sequenceLength > kMaxCsi) {
                // The byte that exceeds the limit is swallowed too, and what follows shows as
                // text.
                m_state = State::Text;
            } else {
                m_params.push_back(c);
            }
            break;
        case State::Osc:
            if (c == '\a')
                m_state = State::Text;
            else if (c == kEsc)
                m_state = State::OscEscape;
            else if (++m_sequenceLength > kMaxOsc)
                m_state = State::Text;
            break;
        case State::OscEscape:
            m_state = c == '\\' ? State::Text : State::Osc;
            break;
        }
    }
    return runs;
}

} // namespace ombrel
