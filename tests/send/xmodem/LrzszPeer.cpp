/*
 * Runs an external program as the far side of a transfer and drives our protocol machine against
 * it. SocatPair links two ptys, OpenRaw opens their ends, and Peer spawns the program on pipes
 * that its relay thread connects to one of those ends. Drive works the other end in the caller's
 * thread, handing bytes and timer calls to the machine until both sides have stopped. The pty
 * descriptors stay owned by the caller and must outlive the Peer that uses them.
 */
#include "LrzszPeer.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace ombrel::xmodem::test {

namespace {

// The result points into the strings of args, so args must outlive the spawn call; the closing
// null is how exec finds the end.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

SocatPair::SocatPair(const std::filesystem::path& dir, const std::string& name)
    : a((dir / (name + "-a")).string())
    , b((dir / (name + "-b")).string())
{
    const std::vector<std::string> args { "socat", "PTY,raw,echo=0,link=" + a,
        "PTY,raw,echo=0,link=" + b };
    pid_t pid = -1;
    // On failure m_pid stays -1 and m_ok false, so the destructor has nothing to stop.
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, Argv(args).data(), environ) != 0)
        return;
    m_pid = pid;
    // socat makes the links once both ptys exist; give it at most ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(a) && std::filesystem::exists(b)) {
            m_ok = true;
            return;
        }
        ::poll(nullptr, 0, 10);
    }
}

SocatPair::~SocatPair()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

int OpenRaw(const std::string& path)
{
    // O_NOCTTY keeps the pty from becoming our controlling terminal, and O_CLOEXEC keeps spawned
    // programs from holding it open.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t {};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

Peer::Peer(const std::filesystem::path& dir, int ttyFd, const std::vector<std::string>& argv,
    Damage toPeer, Damage fromPeer)
    : m_dir(dir)
    , m_tty(ttyFd)
    , m_toPeer(std::move(toPeer))
    , m_fromPeer(std::move(fromPeer))
{
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Must precede the open below, whose relative path then puts peer.log into dir, where Log
    // looks for it.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, "peer.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, Argv(argv).data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's pipe ends are closed by now; an own copy of out[1] would keep end of file from
    // ever reaching the relay.
    m_toChild = in[1];
    m_fromChild = out[0];
    if (m_pid > 0 && ::pipe2(m_stop, O_CLOEXEC) == 0)
        m_relay = std::thread([this] { Relay(); });
}

Peer::~Peer()
{
    // Poll reaps a program that has ended, so the kill goes just to one still running.
    if (Poll() == -1 && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_relay.joinable()) {
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
        // Join before closing: the relay uses these descriptors and may itself close m_fromChild.
        m_relay.join();
    }
    CloseFd(m_stop[0]);
    CloseFd(m_stop[1]);
    CloseFd(m_toChild);
    CloseFd(m_fromChild);
}

void Peer::Relay()
{
    // A SIGPIPE from a peer that has ended must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        // poll skips negative descriptors, so once m_fromChild is closed the pty and the stop pipe
        // are still watched.
        pollfd fds[3]
            = { { m_tty, POLLIN, 0 }, { m_fromChild, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        if (m_fromChild < 0)
            fds[1].fd = -1;
        if (::poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents)
            return;
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_tty, buf, sizeof buf);
            if (n > 0 && m_toChild >= 0) {
                std::string bytes(buf, static_cast<std::size_t>(n));
                if (m_toPeer)
                    bytes = m_toPeer(std::move(bytes));
                FdLink(m_toChild).Send(bytes);
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(m_fromChild, buf, sizeof buf);
            // End of file must close the pipe, or its POLLHUP would wake the loop without pause.
            if (n <= 0) {
                CloseFd(m_fromChild);
                continue;
            }
            std::string bytes(buf, static_cast<std::size_t>(n));
            if (m_fromPeer)
                bytes = m_fromPeer(std::move(bytes));
            FdLink(m_tty).Send(bytes);
        }
    }
}

int Peer::Poll()
{
    // Nothing was started; 127 is what a shell reports for a command it can't find.
    if (m_pid <= 0)
        return 127;
    if (m_status != -1)
        return m_status;
    int status = 0;
    // A child can be reaped once, so the status is kept. Death by a signal gives 128 plus its
    // number: SIGKILL, 9, becomes 137.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
}

void Peer::Signal(int sig)
{
    if (Poll() == -1)
        ::kill(m_pid, sig);
}

std::string Peer::Log() const
{
    std::ifstream in(m_dir / "peer.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void FdLink::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // Other errors, such as EPIPE from an ended program, drop the remaining bytes without a
        // report.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p { m_fd, POLLOUT, 0 };
        ::poll(&p, 1, 1000);
    }
}

bool Drive(XmodemTransfer& machine, int fd, Peer& peer, std::chrono::seconds limit,
    const std::function<void()>& onRound)
{
    const TimePoint end = Clock::now() + limit;
    while (Clock::now() < end) {
        const bool running = machine.IsRunning();
        if (!running && !peer.Running())
            return true;
        TimePoint now = Clock::now();
        int wait = 50;
        if (running) {
            const auto left
                = std::chrono::duration_cast<Millis>(machine.NextDeadline() - now).count();
            // The cast cuts fractions, so one is added to avoid waking early: 12.7 ms left waits
            // 13. A passed deadline waits 0, and the cap of 50 keeps the peer and onRound checked.
            wait = static_cast<int>(std::clamp<long long>(left + 1, 0, 50));
        }
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                machine.OnBytes(std::string_view(buf, static_cast<std::size_t>(n)), Clock::now());
        }
        // Time is read again because OnBytes may have stopped the machine or moved its deadline.
        now = Clock::now();
        if (machine.IsRunning() && now >= machine.NextDeadline())
            machine.OnTimer(now);
        if (onRound)
            onRound();
    }
    return false;
}

} // namespace ombrel::xmodem::test
