#pragma once

#include <cstddef>

namespace ombrel {

/// The process's resident memory in bytes (0 when it cannot be read). Cheap enough to call
/// every few milliseconds from any thread.
std::size_t ResidentBytes();

} // namespace ombrel
