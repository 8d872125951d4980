/*
 * Checks the text that received and sent bytes turn into on a hex display: row breaks, direction
 * changes, timestamps and the date format. The formatter remembers its column and direction
 * between calls, so Show passes a whole list of calls through one instance and joins the output,
 * timestamp first, as it would appear.
 */
#include "display/hex/HexDisplayFormatter.h"

#include <gtest/gtest.h>

#include <cstdio>

using ombrel::HexDisplayFormatter;

namespace {

struct Call {
    std::vector<std::uint8_t> bytes;
    bool received;
    bool timestamp = false;
};

std::string Show(HexDisplayFormatter& f, const std::vector<Call>& calls, int perRow)
{
    std::string display;
    for (const Call& c : calls) {
        std::optional<std::string_view> ts;
        if (c.timestamp)
            ts = "<TS>";
        const auto runs = f.Format(c.bytes.data(), c.bytes.size(), c.received, perRow, ts);
        display += runs.timestamp + runs.hex;
    }
    return display;
}

TEST(HexDisplayFormatter, RowsPerDirectionAndTimestamps)
{
    std::vector<std::uint8_t> twenty(20);
    for (std::size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = static_cast<std::uint8_t>(i);
    struct Row {
        const char* name;
        int perRow;
        std::vector<Call> calls;
        std::string expected;
    };
    // A row break is written before the byte that needs it, not after a full row: FF FE fills a
    // row of two, and the break comes only with the 10. That is also why an empty block yields
    // nothing at all.
    const Row rows[] = {
        { "twenty-values-16-per-row", 16, { { twenty, true } },
            "\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n10 11 12 13 " },
        { "rows-continue-across-calls", 8, { { { 1, 2, 3 }, true }, { { 4, 5 }, true } },
            "\r\n01 02 03 04 05 " },
        { "direction-change-starts-row", 8,
            { { { 1, 2 }, true }, { { 0x0D, 0x0A }, false }, { { 3 }, true } },
            "\r\n01 02 \r\n0D 0A \r\n03 " },
        { "zero-means-16", 0, { { twenty, true } },
            "\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n10 11 12 13 " },
        { "negative-means-16", -3, { { { 0xAB }, false } }, "\r\nAB " },
        { "timestamp-resets-columns", 8, { { { 1, 2 }, true }, { { 3 }, true, true } },
            "\r\n01 02 <TS>\r\n03 " },
        { "empty-block", 8, { { {}, true } }, "" },
        { "exact-row-then-more", 2, { { { 0xFF, 0xFE }, true }, { { 0x10 }, true } },
            "\r\nFF FE \r\n10 " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new instance per case, or the column and direction of the last one would leak into the
        // expected text.
        HexDisplayFormatter formatter;
        EXPECT_EQ(Show(formatter, row.calls, row.perRow), row.expected);
    }
}

TEST(HexDisplayFormatter, ResetStartsAFreshRow)
{
    HexDisplayFormatter formatter;
    Show(formatter, { { { 1, 2 }, true } }, 8);
    // Two of eight columns are used, so without the Reset the 03 would continue the row, with no
    // line break before it.
    EXPECT_EQ(formatter.ReceivedColumn(), 2);
    formatter.Reset();
    EXPECT_EQ(Show(formatter, { { { 3 }, true } }, 8), "\r\n03 ");
}

TEST(HexDisplayFormatter, TimestampFormat)
{
    EXPECT_EQ(
        ombrel::FormatHexTimestamp({ 3, 7, 2026, 4, 5, 6, 78 }), "\n03.07.2026 04:05:06.078 =");
    // Values wider than their field, or negative, come out as printf's %02d would write them.
    const ombrel::DisplayTime odd[] = {
        { 31, 12, 12345, 23, 59, 59, 999 },
        { 1, 1, 999, 0, 0, 0, 0 },
        { -1, 100, 2026, 24, 60, -5, 1000 },
    };
    for (const auto& t : odd) {
        char expected[96];
        std::snprintf(expected, sizeof expected, "\n%02d.%02d.%04d %02d:%02d:%02d.%03d - ", t.day,
            t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
        // The years differ in all three cases, so the printed one tells which case failed.
        EXPECT_EQ(ombrel::FormatDisplayTime(t, " - "), expected) << t.year;
    }
}

} // namespace
