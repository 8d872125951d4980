// The terminal session without a window: a pty for the serial channel, loopback sockets for the
// network server, a recorder in place of the window.
#include "app/TerminalSession.h"
#include "SessionFixture.h"
#include "platform/ProfileFile.h"
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace ombrel;

namespace {

using namespace ombrel::test;

class TerminalSessionTest : public SessionFixture {
protected:
    /// The settings of a TCP client of a loopback peer.
    void UseTcpClientOf(int port)
    {
        m_settings.UseSerial = UseSerialValue(ConnectionKind::Network);
        m_settings.IPAdr = "127.0.0.1";
        m_settings.PortNum = port;
        m_settings.SocketType = 1;
    }
};

TEST_F(TerminalSessionTest, SerialStartShowsReceivedDataWritesAndStopReleasesThePort)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);

    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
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
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(m_ui.events.back(), "stopped") << "the Start command must not stay checked";
    ASSERT_EQ(m_prompt.texts.size(), 1);
    const std::string text = m_prompt.Last().toStdString();
    EXPECT_EQ(text.rfind("Failure starting the communication!\n\n", 0), 0U) << text;
    EXPECT_NE(text.find("no-such-tty"), std::string::npos);
    EXPECT_EQ(m_prompt.beeps, 1);
}

TEST_F(TerminalSessionTest, ATransferTakesTheBlocksInsteadOfTheDisplay)
{
    Pty pty;
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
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
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    int client = -1;
    int waits = 0;
    m_ui.onServerWait = [&](int) {
        if (++waits == 1)
            client = ConnectLoopback(
                m_settings.PortNum); // queued in the backlog, accepted by the wait
        else
            session.CancelServerWait();
    };
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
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
    EXPECT_TRUE(m_prompt.texts.isEmpty());
    EXPECT_EQ(m_settings.peerAddress, kUnknownPeer);
}

} // namespace

namespace {

/// A loopback listener that never answers as asked: with a full queue it drops further connection
/// requests (a connect that never completes); in `silent` form it accepts and never says a word
/// (a negotiation that never ends).
struct UnansweringPeer {
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
    explicit UnansweringPeer(bool silent)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(listener, silent ? 8 : 0);
        for (int i = 0; !silent && i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            (void)::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(s);
        }
    }
    ~UnansweringPeer()
    {
        for (const int s : fillers)
            ::close(s);
        ::close(listener);
    }
};

} // namespace

TEST_F(TerminalSessionTest, APeerThatDoesNotAnswerLeavesTheWindowFreeAndStopEndsItAtOnce)
{
    struct Case {
        const char* name;
        int remoteSerial;
        bool silent;
    };
    for (const Case& c : { Case { "tcp-connect-unanswered", 0, false },
             Case { "remote-serial-negotiation-unanswered", 1, true } }) {
        SCOPED_TRACE(c.name);
        UnansweringPeer peer(c.silent);
        UseTcpClientOf(peer.port);
        m_settings.RemoteSerial = c.remoteSerial;
        TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
        ASSERT_TRUE(session.Start());
        EXPECT_TRUE(session.IsOpening());
        EXPECT_FALSE(session.IsRunning());

        // The window's own 10 ms timer goes on ticking while the peer keeps silent.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GT(ticks, 20);
        EXPECT_TRUE(session.IsOpening());

        clock.restart();
        session.Stop();
        EXPECT_LT(clock.elapsed(), 1000) << "Stop ends the open at once";
        EXPECT_FALSE(session.IsOpening());
        EXPECT_FALSE(session.IsRunning());
        EXPECT_FALSE(session.CurrentChannel().IsOpen());
        EXPECT_TRUE(m_prompt.texts.isEmpty()) << m_prompt.Last().toStdString();
    }
}

TEST_F(TerminalSessionTest, ASendWhileTheConnectionOpensIsRefusedWithOneMessage)
{
    // Every sender meets the same rule, also those that do not ask MaySend first (the gateway
    // tools): nothing is queued for later, nothing echoed.
    UnansweringPeer peer(false);
    UseTcpClientOf(peer.port);
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.IsOpening());
    EXPECT_TRUE(session.Send("one", EchoForm::Plain).refused);
    EXPECT_TRUE(session.Send("two", EchoForm::Plain).refused);
    EXPECT_FALSE(session.MaySend());
    ASSERT_EQ(m_prompt.texts.size(), 1);
    EXPECT_EQ(m_prompt.Last().toStdString(),
        "The connection to 127.0.0.1:" + std::to_string(peer.port)
            + " is still being opened. Nothing is sent until it is open.");
    EXPECT_EQ(m_ui.shown, "");
    session.Stop();
    // A stopped session refuses nothing: there is simply nothing to send to.
    EXPECT_FALSE(session.Send("three", EchoForm::Plain).refused);
    EXPECT_EQ(m_prompt.texts.size(), 1);
}
