#pragma once

#include "platform/Windows1252Text.h"

namespace ombrel {

/// The dialogs show the settings file's Windows-1252 texts.
inline QString AnsiToQString(const std::string& bytes)
{
    return Windows1252ToQString(bytes);
}
inline std::string QStringToAnsi(const QString& text)
{
    return QStringToWindows1252(text);
}

} // namespace ombrel
