/*
 * Drives CNetChannel over real loopback sockets, as TCP and UDP client and server and in a
 * multicast group, after two table-like tests of address parsing and error names. Bytes sent by a
 * test's peer socket pass through the channel's reader into the queue, where the drain collects
 * them; Write goes the other way and is checked at the peer. Messages, questions, losses and
 * server waits end up in the recording host. A test sets the host hooks it needs first, then calls
 * Open and StartThreads, and closes the channel before opening it again.
 */
#include "channels/NetChannel.h"
#include "channels/WinsockErrors.h"

#include "ChannelTestSupport.h"
#include "NetTestSupport.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <thread>

namespace ombrel {
namespace {

using namespace ombrel::testing;

std::vector<std::uint8_t> Text(const std::string& s)
{
    return { s.begin(), s.end() };
}

// Checks the parser alone, then the resolver built on it: a text accepted as dotted must never
// cause a name lookup, while any other text must be looked up once, unchanged.
TEST(ChannelsNetAddress, DottedTextsAndWhatGoesToTheNameService)
{
    struct Case {
        const char* text;
        bool dotted;
        std::uint32_t address;
    };
    const Case cases[] = {
        { "192.168.1.20", true, 0xC0A80114 },
        { "127.0.0.1", true, 0x7F000001 },
        { "1..2", true, 0x00000102 },
        { "10", true, 10 },
        { " 7.8.9.10", true, 0x0708090A },
        { "1.2.3.4x", true, 0x01020304 },
        { "0.0.0.0", false, 0 },
        { "localhost", false, 0 },
        { "1.2.3.4.5", false, 0 },
        { "256.1.1.1", false, 0 },
        { "-1.2.3.4", false, 0 },
        { "99999999999999999999.1", false, 0 },
        { "", false, 0 },
        { "%s%s%n", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseDottedHost(c.text);
        ASSERT_EQ(parsed.has_value(), c.dotted);
        if (c.dotted) {
            EXPECT_EQ(*parsed, c.address);
        }
        std::vector<std::string> asked;
        // The stub's reply differs from every address in the table, so a dotted text that was
        // looked up by mistake would also show in the result.
        const auto resolved = ResolveHostAddress(c.text, [&](const std::string& name) {
            asked.push_back(name);
            return htonl(0x7F000002);
        });
        if (c.dotted) {
            EXPECT_TRUE(asked.empty());
            // ParseDottedHost yields host byte order and ResolveHostAddress network byte order,
            // hence the htonl here.
            EXPECT_EQ(resolved, htonl(c.address));
        } else {
            EXPECT_EQ(asked, std::vector<std::string> { c.text });
        }
    }
    EXPECT_EQ(DottedAddress(htonl(0x0A000102)), "10.0.1.2");
}

// An errno value is first mapped to a Winsock code and then to a name. The second argument matters
// for EINPROGRESS: with true it becomes WOULD BLOCK, without it IN PROGRESS.
TEST(ChannelsNetErrors, ErrnoValuesGetTheTerminalsNames)
{
    EXPECT_EQ(ConnectErrorName(WinsockError(ECONNREFUSED, true)), "CONNECTION REFUSED");
    EXPECT_EQ(ConnectErrorName(WinsockError(EINPROGRESS, true)), "WOULD BLOCK");
    EXPECT_EQ(ConnectErrorName(WinsockError(EINPROGRESS)), "IN PROGRESS");
    EXPECT_EQ(ConnectErrorName(WinsockError(ENETUNREACH, true)), "NET UNREACHABLE");
    EXPECT_EQ(ConnectErrorName(WinsockError(EINVAL, true)), "INVALID");
    // Codes without a word of their own are printed as numbers: EALREADY has a Winsock counterpart
    // and shows that, while ENOENT keeps its errno value.
    EXPECT_EQ(ConnectErrorName(WinsockError(EALREADY, true)), "10037");
    EXPECT_EQ(ConnectErrorName(WinsockError(ENOENT, true)), std::to_string(ENOENT));
    EXPECT_EQ(WriteErrorName(WinsockError(ECONNRESET)), "CONNRESET");
    // Writing to a connection the peer has dropped may fail with either EPIPE or ECONNRESET, so
    // both get the same name.
    EXPECT_EQ(WriteErrorName(WinsockError(EPIPE)), "CONNRESET");
    EXPECT_EQ(WriteErrorName(WinsockError(EMSGSIZE)), "MSGSIZE");
    EXPECT_EQ(WriteErrorName(WinsockError(EACCES)), "ACCES");
    EXPECT_EQ(WriteErrorName(WinsockError(ECONNREFUSED)), "");
}

// Declaration order matters: the drain and the channel are built on the queue, and members are
// destroyed in reverse, so the channel goes first while the host and queue it was given still
// exist. In the calls to Open below, the fourth argument is 1 for TCP and 2 for UDP.
struct ChannelsNetFixture : ::testing::Test {
    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    RecordingHost host;
    CNetChannel channel { queue };

    void SetUp() override
    {
        channel.SetHost(&host);
        // Host texts that are not dotted must never reach the real name service here.
        channel.SetNameResolver([](const std::string&) { return htonl(INADDR_NONE); });
    }

    /// A TCP client channel connected to a listener of the test; returns the peer socket.
    Socket ConnectClient(int writeTimeout = 30, int port = 0)
    {
        // A test that needs the port number for an expected text passes its own; 0 picks a free
        // one.
        if (port == 0)
            port = FreePort(SOCK_STREAM);
        Socket listener = ListenTcp(port);
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a Socket.
        EXPECT_GE(listener.fd(), 0);
        EXPECT_TRUE(channel.Open("127.0.0.1", port, writeTimeout, 1, false, "", ""));
        // Accepting after Open on the same thread works because the system completes the
        // connection in the listener's backlog, without waiting for accept.
        Socket peer(::accept(listener.fd(), nullptr, nullptr));
        EXPECT_TRUE(channel.StartThreads(&queue));
        return peer;
    }

    /// Runs the TCP server wait; a client connects from the first wait tick.
    Socket ServeOneClient(int port)
    {
        Socket client;
        // Open does not return until the server wait ends, so the client has to connect from
        // inside it. The descriptor check turns later ticks into no-ops, which keeps it to one
        // client.
        host.onWaitTick = [&] {
            if (client.fd() >= 0)
                return;
            client = Socket(AF_INET, SOCK_STREAM);
            const sockaddr_in to = Loopback(port);
            ::connect(client.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
        };
        EXPECT_TRUE(channel.Open("", port, 30, 1, false, "", ""));
        // The hook refers to the local client, so it must be gone before this function returns.
        host.onWaitTick = {};
        EXPECT_TRUE(channel.StartThreads(&queue));
        return client;
    }
};

TEST_F(ChannelsNetFixture, TcpClientTalksToAnEchoPeer)
{
    Socket peer = ConnectClient();
    ASSERT_GE(peer.fd(), 0);
    EXPECT_FALSE(channel.IsDatagramMode());
    const auto data = RandomBytes(600, 7);
    std::int32_t accepted = 0;
    // Write returns the number of chunks, not bytes. With chunks of equal size except the last, 3
    // for 600 bytes means a size from 200 to 299.
    EXPECT_EQ(channel.Write(data.data(), 600, accepted), 3);
    const auto got = ReadSome(peer.fd(), 600);
    ASSERT_EQ(got, data);
    // The peer echoes it back.
    ASSERT_EQ(::send(peer.fd(), got.data(), got.size(), 0), 600);
    ASSERT_TRUE(drain.WaitForBytes(600));
    EXPECT_EQ(drain.Bytes(), data);
    // TCP keeps no message borders, so the number of blocks is open; what is fixed is that none
    // exceeds 2048 bytes.
    for (auto s : drain.BlockSizes())
        EXPECT_LE(s, 2048);
}

// Closing the peer must produce one loss text, however often the reader meets the closed
// connection afterwards. Unlike a server, the client posts no restart request and stays open.
TEST_F(ChannelsNetFixture, APeerThatClosesIsReportedOnceInWords)
{
    const int port = FreePort(SOCK_STREAM);
    Socket peer = ConnectClient(30, port);
    ASSERT_GE(peer.fd(), 0);
    peer.Reset();
    const std::string expected = "Connection closed by 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(WaitUntil([&] { return !host.Get(host.losses).empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the reader keeps seeing it
    EXPECT_EQ(host.Get(host.losses), std::vector<std::string> { expected });
    EXPECT_EQ(drain.Restarts(), 0) << "a client does not restart";
    EXPECT_TRUE(channel.IsOpen()) << "the client keeps polling";
}

TEST_F(ChannelsNetFixture, ARandomFloodFromAPeerArrivesCompleteAndInOrder)
{
    Socket peer = ConnectClient();
    // 100 << 20 is 104,857,600 bytes, far more than socket buffers usually hold, so the sender
    // depends on the reader keeping up.
    const auto flood = RandomBytes(100u << 20, 8);
    // Sending needs its own thread: send blocks when the buffers are full, and this thread has to
    // empty the queue meanwhile.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < flood.size()) {
            const ssize_t n = ::send(peer.fd(), flood.data() + done, flood.size() - done, 0);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    });
    // The result is kept and asserted after the join, because an ASSERT that returned here would
    // destroy a joinable thread and end the whole program.
    const bool all = drain.WaitForBytes(flood.size(), std::chrono::seconds(120));
    writer.join();
    ASSERT_TRUE(all) << drain.Bytes().size();
    EXPECT_TRUE(drain.Bytes() == flood);
}

TEST_F(ChannelsNetFixture, TcpWithMulticastSupportStillTalksOverTheStream)
{
    const int port = FreePort(SOCK_STREAM);
    Socket listener = ListenTcp(port);
    ASSERT_TRUE(channel.Open("127.0.0.1", port, 30, 1, true, "", ""));
    // Datagram mode is reported because of the multicast flag, although the socket is a TCP
    // stream. The exchange below shows that reads and writes still use the connection.
    EXPECT_TRUE(channel.IsDatagramMode());
    Socket peer(::accept(listener.fd(), nullptr, nullptr));
    ASSERT_TRUE(channel.StartThreads(&queue));
    std::int32_t accepted = 0;
    channel.Write("over-tcp", accepted);
    EXPECT_EQ(ReadSome(peer.fd(), 8), Text("over-tcp"));
    ASSERT_EQ(::send(peer.fd(), "back", 4, 0), 4);
    ASSERT_TRUE(drain.WaitForBytes(4));
    EXPECT_EQ(drain.Bytes(), Text("back"));
    EXPECT_TRUE(host.Get(host.writeFailures).empty());
}

// A failed Open leaves the channel closed, tells the host once and keeps a reason in
// LastErrorText. StartThreads must then refuse as well.
TEST_F(ChannelsNetFixture, TcpClientWithoutListenerIsRefused)
{
    const int port = FreePort(SOCK_STREAM);
    EXPECT_FALSE(channel.Open("127.0.0.1", port, 30, 1, false, "", ""));
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(host.Get(host.messages),
        std::vector<std::string> {
            "Error connecting to port (socket error: CONNECTION REFUSED)!" });
    // The reason for the start failure's message names the peer once, not the box again.
    EXPECT_EQ(
        channel.LastErrorText(), "127.0.0.1:" + std::to_string(port) + ": Connection refused");
    EXPECT_FALSE(channel.StartThreads(&queue));
}

TEST_F(ChannelsNetFixture, AnUnansweredConnectIsATimeOut)
{
    // A listener that accepts nothing: once its queue is full, the system drops further
    // connection requests unanswered.
    const int port = FreePort(SOCK_STREAM);
    Socket listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = Loopback(port);
    ASSERT_EQ(::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The listener is set up by hand here because the test needs the smallest possible backlog.
    ASSERT_EQ(::listen(listener.fd(), 0), 0);
    std::vector<Socket> queued;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, so that the attempts beyond the full queue do not stall the test; their
        // results do not matter. The vector keeps the sockets open, and with them the queue full,
        // until Open has given up.
        queued.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(queued.back().fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    EXPECT_FALSE(channel.Open("127.0.0.1", port, 30, 1, false, "", ""));
    EXPECT_EQ(host.Get(host.messages),
        std::vector<std::string> { "Error connecting to port (socket error: TIME OUT)!" });
    EXPECT_EQ(
        channel.LastErrorText(), "127.0.0.1:" + std::to_string(port) + ": Connection timed out");
}

TEST_F(ChannelsNetFixture, HostileHostTextsReachTheResolverUnchangedAndFailCleanly)
{
    // An overlong name, a text full of printf conversions, and a number far too large for any
    // integer type followed by one more conversion. None may be taken as dotted or altered on its
    // way to the resolver.
    const std::string texts[]
        = { std::string(300, 'a'), "%s%s%s%n", std::string(300, '9') + ".%x" };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> asked;
        channel.SetNameResolver([&](const std::string& name) {
            asked.push_back(name);
            return htonl(INADDR_NONE);
        });
        // Cleared in each round, so that the size check below means exactly one message per failed
        // Open.
        host.messages.clear();
        EXPECT_FALSE(channel.Open(text, 4000, 30, 1, false, "", ""));
        EXPECT_EQ(asked, std::vector<std::string> { text });
        const auto messages = host.Get(host.messages);
        ASSERT_EQ(messages.size(), 1U);
        // rfind with position 0 tests for a prefix; the error name after it is left open.
        EXPECT_EQ(messages[0].rfind("Error connecting to port (socket error: ", 0), 0U)
            << messages[0];
        EXPECT_FALSE(channel.IsOpen());
    }
}

TEST_F(ChannelsNetFixture, PortInUseIsReported)
{
    const int port = FreePort(SOCK_STREAM);
    Socket listener = ListenTcp(port);
    ASSERT_GE(listener.fd(), 0);
    EXPECT_FALSE(channel.Open("", port, 30, 1, false, "", ""));
    // TCP and UDP ports are separate, so the TCP listener does not occupy the UDP port; that takes
    // a second socket. The UDP client call fails too, because a client binds the configured port
    // locally.
    Socket taken = BindUdp("0.0.0.0", port);
    ASSERT_GE(taken.fd(), 0);
    EXPECT_FALSE(channel.Open("127.0.0.1", port, 30, 2, false, "", ""));
    EXPECT_FALSE(channel.Open("", port, 30, 2, false, "", ""));
    EXPECT_EQ(host.Get(host.messages),
        (std::vector<std::string> {
            "Port is already in use!", "Port is already in use!", "Port is already in use!" }));
    // The port is claimed before the wait starts, so a conflict must not show the user a server
    // wait.
    EXPECT_TRUE(host.Get(host.waitsBegun).empty());
    EXPECT_FALSE(channel.IsOpen());
}

// Each round serves one client, loses it and expects one restart request. The test then closes the
// channel and the next round opens it again on the same port.
TEST_F(ChannelsNetFixture, TcpServerRestartsOncePerLostClient)
{
    const int port = FreePort(SOCK_STREAM);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Socket client = ServeOneClient(port);
        ASSERT_GE(client.fd(), 0);
        EXPECT_EQ(host.Get(host.peerAddresses).back(), "127.0.0.1");
        ASSERT_EQ(::send(client.fd(), "hi", 2, 0), 2);
        // The drain collects over both rounds, so round 2 waits for 4 bytes in all.
        ASSERT_TRUE(drain.WaitForBytes(static_cast<std::size_t>(2 * round)));
        std::int32_t accepted = 0;
        channel.Write("back", accepted);
        EXPECT_EQ(ReadSome(client.fd(), 4), Text("back"));

        client.Reset();
        ASSERT_TRUE(WaitUntil([&] { return drain.Restarts() == round; }));
        // The reader keeps seeing the closed connection; it must not ask again.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(drain.Restarts(), round);
        EXPECT_EQ(host.Get(host.losses).size(), static_cast<std::size_t>(round));
        // The frame answers with Stop and Start.
        EXPECT_TRUE(channel.Close());
    }
    EXPECT_EQ(host.Get(host.waitsBegun), (std::vector<int> { 1, 1 }));
    EXPECT_EQ(host.Get(host.waitsEnded), 2);
    EXPECT_EQ(drain.Bytes(), Text("hihi"));
}

// A cancelled wait is not an error: Open returns false without a message, yet the wait is still
// ended once at the host and the port is released.
TEST_F(ChannelsNetFixture, ServerWaitCanBeCancelled)
{
    const int port = FreePort(SOCK_STREAM);
    host.onWaitTick = [&] {
        if (host.waitTicks >= 3)
            channel.CancelServerWait();
    };
    EXPECT_FALSE(channel.Open("", port, 30, 1, false, "", ""));
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_TRUE(host.Get(host.messages).empty());
    EXPECT_EQ(host.Get(host.waitsEnded), 1);
    // The port is free again.
    Socket listener = ListenTcp(port);
    EXPECT_GE(listener.fd(), 0);
}

TEST_F(ChannelsNetFixture, ServerSurvivesClientsThatConnectAndResetAtOnce)
{
    const int port = FreePort(SOCK_STREAM);
    std::atomic<bool> stop { false };
    std::thread hammer([&] {
        while (!stop.load()) {
            // Non-blocking, so that a full backlog costs a retry here rather than the
            // system's one-second SYN retransmission.
            Socket s(AF_INET, SOCK_STREAM | SOCK_NONBLOCK);
            const sockaddr_in to = Loopback(port);
            if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
                pollfd p { s.fd(), POLLOUT, 0 };
                int error = 0;
                socklen_t len = sizeof error;
                // errno is looked at first, before poll can overwrite it. Anything but a connect
                // in progress, no result within 20 ms, or a pending socket error counts as a
                // failed attempt and is retried after a short rest.
                if (errno != EINPROGRESS || ::poll(&p, 1, 20) <= 0
                    || ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &len) != 0
                    || error != 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
            }
            // Lingering with a time of zero makes closing the socket send a reset instead of an
            // orderly end, so the server may find its client gone as soon as it has accepted it.
            const linger reset { 1, 0 };
            ::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
    });
    int rounds = 0;
    // Failures leave the loop by break instead of an ASSERT, so that the hammer thread is still
    // stopped and joined. The round count checked afterwards shows whether all 200 were completed.
    for (; rounds < 200; ++rounds) {
        if (!channel.Open("", port, 30, 1, false, "", "") || !channel.StartThreads(&queue))
            break;
        // Restart requests add up: the first round, numbered 0, waits for a total of 1.
        if (!WaitUntil([&] { return drain.Restarts() == rounds + 1; }))
            break;
        channel.Close();
    }
    stop = true;
    hammer.join();
    EXPECT_EQ(rounds, 200);
    EXPECT_EQ(drain.Restarts(), 200);
    EXPECT_TRUE(host.Get(host.messages).empty());
}

TEST_F(ChannelsNetFixture, APeerThatStopsReadingIsAskedAboutAndLosesNothingOnYes)
{
    std::atomic<bool> peerMayRead { false };
    // The peer starts reading when the question is asked and not before, so the stall lasts until
    // the channel has noticed it.
    host.answerPolicy = [&](int) {
        peerMayRead = true;
        return true;
    };
    Socket peer = ConnectClient(1);
    // 50 << 20 is 52,428,800 bytes, chosen against the socket buffers: if they could take
    // everything, no write would block and no question would come.
    const auto data = RandomBytes(50u << 20, 9);
    std::vector<std::uint8_t> got;
    std::thread reader([&] {
        while (!peerMayRead.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        got = ReadSome(peer.fd(), data.size(), 20000);
    });
    std::int32_t accepted = 0;
    const std::int32_t chunks
        = channel.Write(data.data(), static_cast<std::int32_t>(data.size()), accepted);
    // Accepted covers the whole input, since a yes means trying again and not dropping bytes.
    EXPECT_EQ(accepted, static_cast<std::int32_t>(data.size()));
    reader.join();
    EXPECT_GE(host.Get(host.questions).size(), 1U);
    EXPECT_EQ(host.Get(host.questions).front(), "Error writing to port (blocking)! Continue?");
    EXPECT_TRUE(host.Get(host.writeFailures).empty());
    ASSERT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
    // Polled because the chunk counter may reach the total slightly after the peer has read the
    // last byte.
    EXPECT_TRUE(WaitUntil([&] { return channel.GetChunksWritten() == chunks; }));
}

// The peer never reads here. After a no, the rest of the pass is dropped without a second
// question, and the channel stays open and idle.
TEST_F(ChannelsNetFixture, NoOnTheBlockingQuestionDropsThePass)
{
    host.answerPolicy = [](int) { return false; };
    Socket peer = ConnectClient(1);
    const auto data = RandomBytes(30u << 20, 10);
    std::int32_t accepted = 0;
    const std::int32_t chunks
        = channel.Write(data.data(), static_cast<std::int32_t>(data.size()), accepted);
    // The counter reaches the full number although most of the data went nowhere, so dropped
    // chunks count as dealt with. Otherwise the channel would look busy for ever.
    ASSERT_TRUE(
        WaitUntil([&] { return channel.GetChunksWritten() == chunks; }, std::chrono::seconds(60)));
    EXPECT_FALSE(channel.IsBusy());
    EXPECT_EQ(host.Get(host.questions).size(), 1U);
    EXPECT_TRUE(channel.IsOpen());
}

TEST_F(ChannelsNetFixture, BytesWithoutAViewAreHeldAndHandedOnWithTheFirstReadAfter)
{
    Socket peer = ConnectClient();
    channel.SetDeliveryTarget(nullptr); // StartThreads set the target
    const auto first = RandomBytes(3000, 11);
    ASSERT_EQ(::send(peer.fd(), first.data(), first.size(), 0), 3000);
    const auto second = RandomBytes(3000, 12);
    // Wait until the reader has consumed the first part (nothing left in the socket).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::send(peer.fd(), second.data(), second.size(), 0), 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(drain.Bytes().empty());
    channel.SetDeliveryTarget(&queue);
    // Setting the target again does not hand over the held bytes by itself; the next read does,
    // and this byte causes one.
    ASSERT_EQ(::send(peer.fd(), "z", 1, 0), 1);
    ASSERT_TRUE(drain.WaitForBytes(4096));
    std::vector<std::uint8_t> expected = first;
    // 3000 + 3000 bytes arrive and 4096 are kept: all of the first part and 1096 of the second, so
    // 1904 are lost.
    expected.insert(expected.end(), second.begin(), second.begin() + (4096 - 3000));
    EXPECT_EQ(drain.Bytes(), expected) << "held up to 4096 bytes, the rest dropped";
}

// A UDP client uses one port number both as its own and as the remote one. The peer sits on
// another port, so it can send to the channel but gets nothing back.
TEST_F(ChannelsNetFixture, UdpClientReceivesAndSendsToTheConfiguredPort)
{
    const int port = FreePort(SOCK_DGRAM);
    ASSERT_TRUE(channel.Open("127.0.0.1", port, 30, 2, false, "", ""));
    EXPECT_TRUE(channel.IsDatagramMode());
    ASSERT_TRUE(channel.StartThreads(&queue));
    Socket peer = BindUdp("127.0.0.1", 0);
    ASSERT_TRUE(SendTo(peer.fd(), Text("hello"), Loopback(port)));
    ASSERT_TRUE(drain.WaitForBytes(5));
    // Its own port is the remote port, so on loopback its datagrams come back to itself.
    std::int32_t accepted = 0;
    channel.Write("self", accepted);
    // 5 bytes of "hello" plus 4 of "self".
    ASSERT_TRUE(drain.WaitForBytes(9));
    EXPECT_EQ(drain.Bytes(), Text("helloself"));
    EXPECT_FALSE(ReceiveDatagram(peer.fd(), 100).ok);
}

TEST_F(ChannelsNetFixture, DatagramsOfZeroAndMaximumSizeArriveWhole)
{
    const int port = FreePort(SOCK_DGRAM);
    ASSERT_TRUE(channel.Open("127.0.0.1", port, 30, 2, false, "", ""));
    ASSERT_TRUE(channel.StartThreads(&queue));
    Socket peer = BindUdp("127.0.0.1", 0);
    // The largest UDP payload over IPv4: 65535 minus 20 bytes of IP header and 8 of UDP header.
    const auto big = RandomBytes(65507, 13);
    ASSERT_TRUE(SendTo(peer.fd(), {}, Loopback(port)));
    ASSERT_TRUE(SendTo(peer.fd(), big, Loopback(port)));
    ASSERT_TRUE(SendTo(peer.fd(), Text("end"), Loopback(port)));
    ASSERT_TRUE(drain.WaitForBytes(big.size() + 3));
    std::vector<std::uint8_t> expected = big;
    expected.insert(expected.end(), { 'e', 'n', 'd' });
    EXPECT_EQ(drain.Bytes(), expected);
    // The large datagram has to be split over at least 32 blocks, as 31 * 2048 is 63488 and leaves
    // 2019 bytes.
    for (auto s : drain.BlockSizes())
        EXPECT_LE(s, 2048);
    // Receiving 0 bytes means a closed connection on TCP but an empty datagram on UDP, so it must
    // not end the reader.
    EXPECT_TRUE(channel.IsReaderRunning());
}

TEST_F(ChannelsNetFixture, EmptyDatagramsBetweenRealOnesAreSkippedWithoutAPause)
{
    const int port = FreePort(SOCK_DGRAM);
    ASSERT_TRUE(channel.Open("127.0.0.1", port, 30, 2, false, "", ""));
    ASSERT_TRUE(channel.StartThreads(&queue));
    Socket peer = BindUdp("127.0.0.1", 0);
    // Twenty rounds of ten empty datagrams and one real one, each round sent once the last
    // real one has arrived. A reader that took an empty datagram for a close would rest
    // 50 ms for each, 10 s in all; the bound below only ends such a run.
    constexpr int kRounds = 20;
    // One deadline for the whole test: each round's wait gets what is left of the 4 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::vector<std::uint8_t> expected;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(SendTo(peer.fd(), {}, Loopback(port)));
        // The remainder keeps the number to one digit, so each real datagram is 2 bytes long and
        // the block sizes below are all equal.
        const auto real = Text("r" + std::to_string(round % 10));
        ASSERT_TRUE(SendTo(peer.fd(), real, Loopback(port)));
        expected.insert(expected.end(), real.begin(), real.end());
        ASSERT_TRUE(WaitUntil([&] { return drain.Bytes().size() == expected.size(); },
            std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now())))
            << "round " << round;
    }
    EXPECT_EQ(drain.Bytes(), expected);
    EXPECT_EQ(drain.BlockSizes(), std::vector<std::int32_t>(kRounds, 2))
        << "one block per real datagram";
}

// The first datagram ends the server wait, and its sender's address becomes the remote host.
// Answers go to that address but at the configured port, which is where the watcher listens; the
// sender has a port of its own.
TEST_F(ChannelsNetFixture, UdpServerKeepsABurstInOrderAndAnswersAtTheConfiguredPort)
{
    const int port = FreePort(SOCK_DGRAM);
    // With multicast support (and no group) both the channel and the test's listener at
    // 127.0.0.2:port allow address reuse, so the answer can be watched.
    Socket watcher = BindUdp("127.0.0.2", port, true);
    ASSERT_GE(watcher.fd(), 0);
    Socket sender = BindUdp("127.0.0.2", 0);
    // 20 datagrams back to back: those right behind the first are queued while the wait ends.
    std::string burst;
    bool sent = false;
    host.onWaitTick = [&] {
        for (int i = 0; !sent && i < 20; ++i) {
            // "d100" to "d119" are 4 bytes each, so the burst is 80 bytes and a lost or swapped
            // datagram shows in the text.
            const std::string d = "d" + std::to_string(100 + i);
            ASSERT_TRUE(SendTo(sender.fd(), Text(d), Loopback(port)));
            burst += d;
        }
        sent = true;
    };
    ASSERT_TRUE(channel.Open("", port, 30, 2, true, "", ""));
    // Removed because the hook refers to local variables of this test.
    host.onWaitTick = {};
    EXPECT_EQ(channel.RemoteHost(), "127.0.0.2");
    EXPECT_EQ(host.Get(host.peerAddresses), std::vector<std::string> { "127.0.0.2" });
    EXPECT_EQ(host.Get(host.waitsBegun), std::vector<int> { 2 });
    EXPECT_TRUE(drain.Bytes().empty()) << "handed on by the reader, as every other datagram";

    ASSERT_TRUE(channel.StartThreads(&queue));
    ASSERT_TRUE(drain.WaitForBytes(burst.size()));
    ASSERT_TRUE(SendTo(sender.fd(), Text("later"), Loopback(port)));
    ASSERT_TRUE(drain.WaitForBytes(burst.size() + 5));
    EXPECT_EQ(drain.Bytes(), Text(burst + "later"));
    // Twenty blocks of 4 bytes for the burst and one of 5 for "later": datagrams are not merged,
    // even when they were queued together.
    std::vector<std::int32_t> sizes(20, 4);
    sizes.push_back(5);
    EXPECT_EQ(drain.BlockSizes(), sizes) << "one block per datagram";

    std::int32_t accepted = 0;
    channel.Write("answer", accepted);
    const auto answer = ReceiveDatagram(watcher.fd());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.bytes, Text("answer"));
    EXPECT_FALSE(ReceiveDatagram(sender.fd(), 100).ok) << "not to the sender's own port";
}

TEST_F(ChannelsNetFixture, MulticastOnLoopbackJoinsAndSendsThroughTheOwnInterface)
{
    const int port = FreePort(SOCK_DGRAM);
    const char* group = "239.255.42.99";
    ASSERT_TRUE(channel.Open(group, port, 30, 2, true, group, "127.0.0.1"))
        << channel.LastErrorText();
    EXPECT_TRUE(channel.DestinationIsMulticast());
    ASSERT_TRUE(channel.StartThreads(&queue));

    // A member of the group on the loopback interface.
    Socket member = BindUdp("0.0.0.0", port, true);
    ASSERT_GE(member.fd(), 0);
    // The member joins on the loopback interface and also sends through it; otherwise the system
    // would choose an interface from its routes and the two sides might not meet.
    ip_mreq join {};
    join.imr_multiaddr.s_addr = inet_addr(group);
    join.imr_interface.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(setsockopt(member.fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
    in_addr loop {};
    loop.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(setsockopt(member.fd(), IPPROTO_IP, IP_MULTICAST_IF, &loop, sizeof loop), 0);
    // Looping back is what lets sockets on the same machine, here the channel, receive what the
    // member sends to the group.
    const unsigned char on = 1;
    ASSERT_EQ(setsockopt(member.fd(), IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on), 0);

    ASSERT_TRUE(SendTo(member.fd(), Text("to-group"), Loopback(port, group)));
    ASSERT_TRUE(drain.WaitForBytes(8));
    EXPECT_EQ(std::string(drain.Bytes().begin(), drain.Bytes().begin() + 8), "to-group");

    std::int32_t accepted = 0;
    channel.Write("from-channel", accepted);
    Datagram d;
    // The member can also receive its own "to-group" first, so datagrams are read until the
    // channel's arrives or a receive fails.
    ASSERT_TRUE(WaitUntil([&] {
        d = ReceiveDatagram(member.fd(), 2000);
        return !d.ok || d.bytes == Text("from-channel");
    }));
    ASSERT_TRUE(d.ok);
    // The source address shows which interface the datagram left through.
    EXPECT_EQ(d.from.sin_addr.s_addr, inet_addr("127.0.0.1")) << "left through the own interface";
}

// The last two arguments of Open are the group and the interface address. A bad group text fails
// the join, and a valid group with an unknown interface fails with the interface message. Each
// failed Open adds one message and must leave the channel ready for the next attempt.
TEST_F(ChannelsNetFixture, MulticastOptionFailuresHaveTheirMessages)
{
    const int port = FreePort(SOCK_DGRAM);
    EXPECT_FALSE(channel.Open("239.255.42.98", port, 30, 2, true, "not-a-group", "127.0.0.1"));
    // 192.0.2.1 is a documentation address that no interface here has.
    EXPECT_FALSE(channel.Open("239.255.42.98", port, 30, 2, true, "239.255.42.98", "192.0.2.1"));
    EXPECT_FALSE(channel.Open("", port, 30, 2, true, "garbage", ""));
    EXPECT_EQ(host.Get(host.messages),
        (std::vector<std::string> { "Cannot join multicast group!",
            "Setting outgoind multicast inferface failed!", "Cannot join multicast group!" }));
    EXPECT_FALSE(channel.IsOpen());
}

} // namespace
} // namespace ombrel
