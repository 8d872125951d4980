/*
 * Feeds text to PlotLineParser and compares the samples it reports, one for each line that yields
 * a value. A table covers the plotter, CSV, regex and automatic formats, and each row is run with
 * its input cut up in several ways, because the parser carries an unfinished line, and for CSV a
 * header, from one block to the next. Separate tests cover a refused expression, a line over the
 * length limit and Reset.
 */
#include "plot/PlotLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ombrel {
namespace {

using Sample = std::vector<std::pair<std::string, double>>;

// One table row. Each Sample in expected is one line's names and values in the order reported; a
// line without a usable value has no entry, not an empty one.
struct ParserCase {
    const char* name;
    PlotFormat format;
    const char* regex;
    std::string input;
    std::vector<Sample> expected;
};

// Feeds the blocks in order and collects what the callback gets. The names are copied into
// strings, so the result does not depend on how long the parser keeps its fields. The parser
// belongs to the caller, so a partial line or a header is still there at the next call.
std::vector<Sample> Parse(PlotLineParser& parser, const std::vector<std::string_view>& blocks)
{
    std::vector<Sample> out;
    for (std::string_view block : blocks) {
        parser.Feed(block, [&](std::span<const PlotField> fields) {
            Sample s;
            for (const PlotField& f : fields)
                s.emplace_back(std::string(f.name), f.value);
            out.push_back(std::move(s));
        });
    }
    return out;
}

const std::vector<ParserCase>& Cases()
{
    // Unnamed values are numbered differently by format. The plotter counts accepted values: in
    // the junk case 5 and 9 become 1 and 2, although other tokens stand before and between them.
    // CSV goes by position: with the header a,b,c the row 4,x,6,7 gives a=4 and c=6, the x is left
    // out without shifting the names, and the 7 beyond the header is called 4. A regex group that
    // is no number drops only itself, so T=bad P=1000 still gives press.
    static const std::vector<ParserCase> cases = {
        { "plotter-blanks-tabs-commas", PlotFormat::Plotter, "", "1 2\t3,4\n",
            { { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "4", 4 } } } },
        { "plotter-labels", PlotFormat::Plotter, "", "temp:21.5 hum:40\r\n",
            { { { "temp", 21.5 }, { "hum", 40 } } } },
        { "plotter-label-then-blank", PlotFormat::Plotter, "", "temp: 21.5, hum: 40\n",
            { { { "temp", 21.5 }, { "hum", 40 } } } },
        { "plotter-number-forms", PlotFormat::Plotter, "", "-4 +2.5 .5 1e3 -1.5E-2 7.\n",
            { { { "1", -4 }, { "2", 2.5 }, { "3", 0.5 }, { "4", 1000 }, { "5", -0.015 },
                { "6", 7 } } } },
        { "plotter-junk-tokens-skipped", PlotFormat::Plotter, "",
            "V=3 x 5 nan inf 0x10 12abc 1e 9\n", { { { "1", 5 }, { "2", 9 } } } },
        // The names of unlabelled values must stay valid while later ones are made.
        { "plotter-many-unlabelled-values", PlotFormat::Plotter, "",
            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n",
            { { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 }, { "7", 7 },
                { "8", 8 }, { "9", 9 }, { "10", 10 }, { "11", 11 }, { "12", 12 }, { "13", 13 },
                { "14", 14 }, { "15", 15 }, { "16", 16 }, { "17", 17 }, { "18", 18 }, { "19", 19 },
                { "20", 20 } } } },
        { "plotter-line-without-number-skipped", PlotFormat::Plotter, "", "booting...\nready\n3\n",
            { { { "1", 3 } } } },
        { "line-ends-cr-lf-crlf", PlotFormat::Plotter, "", "1\r2\n3\r\n\r\n4\n",
            { { { "1", 1 } }, { { "1", 2 } }, { { "1", 3 } }, { { "1", 4 } } } },
        { "partial-line-waits-for-its-end", PlotFormat::Plotter, "", "1\n2", { { { "1", 1 } } } },
        { "auto-plotter", PlotFormat::Auto, "", "a:1 b:2\n3 4\n",
            { { { "a", 1 }, { "b", 2 } }, { { "1", 3 }, { "2", 4 } } } },
        { "auto-csv-header", PlotFormat::Auto, "", "time,volts\n1,2.5\n2,2.6\n",
            { { { "time", 1 }, { "volts", 2.5 } }, { { "time", 2 }, { "volts", 2.6 } } } },
        { "auto-greeting-is-no-header", PlotFormat::Auto, "", "Hello world\n1,2\n",
            { { { "1", 1 }, { "2", 2 } } } },
        { "csv-header-and-gaps", PlotFormat::Csv, "", "\"a\",b,c\n1,,3\n4,x,6,7\n",
            { { { "a", 1 }, { "c", 3 } }, { { "a", 4 }, { "c", 6 }, { "4", 7 } } } },
        { "csv-semicolon", PlotFormat::Csv, "", "a;b\n1;2\n", { { { "a", 1 }, { "b", 2 } } } },
        { "csv-without-header", PlotFormat::Csv, "", "1,2\n3,4\n",
            { { { "1", 1 }, { "2", 2 } }, { { "1", 3 }, { "2", 4 } } } },
        { "regex-named-groups", PlotFormat::Regex, R"(T=(?<temp>\S+) P=(?<press>\S+))",
            "T=21.5 P=1013\nT=bad P=1000\nnoise\n",
            { { { "temp", 21.5 }, { "press", 1013 } }, { { "press", 1000 } } } },
        { "regex-numbered-groups", PlotFormat::Regex, R"(\[(\d+)\] .*?(-?\d+)mV)",
            "[7] ch0 -120mV\n", { { { "1", 7 }, { "2", -120 } } } },
        { "regex-without-groups", PlotFormat::Regex, R"(-?\d+\.\d+)", "x 3.25 y\n",
            { { { "1", 3.25 } } } },
    };
    return cases;
}

// The result must not depend on where the blocks end. Each run gets a new parser, since a header
// or partial line from the run before would change the outcome.
TEST(PlotLineParser, TableWholeByteByByteAndSplitAtEveryOffset)
{
    for (const ParserCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        PlotLineParser whole;
        ASSERT_TRUE(whole.Configure(c.format, c.regex));
        EXPECT_EQ(Parse(whole, { c.input }), c.expected);

        PlotLineParser bytes;
        ASSERT_TRUE(bytes.Configure(c.format, c.regex));
        // The views point into the input held by the static table, so they stay valid throughout.
        std::vector<std::string_view> single;
        for (std::size_t i = 0; i < c.input.size(); ++i)
            single.push_back(std::string_view(c.input).substr(i, 1));
        EXPECT_EQ(Parse(bytes, single), c.expected);

        // Both pieces are never empty. The cuts also fall inside numbers and labels, and between
        // the CR and LF of one line end, which must not yield an additional sample.
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
            PlotLineParser split;
            ASSERT_TRUE(split.Configure(c.format, c.regex));
            const std::string_view in(c.input);
            EXPECT_EQ(Parse(split, { in.substr(0, cut), in.substr(cut) }), c.expected)
                << "cut at " << cut;
        }
    }
}

TEST(PlotLineParser, BadExpressionIsRefusedAndReadsNothing)
{
    PlotLineParser parser;
    std::string error;
    EXPECT_FALSE(parser.Configure(PlotFormat::Regex, "(unclosed", &error));
    EXPECT_FALSE(error.empty());
    // An empty expression is refused as well, not taken as one that matches everything.
    EXPECT_FALSE(parser.Configure(PlotFormat::Regex, "", &error));
    // The plotter format would find three values here, so an empty result shows that the parser
    // does not fall back to another format after a refusal.
    EXPECT_TRUE(Parse(parser, { "1 2 3\n" }).empty());
}

TEST(PlotLineParser, OverlongLineIsDroppedAndTheNextOneRead)
{
    PlotLineParser parser;
    ASSERT_TRUE(parser.Configure(PlotFormat::Plotter, ""));
    // The first block alone fills the limit and "8 9" goes past it. The rest of the line has to be
    // skipped up to its end; merely emptying the buffer would report 8 and 9 as a sample.
    const std::string junk(PlotLineParser::kMaxLine, '7');
    // In pieces, so that the line grows past the limit across blocks.
    const auto samples = Parse(parser, { junk, "8 9", "\n5\n" });
    EXPECT_EQ(samples, (std::vector<Sample> { { { "1", 5 } } }));
}

TEST(PlotLineParser, ResetForgetsPartialLineAndHeader)
{
    PlotLineParser parser;
    ASSERT_TRUE(parser.Configure(PlotFormat::Csv, ""));
    // Leaves the header a,b and the unfinished line "3" behind; the samples themselves are not
    // needed.
    Parse(parser, { "a,b\n1,2\n3" });
    parser.Reset();
    // With the old header, 4 and 5 would come out as a and b; with the old partial line, the new
    // header would begin with "3x".
    EXPECT_EQ(
        Parse(parser, { "x,y\n4,5\n" }), (std::vector<Sample> { { { "x", 4 }, { "y", 5 } } }));
}

} // namespace
} // namespace ombrel
