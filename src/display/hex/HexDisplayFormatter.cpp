/*
 * Formats timestamps and hex rows, and counts how far the current row of each direction is filled.
 * Format builds the row text itself, while Advance makes the same counter changes without text,
 * for a caller that stores raw bytes. Both work on the same two counters, so a block must go
 * through just one of them.
 */
#include "HexDisplayFormatter.h"

#include <cstdio>

namespace ombrel {

namespace {

/// Writes v with at least `width` digits; false when it needs more or is negative (the caller
/// then leaves the case to snprintf).
bool PutDigits(char*& p, int v, int width)
{
    if (v < 0)
        return false;
    // Fills from the right, so a value that is too wide loses its leading digits: 123 at width 2
    // writes "23" and leaves 1 in v, which reports the failure.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    p += width;
    return v == 0;
}

} // namespace

std::string FormatDisplayTime(const DisplayTime& t, std::string_view tail)
{
    // Seven ints of at most 11 characters, seven separators and the final NUL make 85, so the
    // snprintf fallback fits too.
    char buffer[96];
    char* p = buffer;
    *p++ = '\n';
    bool fits = PutDigits(p, t.day, 2);
    *p++ = '.';
    fits = PutDigits(p, t.month, 2) && fits;
    *p++ = '.';
    fits = PutDigits(p, t.year, 4) && fits;
    *p++ = ' ';
    fits = PutDigits(p, t.hour, 2) && fits;
    *p++ = ':';
    fits = PutDigits(p, t.minute, 2) && fits;
    *p++ = ':';
    fits = PutDigits(p, t.second, 2) && fits;
    *p++ = '.';
    fits = PutDigits(p, t.millisecond, 3) && fits;
    if (!fits) {
        // Starts again from the front of the buffer, because a negative field wrote nothing and
        // shifted those after it.
        const int n = std::snprintf(buffer, sizeof buffer, "\n%02d.%02d.%04d %02d:%02d:%02d.%03d",
            t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
        p = buffer + (n > 0 ? n : 0);
    }
    std::string out(buffer, static_cast<std::size_t>(p - buffer));
    out.append(tail);
    return out;
}

std::string FormatHexTimestamp(const DisplayTime& t)
{
    return FormatDisplayTime(t, " =");
}

int HexValuesPerRow(int lineBreakCount)
{
    return lineBreakCount > 0 ? lineBreakCount : 16;
}

HexDisplayRuns HexDisplayFormatter::Format(const std::uint8_t* bytes, std::size_t count,
    bool received, int valuesPerRow, std::optional<std::string_view> timestamp)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    valuesPerRow = HexValuesPerRow(valuesPerRow);

    // A reference, so the reset for a timestamp below also sets this call's column to 0 and the
    // first byte opens a new row.
    int& column = received ? m_receivedColumn : m_sentColumn;
    (received ? m_sentColumn : m_receivedColumn) = 0;

    HexDisplayRuns runs;
    if (timestamp) {
        runs.timestamp.assign(*timestamp);
        m_sentColumn = 0;
        m_receivedColumn = 0;
    }
    // Three characters a byte and two for each row break; the last 2 cover the break of a row
    // begun but not filled.
    runs.hex.reserve(3 * count + 2 * (count / static_cast<std::size_t>(valuesPerRow)) + 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (column % valuesPerRow == 0) {
            runs.hex += "\r\n";
            column = 0; // keeps the counter small on endless receive
        }
        runs.hex.push_back(kDigits[bytes[i] >> 4]);
        runs.hex.push_back(kDigits[bytes[i] & 0x0F]);
        runs.hex.push_back(' ');
        ++column;
    }
    return runs;
}

int HexDisplayFormatter::Advance(std::size_t count, bool received, int valuesPerRow, bool timestamp)
{
    valuesPerRow = HexValuesPerRow(valuesPerRow);
    int& column = received ? m_receivedColumn : m_sentColumn;
    (received ? m_sentColumn : m_receivedColumn) = 0;
    if (timestamp) {
        m_sentColumn = 0;
        m_receivedColumn = 0;
    }
    // Returned as it stood before the bytes are counted. A full row is kept as the row length, not
    // 0: at 16 per row, start 14 and two bytes give (14 + 1) % 16 + 1 = 16, and five more give (0
    // + 4) % 16 + 1 = 5.
    const int start = column;
    // As Format: a counter at a multiple of the row length starts a row, then counts the byte.
    if (count > 0)
        column = static_cast<int>((static_cast<std::size_t>(start % valuesPerRow) + count - 1)
                     % static_cast<std::size_t>(valuesPerRow))
            + 1;
    return start;
}

void HexDisplayFormatter::Reset()
{
    m_sentColumn = 0;
    m_receivedColumn = 0;
}

} // namespace ombrel
