/*
 * IPv4 socket helpers for channel tests that need a real peer. Functions that open sockets return
 * an owning Socket, and a failed bind or listen yields an empty one whose fd() is -1. The
 * receiving functions borrow a descriptor and poll before each receive, so a silent peer ends the
 * call after idleMs instead of hanging the test.
 */
#include "NetTestSupport.h"

#include <poll.h>

namespace ombrel::testing {

sockaddr_in Loopback(int port, const char* address)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = ::inet_addr(address);
    return a;
}

int FreePort(int type)
{
    Socket s(AF_INET, type);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // sin_port is still zero, so the system picks an unused port and getsockname reads it back.
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    socklen_t len = sizeof a;
    ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

Socket ListenTcp(int port)
{
    Socket s(AF_INET, SOCK_STREAM);
    const sockaddr_in a = Loopback(port);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0
        || ::listen(s.fd(), 8) != 0)
        return {};
    return s;
}

Socket BindUdp(const char* address, int port, bool reuse)
{
    Socket s(AF_INET, SOCK_DGRAM);
    // The option has to be set before bind to affect it.
    if (reuse) {
        const int on = 1;
        ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    const sockaddr_in a = Loopback(port, address);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        return {};
    return s;
}

std::vector<std::uint8_t> ReadSome(int fd, std::size_t n, int idleMs)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(1 << 16);
    while (out.size() < n) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, idleMs) <= 0)
            break;
        // Asking only for the missing bytes leaves later ones in the socket: with n = 10 and 6
        // read, at most 4 are requested.
        const ssize_t got = ::recv(fd, buffer.data(), std::min(buffer.size(), n - out.size()), 0);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}

Datagram ReceiveDatagram(int fd, int idleMs)
{
    Datagram d;
    pollfd p { fd, POLLIN, 0 };
    if (::poll(&p, 1, idleMs) <= 0)
        return d;
    // 64 KiB exceeds the largest IPv4 UDP payload, so no datagram is cut short.
    d.bytes.resize(1 << 16);
    socklen_t len = sizeof d.from;
    const ssize_t got = ::recvfrom(
        fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&d.from), &len);
    if (got < 0)
        return d;
    d.bytes.resize(static_cast<std::size_t>(got));
    d.ok = true;
    return d;
}

bool SendTo(int fd, const std::vector<std::uint8_t>& bytes, const sockaddr_in& to)
{
    return ::sendto(
               fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        == static_cast<ssize_t>(bytes.size());
}

} // namespace ombrel::testing
