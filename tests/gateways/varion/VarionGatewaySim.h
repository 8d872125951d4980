#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace ombrel::test {

/// Stands for the gateway at the far end of a pty or a loopback socket: records every command
/// line (CR LF removed) with the time it arrived. It does not answer; the program does not
/// evaluate the gateway's answers anyway.
class VarionGatewaySim {
public:
    using Clock = std::chrono::steady_clock;
    struct Line {
        std::string text;
        Clock::time_point arrived;
    };

    /// Reads from `fd` (owned by the caller) until destroyed.
    explicit VarionGatewaySim(int fd)
        : m_fd(fd)
        , m_thread([this] { Run(); })
    { }
    ~VarionGatewaySim()
    {
        m_stop = true;
        m_thread.join();
    }
    VarionGatewaySim(const VarionGatewaySim&) = delete;
    VarionGatewaySim& operator=(const VarionGatewaySim&) = delete;

    std::vector<Line> Lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

    /// Waits (bounded) until at least `count` lines have arrived.
    bool WaitForLines(
        std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (Lines().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Lines().size() >= count;
    }

private:
    void Run()
    {
        std::string pending;
        char buf[512];
        while (!m_stop) {
            pollfd p { m_fd, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const auto n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const auto now = Clock::now();
            pending.append(buf, static_cast<std::size_t>(n));
            for (auto pos = pending.find("\r\n"); pos != std::string::npos;
                 pos = pending.find("\r\n")) {
                const std::lock_guard lock(m_mutex);
                m_lines.push_back({ pending.substr(0, pos), now });
                pending.erase(0, pos + 2);
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::thread m_thread;
};

} // namespace ombrel::test
