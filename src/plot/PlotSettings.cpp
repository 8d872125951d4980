/*
 * Turns the window and Y range texts of the plot settings into values and back, and maps stored
 * numbers to a format. The parsers keep apart a value, the default that a blank text stands for,
 * and a text they cannot read, so that a caller can fall back or complain. What a parser returned,
 * the matching text function writes in a form that reads back to the same value.
 */
#include "PlotSettings.h"

#include "PlotNumber.h"

#include <charconv>
#include <cmath>

namespace ombrel {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // For a text of blanks alone, substr would throw on npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string NumberText(double value)
{
    // to_chars picks the shortest text that reads back to the same double, with a point in every
    // locale, and 32 characters hold the longest. 100000 becomes "1e+05", which ReadPlotNumber
    // accepts.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace

std::optional<PlotWindow> ParsePlotWindow(const std::string& raw)
{
    std::string text = Trimmed(raw);
    if (text.empty())
        return PlotWindow {};
    PlotWindow w;
    w.kind = PlotWindow::Kind::Samples;
    if (text.back() == 's' || text.back() == 'S') {
        w.kind = PlotWindow::Kind::Seconds;
        // Trimmed again, so "10 s" leaves "10"; a lone "s" leaves an empty text, which
        // ReadPlotNumber refuses.
        text = Trimmed(text.substr(0, text.size() - 1));
    }
    const auto value = ReadPlotNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    // Samples are counted whole: "2.5" is refused, "2.5s" is not.
    if (w.kind == PlotWindow::Kind::Samples && *value != std::floor(*value))
        return std::nullopt;
    // The kind goes too: "0s" equals the window of an empty text.
    if (*value == 0)
        return PlotWindow {};
    w.length = *value;
    return w;
}

std::string PlotWindowText(const PlotWindow& w)
{
    switch (w.kind) {
    case PlotWindow::Kind::All:
        return {};
    case PlotWindow::Kind::Samples:
        return NumberText(w.length);
    case PlotWindow::Kind::Seconds:
        return NumberText(w.length) + "s";
    }
    return {};
}

// The outer optional tells whether the text could be read, the inner one whether a range is fixed:
// "" gives a filled outer with an empty inner, "5" an empty outer.
std::optional<std::optional<PlotRange>> ParsePlotRange(const std::string& raw)
{
    const std::string text = Trimmed(raw);
    if (text.empty())
        return std::optional<PlotRange> {};
    // A comma or a semicolon separates the two ends; a minus may start either.
    const auto sep = text.find_first_of(",;");
    if (sep == std::string::npos)
        return std::nullopt;
    const auto lo = ReadPlotNumber(Trimmed(text.substr(0, sep)));
    const auto hi = ReadPlotNumber(Trimmed(text.substr(sep + 1)));
    // Equal ends are refused. So is a second separator: "1,2,3" leaves "2,3" as the upper end,
    // which is no number.
    if (!lo || !hi || !(*lo < *hi))
        return std::nullopt;
    return std::optional<PlotRange>(PlotRange { *lo, *hi });
}

std::string PlotRangeText(const std::optional<PlotRange>& range)
{
    if (!range)
        return {};
    return NumberText(range->min) + "," + NumberText(range->max);
}

PlotFormat PlotFormatOf(int value)
{
    switch (value) {
    case 1:
        return PlotFormat::Plotter;
    case 2:
        return PlotFormat::Csv;
    case 3:
        return PlotFormat::Regex;
    default:
        return PlotFormat::Auto;
    }
}

} // namespace ombrel
