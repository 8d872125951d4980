/*
 * Parses a hexadecimal byte code by hand, without locale or exceptions, moving one position
 * through blanks, sign, prefix and digits in that order.
 */
#include "ParseHexCode.h"

namespace ombrel {

namespace {
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool IsBlank(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}
} // namespace

std::optional<unsigned char> ParseHexCode(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The prefix is skipped only when a digit follows. "0x1F" gives 31, while a bare "0x" reads
    // the zero and stops at the 'x'.
    if (pos + 2 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')
        && HexDigit(text[pos + 2]) >= 0)
        pos += 2;
    // Anything above FF is out of range however long the digits run on, so stop counting there.
    unsigned value = 0;
    for (; pos < text.size() && HexDigit(text[pos]) >= 0; ++pos) {
        value = value * 16 + static_cast<unsigned>(HexDigit(text[pos]));
        if (value > 0xFF)
            return std::nullopt;
    }
    // "-0" is still 0, but "-1" would wrap far above FF.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<unsigned char>(value);
}

} // namespace ombrel
