/*
 * Decodes display bytes one character at a time, as UTF-8 or Windows-1252, and converts whole
 * strings on top of that step. A byte that does not begin a valid UTF-8 sequence becomes a
 * Windows-1252 character of length 1, so the conversion loops advance on malformed input too. The
 * document overload gathers up to four bytes and hands them to the same decoder.
 */
#include "DisplayCharset.h"

#include "DisplayDocument.h"
#include "platform/AsciiText.h"
#include "platform/Windows1252.h"

#include <array>

namespace ombrel {

namespace {
// Puts the lead byte first, then six bits in each continuation byte: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

DecodedChar Single(std::uint8_t b)
{
    return { Windows1252ToUnicode(b), 1 };
}
} // namespace

DisplayCharset ParseDisplayCharset(std::string_view name)
{
    return AsciiLower(name) == "windows-1252" ? DisplayCharset::Windows1252 : DisplayCharset::Utf8;
}

const char* DisplayCharsetName(DisplayCharset charset)
{
    return charset == DisplayCharset::Windows1252 ? "Windows-1252" : "UTF-8";
}

DecodedChar DecodeDisplayChar(std::string_view bytes, DisplayCharset charset)
{
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    if (charset == DisplayCharset::Windows1252 || b0 < 0x80)
        return Single(b0);
    std::size_t need = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte fixes how many bytes follow and the least value that needs them. C0 and C1
    // could only start overlong forms and F5 upwards lies beyond U+10FFFF, so these stand alone,
    // as does a stray continuation byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        code = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        code = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        code = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return Single(b0);
    }
    // A sequence cut off by the end of the bytes falls back to its lead byte alone.
    if (bytes.size() <= need)
        return Single(b0);
    for (std::size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // Only the lead byte is consumed, because the byte that broke the sequence may start a
        // character of its own.
        if ((b & 0xC0) != 0x80)
            return Single(b0);
        code = (code << 6) | (b & 0x3F);
    }
    // The byte checks alone would still admit overlong forms: E0 80 AF yields 0x2F, below the
    // minimum 0x800, so E0 stands alone.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return Single(b0);
    return { code, need + 1 };
}

DecodedChar DecodeDisplayChar(
    const DisplayDocument& document, std::size_t offset, std::size_t end, DisplayCharset charset)
{
    std::array<char, 4> bytes {};
    std::size_t n = 0;
    // No UTF-8 sequence is longer than four bytes. The caller keeps offset below end, since the
    // decoder reads the first byte unchecked, and end within the document, since At checks no
    // range.
    const std::size_t wanted = charset == DisplayCharset::Utf8 ? 4 : 1;
    while (n < wanted && offset + n < end) {
        bytes[n] = document.At(offset + n);
        ++n;
    }
    return DecodeDisplayChar(std::string_view(bytes.data(), n), charset);
}

std::string DisplayBytesToUtf8(std::string_view bytes, DisplayCharset charset)
{
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const DecodedChar c = DecodeDisplayChar(bytes, charset);
        AppendUtf8(out, c.code);
        bytes.remove_prefix(c.length);
    }
    return out;
}

std::string Utf8ToDisplayBytes(std::string_view utf8, DisplayCharset charset)
{
    if (charset == DisplayCharset::Utf8)
        return std::string(utf8);
    std::string out;
    while (!utf8.empty()) {
        const DecodedChar c = DecodeDisplayChar(utf8, DisplayCharset::Utf8);
        utf8.remove_prefix(c.length);
        // The range test comes before the cast, which would otherwise cut U+10041 down to 'A'.
        const int b = c.code < 0x10000 ? UnicodeToWindows1252(static_cast<char16_t>(c.code)) : -1;
        if (b >= 0)
            out.push_back(static_cast<char>(b));
    }
    return out;
}

} // namespace ombrel
