#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

/// Local time of one display call, as the formatters print it.
struct DisplayTime {
    int day = 1;
    int month = 1;
    int year = 1970;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const DisplayTime&) const = default;
};

/// "\n%02d.%02d.%04d %02d:%02d:%02d.%03d" followed by `tail`, as snprintf would write it, without
/// its cost (the display stamps every line of a flood).
std::string FormatDisplayTime(const DisplayTime& time, std::string_view tail);

/// The hex display's timestamp: "\n%02d.%02d.%04d %02d:%02d:%02d.%03d =" (no blank after "=").
std::string FormatHexTimestamp(const DisplayTime& time);

/// Values per row from the setting "LineBreakCnt": 0 means 16. A negative value read from a
/// hand-edited settings file is taken as 16 as well, since rows cannot have fewer than one value.
int HexValuesPerRow(int lineBreakCount);

/// What one DisplayHex call appends to the display: the timestamp (empty without timestamps),
/// then the hex rows, both in the colour of the call's colour index.
struct HexDisplayRuns {
    std::string timestamp;
    std::string hex;
};

/// The hex form of the terminal display, without the display itself.
///
/// Every byte becomes "%02X " (two upper-case digits and a blank); a row break "\r\n" comes before
/// each byte whose direction's column counter is a multiple of the values per row. Received and
/// sent bytes count in separate columns: using one direction resets the other's counter, so a
/// change of direction always starts a new row, while rows of one direction continue across
/// calls. A timestamp resets both counters.
///
/// The view (COmbrelView) owns one formatter and does the rest of DisplayHex around Format():
///  1. take the colour of the colour index;
///  2. with timestamps on, read the local time once and pass FormatHexTimestamp(time);
///  3. when logging is on, AppendToLogFile with the raw bytes (every call, both directions);
///  4. call Format() with HexValuesPerRow(LineBreakCnt);
///  5. apply the display size limit (empty the whole display when its length exceeds a non-zero
///     limit that is on; the column counters are not reset by that);
///  6. put the insertion point at the end with the colour; insert runs.timestamp, then runs.hex
///     (the view shows "\r\n" as one line break);
///  7. auto-scroll as the text form does;
///  8. with a script object: stop here for sent data; for received data with count > 0 fire
///     OnByteData(count, bytes);
///  9. for received data with the auto-reply mask non-zero, MatchAutoReply(raw bytes).
/// ClearDisplay calls Reset().
class HexDisplayFormatter {
public:
    HexDisplayRuns Format(const std::uint8_t* bytes, std::size_t count, bool received,
        int valuesPerRow, std::optional<std::string_view> timestamp = std::nullopt);

    /// What Format does to the column counters, without the text: returns the column the call's
    /// first byte counts on from (the text itself is DisplayDocument::AppendHex).
    int Advance(std::size_t count, bool received, int valuesPerRow, bool timestamp);

    void Reset();

    int SentColumn() const { return m_sentColumn; }
    int ReceivedColumn() const { return m_receivedColumn; }

private:
    int m_sentColumn = 0;
    int m_receivedColumn = 0;
};

} // namespace ombrel
