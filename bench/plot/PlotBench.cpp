// The plot's parts alone (Google Benchmark): reading lines of eight labelled numbers into the
// rings, min/max decimation of a million samples into a screen's width, and one whole redraw of
// eight series of a million samples each (offscreen, into an image of 1920 x 400).
#include "plot/Decimation.h"
#include "plot/PlotFeed.h"
#include "plot/PlotLineParser.h"
#include "plot/ui/PlotWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace ombrel;

namespace {

std::string NumberLines(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k)
            out += std::string(k ? " " : "") + static_cast<char>('a' + k) + ':'
                + std::to_string((i * (k + 3)) % 2001 - 1000) + (k % 2 ? ".25" : "");
        out += "\r\n";
    }
    return out;
}

// What the plot's worker does with received blocks: lines cut and read, values into the rings.
void BM_ParseLinesOfEightNumbers(benchmark::State& state)
{
    const std::string text = NumberLines(10000);
    const std::size_t block = static_cast<std::size_t>(state.range(0));
    // Rings already full, as after the first minutes of a run.
    PlotData data(100'000);
    PlotLineParser parser;
    const auto sink = [&](std::span<const PlotField> fields) { data.AddLine(fields, 1.0); };
    for (int i = 0; i < 10; ++i)
        parser.Feed(text, sink);
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += block)
            parser.Feed(std::string_view(text).substr(at, block), sink);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetLabel("items = lines of 8 values");
}
BENCHMARK(BM_ParseLinesOfEightNumbers)->Arg(64)->Arg(2048);

// The receive road's share: the feed takes a copy of each block for the worker. Each round
// waits for the worker, so that nothing is dropped.
void BM_HandOffToTheWorker(benchmark::State& state)
{
    const std::string text = NumberLines(10000);
    const std::size_t block = static_cast<std::size_t>(state.range(0));
    PlotFeed feed(100'000);
    feed.SetActive(true);
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += block)
            feed.Received(std::string_view(text).substr(at, block));
        state.PauseTiming();
        feed.Flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetLabel("UI thread only; items = lines of 8 values");
}
BENCHMARK(BM_HandOffToTheWorker)->Arg(64)->Arg(2048);

void FillRing(SeriesRing& ring, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        ring.Append(i, static_cast<double>(i) / 1e4, std::sin(static_cast<double>(i) * 1e-3));
}

void BM_DecimateMillionIntoColumns(benchmark::State& state)
{
    SeriesRing ring(1'000'000);
    FillRing(ring, 1'500'000); // wrapped, as a long run leaves it
    std::vector<PlotColumn> columns;
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Decimate(ring, PlotXAxis::Sample, 500'000, 1'499'999, width, columns);
        benchmark::DoNotOptimize(columns.data());
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_DecimateMillionIntoColumns)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond);

void BM_RedrawEightSeriesOfAMillion(benchmark::State& state)
{
    PlotData data(1'000'000);
    std::vector<PlotField> fields(8);
    const char* names[] = { "a", "b", "c", "d", "e", "f", "g", "h" };
    // Wrapped once, as after the first minutes of a run.
    for (int i = 0; i < 1'500'000; ++i) {
        for (int k = 0; k < 8; ++k)
            fields[static_cast<std::size_t>(k)]
                = { names[k], std::sin(i * 1e-3 * (k + 1)) * 100 + (i % 997 == 0 ? 300 : 0) };
        data.AddLine(fields, i / 1e4);
    }
    PlotWidget widget(data);
    widget.resize(1920, 400);
    QImage image(widget.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        widget.Render(painter, image.size());
    }
    state.SetLabel("8 x 1 000 000 samples, 1920 x 400");
}
BENCHMARK(BM_RedrawEightSeriesOfAMillion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
