#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ombrel::testing {

/// A socket that closes itself.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd)
        : m_fd(fd)
    { }
    Socket(int family, int type) { m_fd = ::socket(family, type | SOCK_CLOEXEC, 0); }
    ~Socket() { Reset(); }
    Socket(Socket&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Socket& operator=(Socket&& other) noexcept
    {
        Reset();
        m_fd = other.m_fd;
        other.m_fd = -1;
        return *this;
    }
    int fd() const { return m_fd; }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

sockaddr_in Loopback(int port, const char* address = "127.0.0.1");

/// A port that nobody uses right now (bound once to the wildcard and released).
int FreePort(int type);

/// A listening TCP socket on 127.0.0.1:port.
Socket ListenTcp(int port);

/// A UDP socket bound to address:port (0: any port), with SO_REUSEADDR when reuse is set.
Socket BindUdp(const char* address, int port, bool reuse = false);

/// Reads up to n bytes (blocking with an idle limit).
std::vector<std::uint8_t> ReadSome(int fd, std::size_t n, int idleMs = 3000);

/// Receives one datagram (idle limit); empty optional-like: ok=false when none came.
struct Datagram {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    sockaddr_in from {};
};
Datagram ReceiveDatagram(int fd, int idleMs = 3000);

bool SendTo(int fd, const std::vector<std::uint8_t>& bytes, const sockaddr_in& to);

} // namespace ombrel::testing
