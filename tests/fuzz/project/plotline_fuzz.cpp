#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plot/Decimation.h"
#include "plot/PlotData.h"
#include "plot/PlotLineParser.h"
#include "plot/PlotSettings.h"

using namespace ombrel;

// Received bytes in every line format: the first byte picks the format, then the bytes go in two
// blocks (lines cross them), every sample into a small ring, and the ring through the
// decimation. Nothing may crash, and the partial line stays bounded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const PlotFormat format = PlotFormatOf(data[0] % 4);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    PlotLineParser parser;
    // A fixed expression with a named and a plain group; Configure with it must work.
    if (!parser.Configure(format, R"((?<v>-?[0-9.e+]+)\D+(\S+)?)"))
        std::abort();
    PlotData plot(64);
    double t = 0;
    auto sink = [&](std::span<const PlotField> fields) {
        for (const PlotField& f : fields)
            if (f.name.empty())
                std::abort();
        plot.AddLine(fields, t += 0.001);
    };
    const std::size_t half = text.size() / 2;
    parser.Feed(text.substr(0, half), sink);
    parser.Feed(text.substr(half), sink);
    std::vector<PlotColumn> columns;
    for (const auto& s : plot.AllSeries()) {
        Decimate(
            s->ring, PlotXAxis::Sample, -1, static_cast<double>(plot.NextSample()), 17, columns);
        Decimate(s->ring, PlotXAxis::Seconds, 0, t, 5, columns);
    }
    return 0;
}
