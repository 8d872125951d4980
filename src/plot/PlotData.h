#pragma once

#include "PlotLineParser.h"
#include "SeriesRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// The plotted series: each a name and a ring of kept samples, in the order they first came.
/// Samples carry one sample number per received line (or per script sample), so that the
/// values of one line stand above the same X in every series.
class PlotData {
public:
    static constexpr std::size_t kDefaultCapacity = 1'000'000;
    /// Names beyond this many series are ignored: a stream of junk labels must not make a ring
    /// for every word.
    static constexpr std::size_t kMaxSeries = 64;

    explicit PlotData(std::size_t capacity = kDefaultCapacity);

    struct Series {
        std::string name;
        SeriesRing ring;
        std::int64_t lastScriptSample = -1; ///< the script sample this series last joined
    };

    /// One line's values at `seconds` since the start: one new sample number.
    void AddLine(std::span<const PlotField> fields, double seconds);
    /// A script's value: it joins the script's current sample unless that sample already holds
    /// a value of the same series, which starts the next one. So a script that plots a decoded
    /// frame series by series gets one sample per frame.
    void AddValue(std::string_view series, double value, double seconds);
    /// Forgets every series and sample; the sample numbers start again at 0.
    void Clear();

    /// A new size takes effect for series made after it and at the next Clear.
    void SetCapacity(std::size_t capacity);
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }

    [[nodiscard]] const std::vector<std::unique_ptr<Series>>& AllSeries() const { return m_series; }
    /// Counts every change, so a view repaints only when something came.
    /// Read from any thread without the feed's lock.
    [[nodiscard]] std::uint64_t Generation() const
    {
        return m_generation.load(std::memory_order_relaxed);
    }
    /// The sample number the next line gets.
    [[nodiscard]] std::int64_t NextSample() const { return m_nextSample; }
    /// The time of the newest sample (0 when none).
    [[nodiscard]] double LastSeconds() const { return m_lastSeconds; }

private:
    /// Null when the name is new and kMaxSeries exist already.
    Series* SeriesNamed(std::string_view name);

    std::size_t m_capacity;
    std::vector<std::unique_ptr<Series>> m_series;
    std::int64_t m_nextSample = 0;
    std::int64_t m_scriptSample = -1; ///< the sample script values join (-1: none open)
    double m_lastSeconds = 0;
    std::atomic<std::uint64_t> m_generation { 0 };
    std::size_t m_lastLookup = 0; ///< lines mostly name the series in the same order
};

} // namespace ombrel
