/*
 * Compares Decimate, which reduces a SeriesRing to one PlotColumn per column of the width, with a
 * slow reference that visits the samples one by one. Both work on the same ring and range, so a
 * sample put in the wrong column changes a count or an extreme. Two tests with fixed numbers
 * follow: a lone spike in a long recording, and a small ring filled past its capacity.
 */
#include "plot/Decimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ombrel {
namespace {

// For random rings (some wrapped), ranges and widths: every sample in view lies in exactly the
// column its X gives, and each column holds exactly the min, max, first and last of its samples.
TEST(Decimation, EachColumnKeepsTheExtremesOfItsSamples)
{
    std::mt19937_64 rng(20261231);
    // Shared by all rounds, so Decimate must also replace what an earlier, perhaps wider, round
    // left in it.
    std::vector<PlotColumn> columns;
    for (int round = 0; round < 300; ++round) {
        // The capacity is 1 to 2000 and the count 0 to 3999, so a ring can be empty, partly filled
        // or wrapped.
        const std::size_t capacity = 1 + rng() % 2000;
        const std::size_t count = rng() % 4000;
        SeriesRing ring(capacity);
        std::int64_t sample = static_cast<std::int64_t>(rng() % 50);
        double seconds = 0;
        std::normal_distribution<double> value(0, 100);
        for (std::size_t i = 0; i < count; ++i) {
            sample += 1 + static_cast<std::int64_t>(rng() % 3);
            seconds += (rng() % 4) * 0.01; // equal times happen: lines of one block
            ring.Append(sample, seconds, value(rng));
        }
        const PlotXAxis axis = round % 2 ? PlotXAxis::Seconds : PlotXAxis::Sample;
        // An empty ring has no last sample to ask for; 1 then keeps the bounds of the distribution
        // in order.
        const double lastX = ring.Size() ? ring.XAt(ring.Size() - 1, axis) : 1;
        std::uniform_real_distribution<double> xs(-5, lastX + 5);
        double x0 = xs(rng);
        double x1 = xs(rng);
        if (x1 < x0)
            std::swap(x0, x1);
        const int width = 1 + static_cast<int>(rng() % 700);
        Decimate(ring, axis, x0, x1, width, columns);
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(width));

        std::vector<PlotColumn> expected(static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < ring.Size(); ++i) {
            const double x = ring.XAt(i, axis);
            if (x < x0 || x > x1)
                continue;
            // The last column whose left edge is not above x: a sample on an edge goes to the
            // right of it, and x == x1 stays in column width - 1.
            int c = 0;
            while (c + 1 < width && x >= ColumnEdge(x0, x1, width, c + 1))
                ++c;
            PlotColumn& e = expected[static_cast<std::size_t>(c)];
            const double v = ring.ValueAt(i);
            if (e.count++ == 0)
                e.min = e.max = e.first = v;
            e.min = std::min(e.min, v);
            e.max = std::max(e.max, v);
            e.last = v;
        }
        for (int c = 0; c < width; ++c) {
            const PlotColumn& got = columns[static_cast<std::size_t>(c)];
            const PlotColumn& want = expected[static_cast<std::size_t>(c)];
            ASSERT_EQ(got.count, want.count) << "round " << round << " column " << c;
            // An empty column has no extremes to compare; its count of 0 says it all.
            if (want.count == 0)
                continue;
            // Exact comparison of doubles works here because each of the four is a copy of some
            // sample, not a computed value.
            ASSERT_EQ(got.min, want.min) << "round " << round << " column " << c;
            ASSERT_EQ(got.max, want.max);
            ASSERT_EQ(got.first, want.first);
            ASSERT_EQ(got.last, want.last);
        }
    }
}

TEST(Decimation, OneSpikeAmongAMillionSamplesSurvives)
{
    SeriesRing ring(1'000'000);
    for (std::int64_t i = 0; i < 1'500'000; ++i) // wraps: the ring keeps the last million
        ring.Append(i, static_cast<double>(i) / 1000, i == 1'234'567 ? 99.0 : 1.0);
    std::vector<PlotColumn> columns;
    // The range is just what the ring still holds, 500,000 to 1,499,999, or about 1562 samples to
    // a column.
    Decimate(ring, PlotXAxis::Sample, 500'000, 1'499'999, 640, columns);
    int spikes = 0;
    for (const PlotColumn& c : columns)
        spikes += c.max == 99.0;
    EXPECT_EQ(spikes, 1);
}

TEST(SeriesRing, KeepsTheNewestUpToItsCapacity)
{
    SeriesRing ring(3);
    for (int i = 0; i < 5; ++i)
        ring.Append(i, i * 0.5, i * 10.0);
    // Samples 0 and 1 are gone; 2, 3 and 4 remain, at 1.0, 1.5 and 2.0 seconds with the values 20,
    // 30 and 40. Index 0 is the oldest one kept.
    ASSERT_EQ(ring.Size(), 3u);
    EXPECT_EQ(ring.Dropped(), 2u);
    EXPECT_EQ(ring.SampleAt(0), 2);
    EXPECT_EQ(ring.ValueAt(2), 40.0);
    EXPECT_EQ(ring.LowerBound(3, PlotXAxis::Sample), 1u);
    // 1.1 lies between 1.0 and 1.5, so the first sample not below it is at index 1.
    EXPECT_EQ(ring.LowerBound(1.1, PlotXAxis::Seconds), 1u);
    // 25 lies inside 20 to 40, so both bounds have to move.
    double mn = 25, mx = 25;
    ring.Extremes(0, 3, mn, mx);
    EXPECT_EQ(mn, 20.0);
    EXPECT_EQ(mx, 40.0);
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
}

} // namespace
} // namespace ombrel
