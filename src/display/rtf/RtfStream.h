#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// A stretch of display text in one colour.
struct ColoredRun {
    std::string text; ///< Windows-1252 bytes; '\n' is a line break.
    std::uint32_t rgb = 0; ///< 0xRRGGBB; bits above 24 are not stored.

    bool operator==(const ColoredRun&) const = default;
};

/// The document stream of *.omb files: an RTF text with a font table of one fixed-pitch font, a
/// colour table of the runs' colours and the text. Bytes 0x80-0xFF and control bytes are written
/// as \'hh, '\\' '{' '}' escaped, '\n' as \par, a tab as \tab. Empty runs are left out.
std::string WriteRtf(const std::vector<ColoredRun>& runs,
    const std::string& fontFace = "Courier New", int fontSizePx = 12);

/// Reads the text and colours of an RTF stream: what WriteRtf writes and the usual RTF of other
/// programs (groups, \cfN through the colour table, \'hh, \par, \line, \tab, \uN with its
/// fallback skipped, destinations such as \fonttbl, \colortbl and \* not taken as text). Adjacent
/// runs of one colour come back as one run. Corrupt or truncated input gives what could be read
/// up to the fault; nesting deeper than a fixed bound is followed without keeping more state.
std::vector<ColoredRun> ReadRtf(std::string_view rtf);

/// True when the data starts like an RTF stream ("{\rtf").
bool LooksLikeRtf(std::string_view data);

} // namespace ombrel
