// Lost connections and reconnect of the terminal session: a loopback server that goes away and
// comes back, a socat device under a fixed name that is killed and started again.
#include "SessionFixture.h"
#include "app/TerminalSession.h"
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
    QString oldDir = QDir::currentPath();
    explicit EventScript(const QTemporaryDir& dir, ProfileFile& profile)
    {
        profile.WriteString("Com", "Sets", "");
        profile.WriteString("Com", "ScriptLanguage", "JavaScript");
        std::ofstream(dir.filePath(QStringLiteral(".ombs")).toStdString())
            << "function OmbScript::OnStart() { Display('[start]'); }\n"
               "function OmbScript::OnStop() { Display('[stop]'); }\n";
        QDir::setCurrent(dir.path());
    }
    ~EventScript() { QDir::setCurrent(oldDir); }
};

TEST_F(ConnectionLossTest, ALostTcpServerIsShownAndReconnectedWithStopAndStart)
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
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(m_ui.shown, "[start]");

    // The server goes away altogether.
    ::close(peer);
    ::close(listener);
    const std::string lost = "Connection closed by 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_EQ(m_ui.Matching("note:"), std::vector<std::string> { "note:" + lost });
    EXPECT_EQ(m_ui.Matching("state:"), std::vector<std::string> { "state:" + lost });
    EXPECT_TRUE(session.IsRunning()) << "the terminal mode goes on while the link is down";

    // Sends while it is down: one message, not one per line.
    EXPECT_EQ(session.Write("one\r"), 0);
    EXPECT_EQ(session.Write("two\r"), 0);
    ASSERT_EQ(m_prompt.Messages().size(), 1U);
    EXPECT_NE(m_prompt.Messages()[0].find(lost), std::string::npos) << m_prompt.Messages()[0];

    // The server is back: Stop and Start, as a restart.
    listener = ListenLoopback(port);
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(Until([&] { return !session.IsConnectionLost() && session.IsRunning(); }, 15000));
    EXPECT_EQ(m_ui.shown, "[start][stop][start]");
    EXPECT_EQ(m_ui.Matching("state:").back(), "state:");
    EXPECT_EQ(m_ui.Matching("note:").back(), "note:Connection is back");
    // The real connection is the last one the listener got (the first only asked).
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    int real = -1;
    ASSERT_TRUE(Until([&] {
        for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) {
            if (real >= 0)
                ::close(real);
            real = fd;
        }
        return real >= 0;
    }));
    EXPECT_GT(session.Write("back"), 0);
    char buf[8] = {};
    pollfd p { real, POLLIN, 0 };
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::recv(real, buf, sizeof buf, 0))), "back");
    EXPECT_EQ(m_prompt.Messages().size(), 1U);
    session.Stop();
    ::close(real);
    ::close(listener);
}

/// socat makes a pty pair with its device under a fixed name, as udev's by-id links do; killing
/// it takes the device away, starting it again brings the same name back.
struct SocatDevice {
    std::string dir, device, peer;
    pid_t pid = -1;
    explicit SocatDevice(const QTemporaryDir& tmp)
        : dir(tmp.path().toStdString())
        , device(dir + "/ttyBOARD")
        , peer(dir + "/peer")
    { }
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
    void Kill()
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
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

    ASSERT_TRUE(board.Start());
    ASSERT_TRUE(Until([&] { return !session.IsConnectionLost() && session.IsRunning(); }, 15000));
    {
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
    EXPECT_FALSE(Until([&] { return !session.IsConnectionLost(); }, 1500));
    // A new Start is the way back.
    session.Stop();
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    EXPECT_EQ(m_ui.Matching("state:").back(), "state:");
    session.Stop();
}

TEST_F(ConnectionLossTest, ARemoteSerialPortComesBackWhenItsDeviceServerRestarts)
{
    int master = -1, slave = -1;
    char name[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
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
    EXPECT_EQ(m_ui.shown, "[start]");

    server->Stop();
    const std::string lost = "Connection closed by 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));
    EXPECT_EQ(m_ui.Matching("note:"), std::vector<std::string> { "note:" + lost });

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
    server.reset();
    ::close(master);
    ::close(slave);
}

} // namespace
