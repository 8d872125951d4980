#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ombrel {

/// How one chunk went out on a non-blocking device fd.
struct FdChunkResult {
    bool ok = true; ///< the whole chunk went out, or the channel is stopping (quietly)
    std::string failure; ///< the diagnostic text when ok is false
    std::int32_t written = 0; ///< bytes of the chunk that went out before a failure
};

/// Writes the chunk to fd within the deadline, waiting for the device with poll() and giving up
/// quietly when stopFd is signalled. The failure texts are those of the serial and USB channels.
FdChunkResult WriteChunkToFd(int fd, const std::uint8_t* data, std::int32_t length, int stopFd,
    std::chrono::steady_clock::time_point deadline);

} // namespace ombrel
