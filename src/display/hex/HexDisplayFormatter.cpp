#include "HexDisplayFormatter.h"

#include <cstdio>

namespace ombrel {

std::string FormatHexTimestamp(const DisplayTime& t)
{
    char buffer[64];
    const int n
        = std::snprintf(buffer, sizeof buffer, "\n%02d.%02d.%04d %02d:%02d:%02d.%03d =", t.day,
            t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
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

    int& column = received ? m_receivedColumn : m_sentColumn;
    (received ? m_sentColumn : m_receivedColumn) = 0;

    HexDisplayRuns runs;
    if (timestamp) {
        runs.timestamp.assign(*timestamp);
        m_sentColumn = 0;
        m_receivedColumn = 0;
    }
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
