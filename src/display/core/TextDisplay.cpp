#include "TextDisplay.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ombrel {

LocalTime CurrentLocalTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tm {};
    localtime_r(&secs, &tm);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return { tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
        static_cast<int>(ms) };
}

std::uint32_t DisplayColour(int colourIndex)
{
    switch (colourIndex) {
    case 0:
        return 0xFF0000;
    case 2:
        return 0x008000;
    default:
        return 0x0000FF;
    }
}

std::string FormatTimestamp(const LocalTime& t)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "\n%02d.%02d.%04d %02d:%02d:%02d.%03d - ", t.day, t.month,
        t.year, t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

TextDisplay::TextDisplay(DisplayDocument& document, DisplayOptions& options, IDisplayHooks& hooks)
    : m_document(document)
    , m_options(options)
    , m_hooks(hooks)
    , m_clock(CurrentLocalTime)
{ }

std::string TextDisplay::BuildDisplayText(std::string_view bytes, bool savedPendingCr)
{
    const bool mapping = m_hooks.MappingActive();
    const std::string_view nulText = mapping ? m_hooks.MappingText(0) : std::string_view {};
    const bool crStays
        = mapping && (!m_hooks.MappingText(13).empty() || !m_hooks.MappingText(10).empty());

    std::string out;
    out.reserve(bytes.size() + 16);
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            if (!nulText.empty())
                out.append(nulText);
            else
                out.push_back('.');
        } else if (c == '\n' && i == 0 && savedPendingCr) {
            // completes a CR LF pair split across two blocks
        } else if (c == '\r' && (i + 1 == n || bytes[i + 1] != '\n')) {
            if (crStays) {
                out.push_back('\r');
            } else {
                out.push_back('\n');
                if (i + 1 == n)
                    m_pendingCr = true;
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void TextDisplay::DisplayText(std::string_view bytes, bool received, int colourIndex)
{
    if (received) {
        if (m_hooks.PrinterReceiveActive())
            m_hooks.ReceivePrinterData(bytes);
        if (m_hooks.HasGatewayReceiver())
            m_hooks.ProcessGatewayText(bytes);
    }
    if (m_options.hexMode) {
        DisplayHex(bytes, received, colourIndex);
        return;
    }

    const std::uint32_t rgb = DisplayColour(colourIndex);
    std::string timestamp;
    if (m_options.timestamps)
        timestamp = FormatTimestamp(m_clock());
    else if (m_options.useLogging)
        AppendToLogFile(bytes); // the exact bytes, escape sequences included

    ApplyLimit();
    if (m_options.ansi && received) {
        for (const AnsiFilter::Run& run : m_ansi.Filter(bytes))
            ShowText(run.text, run.rgb.value_or(rgb), timestamp);
    } else {
        ShowText(bytes, rgb, timestamp);
    }

    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
    Notify(bytes, received, false);
}

void TextDisplay::ShowText(std::string_view bytes, std::uint32_t rgb, const std::string& timestamp)
{
    const bool savedPendingCr = m_pendingCr;
    m_pendingCr = false;
    std::string text = BuildDisplayText(bytes, savedPendingCr);

    const bool mapping = m_hooks.MappingActive();
    if (mapping || m_options.timestamps) {
        if (m_options.timestamps && m_lineStartDue)
            text.insert(0, timestamp, 1, std::string::npos);
        m_lineStartDue
            = m_hooks.ApplyDisplayMapping(text, m_options.timestamps ? &timestamp : nullptr);
        if (m_options.timestamps && m_options.useLogging)
            AppendToLogFile(text);
    }
    m_document.Append(text, rgb);
}

void TextDisplay::DisplayHex(std::string_view bytes, bool received, int colourIndex)
{
    const std::uint32_t rgb = DisplayColour(colourIndex);
    std::optional<std::string> timestamp;
    if (m_options.timestamps)
        timestamp = FormatHexTimestamp(m_clock());
    if (m_options.useLogging)
        AppendToLogFile(bytes);
    const auto runs = m_hex.Format(reinterpret_cast<const std::uint8_t*>(bytes.data()),
        bytes.size(), received, m_options.valuesPerRow,
        timestamp ? std::optional<std::string_view>(*timestamp) : std::nullopt);
    ApplyLimit();
    m_document.Append(runs.timestamp, rgb);
    m_document.Append(runs.hex, rgb);
    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
    Notify(bytes, received, true);
}

void TextDisplay::OnFormChanged(bool hexForm)
{
    m_pendingCr = false;
    m_hex.Reset();
    if (hexForm)
        return;
    m_lineStartDue = true;
    const std::size_t length = m_document.Length();
    if (length != 0 && m_document.At(length - 1) != '\n')
        m_document.Append("\r\n", DisplayColour(1));
}

void TextDisplay::ShowNote(std::string_view text)
{
    ApplyLimit();
    const std::size_t length = m_document.Length();
    if (length != 0 && m_document.At(length - 1) != '\n')
        m_document.Append("\r\n", kNoteColour);
    m_document.Append(std::string(text) + "\r\n", kNoteColour);
    m_pendingCr = false;
    m_lineStartDue = true;
    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
}

void TextDisplay::ApplyLimit()
{
    // The limit empties the display rather than trimming it, and is checked before inserting.
    if (m_options.useLimit && m_options.limit != 0
        && m_document.Length() > static_cast<std::size_t>(m_options.limit))
        m_document.Clear();
}

void TextDisplay::Notify(std::string_view bytes, bool received, bool hexForm)
{
    if (m_hooks.HasScriptObject()) {
        if (!received)
            return;
        // A handler may keep the UI thread for long (a message box, a wait): the log must not lag
        // behind the display meanwhile.
        m_log.Flush();
        if (hexForm) {
            if (!bytes.empty())
                m_hooks.FireOnByteData(bytes);
        } else {
            const auto nul = bytes.find('\0');
            m_hooks.FireOnStringData(std::string(bytes.substr(0, nul)));
        }
    }
    if (received && m_hooks.AutoReplyArmed())
        m_hooks.MatchAutoReply(bytes);
    if (received)
        m_hooks.ReceivedBlockShown(bytes);
}

} // namespace ombrel
