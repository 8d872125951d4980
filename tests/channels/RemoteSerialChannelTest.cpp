// The remote serial channel against ser2net's RFC 2217 accepter on a pty, and against a small
// in-test server for what ser2net does not do (refusing the option, slow or wrong answers).
#include "ChannelTestSupport.h"
#include "NetTestSupport.h"
#include "PtyPair.h"

#include "channels/ComPortOption.h"
#include "channels/RemoteSerialChannel.h"
#include "channels/TelnetCodec.h"
#include "channels/Termios2.h"
#include "support/Ser2net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <termios.h>
#include <thread>

namespace ombrel::testing {
namespace {

using ombrel::test::Ser2net;

// Runs the channel against a real ser2net process. The server is given the path of the pty's slave
// and a loopback port; the channel connects to that port, and the test plays the serial device on
// the pty's master. Received data goes from the channel into queue, from where drain collects it.
class ChannelsRemoteSerial : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        port = FreePort(SOCK_STREAM);
        server = std::make_unique<Ser2net>(pty.path(), port);
        ASSERT_TRUE(server->Ready()) << "ser2net (Debian package ser2net) must be installed";
        // The line must carry 8-bit data unchanged on the peer's side of the pty too.
        termios raw {};
        ::tcgetattr(pty.master(), &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(pty.master(), TCSANOW, &raw);
    }
    void TearDown() override
    {
        channel.Close();
        server.reset();
    }

    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    CRemoteSerialChannel channel { queue };
    PtyPair pty;
    int port = 0;
    std::unique_ptr<Ser2net> server;
};

TEST_F(ChannelsRemoteSerial, TheLineSettingsReachTheDevice)
{
    // A pty keeps 8 data bits without parity whatever it is told (the kernel forces CS8 and
    // clears PARENB), so data bits and parity are checked through the server's answers, which
    // Open compares with what it asked for; baud rate and stop bits show on the pty itself.
    struct Case {
        const char* name;
        RemoteLineSettings line;
        unsigned baud;
        bool twoStops;
    };
    // The line fields run baud, parity, data bits, stop bits and flow control: 57600, 1, 7, 2, 0
    // is 57600 baud, even parity, seven data bits and two stop bits. Parity 2 is odd and 0 none.
    const Case cases[] {
        { "57600-7e2", { 57600, 1, 7, 2, 0 }, 57600, true },
        { "115200-8n1", { 115200, 0, 8, 1, 3 }, 115200, false },
        { "1200-5o1", { 1200, 2, 5, 1, 1 }, 1200, false },
        { "250000-8n2-custom-rate", { 250000, 0, 8, 2, 0 }, 250000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ser2net takes a moment to let the previous connection go.
        ASSERT_TRUE(WaitUntil(
            [&] { return channel.Open("127.0.0.1", port, c.line, 30); }, std::chrono::seconds(5)))
            << channel.LastErrorText();
        // The server answers a command before its device has necessarily taken it.
        unsigned in = 0, out = 0;
        termios t {};
        // On Linux a termios call on the pty's master reports the settings of its slave, which is
        // where ser2net puts the requested line. CSTOPB set means two stop bits. Both values are
        // polled until they match or three seconds are over.
        EXPECT_TRUE(WaitUntil(
            [&] {
                ::tcgetattr(pty.master(), &t);
                return GetLineBaudRates(pty.master(), in, out) && out == c.baud
                    && ((t.c_cflag & CSTOPB) != 0) == c.twoStops;
            },
            std::chrono::seconds(3)))
            << "baud " << out << ", cflag " << std::oct << t.c_cflag;
        channel.Close();
    }
}

TEST_F(ChannelsRemoteSerial, EveryByteValueAndRunsOfIacPassBothWaysUnchanged)
{
    ASSERT_TRUE(channel.Open("127.0.0.1", port, {}, 30)) << channel.LastErrorText();
    ASSERT_TRUE(channel.StartThreads(&queue));
    std::vector<std::uint8_t> all;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 256; ++i)
            all.push_back(static_cast<std::uint8_t>(i));
    // 0xFF is Telnet's IAC byte and must be doubled on the wire, so this run of 300 travels as 600
    // bytes. A mistake in pairing them would show in the 812 bytes compared.
    all.insert(all.end(), 300, 0xFF);

    std::int32_t accepted = 0;
    channel.Write(all.data(), static_cast<std::int32_t>(all.size()), accepted);
    EXPECT_EQ(pty.Read(all.size()), all);

    ASSERT_TRUE(pty.WriteAll(all));
    ASSERT_TRUE(drain.WaitForBytes(all.size()));
    EXPECT_EQ(drain.Bytes(), all);
}

TEST_F(ChannelsRemoteSerial, AMegabyteFloodFromTheDeviceArrivesExact)
{
    ASSERT_TRUE(channel.Open("127.0.0.1", port, { 115200, 0, 8, 1, 0 }, 30))
        << channel.LastErrorText();
    ASSERT_TRUE(channel.StartThreads(&queue));
    const auto flood = RandomBytes(1 << 20, 2217);
    // WriteAll blocks once the pty's buffer is full, so it needs a thread of its own while the
    // test waits for the data at the other end.
    std::thread writer([&] { pty.WriteAll(flood); });
    const bool arrived = drain.WaitForBytes(flood.size(), std::chrono::seconds(60));
    // The join comes before the assertion: ASSERT_TRUE returns on failure, and destroying a thread
    // that is still joinable ends the process.
    writer.join();
    ASSERT_TRUE(arrived) << drain.Bytes().size() << " of " << flood.size();
    EXPECT_EQ(drain.Bytes(), flood);
}

TEST_F(ChannelsRemoteSerial, AServerThatWentAwayIsSeenAsALostConnection)
{
    ASSERT_TRUE(channel.Open("127.0.0.1", port, {}, 30)) << channel.LastErrorText();
    ASSERT_TRUE(channel.StartThreads(&queue));
    server->Stop();
    EXPECT_TRUE(WaitUntil([&] { return channel.ConnectionLost(); }));
}

TEST(ChannelsRemoteSerialErrors, NobodyListeningFailsWithTheReason)
{
    ReceivedBlockQueue queue;
    CRemoteSerialChannel channel { queue };
    EXPECT_FALSE(channel.Open("127.0.0.1", FreePort(SOCK_STREAM), {}, 30));
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_NE(channel.LastErrorText().find("CONNECTION REFUSED"), std::string::npos)
        << channel.LastErrorText();
}

/// A scripted RFC 2217 server on one loopback connection: it answers negotiations as told and
/// answers each COM-PORT command through answer(), which may delay, alter or drop it.
class FakeServer {
public:
    // The default agrees to each command: it echoes the payload with the server offset added to
    // the first byte, so command 1 comes back as 101 with the same value. The server's thread
    // reads this field, refuseComPort and delay without a lock, so set them before Start.
    std::function<std::string(const std::string& payload)> answer = [](const std::string& p) {
        std::string a = p;
        a[0] = static_cast<char>(static_cast<std::uint8_t>(p[0]) + comport::kServerOffset);
        return a;
    };
    bool refuseComPort = false;
    std::chrono::milliseconds delay { 0 };
    std::atomic<bool> reading { true }; // false: a server that stops taking our data
    std::vector<std::string> commands; // what the client sent, in order (after the thread ended)

    FakeServer()
        : m_port(FreePort(SOCK_STREAM))
        , m_listen(ListenTcp(m_port))
    { }
    ~FakeServer()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_port; }
    void Start()
    {
        m_thread = std::thread([this] { Serve(); });
    }
    // Leaves the bytes for the server's thread, which sends them on its next round, so it may be
    // called before Start or before a client has connected. The bytes go out as they are; the
    // caller must double any 0xFF meant as data.
    void Send(const std::string& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_outbox += bytes;
    }
    // Ends the server's thread and waits for it, after which commands can be read without a race.
    // The destructor finds nothing left to join if this ran first.
    void Join()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Serves a single connection: waits for it, then alternates between sending the outbox and
    // reading from the client until told to stop or until the client goes. The polls last at most
    // 50 and 20 ms so that a stop request is noticed soon.
    void Serve()
    {
        pollfd p { m_listen.fd(), POLLIN, 0 };
        while (!m_stop.load() && ::poll(&p, 1, 50) == 0) { }
        if (m_stop.load())
            return;
        Socket peer(::accept(m_listen.fd(), nullptr, nullptr));
        telnet::Decoder decoder({ {},
            [&](std::uint8_t verb, std::uint8_t option) {
                if (verb == telnet::kWill && option == telnet::kOptionComPort)
                    Reply(peer.fd(),
                        telnet::Negotiation(refuseComPort ? telnet::kDont : telnet::kDo, option));
            },
            [&](std::uint8_t option, const std::string& payload) {
                if (option != telnet::kOptionComPort || payload.empty())
                    return;
                // Recorded before the delay and the answer, so a command whose answer is altered
                // or dropped still appears in the list.
                commands.push_back(payload);
                if (delay.count() > 0)
                    std::this_thread::sleep_for(delay);
                const std::string a = answer(payload);
                if (!a.empty())
                    Reply(peer.fd(), telnet::Subnegotiation(option, a));
            } });
        std::uint8_t buffer[4096];
        while (!m_stop.load()) {
            {
                std::lock_guard lock(m_mutex);
                // The outbox is sent before the reading switch is looked at, so the server can
                // still talk while it takes no data. It also comes ahead of the first receive,
                // which puts bytes queued before Start in front of the reply to the client's first
                // offer.
                if (!m_outbox.empty()) {
                    Reply(peer.fd(), m_outbox);
                    m_outbox.clear();
                }
            }
            pollfd q { peer.fd(), POLLIN, 0 };
            // Not receiving makes the socket buffers fill up until the client cannot send any
            // more, which is how a held-up peer is played.
            if (!reading.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (::poll(&q, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            decoder.Feed(buffer, static_cast<std::size_t>(n));
        }
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would by
    // default end the whole test process.
    static void Reply(int fd, const std::string& bytes)
    {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    int m_port;
    Socket m_listen;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::string m_outbox;
};

TEST(ChannelsRemoteSerialErrors, RefusalsAndWrongOrMissingAnswersFailStartWithTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(FakeServer&)> setUp;
        const char* reason; // empty: Open succeeds
    };
    const Case cases[] {
        { "option-refused", [](FakeServer& s) { s.refuseComPort = true; },
            "refuses serial port control" },
        { "baud-not-taken",
            [](FakeServer& s) {
                // Command 1 sets the baud rate, and its value is four bytes, high byte first: 0,
                // 0, 0x25, 0x80 is 0x2580 = 9600. The last byte is written as -128 since 0x80 does
                // not fit a signed char in a braced list. The other commands are echoed as agreed.
                s.answer = [](const std::string& p) {
                    if (p[0] == 1)
                        return std::string { 101, 0, 0, 0x25, -128 }; // 9600
                    std::string a = p;
                    a[0] = static_cast<char>(p[0] + 100);
                    return a;
                };
            },
            "did not take the baud rate (57600; it reports 9600)" },
        { "parity-ignored",
            [](FakeServer& s) {
                s.answer = [](const std::string& p) {
                    std::string a = p;
                    a[0] = static_cast<char>(p[0] + 100);
                    // Command 3 sets the parity. The client asks for even, and the reply claims 1,
                    // which means none in this protocol.
                    if (p[0] == 3)
                        a[1] = 1;
                    return a;
                };
            },
            "did not take the parity (even; it reports none)" },
        { "no-answer",
            [](FakeServer& s) { s.answer = [](const std::string&) { return std::string(); }; },
            "did not answer when setting the baud rate" },
        { "slow-answers-are-fine", [](FakeServer& s) { s.delay = std::chrono::milliseconds(150); },
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server;
        c.setUp(server);
        server.Start();
        ReceivedBlockQueue queue;
        CRemoteSerialChannel channel { queue };
        channel.SetAnswerTimeout(std::chrono::milliseconds(1500));
        const bool opened = channel.Open("127.0.0.1", server.Port(), { 57600, 1, 8, 1, 0 }, 30);
        if (*c.reason == '\0') {
            EXPECT_TRUE(opened) << channel.LastErrorText();
        } else {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(channel.IsOpen());
            EXPECT_NE(channel.LastErrorText().find(c.reason), std::string::npos)
                << channel.LastErrorText();
        }
        channel.Close();
    }
}

TEST(ChannelsRemoteSerialLines, ModemStateBreakAndLineSwitchesTravelAsComPortCommands)
{
    FakeServer server;
    server.Start();
    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    CRemoteSerialChannel channel { queue };
    ASSERT_TRUE(channel.Open("127.0.0.1", server.Port(), { 9600, 0, 8, 1, 0, false, true }, 30));
    ASSERT_TRUE(channel.StartThreads(&queue));
    EXPECT_FALSE(channel.ReadModemLines().available) << "nothing reported yet";

    // CTS and DCD up, then data with an IAC in it and a suspend in between.
    server.Send(telnet::Subnegotiation(telnet::kOptionComPort,
        std::string { 107, static_cast<char>(comport::kModemCts | comport::kModemDcd) }));
    // The doubled 0xFF is one data byte, so three bytes arrive. The literal is split because b is
    // a hex digit and would be read as part of the escape before it.
    server.Send(std::string("a\xFF\xFF") + "b");
    server.Send(telnet::Subnegotiation(telnet::kOptionComPort, std::string { 108 }));
    EXPECT_TRUE(
        WaitUntil([&] { return channel.ReadModemLines().inputs == 5 && channel.IsSuspended(); }));
    ASSERT_TRUE(drain.WaitForBytes(3));
    EXPECT_EQ(drain.Bytes(), (std::vector<std::uint8_t> { 'a', 0xFF, 'b' }));
    server.Send(telnet::Subnegotiation(telnet::kOptionComPort, std::string { 109 }));
    EXPECT_TRUE(WaitUntil([&] { return !channel.IsSuspended(); }));
    EXPECT_TRUE(channel.ReadModemLines().available);
    EXPECT_EQ(channel.ReadModemLines().ScriptMask(), kModemCts | kModemDcd);

    EXPECT_TRUE(channel.SetDtr(true));
    EXPECT_TRUE(channel.SetRts(false));
    // SendBreak returns without waiting out its 30 ms: in the command list the purge, P3, comes
    // between BREAK on, C5, and BREAK off, C6.
    EXPECT_TRUE(channel.SendBreak(30));
    EXPECT_TRUE(channel.Purge());
    const ModemLineState lines = channel.ReadModemLines();
    EXPECT_TRUE(lines.dtr);
    EXPECT_FALSE(lines.rts);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the BREAK ends on its own
    channel.Close();
    server.Join();

    // Keeps commands 5 (line control) and 12 (purge) and writes them as a letter and the value
    // byte, so payload 5, 8 becomes C8. Baud rate, data format and the rest are left out of the
    // comparison.
    std::vector<std::string> controls;
    for (const std::string& c : server.commands)
        if (c[0] == 5 || c[0] == 12)
            controls.push_back(
                std::string(1, c[0] == 5 ? 'C' : 'P') + std::to_string(static_cast<int>(c[1])));
    // Open: no flow control, DTR off, RTS on; then DTR on, RTS off, BREAK on, purge, BREAK off.
    EXPECT_EQ(
        controls, (std::vector<std::string> { "C1", "C9", "C11", "C8", "C12", "C5", "P3", "C6" }));
}

TEST(ChannelsRemoteSerialErrors, AFloodBeforeTheLineIsSetFailsTheOpenWithItsReason)
{
    FakeServer server;
    // Sent on accept, before the server even agrees to the option.
    server.Send(std::string(1 << 20, 'x'));
    server.Start();
    ReceivedBlockQueue queue;
    CRemoteSerialChannel channel { queue };
    EXPECT_FALSE(channel.Open("127.0.0.1", server.Port(), {}, 30));
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_NE(channel.LastErrorText().find("sent more than 256 kB of data before the serial port "
                                           "was set up"),
        std::string::npos)
        << channel.LastErrorText();
}

TEST(ChannelsRemoteSerialErrors, CancelEndsASilentServersNegotiationAtOnce)
{
    // The kernel accepts the connection; nobody ever answers on it.
    const int port = FreePort(SOCK_STREAM);
    // Listening is enough for connect to succeed, since the kernel completes the handshake from
    // the backlog; accept is never called. Open therefore gets past the connection and waits in
    // the negotiation.
    Socket silent = ListenTcp(port);
    ReceivedBlockQueue queue;
    CRemoteSerialChannel channel { queue };
    channel.ResetOpenCancel();
    std::atomic<bool> done { false };
    // Starts as true so that the final check proves that Open returned false. The plain bool is
    // read after the join, while done is atomic because it is polled as the thread runs.
    bool opened = true;
    std::thread open([&] {
        opened = channel.Open("127.0.0.1", port, {}, 30);
        done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load()) << "still waiting for the answer";
    channel.CancelOpen();
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(1)));
    open.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(channel.LastErrorText(), "cancelled");
    EXPECT_FALSE(channel.IsOpen());
}

TEST(ChannelsRemoteSerialLines, TheReaderNeverWaitsForAWriterThePeerHoldsUp)
{
    FakeServer server;
    server.Start();
    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    CRemoteSerialChannel channel { queue };
    ASSERT_TRUE(channel.Open("127.0.0.1", server.Port(), {}, 30)) << channel.LastErrorText();
    ASSERT_TRUE(channel.StartThreads(&queue));
    // The server stops reading: the writer fills the socket and waits for room.
    server.reading.store(false);
    std::int32_t accepted = 0;
    channel.Write(std::string(32 << 20, 'w'), accepted);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(channel.IsBusy()) << "the writer is held up";
    // An option we must refuse (an answer to send), then data: the data still comes at once.
    server.Send(telnet::Negotiation(telnet::kDo, 24) + "late");
    // The refusal cannot leave while the writer is stuck, so a reader that waited to send it would
    // never get to the four bytes behind it.
    EXPECT_TRUE(drain.WaitForBytes(4, std::chrono::seconds(2)));
    EXPECT_EQ(drain.Bytes(), (std::vector<std::uint8_t> { 'l', 'a', 't', 'e' }));
    // The server still takes no data here, so Close has to end the held-up writer without help
    // from the peer.
    channel.Close();
}

} // namespace
} // namespace ombrel::testing
