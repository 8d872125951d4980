/*
 * Converts between Windows-1252 bytes and Unicode with one table for 0x80..0x9F, since the
 * remaining bytes equal their code points. Decoding indexes the table and encoding searches it, so
 * the two directions stay in step; the string functions apply them unit by unit.
 */
#include "Cp1252.h"

namespace ombrel {

namespace {
    // 0x80..0x9F; the undefined positions keep their C1 value.
    constexpr char16_t kHigh[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153,
        0x009D, 0x017E, 0x0178 };
} // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

unsigned char UnicodeToCp1252(char32_t cp)
{
    // 0x80..0x9F are left to the search: 0x81 is in the table and returns itself, while 0x80 is
    // not and becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::u16string Cp1252ToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Taking the next unit along makes a pair give one '?' instead of two.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
            ++i; // a surrogate pair is outside the code page either way
            cp = 0x10000;
        }
        out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
    }
    return out;
}

} // namespace ombrel
