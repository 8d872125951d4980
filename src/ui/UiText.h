#pragma once

#include "charmap/Windows1252Text.h"

namespace ombrel {

/// Windows-1252 bytes as shown in widgets, and back.
inline QString FromBytes(const std::string& bytes) { return Windows1252ToQString(bytes); }
inline std::string ToBytes(const QString& text) { return QStringToWindows1252(text); }

} // namespace ombrel
