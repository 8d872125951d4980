#pragma once

#include <chrono>

namespace ombrel {

/// A manual-reset event on an eventfd: Signal sets it, Reset clears it, poll() sees it readable
/// while it is set. Used as the channels' stop and write events.
class EventFd {
public:
    EventFd() = default;
    ~EventFd();
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    [[nodiscard]] bool Create();
    void Close();
    [[nodiscard]] bool IsValid() const { return m_fd >= 0; }
    [[nodiscard]] int Fd() const { return m_fd; }
    void Signal() const;
    void Reset() const;
    [[nodiscard]] bool IsSignalled() const;

private:
    int m_fd = -1;
};

enum class WaitResult { Ready, Stop, Timeout, Failed };

/// Waits until fd reports one of events (or an error/hang-up), stopFd becomes readable, or the
/// time runs out; a negative timeout waits without limit. stopFd wins when both are ready.
/// revents (optional) receives what fd reported.
WaitResult WaitFdOrStop(
    int fd, short events, int stopFd, std::chrono::microseconds timeout, short* revents = nullptr);

/// Waits up to timeout for stopFd; true when it is signalled (or cannot be waited for).
bool WaitForStop(int stopFd, std::chrono::microseconds timeout);

/// Milliseconds left until deadline, at least 0.
std::chrono::microseconds TimeLeft(std::chrono::steady_clock::time_point deadline);

} // namespace ombrel
