// Lost connections and reconnect of the terminal session: a loopback server that goes away and
// comes back, a socat device under a fixed name that is killed and started again.
#include "SessionFixture.h"
#include "app/TerminalSession.h"
#include "channels/SerialPortLock.h"
#include "platform/ProfileFile.h"
#include "support/RecordingPrompt.h"
#include "support/Ser2net.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

using namespace ombrel;

namespace {

using namespace ombrel::test;

// Drives a TerminalSession against real peers that the tests take away and bring back: a listening
// socket, a socat pty pair and a ser2net server. The tests follow one path: start the session,
// remove the peer, wait for IsConnectionLost, then check what happens when the peer returns.
// Results are read from what m_ui and m_prompt recorded, with Until polling because the session
// reports changes later, not inside the call. The helpers put back what they change when they go
// out of scope, so they are declared before the session and outlive it.
class ConnectionLossTest : public SessionFixture { };

int ListenLoopback(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

/// A script in the session's current directory that writes its events into the display.
struct EventScript {
    // Initialised before the constructor body runs, so it holds the directory from before
    // setCurrent.
    QString oldDir = QDir::currentPath();
    explicit EventScript(const QTemporaryDir& dir, ProfileFile& profile)
    {
        profile.WriteString("Com", "Sets", "");
        profile.WriteString("Com", "ScriptLanguage", "JavaScript");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before a session can look for it.
        std::ofstream(dir.filePath(QStringLiteral(".ombs")).toStdString())
            << "function OmbScript::OnStart() { Display('[start]'); }\n"
               "function OmbScript::OnStop() { Display('[stop]'); }\n";
        QDir::setCurrent(dir.path());
    }
    ~EventScript() { QDir::setCurrent(oldDir); }
};

TEST_F(ConnectionLossTest, ALostTcpServerIsRetriedWithBackOffAndTheTryItselfIsTheConnection)
{
    const int port = FreeTcpPort();
    int listener = ListenLoopback(port);
    ASSERT_GE(listener, 0);
    m_settings.UseSerial = UseSerialValue(ConnectionKind::Network);
    m_settings.IPAdr = "127.0.0.1";
    m_settings.PortNum = port;
    m_settings.SocketType = 1;
    m_settings.Reconnect = true;
    EventScript script(m_dir, m_profile);
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    // The kernel completes the connection through the listen backlog, so the session can be
    // running before accept is called below.
    ASSERT_TRUE(Until([&] { return session.IsRunning(); })) << m_prompt.Last().toStdString();
    // A server that greets each connection on accept.
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "W0;", 3, 0), 3);
    ASSERT_TRUE(Until([&] { return m_ui.shown.find("W0;") != std::string::npos; }));
    EXPECT_EQ(m_ui.shown, "[start]W0;");

    // The server goes away altogether.
    ::close(peer);
    ::close(listener);
    // Both sockets had to be closed: with the listener still open, the next try would land in its
    // backlog and succeed instead of being refused.
    const std::string lost = "Connection closed by 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_EQ(m_ui.Matching("note:"), std::vector<std::string> { "note:" + lost });
    const auto states = m_ui.Matching("state:");
    EXPECT_EQ(states.at(0), "state:Connecting to 127.0.0.1:" + std::to_string(port) + "...");
    // Counts the exact text, so the loss must be reported once and not repeated with each failed
    // try.
    EXPECT_EQ(std::count(states.begin(), states.end(), "state:" + lost), 1);
    EXPECT_TRUE(session.IsRunning()) << "the terminal mode goes on while the link is down";

    // Sends while it is down: one message, not one per line.
    EXPECT_EQ(session.Write("one\r"), 0);
    EXPECT_EQ(session.Write("two\r"), 0);
    ASSERT_EQ(m_prompt.Messages().size(), 1U);
    EXPECT_NE(m_prompt.Messages()[0].find(lost), std::string::npos) << m_prompt.Messages()[0];

    // Refused tries come again, each a second later than the one before, and the status bar
    // says when.
    auto said = [&](const std::string& part) {
        // Searches the whole recorded history rather than the latest entry, so a status text that
        // was soon replaced still counts.
        for (const auto& s : m_ui.Matching("state:"))
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(Until([&] { return said("next try in 3 s"); }, 8000));
    EXPECT_TRUE(said("last try: 127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(session.IsReconnecting());

    // Back as a server that takes one connection only and greets it: the try's own connection
    // is that one, so the greeting is shown and the session is not used up.
    listener = ListenLoopback(port);
    ASSERT_GE(listener, 0);
    int real = -1;
    ASSERT_TRUE(Until(
        [&] {
            pollfd p { listener, POLLIN, 0 };
            // A zero timeout keeps the predicate from blocking: a plain accept would hang here and
            // Until could never reach its time limit.
            if (::poll(&p, 1, 0) == 1)
                real = ::accept(listener, nullptr, nullptr);
            return real >= 0;
        },
        10000));
    ::close(listener);
    // The listener is closed by now, so a session that used its first connection only as a probe
    // could not open a second one and would never show W1.
    ASSERT_EQ(::send(real, "W1;", 3, 0), 3);
    ASSERT_TRUE(Until([&] { return !session.IsConnectionLost() && session.IsRunning(); }, 5000));
    ASSERT_TRUE(Until([&] { return m_ui.shown.find("W1;") != std::string::npos; }));
    // The exact string also shows that the failed tries ran no script events: there is one stop
    // and one start for the whole outage.
    EXPECT_EQ(m_ui.shown, "[start]W0;[stop][start]W1;");
    EXPECT_EQ(m_ui.Matching("state:").back(), "state:");
    EXPECT_EQ(m_ui.Matching("note:").back(), "note:Connection is back");
    EXPECT_FALSE(session.IsReconnecting());
    EXPECT_GT(session.Write("back"), 0);
    char buf[8] = {};
    pollfd p { real, POLLIN, 0 };
    // Bounds the wait, so a missing send fails the test instead of blocking in recv.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::recv(real, buf, sizeof buf, 0))), "back");
    // The one message is from the writes during the outage; neither the retries nor the return
    // added another.
    EXPECT_EQ(m_prompt.Messages().size(), 1U);
    session.Stop();
    ::close(real);
}

/// socat makes a pty pair with its device under a fixed name, as udev's by-id links do; killing
/// it takes the device away, starting it again brings the same name back.
struct SocatDevice {
    // The order matters: members are initialised as declared, and device and peer are built from
    // dir.
    std::string dir, device, peer;
    // -1 means no child is running; the destructor relies on it.
    pid_t pid = -1;
    explicit SocatDevice(const QTemporaryDir& tmp)
        : dir(tmp.path().toStdString())
        , device(dir + "/ttyBOARD")
        , peer(dir + "/peer")
    { }
    // Starts socat and waits until both names resolve. exists() follows links, so a link whose pty
    // is gone does not count. If socat cannot be executed, the child exits with 127, the names
    // never appear and the result is false. May be called again after Kill.
    bool Start()
    {
        pid = ::fork();
        if (pid == 0) {
            ::execlp("socat", "socat", ("pty,raw,echo=0,link=" + device).c_str(),
                ("pty,raw,echo=0,link=" + peer).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return Until(
            [&] { return std::filesystem::exists(device) && std::filesystem::exists(peer); });
    }
    // Waits for the child to end, so socat is gone on return. Clearing pid keeps the destructor
    // from signalling a number the system may have reused.
    void Kill()
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Also covers a failed ASSERT, which leaves the test early with socat still running.
    ~SocatDevice()
    {
        if (pid > 0)
            Kill();
    }
};

TEST_F(ConnectionLossTest, AVanishedSerialDeviceIsReopenedWhenItsPathReturns)
{
    SocatDevice board(m_dir);
    ASSERT_TRUE(board.Start());
    m_settings.PortName = board.device;
    m_settings.Reconnect = true;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();

    board.Kill();
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_EQ(m_ui.Matching("note:"),
        std::vector<std::string> { "note:" + board.device + " disappeared" });
    EXPECT_FALSE(session.CurrentChannel().IsOpen()) << "the vanished device is let go";
    EXPECT_EQ(session.ModemLines(), nullptr);

    // It comes back held by another program for a while: "in use" is one more failed try.
    const std::string lock = std::string(std::getenv("OMBREL_LOCK_DIR")) + "/"
        + SerialPortLock::LockFileName(board.device);
    // A real process stands in for the other program, so the lock names a living PID. Its 30 s
    // outlast the 10 s wait below.
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    char text[16];
    // The PID is right-aligned in ten characters, as in UUCP lock files: 4321 becomes six blanks
    // and 4321. With newline and terminator that takes 12 of the 16 bytes.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
    // Written before the device returns; otherwise a try could open the port before the lock
    // exists.
    std::ofstream(lock) << text;
    ASSERT_TRUE(board.Start());
    ASSERT_TRUE(Until(
        [&] {
            for (const auto& state : m_ui.Matching("state:"))
                if (state.find("in use by PID " + std::to_string(holder)) != std::string::npos)
                    return true;
            return false;
        },
        10000));
    EXPECT_TRUE(session.IsConnectionLost());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The test does not remove the lock file, so the port has to be reopened although a lock
    // naming the dead holder was left behind. Reaping the holder first matters, as a zombie would
    // still own its PID.
    ASSERT_TRUE(Until([&] { return !session.IsConnectionLost() && session.IsRunning(); }, 15000));
    {
        // The inner block closes the stream, which flushes the text to the pty before the wait
        // begins.
        std::ofstream peer(board.peer, std::ios::binary);
        peer << "again";
    }
    EXPECT_TRUE(Until([&] { return m_ui.shown.find("again") != std::string::npos; })) << m_ui.shown;
    EXPECT_TRUE(m_prompt.texts.isEmpty());
    session.Stop();
}

TEST_F(ConnectionLossTest, WithoutReconnectALostDeviceStaysDown)
{
    SocatDevice board(m_dir);
    ASSERT_TRUE(board.Start());
    m_settings.PortName = board.device;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start());
    board.Kill();
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_FALSE(session.IsReconnecting());
    ASSERT_TRUE(board.Start());
    // Passes only by running out the full 1500 ms, with the device present again all that time.
    EXPECT_FALSE(Until([&] { return !session.IsConnectionLost(); }, 1500));
    // A new Start is the way back.
    session.Stop();
    // The same session object is started again after Stop, with unchanged settings.
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    EXPECT_EQ(m_ui.Matching("state:").back(), "state:");
    session.Stop();
}

TEST_F(ConnectionLossTest, ARemoteSerialPortComesBackWhenItsDeviceServerRestarts)
{
    // The test plays the attached device on the master side while ser2net opens the slave by name.
    // Keeping the slave open here too means the master sees no hangup while the server is down.
    int master = -1, slave = -1;
    char name[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Raw mode keeps the pty from echoing or translating bytes, so "up" and "ok" pass unchanged.
    termios raw {};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    const int port = FreeTcpPort();
    auto server = std::make_unique<ombrel::test::Ser2net>(name, port);
    ASSERT_TRUE(server->Ready()) << "ser2net (Debian package ser2net) must be installed";

    m_settings.UseSerial = UseSerialValue(ConnectionKind::Network);
    m_settings.RemoteSerial = 1;
    m_settings.IPAdr = "127.0.0.1";
    m_settings.PortNum = port;
    m_settings.Baud = 57600;
    m_settings.Reconnect = true;
    EventScript script(m_dir, m_profile);
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    ASSERT_TRUE(Until([&] { return session.IsRunning(); })) << m_prompt.Last().toStdString();
    EXPECT_EQ(m_ui.shown, "[start]");

    server->Stop();
    const std::string lost = "Connection closed by 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_EQ(m_ui.Matching("note:"), std::vector<std::string> { "note:" + lost });

    // Uses the same port and pty as before, so the session's stored address is valid again.
    server->Start();
    ASSERT_TRUE(Until([&] { return !session.IsConnectionLost() && session.IsRunning(); }, 20000))
        << m_prompt.Last().toStdString();
    EXPECT_EQ(m_ui.shown, "[start][stop][start]");
    // The line works again in both directions.
    ASSERT_EQ(::write(master, "up", 2), 2);
    ASSERT_TRUE(Until([&] { return m_ui.shown.find("up") != std::string::npos; }));
    EXPECT_GT(session.Write("ok"), 0);
    char buf[8] = {};
    pollfd p { master, POLLIN, 0 };
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(master, buf, sizeof buf))), "ok");
    session.Stop();
    // Ends the server before the pty it has open is closed.
    server.reset();
    ::close(master);
    ::close(slave);
}

} // namespace
