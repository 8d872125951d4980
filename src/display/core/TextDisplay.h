#pragma once

#include "AnsiFilter.h"
#include "DisplayDocument.h"
#include "LogFile.h"
#include "charmap/CharMapper.h"
#include "display/hex/HexDisplayFormatter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

/// The display options and state the formatter reads; the main frame owns and changes them.
struct DisplayOptions {
    bool hexMode = false;
    bool timestamps = false;
    bool autoScroll = true;
    bool useLogging = false;
    std::string logFile;
    bool useLimit = false;
    std::int32_t limit = 0; ///< characters ("Limit" x 1024)
    std::int32_t valuesPerRow = 16; ///< hex form: "LineBreakCnt"
    bool ansi = false; ///< received text: colour sequences coloured, other escapes hidden
};

using LocalTime = DisplayTime;
LocalTime CurrentLocalTime();

/// The colours of the three origins: 0 sent/echo (red), 1 received (blue), 2 script (dark green).
std::uint32_t DisplayColour(int colourIndex);
/// The colour of the terminal's own notes in the display (grey).
inline constexpr std::uint32_t kNoteColour = 0x808080;

/// "\n%02d.%02d.%04d %02d:%02d:%02d.%03d - "
std::string FormatTimestamp(const LocalTime& t);

/// How a run of received text with colour sequences is drawn: the sequence's colours where it
/// set them, the origin's colour otherwise; inverse swaps the two on the white display.
TextStyle StyleOf(const AnsiFilter::Run& run, std::uint32_t originColour);

/// The formatter of the display, text and hex form: colours, line ends, NUL bytes, mapping,
/// timestamps, the size limit and the log file. It formats and paints only; the terminal session
/// hands received blocks to their other listeners.
class TextDisplay {
public:
    /// `mapper` is the frame's, rebuilt in place whenever its table changes.
    TextDisplay(DisplayDocument& document, DisplayOptions& options, const CharMapper& mapper);

    /// Called after text was inserted while auto-scroll is on; the view scrolls to the end.
    void SetAutoScrollHandler(std::function<void()> handler) { m_autoScroll = std::move(handler); }
    /// Tests pin the clock.
    void SetClock(std::function<LocalTime()> clock) { m_clock = std::move(clock); }
    /// A run of received blocks shown in one go reads the clock once: its blocks are stamped
    /// with the run's time (a few milliseconds at most). Empty: each call reads the clock.
    void SetRunTime(std::optional<LocalTime> time) { m_runTime = time; }

    void DisplayText(std::string_view bytes, bool received, int colourIndex);
    /// Showing neighbouring blocks in one call gives what one call each gives. Not so
    /// with a mapping (a sequence split between blocks stays unmapped) or hex timestamps (each
    /// block has its own).
    bool ShowsJoinedBlocksAlike() const;

    /// A line about the connection ("Connection closed by ..."): on a line of its own, in
    /// kNoteColour, not logged and not handed to any listener. The next line gets a timestamp.
    void ShowNote(std::string_view text);

    /// Set by the terminal start so the first line gets a timestamp.
    void SetLineStartDue(bool due) { m_lineStartDue = due; }
    bool LineStartDue() const { return m_lineStartDue; }
    bool PendingCr() const { return m_pendingCr; }
    /// Clearing the display forgets a pending CR and restarts the hex rows.
    void OnDisplayCleared()
    {
        m_pendingCr = false;
        m_hex.Reset();
    }
    /// The hex mode was switched. The hex form starts every new row on a line of its own; the
    /// text form gets a line end here when the last hex row is open, and a timestamp next.
    void OnFormChanged(bool hexForm);
    const HexDisplayFormatter& Hex() const { return m_hex; }
    /// The log file; the receive hand-off batches its writes over one pass (LogFile::Batch).
    LogFile& Log() { return m_log; }

private:
    std::string BuildDisplayText(std::string_view bytes, bool savedPendingCr);
    /// Steps 5 and 8 in one pass when no mapping is on: the line ends, NUL bytes and (with a
    /// stamp) the timestamps go straight into m_text. The text to show: m_text, or `bytes`
    /// themselves when nothing in them changes.
    std::string_view BuildPlainText(
        std::string_view bytes, bool savedPendingCr, std::string_view stamp);
    /// The timestamp text of `time` in the text or hex form; a flood's blocks share one time,
    /// so it is formatted once for them.
    const std::string& Timestamp(const LocalTime& time, bool hexForm);
    /// Steps 5 to 8 of the text form for one run of one colour.
    void ShowText(std::string_view bytes, const TextStyle& style, const std::string& timestamp);
    void DisplayHex(std::string_view bytes, bool received, int colourIndex);
    void ApplyLimit();
    void AppendToLogFile(std::string_view bytes) { m_log.Append(m_options.logFile, bytes); }

    DisplayDocument& m_document;
    DisplayOptions& m_options;
    const CharMapper& m_mapper;
    std::function<void()> m_autoScroll;
    std::function<LocalTime()> m_clock;
    std::optional<LocalTime> m_runTime;
    LocalTime Now() { return m_runTime ? *m_runTime : m_clock(); }
    bool m_lineStartDue = true;
    bool m_pendingCr = false;
    HexDisplayFormatter m_hex;
    LogFile m_log;
    AnsiFilter m_ansi;
    std::string m_text; ///< the text of one call, its capacity kept from call to call
    struct CachedStamp {
        std::optional<LocalTime> time;
        std::string text;
    };
    CachedStamp m_stamp; ///< text form
    CachedStamp m_hexStamp;
};

} // namespace ombrel
