/*
 * Lets a session test run on one thread: Until turns the Qt event loop while it polls a condition,
 * so queued work of the session goes on between two checks. RecordingUi stands in for the window
 * and keeps what it is told in plain lists and strings that the tests compare afterwards. Pty
 * supplies a serial device whose far end the test holds, and ConnectLoopback plays a TCP peer. App
 * has to be called before anything that needs the event loop.
 */
#pragma once
// What the terminal session tests share: the event loop, a recorder in place of the window, a pty.
#include "app/ITerminalUi.h"
#include "channels/ReceivedBlockQueue.h"
#include "support/Loopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ombrel::test {

inline QCoreApplication& App()
{
    // QCoreApplication keeps references to argc and argv, so they are static and live as long as
    // the application object.
    static int argc = 1;
    static char name[] = "app_terminal_session_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

/// Runs the event loop until `done` holds or the limit passes.
inline bool Until(const std::function<bool()>& done, int limitMs = 5000)
{
    QDeadlineTimer deadline(limitMs);
    // The condition is checked before the deadline, so one that comes true during the last round
    // still counts as success.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Handles events for at most 20 ms; the short sleep after it keeps an idle wait from
        // taking a whole processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(1000);
    }
    return true;
}

struct RecordingUi : ITerminalUi {
    std::vector<std::string> events;
    std::string shown;
    std::function<void(int)> onServerWait;

    void PrepareStart() override { events.push_back("prepare"); }
    void RunningChanged(bool running) override
    {
        events.push_back(running ? "running" : "stopped");
    }
    void StatusChanged() override { }
    bool HasDisplay() const override { return true; }
    /// Every received block the session showed, one entry per ShowBlock call.
    std::vector<std::string> blocks;
    void ShowBlock(std::string_view bytes) override
    {
        // Received bytes and DisplayText output share this string in order of arrival, while
        // blocks holds received data only.
        shown += bytes;
        blocks.emplace_back(bytes);
    }
    void ShowReceiveActivity() override { }
    void BeginServerWait(int socketType) override
    {
        events.push_back("wait" + std::to_string(socketType));
        // Runs inside the call, after the event is recorded, so a test can act while the session
        // is still beginning its wait.
        if (onServerWait)
            onServerWait(socketType);
    }
    void EndServerWait() override { events.push_back("waited"); }
    bool hexMode = false;
    bool IsHexMode() const override { return hexMode; }
    void DisplayText(const std::string& text, int, bool) override { shown += text; }
    void ClearDisplay() override { }
    // The connection's state and notes, apart from the start/stop events.
    std::vector<std::string> connection;
    void ConnectionStateChanged(const std::string& lostText) override
    {
        connection.push_back("state:" + lostText);
    }
    void ShowConnectionNote(const std::string& text) override
    {
        connection.push_back("note:" + text);
    }
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : connection)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
};

// If openpty fails, path stays empty and both descriptors stay -1, so tests check path first.
// Holding the slave open keeps the master readable after the session has closed its own handle.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = name;
            // Raw mode passes bytes unchanged, without echo or line-end translation. The master
            // does not block, so Read can keep the event loop turning while nothing has arrived.
            termios t {};
            ::tcgetattr(slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
            ::fcntl(master, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
    // Gives up after Until's five seconds and returns what came, so the result may be short. It
    // may also be longer than asked, since a read takes up to 256 bytes: 3000 expected can yield
    // 3255.
    std::string Read(std::size_t expected) const
    {
        std::string out;
        Until([&] {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, static_cast<std::size_t>(n));
            return out.size() >= expected;
        });
        return out;
    }
};

inline int FreeTcpPort()
{
    return FreeLoopbackPort(SOCK_STREAM);
}

// Returns a connected blocking socket that the caller must close, or -1 if the connection fails.
inline int ConnectLoopback(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

} // namespace ombrel::test
