#pragma once

#include <cstdint>
#include <string>

namespace ombrel {

/// Asks, without blocking, whether a TCP peer accepts connections again: a non-blocking connect
/// that the caller polls. Used to find out when a lost server is back before the channel is opened
/// again (whose own connect would block the window and report each failure in a box).
class TcpProbe {
public:
    enum class State { Idle, Pending, Connected, Failed };

    TcpProbe() = default;
    ~TcpProbe() { Reset(); }
    TcpProbe(const TcpProbe&) = delete;
    TcpProbe& operator=(const TcpProbe&) = delete;

    /// Starts a connect to host (dotted or a name) and port; Failed when it cannot even start.
    State Start(const std::string& host, int port);
    /// Looks at the pending connect without waiting.
    State Poll();
    /// Closes the probe's socket (a connected probe is closed before the channel connects).
    void Reset();
    [[nodiscard]] State Current() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Idle;
};

} // namespace ombrel
