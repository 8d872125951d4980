// Hex rows kept as their bytes read exactly as the text the hex formatter writes: every
// character, every line and every slice.
#include "display/core/DisplayDocument.h"
#include "display/hex/HexDisplayFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrel;

namespace {

struct Step {
    std::string bytes; ///< "T:" prefix: a text (a timestamp, a note) instead of hex bytes
    bool received = true;
};

// Compares two documents through their reading methods. The lengths and line counts are asserted
// before the loops that use them as bounds, so a mismatch ends the comparison early.
void ExpectSameText(const DisplayDocument& a, const DisplayDocument& b, const char* name)
{
    ASSERT_EQ(a.Length(), b.Length()) << name;
    EXPECT_EQ(a.Text(), b.Text()) << name;
    for (std::size_t i = 0; i < a.Length(); ++i)
        ASSERT_EQ(a.At(i), b.At(i)) << name << " at " << i;
    ASSERT_EQ(a.LineCount(), b.LineCount()) << name;
    for (std::size_t l = 0; l < a.LineCount(); ++l) {
        EXPECT_EQ(a.LineStart(l), b.LineStart(l)) << name << " line " << l;
        EXPECT_EQ(a.LineEnd(l), b.LineEnd(l)) << name << " line " << l;
    }
    EXPECT_EQ(a.MaxLineLength(), b.MaxLineLength()) << name;
    // Starts 7 apart with slices of 11 overlap by four characters and meet the three-character hex
    // cells at different places: 0, 7 and 14 fall on cell positions 0, 1 and 2. The last slices
    // may end past Length, and both documents must treat that alike.
    for (std::size_t begin = 0; begin < a.Length(); begin += 7)
        EXPECT_EQ(a.Substr(begin, begin + 11), b.Substr(begin, begin + 11)) << name;
    // The end offset itself is a valid argument, hence the <= in the bound.
    for (std::size_t o = 0; o <= a.Length(); o += 5)
        EXPECT_EQ(a.LineOfOffset(o), b.LineOfOffset(o)) << name;
}

} // namespace

TEST(DisplayDocument, HexRowsReadAsTheFormattersText)
{
    struct Case {
        const char* name;
        int valuesPerRow;
        std::vector<Step> steps;
    };
    const std::string bytes20 = "\x00\x01\x7F\x80\xFF\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A"
                                "\x4B\x4C\x4D\x4E\x4F";
    // Blocks end inside a row, exactly on a full row (four bytes at four per row), at a change of
    // direction and next to plain text.
    const std::vector<Case> cases {
        { "one-block-of-20", 16, { { bytes20 } } },
        { "rows-go-on-across-blocks", 8, { { "\x01\x02\x03" }, { "\x04\x05" }, { bytes20 } } },
        { "direction-changes", 16, { { "\x01\x02" }, { "\r\n", false }, { "\x03" } } },
        { "timestamps-between", 4,
            { { "T:\n31.12.2026 06:00:00.000 =" }, { bytes20 }, { "T:\n31.12.2026 06:00:01.000 =" },
                { "\x10\x11" } } },
        { "one-value-per-row", 1, { { "\x01\x02\x03" }, { "\x04" } } },
        { "exactly-full-rows", 4, { { "\x01\x02\x03\x04" }, { "\x05\x06\x07\x08" }, { "\x09" } } },
        { "text-before", 16, { { "T:abc\r\n" }, { "\x41" }, { "T:xyz" }, { "\x42\x43" } } },
    };
    for (const Case& c : cases) {
        DisplayDocument compact;
        DisplayDocument reference;
        // One formatter only keeps count of the columns while the other writes the text. Both must
        // see the same blocks and resets, or the compact rows would break at other places than the
        // reference.
        HexDisplayFormatter counting;
        HexDisplayFormatter formatting;
        for (const Step& step : c.steps) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (step.bytes.rfind("T:", 0) == 0) {
                compact.Append(step.bytes.substr(2), 1);
                reference.Append(step.bytes.substr(2), 1);
                // Text interrupts the hex row, so both formatters forget their columns and the
                // next block starts afresh.
                counting.Reset();
                formatting.Reset();
                continue;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(step.bytes.data());
            // The column lets AppendHex go on in a row already begun: with eight values per row,
            // 04 05 follows 01 02 03 in the same row.
            const int column
                = counting.Advance(step.bytes.size(), step.received, c.valuesPerRow, false);
            compact.AppendHex(data, step.bytes.size(), TextStyle { 1 }, c.valuesPerRow, column);
            reference.Append(
                formatting.Format(data, step.bytes.size(), step.received, c.valuesPerRow).hex, 1);
            // Checked after each block, so that a drift shows at the block that causes it.
            EXPECT_EQ(counting.ReceivedColumn(), formatting.ReceivedColumn()) << c.name;
            EXPECT_EQ(counting.SentColumn(), formatting.SentColumn()) << c.name;
        }
        ExpectSameText(compact, reference, c.name);
    }
}
