#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// Windows-1252, the code page in which byte texts are shown and typed.
/// The five bytes the code page leaves undefined (81 8D 8F 90 9D) map to the C1 controls of the
/// same value, so every byte survives a round trip.
char16_t Windows1252ToUnicode(std::uint8_t byte);

/// The byte for a UTF-16 code unit, or -1 when the code page has none.
int UnicodeToWindows1252(char16_t unit);

/// Whole texts; characters without a byte become '?'.
std::u16string Windows1252ToUtf16(std::string_view bytes);
std::string Utf16ToWindows1252(std::u16string_view text);

} // namespace ombrel
