#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

class DisplayDocument;

/// How the display turns its bytes into characters ("Display"/"Charset" of a set). The bytes
/// themselves never change: mapping, log, documents and clipboard work on them as received.
enum class DisplayCharset { Utf8, Windows1252 };

/// "Windows-1252" (any case) is Windows-1252; everything else, an absent key included, UTF-8.
DisplayCharset ParseDisplayCharset(std::string_view name);
const char* DisplayCharsetName(DisplayCharset charset);

/// One shown character: its code point and the number of bytes it stands for.
struct DecodedChar {
    char32_t code;
    std::size_t length;
};

/// The character that starts at bytes[0] (bytes not empty). In UTF-8 a well-formed sequence
/// (shortest form, no surrogates, at most U+10FFFF) is one character; every other byte stands
/// for itself as its Windows-1252 character, so no received byte is hidden.
DecodedChar DecodeDisplayChar(std::string_view bytes, DisplayCharset charset);

/// The same at a document offset, looking no further than `end`.
DecodedChar DecodeDisplayChar(
    const DisplayDocument& document, std::size_t offset, std::size_t end, DisplayCharset charset);

/// Bytes as UTF-8 text the way the display shows them (the clipboard's text form).
std::string DisplayBytesToUtf8(std::string_view bytes, DisplayCharset charset);

/// Typed UTF-8 text as the bytes it would arrive as: the UTF-8 bytes themselves, or for
/// Windows-1252 each character's byte (characters without one are dropped).
std::string Utf8ToDisplayBytes(std::string_view utf8, DisplayCharset charset);

} // namespace ombrel
