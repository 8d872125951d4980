// A long live run of the plot: lines of N labelled values arrive at a fixed rate on the UI
// thread (as the receive road hands them on), the plot reads them on its worker and paints them
// while shown. Prints, per minute and at the end, the frames painted per second (lowest second),
// the longest paint, the longest gap of a 1 ms timer on the UI thread (a stall), the samples kept
// and the resident memory against what the rings need.
//
// usage: plot_live_bench [--seconds S] [--rate LINES_PER_S] [--series N] [--window TEXT]
//                        [--capacity N] [--width W] [--report SECONDS_BETWEEN_LINES]
#include "plot/PlotFeed.h"
#include "plot/PlotSettings.h"
#include "plot/ui/PlotWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ombrel;

namespace {

/// Times every paint.
class TimedPlot : public PlotWidget {
public:
    using PlotWidget::PlotWidget;
    qint64 longestPaintNs = 0;
    qint64 totalPaintNs = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QElapsedTimer t;
        t.start();
        PlotWidget::paintEvent(event);
        longestPaintNs = std::max(longestPaintNs, t.nsecsElapsed());
        totalPaintNs += t.nsecsElapsed();
        ++paints;
    }
};

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 600;
    int report = 60;
    int rate = 10000;
    int seriesCount = 8;
    std::string window;
    std::size_t capacity = PlotData::kDefaultCapacity;
    int width = 1280;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--seconds")
            seconds = std::atoi(v);
        else if (a == "--rate")
            rate = std::atoi(v);
        else if (a == "--series")
            seriesCount = std::clamp(std::atoi(v), 1, 26);
        else if (a == "--window")
            window = v;
        else if (a == "--capacity")
            capacity = static_cast<std::size_t>(std::atol(v));
        else if (a == "--report")
            report = std::max(std::atoi(v), 1);
        else if (a == "--width")
            width = std::atoi(v);
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double baseMb = ResidentMb();

    PlotFeed feed(capacity);
    feed.SetActive(true);
    TimedPlot plot(feed.Data(), &feed.DataMutex());
    plot.SetWindow(ParsePlotWindow(window).value_or(PlotWindow {}));
    plot.resize(width, 400);
    plot.show();

    // The producer: every 10 ms the lines of those 10 ms, as blocks of about 2 KB.
    QElapsedTimer clock;
    clock.start();
    long long produced = 0;
    std::string block;
    QTimer producer;
    producer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&producer, &QTimer::timeout, [&] {
        const long long due = clock.elapsed() * rate / 1000;
        block.clear();
        for (; produced < due; ++produced) {
            for (int k = 0; k < seriesCount; ++k) {
                block += k ? " " : "";
                block += static_cast<char>('a' + k);
                block += ':';
                block += std::to_string(static_cast<int>((produced * (k + 3)) % 2001) - 1000);
            }
            block += "\r\n";
            if (block.size() >= 2048) {
                feed.Received(block);
                block.clear();
            }
        }
        if (!block.empty())
            feed.Received(block);
    });
    producer.start(10);

    // The UI thread's pulse: a gap of more than 16 ms between 1 ms ticks is a stall.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGapNs = 0;
    long stalls = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - lastTick;
        longestGapNs = std::max(longestGapNs, gap);
        stalls += gap > 16'000'000;
        lastTick = now;
    });
    pulse.start(1);

    int lowestFps = 1 << 30;
    int lastPaints = 0;
    int second = 0;
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, [&] {
        ++second;
        const int fps = plot.paints - lastPaints;
        lastPaints = plot.paints;
        if (second > 2) // the first seconds set up the window
            lowestFps = std::min(lowestFps, fps);
        if (second % report == 0 || second == seconds) {
            const std::int64_t samples = feed.SampleCount();
            const double ringMb = static_cast<double>(std::min<std::int64_t>(
                                      samples, static_cast<std::int64_t>(capacity)))
                * seriesCount * (24.0 + 16.0 / SeriesRing::kBlock) / (1 << 20);
            std::printf(
                "%4d s: %lld lines, lowest %d frames/s, paint %.1f ms on average, longest %.1f ms, "
                "longest UI gap %.1f ms (%ld over 16 ms), rss %.0f MB above start "
                "(rings %.0f MB), dropped %llu bytes\n",
                second, static_cast<long long>(samples), lowestFps,
                plot.paints ? plot.totalPaintNs / 1e6 / plot.paints : 0.0,
                plot.longestPaintNs / 1e6, longestGapNs / 1e6, stalls, ResidentMb() - baseMb,
                ringMb, static_cast<unsigned long long>(feed.DroppedBytes()));
            std::fflush(stdout);
        }
        if (second >= seconds)
            app.quit();
    });
    reporter.start(1000);
    return app.exec();
}
