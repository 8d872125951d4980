#include "MemoryMeter.h"

#include "Value.h"

#include <algorithm>

namespace ombrel::vbs {

namespace {

// What the heap adds to each block it hands out, on average.
constexpr std::size_t kBlockOverhead = 16;
// A text's buffer is one block holding the string and its share count.
constexpr std::size_t kTextBlock = sizeof(std::string) + 16 + kBlockOverhead;

} // namespace

void MemoryWalk::AddValue(const Value& v)
{
    if (v.type == VType::String) {
        // A text that several values share counts once.
        if (v.s.Buffer() && (!v.s.Shared() || m_sharedSeen.insert(v.s.Buffer()).second))
            m_total += kTextBlock + v.s.capacity() + 1;
    } else if (v.type == VType::Array && v.arr) {
        m_pending.push_back(&v);
    }
}

std::size_t MemoryWalk::Total()
{
    // Iterative: arrays nested thousands deep must not exhaust the stack.
    while (!m_pending.empty()) {
        const Value* v = m_pending.back();
        m_pending.pop_back();
        if (v->arr.use_count() > 1 && !m_sharedSeen.insert(v->arr.get()).second)
            continue;
        const ArrayData& a = *v->arr;
        // The array with its shared-pointer block, its elements and its bounds: three blocks.
        m_total += sizeof(ArrayData) + 16 + a.items.capacity() * sizeof(Value)
            + std::max<std::size_t>(16, a.upper.capacity() * sizeof(std::int64_t))
            + 3 * kBlockOverhead;
        for (const Value& item : a.items)
            AddValue(item);
    }
    return m_total;
}

bool MemoryMeter::Measured(std::size_t alive, std::size_t coming)
{
    m_grown = 0;
    // Measure again after half as much again has been taken, but no later than the ceiling.
    const std::size_t room = alive < m_limit ? m_limit - alive : 0;
    m_nextMeasure = std::max(kMinInterval, std::min(alive / 2, room));
    return m_limit == 0 || alive + coming <= m_limit;
}

} // namespace ombrel::vbs
