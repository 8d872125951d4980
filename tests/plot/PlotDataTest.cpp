/*
 * Follows plot values from received text through PlotFeed into PlotData, and from there through
 * WritePlotCsv into a file's text. PlotData keeps a ring for each name and gives all values of one
 * line the same sample number, which is what lets the CSV writer put them in one row. The last
 * test covers the texts and numbers that stand for the plot's settings.
 */
#include "plot/PlotData.h"
#include "plot/PlotCsv.h"
#include "plot/PlotFeed.h"
#include "plot/PlotSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ombrel {
namespace {

TEST(PlotData, LinesShareSampleNumbersAndScriptValuesGroupIntoSamples)
{
    PlotData data;
    const PlotField line[] = { { "a", 1 }, { "b", 2 } };
    data.AddLine(line, 0.5);
    // A script plotting a decoded frame: a, b, then a again starts the next sample.
    data.AddValue("a", 3, 0.6);
    // Sample 1 has no b yet, so this value joins it; the second a cannot, and opens sample 2.
    data.AddValue("b", 4, 0.6);
    data.AddValue("a", 5, 0.7);
    const PlotField only[] = { { "b", 6 } };
    // A line takes a new number even though sample 2 still lacks a b. So b gets 3, and the next
    // free number is 4.
    data.AddLine(only, 0.8);

    const auto& s = data.AllSeries();
    ASSERT_EQ(s.size(), 2u);
    const SeriesRing& a = s[0]->ring;
    const SeriesRing& b = s[1]->ring;
    ASSERT_EQ(a.Size(), 3u);
    ASSERT_EQ(b.Size(), 3u);
    EXPECT_EQ(a.SampleAt(0), 0);
    EXPECT_EQ(b.SampleAt(0), 0);
    EXPECT_EQ(a.SampleAt(1), 1);
    EXPECT_EQ(b.SampleAt(1), 1);
    EXPECT_EQ(a.SampleAt(2), 2);
    EXPECT_EQ(b.SampleAt(2), 3);
    EXPECT_EQ(data.NextSample(), 4);
    data.Clear();
    EXPECT_TRUE(data.AllSeries().empty());
    EXPECT_EQ(data.NextSample(), 0);
}

TEST(PlotData, RingSizeAndSeriesCountAreBounded)
{
    PlotData data(4);
    for (int i = 0; i < 10; ++i) {
        const PlotField f[] = { { "x", double(i) } };
        data.AddLine(f, i);
    }
    // Ten lines with the values 0 to 9 leave 6 to 9 in a ring of four. The reference must stay
    // valid while the loop below adds more series.
    const SeriesRing& x = data.AllSeries()[0]->ring;
    EXPECT_EQ(x.Size(), 4u);
    EXPECT_EQ(x.ValueAt(0), 6.0);
    // A stream of ever new labels stops making series at the bound; known ones go on.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "junk" + std::to_string(i);
        const PlotField f[] = { { name, 1 }, { "x", 42 } };
        // The new name stands before x, so refusing it must not lose the rest of the line.
        data.AddLine(f, 11);
        data.AddValue(name, 2, 11);
    }
    EXPECT_EQ(data.AllSeries().size(), PlotData::kMaxSeries);
    EXPECT_EQ(x.ValueAt(3), 42.0);
}

TEST(PlotFeed, ReadsOnlyWhileActive)
{
    PlotFeed feed;
    feed.Received("1 2\n");
    feed.PlotValue("s", 1);
    feed.Flush();
    EXPECT_TRUE(feed.Data().AllSeries().empty());
    feed.SetActive(true);
    feed.Received("3 4\n5");
    feed.Received("\n");
    feed.Flush();
    feed.PlotValue("s", 1);
    const auto lock = feed.Lock();
    // The lines read are "3 4" and "5", giving the series 1 and 2, and the script value adds s.
    // Had the text from before SetActive been kept, the first ring would hold three values instead
    // of two.
    ASSERT_EQ(feed.Data().AllSeries().size(), 3u);
    EXPECT_EQ(feed.Data().AllSeries()[0]->ring.Size(), 2u);
}

TEST(PlotCsv, EverySampleOneRowWithTimeAndGaps)
{
    // The expected times are in UTC, while the time column depends on the zone of the process;
    // tzset makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    PlotData data;
    const PlotField l1[] = { { "a", 1.5 }, { "b,c", -2 } };
    const PlotField l2[] = { { "b,c", 1e-7 } };
    data.AddLine(l1, 0.25);
    data.AddLine(l2, 1.000001);
    std::string csv;
    const auto start = std::chrono::system_clock::from_time_t(1798761600); // 2027-01-01 00:00
    ASSERT_TRUE(WritePlotCsv(data, start, [&](std::string_view s) {
        csv += s;
        return true;
    }));
    // The name with a comma is quoted. Sample 1 has no a, so its field stays empty and two commas
    // meet; its time is the start plus 1.000001 seconds.
    EXPECT_EQ(csv,
        "sample,seconds,time,a,\"b,c\"\r\n"
        "0,0.25,2027-01-01T00:00:00.250000,1.5,-2\r\n"
        "1,1.000001,2027-01-01T00:00:01.000001,,1e-07\r\n");
    // A sink that returns false makes the whole export report failure.
    EXPECT_FALSE(WritePlotCsv(data, start, [](std::string_view) { return false; }));
}

TEST(PlotSettings, WindowAndRangeTexts)
{
    struct WindowCase {
        const char* text;
        std::optional<PlotWindow> window;
    };
    using K = PlotWindow::Kind;
    // A plain number counts samples and must be whole, so 2.5 is refused while 2.5s is accepted.
    // Blanks around the text do not matter.
    const WindowCase windows[] = {
        { "", PlotWindow {} },
        { "0", PlotWindow {} },
        { "500", PlotWindow { K::Samples, 500 } },
        { " 10s ", PlotWindow { K::Seconds, 10 } },
        { "2.5s", PlotWindow { K::Seconds, 2.5 } },
        { "2.5", std::nullopt },
        { "-3", std::nullopt },
        { "ten", std::nullopt },
    };
    for (const auto& c : windows) {
        EXPECT_EQ(ParsePlotWindow(c.text), c.window) << c.text;
        // Only the window has to survive the round trip, not the spelling: " 10s " may come back
        // without its blanks.
        if (c.window) {
            EXPECT_EQ(ParsePlotWindow(PlotWindowText(*c.window)), c.window) << c.text;
        }
    }
    // The outer optional says whether the text was valid, the inner one whether it names a range.
    // Empty text is valid and names none, unlike "1" below, which is refused.
    EXPECT_EQ(
        ParsePlotRange(""), std::optional<std::optional<PlotRange>>(std::optional<PlotRange> {}));
    EXPECT_EQ(ParsePlotRange("-10, 50"), std::optional<PlotRange>(PlotRange { -10, 50 }));
    EXPECT_EQ(ParsePlotRange("5,5"), std::nullopt);
    EXPECT_EQ(ParsePlotRange("1"), std::nullopt);
    EXPECT_EQ(PlotRangeText(PlotRange { -1.5, 2 }), "-1.5,2");
    EXPECT_EQ(PlotFormatOf(3), PlotFormat::Regex);
    // A number that stands for no format falls back to Auto.
    EXPECT_EQ(PlotFormatOf(9), PlotFormat::Auto);
}

} // namespace
} // namespace ombrel
