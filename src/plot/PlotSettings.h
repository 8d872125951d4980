#pragma once

#include "PlotLineParser.h"
#include "SeriesRing.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ombrel {

/// The rolling window: the last N samples or the last T seconds; none shows all kept samples.
struct PlotWindow {
    enum class Kind { All, Samples, Seconds };
    Kind kind = Kind::All;
    double length = 0;

    bool operator==(const PlotWindow&) const = default;
};

/// "1000" = the last 1000 samples, "10s" = the last 10 seconds, "" or "0" = everything kept.
/// Nothing for a text that is none of these.
std::optional<PlotWindow> ParsePlotWindow(const std::string& text);
std::string PlotWindowText(const PlotWindow& window);

/// A fixed Y range "min,max" (min below max); "" is auto-scaling. Nothing for anything else.
struct PlotRange {
    double min = 0;
    double max = 0;
    bool operator==(const PlotRange&) const = default;
};
std::optional<std::optional<PlotRange>> ParsePlotRange(const std::string& text);
std::string PlotRangeText(const std::optional<PlotRange>& range);

/// The plot's settings of a connection set, as the "Plot" section and the set copies hold them.
struct PlotSettings {
    bool shown = false; ///< "Shown"
    PlotFormat format = PlotFormat::Auto; ///< "Format": 0 auto, 1 plotter, 2 CSV, 3 regex
    std::string regex; ///< "Regex"
    std::string window; ///< "Window", see ParsePlotWindow
    std::string fixedRange; ///< "FixedRange", see ParsePlotRange
    PlotXAxis xAxis = PlotXAxis::Sample; ///< "XAxis": 0 sample number, 1 seconds

    bool operator==(const PlotSettings&) const = default;
};

/// Values read from a file may be anything: out-of-range formats read as automatic.
PlotFormat PlotFormatOf(int value);

} // namespace ombrel
