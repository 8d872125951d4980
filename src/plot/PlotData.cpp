/*
 * Keeps the named series and hands out the sample numbers that line them up. Received lines and
 * script values draw on one counter, and both paths find or create their series by name before
 * appending to its ring. Times are held non-decreasing across both.
 */
#include "PlotData.h"

#include <algorithm>

namespace ombrel {

PlotData::PlotData(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{ }

// Searches in a circle from the place after the last hit: with a, b, c and b just found, c is
// compared first. A new name is added only after a full round without a match.
PlotData::Series* PlotData::SeriesNamed(std::string_view name)
{
    const std::size_t count = m_series.size();
    std::size_t i = m_lastLookup < count ? m_lastLookup : 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (m_series[i]->name == name) {
            m_lastLookup = i + 1;
            return m_series[i].get();
        }
        if (++i == count)
            i = 0;
    }
    if (count >= kMaxSeries)
        return nullptr;
    m_series.push_back(
        std::make_unique<Series>(Series { std::string(name), SeriesRing(m_capacity), -1 }));
    m_lastLookup = 0;
    return m_series.back().get();
}

void PlotData::AddLine(std::span<const PlotField> fields, double seconds)
{
    if (fields.empty())
        return;
    const std::int64_t sample = m_nextSample++;
    // Closes the script's sample, so a script value after this line gets a higher number and the
    // rings stay in order.
    m_scriptSample = -1;
    m_lastSeconds = std::max(m_lastSeconds, seconds);
    for (const PlotField& f : fields) {
        if (Series* s = SeriesNamed(f.name))
            s->ring.Append(sample, m_lastSeconds, f.value);
    }
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void PlotData::AddValue(std::string_view name, double value, double seconds)
{
    Series* s = SeriesNamed(name);
    if (!s)
        return;
    // Values a, b, a with no line between them land in samples n, n and n + 1.
    if (m_scriptSample < 0 || s->lastScriptSample == m_scriptSample)
        m_scriptSample = m_nextSample++;
    s->lastScriptSample = m_scriptSample;
    m_lastSeconds = std::max(m_lastSeconds, seconds);
    s->ring.Append(m_scriptSample, m_lastSeconds, value);
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void PlotData::Clear()
{
    m_series.clear();
    m_nextSample = 0;
    m_scriptSample = -1;
    m_lastSeconds = 0;
    m_lastLookup = 0;
    // The generation goes on counting instead of restarting, so a view that remembers the old
    // number sees the change.
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void PlotData::SetCapacity(std::size_t capacity)
{
    m_capacity = std::max<std::size_t>(capacity, 1);
}

} // namespace ombrel
