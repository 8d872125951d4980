#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// Reads the escape sequences of a terminal stream for boards that print coloured logs: the
/// select-graphic-rendition sequences (ESC [ ... m) set foreground and background (8 normal and
/// 8 bright colours, 256-colour and 24-bit forms), bold (which also brightens the eight basic
/// foreground colours), underline and inverse; every other escape sequence (CSI, OSC, two-byte
/// escapes) is hidden. A sequence may be split across blocks.
class AnsiFilter {
public:
    struct Attributes {
        std::optional<std::uint32_t> rgb; ///< none: the colour of the data's origin
        std::optional<std::uint32_t> background; ///< none: the display's own background
        bool bold = false;
        bool underline = false;
        bool inverse = false;
        bool operator==(const Attributes&) const = default;
    };
    struct Run {
        std::string text;
        std::optional<std::uint32_t> rgb; ///< none: the colour of the data's origin
        std::optional<std::uint32_t> background;
        bool bold = false;
        bool underline = false;
        bool inverse = false;
    };

    /// The shown text of `bytes` in runs of one colour (runs with text only).
    std::vector<Run> Filter(std::string_view bytes);
    void Reset() { *this = AnsiFilter(); }

    /// 0xRRGGBB of a 256-colour palette entry, the first 16 chosen to read on white.
    static std::uint32_t PaletteColour(int index);

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi, Osc, OscEscape };

    /// One colour of the rendition: a basic colour (0..7, maybe bright) or an explicit one.
    struct Colour {
        std::optional<std::uint32_t> rgb; ///< 38;5 / 38;2 and their background forms
        int basic = -1; ///< 0..7 of 30..37 or 40..47, -1 when not a basic colour
        bool bright = false; ///< 90..97, 100..107
    };

    void ApplySgr();
    Attributes Current() const;

    State m_state = State::Text;
    std::string m_params;
    std::size_t m_sequenceLength = 0;
    Colour m_fg;
    Colour m_bg;
    bool m_bold = false;
    bool m_underline = false;
    bool m_inverse = false;
};

} // namespace ombrel
