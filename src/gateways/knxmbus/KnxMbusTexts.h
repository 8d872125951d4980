#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "KnxMbusConfig.h"
#include "KnxMbusMessage.h"
#include "platform/UserPrompt.h"

namespace ombrel::knxmbus {

/// Translation context of every text of the gateway tool's logic.
inline constexpr const char* kTextContext = "KnxMbus";

/// The string-table text of `id`, translated; empty for an unknown id.
[[nodiscard]] QString StringText(int id);
/// The message as shown: the prefix, then the translated text.
[[nodiscard]] QString MessageText(const KnxMessage& msg);
[[nodiscard]] MsgIcon ToMsgIcon(KnxIcon icon);
/// Shows `msg` (after a beep for an error) and returns the user's answer.
MsgResult ShowKnxMessage(
    IUserPrompt& prompt, const KnxMessage& msg, MsgButtons buttons = MsgButtons::Ok);

[[nodiscard]] QString DataFormatName(int code);
[[nodiscard]] QString ScalingItemText(int item);
[[nodiscard]] QString FormatOptionText(int item);
[[nodiscard]] QString SendFlagLetters(std::uint8_t flags);
[[nodiscard]] QStringList ColumnHeaders();

/// The seven column texts of a row of the gateway dialog's list.
[[nodiscard]] QStringList RowColumns(const ConfigRow& row);

/// Descriptions and field texts are Windows-1252 bytes.
[[nodiscard]] QString FromCp1252(const std::string& bytes);
[[nodiscard]] std::string ToCp1252(const QString& text);

} // namespace ombrel::knxmbus
