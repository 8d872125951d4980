#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// Reads the escape sequences of a terminal stream for boards that print coloured logs: the
/// colour sequences (SGR, ESC [ ... m) set the text colour, every other escape sequence (CSI,
/// OSC, two-byte escapes) is hidden. A sequence may be split across blocks. Background colours
/// and attributes other than bold (which brightens the eight basic colours) are ignored.
class AnsiFilter {
public:
    struct Run {
        std::string text;
        std::optional<std::uint32_t> rgb; ///< none: the colour of the data's origin
    };

    /// The shown text of `bytes` in runs of one colour (runs with text only).
    std::vector<Run> Filter(std::string_view bytes);
    void Reset() { *this = AnsiFilter(); }

    /// 0xRRGGBB of a 256-colour palette entry, the first 16 chosen to read on white.
    static std::uint32_t PaletteColour(int index);

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi, Osc, OscEscape };

    void ApplySgr();
    std::optional<std::uint32_t> Current() const;

    State m_state = State::Text;
    std::string m_params;
    std::size_t m_sequenceLength = 0;
    std::optional<std::uint32_t> m_rgb; ///< explicit colour (38;2 or 38;5 or a basic one)
    int m_basic = -1; ///< 0..7 of 30..37, -1 when the colour is not a basic one
    bool m_bright = false; ///< 90..97
    bool m_bold = false;
};

} // namespace ombrel
