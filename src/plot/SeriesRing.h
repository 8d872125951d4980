#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrel {

/// What the X axis counts.
enum class PlotXAxis {
    Sample = 0, ///< the sample number (one per line or per script sample)
    Seconds = 1, ///< seconds since the plot started
};

/// The kept samples of one series: a ring of bounded size, oldest first. Sample numbers and
/// times only grow, so a range of X is found by binary search. Each column is its own array,
/// so that the decimation runs over contiguous values.
class SeriesRing {
public:
    explicit SeriesRing(std::size_t capacity);

    void Append(std::int64_t sample, double seconds, double value);
    void Clear();

    [[nodiscard]] std::size_t Size() const { return m_size; }
    [[nodiscard]] std::size_t Capacity() const { return m_capacity; }
    /// Samples dropped because the ring was full, since the last Clear.
    [[nodiscard]] std::uint64_t Dropped() const { return m_dropped; }

    // Logical index i: 0 is the oldest kept sample.
    [[nodiscard]] std::int64_t SampleAt(std::size_t i) const { return m_sample[Physical(i)]; }
    [[nodiscard]] double SecondsAt(std::size_t i) const { return m_seconds[Physical(i)]; }
    [[nodiscard]] double ValueAt(std::size_t i) const { return m_value[Physical(i)]; }
    [[nodiscard]] double XAt(std::size_t i, PlotXAxis axis) const
    {
        return axis == PlotXAxis::Sample ? static_cast<double>(SampleAt(i)) : SecondsAt(i);
    }

    /// The first logical index whose X is not below x (Size() when none).
    [[nodiscard]] std::size_t LowerBound(double x, PlotXAxis axis) const;

    /// Widens [mn, mx] by the values of logical [first, last). Blocks of kBlock samples keep
    /// their extremes, so a long range costs a look at each block rather than at each sample.
    void Extremes(std::size_t first, std::size_t last, double& mn, double& mx) const;

    static constexpr std::size_t kBlock = 32;

private:
    [[nodiscard]] std::size_t Physical(std::size_t i) const
    {
        const std::size_t p = m_head + i;
        return p >= m_capacity ? p - m_capacity : p;
    }

    std::size_t m_capacity;
    std::size_t m_head = 0; ///< physical index of the oldest sample
    std::size_t m_size = 0;
    std::uint64_t m_dropped = 0;
    std::vector<std::int64_t> m_sample;
    std::vector<double> m_seconds;
    std::vector<double> m_value;
    std::vector<double> m_blockMin; ///< per physical block; see Extremes for which are whole
    std::vector<double> m_blockMax;
};

} // namespace ombrel
