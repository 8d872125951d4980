#pragma once

#include "PlotData.h"

#include <chrono>
#include <functional>
#include <string_view>

namespace ombrel {

/// Writes every kept sample as CSV: a header "sample,seconds,time" and the series' names, then
/// one row per sample number in order, with the seconds since the start, the local wall-clock
/// time of the sample (ISO 8601 with microseconds) and each series' value (empty when the
/// series has none in that sample). `write` takes the text in pieces and returns false to stop.
/// Returns false when a write failed.
bool WritePlotCsv(const PlotData& data, std::chrono::system_clock::time_point start,
    const std::function<bool(std::string_view)>& write);

/// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);

} // namespace ombrel
