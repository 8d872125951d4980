#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace ombrel {

/// Script strings are byte strings in Windows-1252, one byte per character. Decoding maps every
/// byte to one UTF-16 unit (the five bytes 1252 leaves undefined map to the C1 controls of the
/// same value), so Encode(Decode(bytes)) == bytes for every byte string.
QString DecodeCp1252(std::string_view bytes);

/// Characters outside Windows-1252 become '?', as the ANSI conversion of the system does.
std::string EncodeCp1252(const QString& text);

} // namespace ombrel
