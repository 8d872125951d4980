#include "Decimation.h"

#include <algorithm>

namespace ombrel {

namespace {

// Two accumulators over a contiguous run; written as plain compares so that the compiler may
// use vector min/max.
void Extremes(const double* v, std::size_t n, double& mn, double& mx)
{
    for (std::size_t i = 0; i < n; ++i) {
        const double x = v[i];
        mn = x < mn ? x : mn;
        mx = x > mx ? x : mx;
    }
}

} // namespace

void Decimate(const SeriesRing& ring, PlotXAxis axis, double x0, double x1, int width,
    std::vector<PlotColumn>& columns)
{
    columns.assign(static_cast<std::size_t>(std::max(width, 0)), PlotColumn {});
    if (width <= 0 || ring.Size() == 0 || !(x1 >= x0))
        return;
    std::size_t first = ring.LowerBound(x0, axis);
    const std::size_t size = ring.Size();
    for (int c = 0; c < width && first < size; ++c) {
        std::size_t last;
        if (c + 1 == width) {
            // The right edge itself belongs to the last column.
            last = first;
            std::size_t hi = size;
            while (last < hi) {
                const std::size_t mid = last + (hi - last) / 2;
                if (ring.XAt(mid, axis) <= x1)
                    last = mid + 1;
                else
                    hi = mid;
            }
        } else {
            const double edge = ColumnEdge(x0, x1, width, c + 1);
            // Binary search from `first` only: the columns advance through the ring.
            std::size_t lo = first;
            std::size_t hi = size;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (ring.XAt(mid, axis) < edge)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            last = lo;
        }
        if (last > first) {
            PlotColumn& col = columns[static_cast<std::size_t>(c)];
            col.count = last - first;
            col.first = ring.ValueAt(first);
            col.last = ring.ValueAt(last - 1);
            double mn = col.first;
            double mx = col.first;
            const SeriesRing::Pieces p = ring.Values(first, last);
            Extremes(p.a, p.aCount, mn, mx);
            Extremes(p.b, p.bCount, mn, mx);
            col.min = mn;
            col.max = mx;
        }
        first = last;
    }
}

} // namespace ombrel
