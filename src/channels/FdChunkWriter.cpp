/*
 * Writes one chunk to a non-blocking fd, trying the write first and polling only when the device
 * is full.
 */
#include "FdChunkWriter.h"

#include "channels/PosixWait.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace ombrel {

FdChunkResult WriteChunkToFd(int fd, const std::uint8_t* data, std::int32_t length, int stopFd,
    std::chrono::steady_clock::time_point deadline)
{
    std::int32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(length - done));
        if (n > 0) {
            // A short write moves the start: if 60 of 100 bytes go out, the next pass offers the
            // 40 from data + 60.
            done += static_cast<std::int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The time left is worked out anew for each wait, so repeated waits share one
            // deadline.
            switch (WaitFdOrStop(fd, POLLOUT, stopFd, TimeLeft(deadline))) {
            case WaitResult::Ready:
                continue;
            case WaitResult::Stop:
                return {}; // the channel is being closed: the chunk ends without a message
            case WaitResult::Timeout:
            case WaitResult::Failed:
                return { false, "ERROR: Overlapped I/O Timeout\n", done };
            }
        }
        // At least one byte was offered here, so zero means none was taken.
        if (n == 0)
            return { false, "ERROR: Write timed out. (immediate)\n", done };
        return { false, "ERROR: WriteFile (in Writer)", done };
    }
    return {};
}

} // namespace ombrel
