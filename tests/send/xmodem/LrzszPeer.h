#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "send/xmodem/XmodemProtocol.h"

namespace ombrel::xmodem::test {

/// Two linked ptys made by socat; `a` and `b` are the paths of their ends.
class SocatPair {
public:
    SocatPair(const std::filesystem::path& dir, const std::string& name);
    ~SocatPair();
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;
    bool Ok() const { return m_ok; }
    std::string a, b;

private:
    int m_pid = -1;
    bool m_ok = false;
};

/// Opens a pty end raw and non-blocking.
int OpenRaw(const std::string& path);

/// Rewrites bytes in flight (drops or changes some); empty = pass unchanged.
using Damage = std::function<std::string(std::string)>;

/// An lrzsz program run in `dir` behind a pty end: a relay thread copies between the pty and
/// the program's stdin and stdout pipes, through the damage functions when given. The program
/// sees pipes rather than the tty because lrzsz flushes its tty as it exits, which on a pty
/// throws away its last answer when socat has not read it yet (a serial line sends it first).
class Peer {
public:
    Peer(const std::filesystem::path& dir, int ttyFd, const std::vector<std::string>& argv,
        Damage toPeer = {}, Damage fromPeer = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    /// Exit status once it has ended; -1 while it runs.
    int Poll();
    void Signal(int sig);
    bool Running() { return Poll() == -1; }
    std::string Log() const;

private:
    void Relay();

    std::filesystem::path m_dir;
    int m_tty;
    int m_toChild = -1; // write end of its stdin
    int m_fromChild = -1; // read end of its stdout
    int m_stop[2] = { -1, -1 };
    Damage m_toPeer, m_fromPeer;
    int m_pid = -1;
    int m_status = -1;
    std::thread m_relay;
};

/// Writes to a non-blocking fd, waiting while it is full.
class FdLink : public ITransferLink {
public:
    explicit FdLink(int fd)
        : m_fd(fd)
    { }
    void Send(std::string_view bytes) override;

private:
    int m_fd;
};

/// Feeds the machine from the fd until it has stopped and the peer has ended (or `limit`
/// passed); `onRound` runs after each read. Returns false on the time limit.
bool Drive(XmodemTransfer& machine, int fd, Peer& peer, std::chrono::seconds limit,
    const std::function<void()>& onRound = {});

} // namespace ombrel::xmodem::test
