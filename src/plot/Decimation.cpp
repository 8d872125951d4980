#include "Decimation.h"

#include <algorithm>
#include <cmath>

namespace ombrel {

namespace {

/// The first index in [lo, size) whose X is not before the edge (`inclusive`: not at or before
/// it). Samples are mostly evenly spaced, so the search starts where the spacing so far puts the
/// edge and gallops from there: a few probes instead of a binary search over the whole ring.
std::size_t EdgeIndex(const SeriesRing& ring, PlotXAxis axis, std::size_t lo, double edge,
    bool inclusive, double perUnit)
{
    const std::size_t size = ring.Size();
    const auto before = [&](std::size_t i) {
        const double x = ring.XAt(i, axis);
        return inclusive ? x <= edge : x < edge;
    };
    if (lo >= size || !before(lo))
        return lo;
    // lo is before the edge; find a bracket (a before, b not before or size).
    const double guess = (edge - ring.XAt(lo, axis)) * perUnit;
    std::size_t a = lo;
    std::size_t step = 1;
    if (guess >= 1 && guess < static_cast<double>(size - lo)) {
        const std::size_t g = lo + static_cast<std::size_t>(guess);
        if (before(g))
            a = g;
        else
            return [&] {
                // Gallop back from g towards lo.
                std::size_t b = g;
                std::size_t s = 1;
                while (b - lo > s && !before(b - s)) {
                    b -= s;
                    s *= 2;
                }
                std::size_t left = b - lo > s ? b - s : lo; // before(left) holds
                std::size_t right = b; // !before(right)
                while (right - left > 1) {
                    const std::size_t mid = left + (right - left) / 2;
                    (before(mid) ? left : right) = mid;
                }
                return right;
            }();
    }
    std::size_t b = a + step;
    while (b < size && before(b)) {
        a = b;
        step *= 2;
        b = a + step;
    }
    b = std::min(b, size);
    while (b - a > 1) {
        const std::size_t mid = a + (b - a) / 2;
        (before(mid) ? a : b) = mid;
    }
    return b;
}

} // namespace

void Decimate(const SeriesRing& ring, PlotXAxis axis, double x0, double x1, int width,
    std::vector<PlotColumn>& columns)
{
    columns.assign(static_cast<std::size_t>(std::max(width, 0)), PlotColumn {});
    const std::size_t size = ring.Size();
    if (width <= 0 || size == 0 || !(x1 >= x0))
        return;
    std::size_t first = ring.LowerBound(x0, axis);
    // Samples per unit of X over the kept samples: where the next column edge is likely to be.
    const double span = ring.XAt(size - 1, axis) - ring.XAt(0, axis);
    const double perUnit
        = span > 0 && std::isfinite(span) ? static_cast<double>(size - 1) / span : 0;
    for (int c = 0; c < width && first < size; ++c) {
        // The right edge itself belongs to the last column.
        const bool lastColumn = c + 1 == width;
        const double edge = lastColumn ? x1 : ColumnEdge(x0, x1, width, c + 1);
        const std::size_t last = EdgeIndex(ring, axis, first, edge, lastColumn, perUnit);
        if (last > first) {
            PlotColumn& col = columns[static_cast<std::size_t>(c)];
            col.count = last - first;
            col.first = ring.ValueAt(first);
            col.last = ring.ValueAt(last - 1);
            double mn = col.first;
            double mx = col.first;
            ring.Extremes(first, last, mn, mx);
            col.min = mn;
            col.max = mx;
        }
        first = last;
    }
}

} // namespace ombrel
