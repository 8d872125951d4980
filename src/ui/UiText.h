#pragma once

#include "platform/SystemText.h"
#include "platform/Windows1252Text.h"

namespace ombrel {

/// Windows-1252 bytes (device data, settings values) as shown in widgets, and back. System texts
/// (reasons, file names, messages) go through SystemText instead.
inline QString FromBytes(const std::string& bytes)
{
    return Windows1252ToQString(bytes);
}
inline std::string ToBytes(const QString& text)
{
    return QStringToWindows1252(text);
}

} // namespace ombrel
