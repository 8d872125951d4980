#pragma once

#include "platform/Windows1252Text.h"

namespace ombrel {

/// Script strings are Windows-1252 bytes, one byte per character.
inline QString DecodeCp1252(std::string_view bytes)
{
    return Windows1252ToQString(bytes);
}
inline std::string EncodeCp1252(const QString& text)
{
    return QStringToWindows1252(text);
}

} // namespace ombrel
