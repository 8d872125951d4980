#pragma once

#include "SeriesRing.h"

#include <cstddef>
#include <vector>

namespace ombrel {

/// What one pixel column shows of a series: the extremes of its samples (so that no spike is
/// lost however many samples share the column) and the first and last value, which join the
/// column to its neighbours.
struct PlotColumn {
    std::size_t count = 0; ///< samples in the column; 0 = nothing to draw
    double min = 0;
    double max = 0;
    double first = 0;
    double last = 0;
};

/// The left edge of pixel column `c` when [x0, x1] is spread over `width` columns; column c
/// holds the samples with EdgeOf(c) <= x < EdgeOf(c + 1), the last one also those at x1.
inline double ColumnEdge(double x0, double x1, int width, int c)
{
    return x0 + (x1 - x0) * static_cast<double>(c) / static_cast<double>(width);
}

/// Min/max decimation of the samples of `ring` within [x0, x1] into `width` pixel columns.
/// The work is one binary search per column plus one pass over the samples in view.
void Decimate(const SeriesRing& ring, PlotXAxis axis, double x0, double x1, int width,
    std::vector<PlotColumn>& columns);

} // namespace ombrel
