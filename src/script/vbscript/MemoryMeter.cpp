#include "MemoryMeter.h"

#include "Value.h"

#include <algorithm>

namespace ombrel::vbs {

namespace {

// Strings up to this length live inside the value itself.
constexpr std::size_t kInlineString = 15;
// What the heap adds to each block it hands out, on average.
constexpr std::size_t kBlockOverhead = 16;

} // namespace

void MemoryWalk::AddValue(const Value& v)
{
    if (v.type == VType::String) {
        if (v.s.capacity() > kInlineString)
            m_total += v.s.capacity() + 1 + kBlockOverhead;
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
