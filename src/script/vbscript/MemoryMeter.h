#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace ombrel::vbs {

struct Value;

/// Adds up the bytes that values hold: their strings and, iteratively, their arrays. Objects
/// are not followed; each one reports its own values through Object::Footprint.
class MemoryWalk {
public:
    void AddBytes(std::size_t bytes) { m_total += bytes; }
    /// A value stored in a container (its own size counted by the container).
    void AddValue(const Value& v);
    std::size_t Total();

private:
    std::vector<const Value*> m_pending;
    std::unordered_set<const void*> m_sharedSeen; ///< arrays with several holders count once
    std::size_t m_total = 0;
};

/// The engine-wide memory ceiling. Growth is noted cheaply where values are made; once it has
/// grown by half of what was alive at the last measurement, the interpreter measures again,
/// so the cost of measuring stays proportional to what the script allocates.
class MemoryMeter {
public:
    void SetLimit(std::size_t bytes) { m_limit = bytes; }
    std::size_t Limit() const { return m_limit; }
    /// True when a measurement is due (always for a single large request).
    bool Note(std::size_t bytes)
    {
        m_grown += bytes;
        return m_limit != 0 && (m_grown >= m_nextMeasure || bytes >= kMinInterval);
    }
    /// After measuring `alive` bytes with `coming` more about to be taken: false when they
    /// exceed the ceiling.
    bool Measured(std::size_t alive, std::size_t coming);

private:
    std::size_t m_limit = 512u << 20;
    std::size_t m_grown = 0;
    std::size_t m_nextMeasure = kMinInterval;
    static constexpr std::size_t kMinInterval = 8u << 20;
};

} // namespace ombrel::vbs
