#pragma once

#include "platform/Windows1252.h"

#include <QString>

#include <string>
#include <string_view>

namespace ombrel {

/// Windows-1252 bytes as Qt text, and back; the five undefined bytes survive as C1 controls and
/// characters outside the code page become '?'.
inline QString Windows1252ToQString(std::string_view bytes)
{
    const std::u16string text = Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string QStringToWindows1252(const QString& text)
{
    return Utf16ToWindows1252(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

} // namespace ombrel
