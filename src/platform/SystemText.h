#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ombrel {

// The one rule for the encoding of texts: what comes from the system or from the program itself
// (error reasons such as strerror in the user's locale, the program's own explanations, file and
// device names, messages) is UTF-8. Only the bytes of a device, of scripts and the ANSI values of
// the settings and configuration files are Windows-1252 (Windows1252Text.h).

/// A system text (UTF-8) for a widget or a message box.
inline QString SystemText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// A text for the system (a file name, a message to stderr), as UTF-8.
inline std::string SystemBytes(const QString& text)
{
    return text.toStdString();
}

} // namespace ombrel
