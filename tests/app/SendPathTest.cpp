// The one send path at the level a user meets it: what the peer got against what the echo shows,
// sends while the connection is lost, writes that fail or stall, and a pause over a stalled link.
#include "SessionFixture.h"
#include "app/TerminalSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

/// A loopback TCP server on a port the system chose; Accept gives the peer's socket.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = LoopbackAddress(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int Accept() const { return ::accept(fd, nullptr, nullptr); }
};

/// Everything the socket holds until the sender has closed its side.
std::string ReadToEnd(int fd)
{
    std::string out;
    char buf[65536];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 3000) != 1)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

class SendPathTest : public SessionFixture {
protected:
    void UseTcpClient(int port)
    {
        m_settings.UseSerial = UseSerialValue(ConnectionKind::Network);
        m_settings.IPAdr = "127.0.0.1";
        m_settings.PortNum = port;
        m_settings.SocketType = 1;
        m_settings.Reconnect = false;
    }
    /// Waits until the echo has not grown for a while.
    void UntilEchoSettles()
    {
        std::size_t last = std::string::npos;
        auto since = std::chrono::steady_clock::now();
        Until(
            [&] {
                if (m_ui.shown.size() != last) {
                    last = m_ui.shown.size();
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400);
            },
            20000);
    }
};

TEST_F(SendPathTest, WhileTheConnectionIsLostSendsAreRefusedOnceAndNothingIsEchoed)
{
    Listener server;
    UseTcpClient(server.port);
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    // A TCP client connects in the background.
    ASSERT_TRUE(Until([&] { return session.IsRunning(); })) << m_prompt.Last().toStdString();
    ::close(server.Accept());
    ASSERT_TRUE(Until([&] { return session.IsConnectionLost(); }));

    EXPECT_TRUE(session.Send("typed line\r\n", EchoForm::Plain).refused);
    EXPECT_TRUE(session.Send(std::string(100000, 'F'), EchoForm::File).refused);
    EXPECT_FALSE(session.MaySend());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ui.shown, "") << "nothing is echoed as sent";
    ASSERT_EQ(m_prompt.Messages().size(), 1U);
    EXPECT_NE(m_prompt.Messages()[0].find("Nothing is sent until it is back"), std::string::npos);
    session.Stop();
}

TEST_F(SendPathTest, APeerThatStopsReadingGetsExactlyWhatTheEchoShows)
{
    // The peer stops reading; after the write timeout the user answers No: the rest is dropped.
    // Whatever the socket took reaches the peer, and the echo shows exactly that.
    Listener server;
    UseTcpClient(server.port);
    m_prompt.answer = MsgResult::No;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    session.SetWriteTimeout(1);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    // A TCP client connects in the background.
    ASSERT_TRUE(Until([&] { return session.IsRunning(); })) << m_prompt.Last().toStdString();
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    // The client connects in the background: the terminal runs once the open is taken up.
    ASSERT_TRUE(Until([&] { return session.IsRunning(); }));

    // More than the socket buffers of both ends hold.
    std::string file(32 << 20, '\0');
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>('a' + i % 26);
    file[1000] = '\0';
    ASSERT_FALSE(session.Send(file, EchoForm::File).refused);
    ASSERT_TRUE(Until([&] { return !m_prompt.texts.isEmpty(); }, 20000)) << "the question comes";
    EXPECT_NE(m_prompt.Last().toStdString().find("blocking"), std::string::npos);
    UntilEchoSettles();
    session.Stop();
    const std::string got = ReadToEnd(peer);
    ::close(peer);

    ASSERT_GT(got.size(), 1000U);
    ASSERT_LT(got.size(), file.size()) << "the peer stopped reading before the end";
    std::string shown = got;
    shown[1000] = '.';
    EXPECT_EQ(m_ui.shown, "-> [" + shown + "]\n");
}

TEST_F(SendPathTest, APortThatVanishesDuringASendEndsItsEchoAndSaysHowMuchWentOut)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    const std::string data(2048000, 'A');
    ASSERT_FALSE(session.Send(data, EchoForm::Plain).refused);
    // The peer takes a little, then the device goes away with the rest unsent.
    pty.Read(3000);
    ::close(pty.master);
    pty.master = -1;
    ASSERT_TRUE(Until(
        [&] {
            for (const auto& m : m_prompt.Messages())
                if (m.find("bytes sent; the device stopped taking data") != std::string::npos)
                    return true;
            return false;
        },
        10000))
        << m_prompt.Last().toStdString();
    std::string note;
    for (const auto& m : m_prompt.Messages())
        if (m.find("bytes sent;") != std::string::npos)
            note = m;
    const std::size_t of = note.find(" of 2 048 000 bytes sent");
    ASSERT_NE(of, std::string::npos) << note;
    std::string count = note.substr(note.rfind('\n', of) + 1, of - note.rfind('\n', of) - 1);
    std::erase(count, ' ');
    UntilEchoSettles();
    EXPECT_EQ(m_ui.shown.size(), std::stoul(count)) << "the echo ends where the device stopped";
    EXPECT_LT(m_ui.shown.size(), data.size());
    session.Stop();
}

TEST_F(SendPathTest, APauseAfterAWriteThatStallsEndsWhenTheWriteFails)
{
    // The gateway tool's pause after ERASE! over a link that takes nothing: it must end with the
    // write's failure, and the failure box follows it.
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    m_settings.PortName = pty.path;
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    session.SetWriteTimeout(1);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    ASSERT_FALSE(session.Send(std::string(1 << 20, 'x'), EchoForm::None).refused);
    ASSERT_FALSE(session.Send("ERASE!\r\n", EchoForm::Plain).refused);
    const auto start = std::chrono::steady_clock::now();
    session.PauseAfterWrite(1500);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10));
    ASSERT_TRUE(Until([&] { return !m_prompt.texts.isEmpty(); }));
    EXPECT_NE(m_prompt.Last().toStdString().find(
                  " of 1 048 576 bytes sent; the device stopped taking data"),
        std::string::npos)
        << m_prompt.Last().toStdString();
    EXPECT_EQ(m_ui.shown.find("ERASE!"), std::string::npos) << "the line never went out";
    session.Stop();
}

} // namespace
