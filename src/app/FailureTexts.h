#pragma once

#include "SettingsRecord.h"

#include <QString>

#include <string>
#include <vector>

namespace ombrel {

/// A message of a channel (its fixed English texts: "Port is already in use!", "Error
/// connecting to port (...)!", the write errors) in the language of the user interface. Texts
/// it does not know, such as a system's reason, are shown as they are (UTF-8).
QString ChannelMessageText(const std::string& text);

/// What to try after a failed start, for the connection of `settings`, from the channel's
/// reason and messages: "Is the server running?" for a refused connection and the like. Empty
/// when there is nothing to add to the reason itself.
QString StartFailureAdvice(const SettingsRecord& settings, const std::string& reason,
    const std::vector<std::string>& messages);

/// The one report of a failed start: the message (its number's text, when there is one), then
/// the channel's messages and reason, then the advice, each part once.
QString StartFailureReport(const QString& message, const SettingsRecord& settings,
    const std::string& reason, const std::vector<std::string>& messages);

} // namespace ombrel
