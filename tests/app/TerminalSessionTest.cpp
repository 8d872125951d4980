// The terminal session without a window: a pty for the serial channel, loopback sockets for the
// network server, a recorder in place of the window.
#include "app/TerminalSession.h"
#include "channels/ReceivedBlockQueue.h"
#include "app/ITerminalUi.h"
#include "platform/ProfileFile.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace ombrel;

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "app_terminal_session_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

/// Runs the event loop until `done` holds or the limit passes.
bool Until(const std::function<bool()>& done, int limitMs = 5000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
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
    bool ShowReceivedBlocks(std::chrono::nanoseconds) override
    {
        while (auto block = ReceivedBlockQueue::Instance().TakeOldest())
            shown.append(block->bytes.begin(), block->bytes.end());
        return false;
    }
    void ShowReceiveActivity() override { }
    void BeginServerWait(int socketType) override
    {
        events.push_back("wait" + std::to_string(socketType));
        if (onServerWait)
            onServerWait(socketType);
    }
    void EndServerWait() override { events.push_back("waited"); }
    bool IsHexMode() const override { return false; }
    void SetHexInputData(const std::vector<std::uint8_t>&) override { }
    void SetInputLineText(const std::string&) override { }
    void SendInputLine() override { }
    void DisplayText(const std::string& text, int, bool) override { shown += text; }
    void ClearDisplay() override { }
};

struct RecordingPrompt : IUserPrompt {
    std::vector<std::string> texts;
    int beeps = 0;
    MsgResult MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        texts.push_back(text.toStdString());
        return MsgResult::Ok;
    }
    void Beep() override { ++beeps; }
};

struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = name;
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

int FreeTcpPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

int ConnectLoopback(int port)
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

class TerminalSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_dir.isValid());
        m_settings.UseSerial = UseSerialValue(ConnectionKind::Serial);
        m_settings.Protocol = 0;
    }

    QTemporaryDir m_dir;
    ProfileFile m_profile { m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString() };
    SettingsRecord m_settings;
    CharMapper m_mapper { m_settings.charTable };
    RecordingUi m_ui;
    RecordingPrompt m_prompt;
};

TEST_F(TerminalSessionTest, SerialStartShowsReceivedDataWritesAndStopReleasesThePort)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui);

    ASSERT_TRUE(session.Start()) << (m_prompt.texts.empty() ? "" : m_prompt.texts.front());
    EXPECT_TRUE(session.IsRunning());
    EXPECT_EQ(m_ui.events, (std::vector<std::string> { "prepare", "running" }));

    ASSERT_EQ(::write(pty.master, "OK\r\n", 4), 4);
    EXPECT_TRUE(Until([&] { return m_ui.shown == "OK\r\n"; })) << m_ui.shown;

    EXPECT_GT(session.Write("AT\r"), 0);
    EXPECT_EQ(pty.Read(3), "AT\r");

    session.Stop();
    EXPECT_FALSE(session.IsRunning());
    EXPECT_FALSE(session.CurrentChannel().IsOpen());
    EXPECT_EQ(m_ui.events.back(), "stopped");
    // Closed means nothing queued after Stop reaches the display.
    ASSERT_EQ(::write(pty.master, "late", 4), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ui.shown, "OK\r\n");
}

TEST_F(TerminalSessionTest, AFailedStartReportsTheReasonAndShowsStopped)
{
    m_settings.PortName = m_dir.filePath(QStringLiteral("no-such-tty")).toStdString();
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui);
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(m_ui.events.back(), "stopped") << "the Start command must not stay checked";
    ASSERT_EQ(m_prompt.texts.size(), 1U);
    EXPECT_EQ(m_prompt.texts[0].rfind("Failure starting the communication!\n\n", 0), 0U)
        << m_prompt.texts[0];
    EXPECT_NE(m_prompt.texts[0].find("no-such-tty"), std::string::npos);
    EXPECT_EQ(m_prompt.beeps, 1);
}

TEST_F(TerminalSessionTest, ATransferTakesTheBlocksInsteadOfTheDisplay)
{
    Pty pty;
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui);
    ASSERT_TRUE(session.Start());
    std::string taken;
    session.SetBlockConsumer([&](std::string_view bytes) { taken.append(bytes); });
    ASSERT_EQ(::write(pty.master, "\x01\x02", 2), 2);
    EXPECT_TRUE(Until([&] { return taken == "\x01\x02"; }));
    session.SetBlockConsumer({});
    ASSERT_EQ(::write(pty.master, "text", 4), 4);
    EXPECT_TRUE(Until([&] { return m_ui.shown == "text"; })) << m_ui.shown;
    EXPECT_EQ(taken, "\x01\x02");
}

TEST_F(TerminalSessionTest, TcpServerRestartsWhenItsClientLeavesAndCancelEndsTheWait)
{
    m_settings.UseSerial = UseSerialValue(ConnectionKind::Network);
    m_settings.SocketType = 1;
    m_settings.PortNum = FreeTcpPort();
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui);
    int client = -1;
    int waits = 0;
    m_ui.onServerWait = [&](int) {
        if (++waits == 1)
            client = ConnectLoopback(
                m_settings.PortNum); // queued in the backlog, accepted by the wait
        else
            session.CancelServerWait();
    };
    ASSERT_TRUE(session.Start()) << (m_prompt.texts.empty() ? "" : m_prompt.texts.front());
    ASSERT_GE(client, 0);
    EXPECT_EQ(m_settings.peerAddress, "127.0.0.1");
    ASSERT_EQ(::send(client, "hi", 2, 0), 2);
    EXPECT_TRUE(Until([&] { return m_ui.shown == "hi"; }));

    // The client goes: the session stops and waits again; Cancel leaves it stopped.
    ::close(client);
    EXPECT_TRUE(Until([&] { return waits == 2 && !session.IsRunning(); }));
    EXPECT_EQ(m_ui.events,
        (std::vector<std::string> { "prepare", "wait1", "waited", "running", "stopped", "prepare",
            "wait1", "waited", "stopped" }));
    EXPECT_TRUE(m_prompt.texts.empty());
    EXPECT_EQ(m_settings.peerAddress, kUnknownPeer);
}

} // namespace
