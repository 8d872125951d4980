#pragma once

#include <string>

#include <QString>

namespace ombrel {

/// Windows-1252 bytes, as the settings file holds them, to a QString for the widgets.
QString AnsiToQString(const std::string& bytes);
/// Back to Windows-1252; characters outside the code page become "?".
std::string QStringToAnsi(const QString& text);

} // namespace ombrel
