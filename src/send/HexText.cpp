/*
 * Converts between raw bytes and hex text, and turns a marker text into NUL bytes. Both readers
 * hand two-character pieces to ReadPair, but they find them differently: FromHexHistoryText relies
 * on fixed three-character positions, HexPairsToBytes on what is left after removing blanks.
 * Nothing here reports malformed input; it merely yields smaller or zero values.
 */
#include "HexText.h"

namespace ombrel {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// strtol on a copy of at most two characters: digits up to the first other character.
char ReadPair(std::string_view pair)
{
    // "1G" gives 1 and "G1" gives 0, since reading stops at the first other character.
    int value = 0;
    for (char c : pair) {
        const int d = HexDigit(c);
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return static_cast<char>(value);
}

} // namespace

std::string ToHexHistoryText(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // Without the unsigned cast a byte from 0x80 up could become a negative index into digits.
        const auto b = static_cast<unsigned char>(ch);
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
    return text;
}

std::string FromHexHistoryText(std::string_view text)
{
    std::string bytes;
    // The trailing blank counts: "41 42 " gives two bytes, but "41 42" has length 5 and gives only
    // 0x41.
    const std::size_t n = text.size() / 3;
    bytes.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes += ReadPair(text.substr(3 * i, 2));
    return bytes;
}

std::string HexPairsToBytes(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            compact += c;
    }
    std::string bytes;
    bytes.reserve(compact.size() / 2 + 1);
    for (std::size_t i = 0; i < compact.size(); i += 2)
        bytes += ReadPair(std::string_view(compact).substr(i, 2));
    return bytes;
}

std::string ReplaceNulText(const std::string& text, std::string_view nulText)
{
    // An empty search text would be found at pos each time without advancing it, so the loop would
    // never end.
    if (nulText.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t hit = text.find(nulText, pos);
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, hit - pos);
        out += '\0';
        pos = hit + nulText.size();
    }
    return out;
}

} // namespace ombrel
