#include "SeriesRing.h"

#include <algorithm>

namespace ombrel {

SeriesRing::SeriesRing(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{ }

void SeriesRing::Append(std::int64_t sample, double seconds, double value)
{
    // The arrays grow with the data up to the capacity, so that many small series stay small.
    if (m_sample.size() < m_capacity) {
        m_sample.push_back(sample);
        m_seconds.push_back(seconds);
        m_value.push_back(value);
        ++m_size;
        return;
    }
    // Full: the oldest sample makes room.
    const std::size_t slot = m_head;
    m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
    ++m_dropped;
    m_sample[slot] = sample;
    m_seconds[slot] = seconds;
    m_value[slot] = value;
}

void SeriesRing::Clear()
{
    m_head = 0;
    m_size = 0;
    m_dropped = 0;
    m_sample.clear();
    m_seconds.clear();
    m_value.clear();
    m_sample.shrink_to_fit();
    m_seconds.shrink_to_fit();
    m_value.shrink_to_fit();
}

std::size_t SeriesRing::LowerBound(double x, PlotXAxis axis) const
{
    std::size_t lo = 0;
    std::size_t hi = m_size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (XAt(mid, axis) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

SeriesRing::Pieces SeriesRing::Values(std::size_t first, std::size_t last) const
{
    Pieces p;
    last = std::min(last, m_size);
    if (first >= last)
        return p;
    const std::size_t start = Physical(first);
    const std::size_t count = last - first;
    const std::size_t untilEnd = m_capacity - start;
    p.a = m_value.data() + start;
    p.aCount = std::min(count, untilEnd);
    if (count > untilEnd) {
        p.b = m_value.data();
        p.bCount = count - untilEnd;
    }
    return p;
}

} // namespace ombrel
