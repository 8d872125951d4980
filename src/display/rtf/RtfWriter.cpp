/*
 * Turns coloured runs into one RTF string in two passes: the first gathers the distinct colours of
 * the non-empty runs, the second writes the text with references into the colour table built from
 * them. Run text and font name pass through the same escaping routine, so neither can open or
 * close a group. A separate check recognises RTF data by its first bytes.
 */
#include "RtfStream.h"

#include <algorithm>
#include <unordered_map>

namespace ombrel {

namespace {
constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char c)
{
    out += "\\'";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

void AppendText(std::string& out, std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\par\r\n";
        } else if (ch == '\t') {
            // The space ends the control word and is not part of the text; without it a following
            // letter would be read as part of the word.
            out += "\\tab ";
        } else if (c < 0x20 || c >= 0x7F) {
            AppendHexByte(out, c);
        } else {
            out += ch;
        }
    }
}

/// A font name ends at ';' in the font table, so that byte cannot be part of it.
std::string FontName(const std::string& face)
{
    std::string name;
    for (char ch : face)
        if (ch != ';')
            name += ch;
    if (name.empty())
        name = "Courier New";
    std::string out;
    AppendText(out, name);
    return out;
}
} // namespace

std::string WriteRtf(
    const std::vector<ColoredRun>& runs, const std::string& fontFace, int fontSizePx)
{
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, std::size_t> index;
    std::size_t textSize = 0;
    for (const ColoredRun& run : runs) {
        textSize += run.text.size();
        const std::uint32_t rgb = run.rgb & 0xFFFFFFu;
        // Numbers start at 1 because the colour table opens with an empty entry, number 0. A
        // colour seen before fails to insert and adds no entry: red, blue, red gives red 1 and
        // blue 2.
        if (!run.text.empty() && index.emplace(rgb, colours.size() + 1).second)
            colours.push_back(rgb);
    }

    std::string out;
    out.reserve(256 + colours.size() * 32 + runs.size() * 8 + textSize * 2);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{"
           "\\f0\\fmodern\\fprq1\\fcharset0 ";
    out += FontName(fontFace);
    out += ";}}\r\n{\\colortbl ;";
    for (std::uint32_t rgb : colours) {
        out += "\\red" + std::to_string((rgb >> 16) & 0xFF);
        out += "\\green" + std::to_string((rgb >> 8) & 0xFF);
        out += "\\blue" + std::to_string(rgb & 0xFF) + ";";
    }
    // Pixels at 96 dpi to half points: px * 72 / 96 * 2.
    const int px = std::clamp(fontSizePx, 1, 1000);
    // Rounds to the nearest half point, halves up: 12 px gives (36 + 1) / 2 = 18, which is 9 pt.
    out += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs" + std::to_string((px * 3 + 1) / 2);
    for (const ColoredRun& run : runs) {
        if (run.text.empty())
            continue;
        out += "\\cf" + std::to_string(index[run.rgb & 0xFFFFFFu]) + " ";
        AppendText(out, run.text);
    }
    out += "}\r\n";
    return out;
}

bool LooksLikeRtf(std::string_view data)
{
    return data.starts_with("{\\rtf");
}

} // namespace ombrel
