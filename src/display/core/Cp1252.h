#pragma once

#include <string>
#include <string_view>

namespace ombrel {

/// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves undefined
/// map to the C1 control of the same value, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);

/// The Windows-1252 byte of a code point; '?' for characters the code page cannot show.
unsigned char UnicodeToCp1252(char32_t codePoint);

/// Whole strings: bytes to UTF-16 (for Qt) and back.
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view text);

} // namespace ombrel
