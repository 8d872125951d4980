#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace ombrel::vbs {

class MemoryWalk;
class Object;

/// Every object of a script that can hold values (class instances, dictionaries), also those
/// only a ring of references keeps alive: for the memory ceiling, and to break the rings
/// when the script ends.
class ObjectTracker {
public:
    void Track(const std::shared_ptr<Object>& object);
    /// Adds what the live objects hold.
    void Footprint(MemoryWalk& walk) const;
    /// Empties the objects still alive so that rings among them break.
    void BreakRings();

private:
    std::vector<std::weak_ptr<Object>> m_tracked;
    std::size_t m_pruneAt = 1024;
};

} // namespace ombrel::vbs
