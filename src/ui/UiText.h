#pragma once

#include "charmap/Windows1252.h"

#include <QString>

#include <string>

namespace ombrel {

/// Windows-1252 bytes as shown in widgets, and back.
inline QString FromBytes(const std::string& bytes)
{
    const std::u16string text = Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToBytes(const QString& text)
{
    return Utf16ToWindows1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
        static_cast<std::size_t>(text.size())));
}

} // namespace ombrel
