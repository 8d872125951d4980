/*
 * Holds weak references to registered objects, so they can be measured and finally emptied without
 * the list keeping them alive.
 */
#include "ObjectTracker.h"

#include "MemoryMeter.h"
#include "Object.h"

#include <algorithm>

namespace ombrel::vbs {

void ObjectTracker::Track(const std::shared_ptr<Object>& object)
{
    // The threshold doubles with the survivors, so pruning costs little per call.
    if (m_tracked.size() >= m_pruneAt) {
        std::erase_if(m_tracked, [](const std::weak_ptr<Object>& w) { return w.expired(); });
        m_pruneAt = std::max<std::size_t>(1024, m_tracked.size() * 2);
    }
    m_tracked.push_back(object);
}

void ObjectTracker::Footprint(MemoryWalk& walk) const
{
    walk.AddBytes(m_tracked.capacity() * sizeof(m_tracked[0]));
    for (const auto& weak : m_tracked)
        if (auto object = weak.lock())
            object->Footprint(walk);
}

void ObjectTracker::BreakRings()
{
    // Strong references to all survivors come first: emptying one object may otherwise destroy
    // others before their turn.
    std::vector<std::shared_ptr<Object>> survivors;
    for (const auto& weak : m_tracked)
        if (auto object = weak.lock())
            survivors.push_back(std::move(object));
    m_tracked.clear();
    for (const auto& object : survivors)
        object->ReleaseReferences();
}

} // namespace ombrel::vbs
