/*
 * Tests whether a TCP peer accepts connections by starting a non-blocking connect and checking on
 * it later. Start leaves the probe Connected, Pending or Failed; while it is Pending, the caller
 * repeats Poll until the state changes. The socket stays open after a verdict, until Reset, the
 * next Start or the destructor closes it.
 */
#include "TcpProbe.h"

#include "channels/NetAddress.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel {

TcpProbe::State TcpProbe::Start(const std::string& host, int port)
{
    Reset();
    // Set in advance so that each early return below reports the failure.
    m_state = State::Failed;
    const std::uint32_t address = ResolveHostAddress(host, SystemNameResolver);
    if (address == INADDR_NONE || port <= 0 || port > 65535)
        return m_state;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return m_state;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        m_state = State::Connected;
    else if (errno == EINPROGRESS)
        m_state = State::Pending;
    return m_state;
}

TcpProbe::State TcpProbe::Poll()
{
    if (m_state != State::Pending)
        return m_state;
    pollfd p { m_fd, POLLOUT, 0 };
    if (::poll(&p, 1, 0) <= 0)
        return m_state;
    // A refused connect also wakes the poll, so writability alone proves nothing; SO_ERROR tells
    // the outcome.
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
    m_state
        = error == 0 && (p.revents & (POLLERR | POLLHUP)) == 0 ? State::Connected : State::Failed;
    return m_state;
}

void TcpProbe::Reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::Idle;
}

} // namespace ombrel
