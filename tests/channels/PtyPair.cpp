/*
 * Sets up a raw-mode pseudo-terminal pair and plays the peer through its master end. Bytes written
 * to the master arrive at whoever reads the slave path, and the reading methods collect what was
 * written there. If openpty fails, both descriptors stay -1 and ok() is false, so tests check that
 * before any I/O.
 */
#include "PtyPair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <termios.h>
#include <unistd.h>

namespace ombrel::testing {

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_path = name;
    // The peer side must pass bytes through unchanged.
    termios t {};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    CloseMaster();
    CloseSlave();
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The -1 makes a second close harmless, so a test may hang up early and still run the
    // destructor.
    m_master = -1;
}

void PtyPair::CloseSlave()
{
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

bool PtyPair::WriteAll(const std::vector<std::uint8_t>& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may accept only part of the data, so done marks where the next one resumes.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> PtyPair::Read(std::size_t n, int idleMs) const
{
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[4096];
    while (out.size() < n) {
        pollfd p { m_master, POLLIN, 0 };
        if (::poll(&p, 1, idleMs) <= 0)
            break;
        // n is a goal, not a cap: a single read may take up to 4096 bytes and return more than n.
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

std::vector<std::uint8_t> PtyPair::Drain() const
{
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd p { m_master, POLLIN, 0 };
        // Without POLLIN, a wakeup signals only a hangup or error, so nothing is left to collect.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    // mt19937's sequence is fixed by the standard, so a seed reproduces the same bytes everywhere.
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(gen());
    return out;
}

} // namespace ombrel::testing
