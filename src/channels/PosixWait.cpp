/*
 * Provides waits on a descriptor that a stop event can cut short, built on eventfd and ppoll. The
 * wait functions only poll the stop descriptor and never read it, so one Signal ends the waits of
 * all threads watching it and stays in force until Reset.
 */
#include "PosixWait.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ombrel {

EventFd::~EventFd()
{
    Close();
}

// Closes a previous descriptor first, so a number obtained from Fd() earlier must be fetched
// again.
bool EventFd::Create()
{
    Close();
    m_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return m_fd >= 0;
}

void EventFd::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void EventFd::Signal() const
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 signals; a full counter is still "set".
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void EventFd::Reset() const
{
    if (m_fd < 0)
        return;
    std::uint64_t value = 0;
    // One read returns the whole counter and zeroes it, so three signals need one Reset. If
    // nothing was signalled, the non-blocking read just fails.
    [[maybe_unused]] const auto got = ::read(m_fd, &value, sizeof value);
}

bool EventFd::IsSignalled() const
{
    if (m_fd < 0)
        return false;
    pollfd p { m_fd, POLLIN, 0 };
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

namespace {
int PollFor(pollfd* fds, nfds_t count, std::chrono::microseconds timeout)
{
    for (;;) {
        int rc;
        if (timeout.count() < 0) {
            rc = ::ppoll(fds, count, nullptr, nullptr);
        } else {
            const auto us = timeout.count();
            // For example, 2500000 us becomes 2 s and 500000000 ns.
            const timespec ts { static_cast<time_t>(us / 1000000),
                static_cast<long>((us % 1000000) * 1000) };
            rc = ::ppoll(fds, count, &ts, nullptr);
        }
        // A signal cuts the wait short; the callers loop on their own deadlines anyway.
        if (rc < 0 && errno == EINTR)
            return 0;
        return rc;
    }
}
} // namespace

// Ready also covers an error or hang-up on fd, which the caller meets in its next system call. An
// interrupted wait returns Timeout early, even with a negative timeout.
WaitResult WaitFdOrStop(
    int fd, short events, int stopFd, std::chrono::microseconds timeout, short* revents)
{
    pollfd fds[2] = { { stopFd, POLLIN, 0 }, { fd, events, 0 } };
    const int rc = PollFor(fds, 2, timeout);
    if (revents)
        *revents = fds[1].revents;
    if (rc < 0)
        return WaitResult::Failed;
    if (fds[0].revents != 0)
        return (fds[0].revents & POLLNVAL) ? WaitResult::Failed : WaitResult::Stop;
    if (rc == 0)
        return WaitResult::Timeout;
    if (fds[1].revents & POLLNVAL)
        return WaitResult::Failed;
    return WaitResult::Ready;
}

bool WaitForStop(int stopFd, std::chrono::microseconds timeout)
{
    pollfd p { stopFd, POLLIN, 0 };
    const int rc = PollFor(&p, 1, timeout);
    // A failed poll (-1) counts as a stop, so that a caller's loop ends instead of spinning.
    return rc != 0;
}

std::chrono::microseconds TimeLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    // The clamp matters: a negative rest would make the wait functions wait without limit.
    return left.count() > 0 ? left : std::chrono::microseconds(0);
}

} // namespace ombrel
