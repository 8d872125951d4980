/*
 * Turns the English messages of a channel into text for the user and builds the report of a failed
 * start. StartFailureReport sends each message and the reason through ChannelMessageText, but
 * hands the raw strings to StartFailureAdvice, which searches them for English words. Recognition
 * rests on exact wording, so a changed channel text must be changed here too, or it is shown
 * untranslated and may lose its advice. The functions keep no state beyond constant tables.
 */
#include "FailureTexts.h"

#include "platform/ConnectionKind.h"
#include "platform/SystemText.h"

#include <QCoreApplication>
#include <QStringList>

#include <string_view>

namespace ombrel {

namespace {
// Lookup goes by context and source text together, so the context must equal the one in the
// QT_TRANSLATE_NOOP marks below.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ombrel::FailureTexts", text);
}

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

/// The part between `prefix` and `suffix`, when `text` (after an optional "peer: ") has them.
bool Between(const std::string& text, std::string_view prefix, std::string_view suffix,
    std::string& peer, std::string& inner)
{
    const std::size_t at = text.find(prefix);
    // The length check stops prefix and suffix from sharing characters and keeps the length of
    // `inner` from wrapping below zero. On failure `peer` and `inner` stay untouched.
    if (at == std::string::npos || text.size() < at + prefix.size() + suffix.size()
        || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // For "srv: Error connecting to port (TIMED OUT)!" the prefix is found at 5, the two
    // characters before it are ": ", and `peer` becomes "srv". With nothing or other text in
    // front, `peer` is empty.
    peer = at >= 2 && text.compare(at - 2, 2, ": ") == 0 ? text.substr(0, at - 2) : std::string();
    inner = text.substr(at + prefix.size(), text.size() - suffix.size() - at - prefix.size());
    return true;
}
} // namespace

QString ChannelMessageText(const std::string& text)
{
    // `english` is compared with the channel's text byte for byte, including a trailing newline;
    // `shown` is the source text for the translation and may be worded differently.
    static const struct {
        const char* english;
        const char* shown;
    } kFixed[] = {
        { "Port is already in use!",
            QT_TRANSLATE_NOOP("ombrel::FailureTexts", "Port is already in use!") },
        { "Cannot listen to configured port!",
            QT_TRANSLATE_NOOP("ombrel::FailureTexts", "Cannot listen to configured port!") },
        { "Cannot join multicast group!",
            QT_TRANSLATE_NOOP("ombrel::FailureTexts", "Cannot join multicast group!") },
        // The channel's text is misspelt; only the user sees it.
        { "Setting outgoind multicast inferface failed!",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", "Setting the outgoing multicast interface failed!") },
        { "Error writing to port (timeout)! Packet is lost!",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", "Error writing to port (timeout)! Packet is lost!") },
        { "Error writing to port (blocking)! Continue?",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", "Error writing to port (blocking)! Continue?") },
        { "ERROR: Overlapped I/O Timeout\n",
            QT_TRANSLATE_NOOP("ombrel::FailureTexts",
                "Error writing to port (timeout): the device did not take the data.") },
    };
    for (const auto& fixed : kFixed) {
        if (text == fixed.english)
            return Tr(fixed.shown);
    }
    std::string peer, inner;
    // The longer prefix must be tried first. The shorter one matches the same texts and would
    // leave "socket error: " inside the reason.
    if (Between(text, "Error connecting to port (socket error: ", ")!", peer, inner)
        || Between(text, "Error connecting to port (", ")!", peer, inner)) {
        const QString message = Tr("Error connecting to port (%1)!").arg(SystemText(inner));
        return peer.empty() ? message : SystemText(peer) + QStringLiteral(": ") + message;
    }
    if (Between(text, "Error writing to port (socket error: ", ")!", peer, inner))
        return Tr("Error writing to port (%1)!").arg(SystemText(inner));
    // A device's reason: the system's own text (already in the user's language), then the
    // channel's hint, which is ours to translate.
    static const struct {
        const char* english;
        const char* shown;
    } kHints[] = {
        { " \xE2\x80\x94 is the user in the dialout group?",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", " \u2014 is the user in the dialout group?") },
        { " \xE2\x80\x94 the port is in use by another program",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", " \u2014 the port is in use by another program") },
        { " \xE2\x80\x94 is the user in the lp group?",
            QT_TRANSLATE_NOOP("ombrel::FailureTexts", " \u2014 is the user in the lp group?") },
        { " \xE2\x80\x94 the device is in use by another program",
            QT_TRANSLATE_NOOP(
                "ombrel::FailureTexts", " \u2014 the device is in use by another program") },
    };
    for (const auto& hint : kHints) {
        const std::string_view tail(hint.english);
        // The text must be longer than the hint, so a hint with no reason in front of it is not
        // split and falls through to the plain conversion.
        if (text.size() > tail.size()
            && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            return SystemText(std::string_view(text).substr(0, text.size() - tail.size()))
                + QCoreApplication::translate("ombrel::FailureTexts", hint.shown);
    }
    return SystemText(text);
}

QString StartFailureAdvice(
    const SettingsRecord& s, const std::string& reason, const std::vector<std::string>& messages)
{
    // Reason and messages are searched as one text, since the telling words may stand in either.
    std::string all = reason;
    for (const std::string& m : messages)
        all += "\n" + m;
    const QString host = SystemText(s.IPAdr);
    const QString port = QString::number(s.PortNum);
    const bool network = KindOfUseSerial(s.UseSerial) == ConnectionKind::Network;
    // A serial port behind a device server is reached over the network too, so it gets the same
    // advice. The tests run in order and the first match wins: a text with both a refusal and a
    // timeout gets the advice for the refusal.
    if (network || IsRemoteSerial(s.UseSerial, s.RemoteSerial)) {
        if (Contains(all, "CONNECTION REFUSED"))
            return Tr("Nobody accepts connections at %1, port %2: is the server running?")
                .arg(host, port);
        // The search is case-sensitive, hence both spellings.
        if (Contains(all, "TIMED OUT") || Contains(all, "timed out"))
            return Tr("%1, port %2 does not answer: check the address and the network.")
                .arg(host, port);
        if (Contains(all, "HOST UNREACHABLE") || Contains(all, "NETWORK UNREACHABLE")
            || Contains(all, "unreachable"))
            return Tr("%1 cannot be reached: check the address and the network.").arg(host);
        if (Contains(all, "Port is already in use!"))
            return Tr("Another program uses port %1: end it, or choose another port.").arg(port);
        if (Contains(all, "multicast"))
            return Tr("Check the multicast address and the own PC address of the connection.");
        return {};
    }
    return {};
}

QString StartFailureReport(const QString& message, const SettingsRecord& settings,
    const std::string& reason, const std::vector<std::string>& messages)
{
    QStringList parts;
    if (!message.isEmpty())
        parts << message;
    QStringList details;
    for (const std::string& m : messages) {
        const QString text = ChannelMessageText(m);
        // Compares whole entries after translation, so different channel texts that translate
        // alike are listed once.
        if (!details.contains(text))
            details << text;
    }
    // The reason often says what a message says, with the peer or the device in front.
    const QString why = reason.empty() ? QString() : ChannelMessageText(reason);
    // Whichever text contains the other is kept. If a message reads "Error connecting to port
    // (X)!" and the reason is the same with "srv: " in front, the longer reason takes the
    // message's place; a reason already contained in a message adds nothing.
    if (!why.isEmpty()) {
        bool said = false;
        for (QString& d : details) {
            if (why.contains(d)) {
                d = why;
                said = true;
            } else if (d.contains(why)) {
                said = true;
            }
        }
        if (!said)
            details << why;
        // The reason may have replaced several messages, which leaves equal entries behind.
        details.removeDuplicates();
    }
    if (!details.isEmpty())
        parts << details.join(QLatin1Char('\n'));
    const QString advice = StartFailureAdvice(settings, reason, messages);
    if (!advice.isEmpty())
        parts << advice;
    // Blank lines separate the parts, while the details within their part are joined by single
    // line breaks. Empty parts were never added, so no stray gaps appear.
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace ombrel
