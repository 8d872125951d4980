#include "SeriesRing.h"

#include <algorithm>

namespace ombrel {

SeriesRing::SeriesRing(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{
    // The whole ring is reserved at once: growing by copying would hold the plot's lock for
    // the copy of every array of every series at the same moment (they grow in step). Pages
    // that were never written take no memory.
    m_sample.reserve(m_capacity);
    m_seconds.reserve(m_capacity);
    m_value.reserve(m_capacity);
    m_blockMin.reserve((m_capacity + kBlock - 1) / kBlock);
    m_blockMax.reserve((m_capacity + kBlock - 1) / kBlock);
}

void SeriesRing::Append(std::int64_t sample, double seconds, double value)
{
    std::size_t slot;
    if (m_sample.size() < m_capacity) {
        slot = m_sample.size();
        m_sample.push_back(sample);
        m_seconds.push_back(seconds);
        m_value.push_back(value);
        ++m_size;
    } else {
        // Full: the oldest sample makes room.
        slot = m_head;
        m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
        ++m_dropped;
        m_sample[slot] = sample;
        m_seconds[slot] = seconds;
        m_value[slot] = value;
    }
    // A block's extremes start again with its first slot, so they cover what was written into
    // it since; only the block the next write goes to can still hold older values besides.
    const std::size_t block = slot / kBlock;
    if (block == m_blockMin.size()) {
        m_blockMin.push_back(value);
        m_blockMax.push_back(value);
    } else if (slot % kBlock == 0) {
        m_blockMin[block] = value;
        m_blockMax[block] = value;
    } else {
        m_blockMin[block] = std::min(m_blockMin[block], value);
        m_blockMax[block] = std::max(m_blockMax[block], value);
    }
}

void SeriesRing::Clear()
{
    m_head = 0;
    m_size = 0;
    m_dropped = 0;
    m_sample.clear();
    m_seconds.clear();
    m_value.clear();
    m_blockMin.clear();
    m_blockMax.clear();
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

namespace {

// Four running extremes instead of one: each comparison then waits for the one four values back,
// not for the one before, which makes a long range several times faster.
void WidenBy(const double* lows, const double* highs, std::size_t n, double& mn, double& mx)
{
    double lo[4] = { mn, mn, mn, mn };
    double hi[4] = { mx, mx, mx, mx };
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            lo[k] = lows[i + k] < lo[k] ? lows[i + k] : lo[k];
            hi[k] = highs[i + k] > hi[k] ? highs[i + k] : hi[k];
        }
    }
    for (; i < n; ++i) {
        lo[0] = lows[i] < lo[0] ? lows[i] : lo[0];
        hi[0] = highs[i] > hi[0] ? highs[i] : hi[0];
    }
    mn = std::min({ lo[0], lo[1], lo[2], lo[3] });
    mx = std::max({ hi[0], hi[1], hi[2], hi[3] });
}

} // namespace

void SeriesRing::Extremes(std::size_t first, std::size_t last, double& mn, double& mx) const
{
    last = std::min(last, m_size);
    if (first >= last)
        return;
    // The block the next write goes to mixes new and old values: its extremes are not whole.
    const std::size_t next = m_size < m_capacity ? m_size : m_head;
    const std::size_t dirty = next / kBlock;
    const double* v = m_value.data();
    auto raw = [&](std::size_t s, std::size_t e) {
        if (s < e)
            WidenBy(v + s, v + s, e - s, mn, mx);
    };
    auto blocks = [&](std::size_t b, std::size_t e) {
        if (b < e)
            WidenBy(m_blockMin.data() + b, m_blockMax.data() + b, e - b, mn, mx);
    };
    auto segment = [&](std::size_t s, std::size_t e) {
        const std::size_t headEnd = std::min(e, (s + kBlock - 1) / kBlock * kBlock);
        raw(s, headEnd);
        s = headEnd;
        const std::size_t b0 = s / kBlock;
        const std::size_t b1 = e / kBlock; // the whole blocks are [b0, b1)
        if (b0 <= dirty && dirty < b1) {
            blocks(b0, dirty);
            raw(dirty * kBlock, (dirty + 1) * kBlock);
            blocks(dirty + 1, b1);
        } else {
            blocks(b0, std::max(b0, b1));
        }
        raw(std::max(s, b1 * kBlock), e);
    };
    const std::size_t start = Physical(first);
    const std::size_t count = last - first;
    const std::size_t untilEnd = m_capacity - start;
    segment(start, start + std::min(count, untilEnd));
    if (count > untilEnd)
        segment(0, count - untilEnd);
}

} // namespace ombrel
