// The threads that share out one paint's decimation: every index done once per round, what the
// caller wrote seen by the jobs and what the jobs wrote seen by the caller (run under tsan too).
#include "plot/WorkGang.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace ombrel;

TEST(WorkGang, EveryIndexOnceEachRoundAndWritesSeenBothWays)
{
    for (const unsigned helpers : { 0u, 1u, 3u }) {
        WorkGang gang(helpers);
        EXPECT_EQ(gang.Helpers(), helpers);
        std::vector<long> input(97);
        std::vector<long> output(97);
        for (int round = 0; round < 300; ++round) {
            const std::size_t count = static_cast<std::size_t>(round % 98); // 0 and 1 included
            std::iota(input.begin(), input.end(), round);
            gang.Run(count, [&](std::size_t i) { output[i] = input[i] * 2; });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(output[i], (round + static_cast<long>(i)) * 2)
                    << "helpers " << helpers << ", round " << round << ", index " << i;
        }
    }
}
