/*
 * Drives the serial channel over a pseudo terminal whose master end plays the device. Bytes
 * written to the master pass through the channel's reader into the queue, where a drain collects
 * them; writes take the opposite way and are read back from the master. Open has to succeed before
 * StartThreads, and Close releases the port for the next Open. Failures are observed in three
 * places: captured debug lines, the recording host and the channel's last error text. Because a
 * pty forces 8 data bits without parity, the translation into termios is also tested without a
 * device, and the loss of a device is staged with a socat process.
 */
#include "channels/SerialChannel.h"
#include "channels/SerialLineSettings.h"
#include "channels/Termios2.h"

#include "ChannelTestSupport.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace ombrel {
namespace {

using testing::DebugCapture;
using testing::PtyPair;
using testing::QueueDrain;
using testing::RandomBytes;
using testing::RecordingHost;
using testing::WaitUntil;

// The channel is declared last and so destroyed first, while the queue and the host it was given
// still exist.
struct ChannelsSerialFixture : ::testing::Test {
    PtyPair pty;
    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    RecordingHost host;
    CSerialChannel channel { queue };

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        channel.SetHost(&host);
    }
    // Opens at 19200 8N1; protocol 2 means RTS/CTS plus DSR. A failed ASSERT marks the test as
    // failed but returns from this helper, not from its caller.
    void OpenAndStart(int protocol = 2, int writeTimeout = 30)
    {
        ASSERT_TRUE(channel.Open(pty.path(), 19200, 0, 8, 1, protocol, writeTimeout))
            << channel.LastErrorText();
        ASSERT_TRUE(channel.StartThreads(&queue));
    }
    // Settings belong to the terminal and not to a descriptor, so the test's own slave descriptor
    // shows what the channel has set.
    termios SlaveSettings() const
    {
        termios t {};
        tcgetattr(pty.slave(), &t);
        return t;
    }
};

// Values other than 1 and 2 fall back to no parity, negative ones included.
TEST(ChannelsSerial, ParityLetters)
{
    EXPECT_EQ(CSerialChannel::ParityLetter(0), 'n');
    EXPECT_EQ(CSerialChannel::ParityLetter(1), 'e');
    EXPECT_EQ(CSerialChannel::ParityLetter(2), 'o');
    EXPECT_EQ(CSerialChannel::ParityLetter(3), 'n');
    EXPECT_EQ(CSerialChannel::ParityLetter(-1), 'n');
}

// The integers are the input; speed, size and the flags are the expected result. The flag xonxoff
// stands for IXON and IXOFF together. DSR has no termios flag here and is expected in
// dsrOutputFlow instead.
struct LineCase {
    const char* name;
    int baud, parity, dataBits, stopBits, protocol;
    speed_t speed;
    tcflag_t size;
    bool parenb, parodd, cstopb, crtscts, xonxoff, dsr;
};
// Protocol 0 is no flow control, 1 XOn/XOff, 2 RTS/CTS with DSR, 3 RTS/CTS alone and 4 DSR alone.
// A number outside that range, such as 9, acts like 0.
const LineCase kLineCases[] = {
    { "9600-8N1-none", 9600, 0, 8, 1, 0, B9600, CS8, false, false, false, false, false, false },
    { "19200-7E2-xonxoff", 19200, 1, 7, 2, 1, B19200, CS7, true, false, true, false, true, false },
    { "115200-8O1-rtscts-dsr", 115200, 2, 8, 1, 2, B115200, CS8, true, true, false, true, false,
        true },
    { "parity-3-is-none-5bit-rtscts", 1200, 3, 5, 1, 3, B1200, CS5, false, false, false, true,
        false, false },
    { "dsr-only-6bit", 4800, 0, 6, 1, 4, B4800, CS6, false, false, false, false, false, true },
    { "protocol-out-of-range", 57600, 0, 8, 1, 9, B57600, CS8, false, false, false, false, false,
        false },
};

TEST(ChannelsSerialLine, SettingsBecomeRawTermios)
{
    // Starts from a line with echo, line editing and character translation on, so the checks for
    // zero below prove that these flags were cleared and not merely absent.
    termios cooked {};
    cooked.c_lflag = ICANON | ECHO | ISIG;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_iflag = ICRNL | IXANY;
    for (const auto& c : kLineCases) {
        SCOPED_TRACE(c.name);
        const auto s = BuildSerialLineSettings(cooked, c.baud,
            CSerialChannel::ParityLetter(c.parity), c.dataBits, c.stopBits, c.protocol);
        ASSERT_TRUE(s);
        const termios& t = s->attributes;
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_FALSE(s->customBaud);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parenb);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parodd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonxoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonxoff);
        EXPECT_EQ(s->dsrOutputFlow, c.dsr);
        EXPECT_EQ(t.c_iflag & (ICRNL | IXANY), 0U);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0U);
        EXPECT_EQ(t.c_oflag & OPOST, 0U);
    }
    // 250000 has no B constant in termios, so the rate has to be flagged for the separate custom
    // path.
    const auto custom = BuildSerialLineSettings(cooked, 250000, 'n', 8, 1, 0);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->customBaud);
    // One value is wrong in each tuple: data bits just outside 5 to 8, stop bits outside 1 to 2,
    // or a rate that is not positive.
    for (auto [data, stop, baud] : { std::tuple { 4, 1, 9600 }, { 9, 1, 9600 }, { 8, 0, 9600 },
             { 8, 3, 9600 }, { 8, 1, 0 }, { 8, 1, -9600 } })
        EXPECT_FALSE(BuildSerialLineSettings(cooked, baud, 'n', data, stop, 0))
            << data << stop << baud;
}

// A pty keeps its own character size and parity, so those are checked above; the rest must
// reach the line.
TEST_F(ChannelsSerialFixture, OpenAppliesTheLineSettings)
{
    for (const auto& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // Two of the six cases get past this check, 9600-8N1-none and protocol-out-of-range; the
        // others ask for parity or fewer than 8 data bits.
        if (c.size != CS8 || c.parenb)
            continue; // a pty does not take these: see the test below
        ASSERT_TRUE(
            channel.Open(pty.path(), c.baud, c.parity, c.dataBits, c.stopBits, c.protocol, 30))
            << channel.LastErrorText();
        const termios t = SlaveSettings();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonxoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonxoff);
        // CLOCAL makes the line ignore the carrier signal, and CREAD switches the receiver on;
        // without it no input would arrive.
        EXPECT_NE(t.c_cflag & CLOCAL, 0U);
        EXPECT_NE(t.c_cflag & CREAD, 0U);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0U) << "raw line expected";
        EXPECT_EQ(t.c_oflag & OPOST, 0U);
        EXPECT_FALSE(channel.HasModemLines()) << "a pty has no modem lines";
        // The port is held exclusively, so the next case can open it only after this.
        EXPECT_TRUE(channel.Close());
    }
}

// A pty holds 8 data bits without parity whatever it is told, so it stands for a driver that
// ignores a setting.
TEST_F(ChannelsSerialFixture, ASettingTheDriverDidNotTakeFailsTheOpenAndIsNamed)
{
    // The second attempt shows that a failed Open gives the port back: a port still held would
    // fail with a different diagnostic.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DebugCapture debug;
        EXPECT_FALSE(channel.Open(pty.path(), 19200, 1, 7, 2, 0, 30));
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(debug.Lines(), std::vector<std::string> { "Open: SetCommState failed\n" });
        // Two stop bits were asked for as well, but the pty takes those, so the text names just
        // the two settings that were not taken.
        EXPECT_EQ(channel.LastErrorText(),
            pty.path() + ": the driver did not take the line settings: 7 data bits, even parity");
    }
    EXPECT_TRUE(channel.Open(pty.path(), 19200, 0, 8, 2, 0, 30)) << channel.LastErrorText();
}

TEST(ChannelsSerialLine, UntakenSettingsAreNamed)
{
    const auto wanted = BuildSerialLineSettings(termios {}, 250000, 'o', 8, 2, 1);
    ASSERT_TRUE(wanted);
    // Begins as a perfect read-back of the wanted settings; the steps below then spoil it bit by
    // bit.
    LineReadBack line { static_cast<unsigned>(wanted->attributes.c_cflag),
        static_cast<unsigned>(wanted->attributes.c_iflag), 250000, 250000 };
    EXPECT_EQ(UntakenLineSettings(*wanted, line), "");
    // 3000 below 250000 is 1.2 percent off, which is close enough to count as taken.
    line.inputBaud = line.outputBaud = 247000; // what a clock divider reaches
    EXPECT_EQ(UntakenLineSettings(*wanted, line), "");
    // PARENB stays set, so the line now has even parity where odd was wanted. This shows that the
    // kind of parity is compared, not just its presence.
    line.controlFlags &= ~static_cast<unsigned>(CSTOPB | PARODD);
    line.inputFlags = 0;
    // Far outside the tolerance, so the rate joins the list, together with the rate found. The
    // untaken settings are listed in a fixed order with the baud rate last.
    line.inputBaud = line.outputBaud = 38400;
    EXPECT_EQ(UntakenLineSettings(*wanted, line),
        "odd parity, 2 stop bits, XOn/XOff flow control, 250000 baud (the line runs at 38400)");
}

TEST_F(ChannelsSerialFixture, BaudRateWithoutAConstantGoesThroughTermios2)
{
    ASSERT_TRUE(channel.Open(pty.path(), 250000, 0, 8, 1, 0, 30)) << channel.LastErrorText();
    unsigned in = 0, out = 0;
    // Reads the rates as plain numbers, since the speed_t constants cannot express 250000.
    ASSERT_TRUE(GetLineBaudRates(pty.slave(), in, out));
    EXPECT_EQ(in, 250000U);
    EXPECT_EQ(out, 250000U);
}

// The diagnostic tells how far Open got: the path could not be opened, it opened but is no
// terminal (/dev/null), or the settings themselves are invalid.
TEST_F(ChannelsSerialFixture, OpenFailuresWriteTheirDiagnostic)
{
    struct Case {
        const char* name;
        std::string port;
        int baud, dataBits, stopBits;
        const char* diagnostic;
    };
    const Case cases[] = {
        { "missing-port", "/dev/ombrel-no-such-port", 9600, 8, 1, "Open: Bad filehandle\n" },
        { "com0", "COM0", 9600, 8, 1, "Open: Bad filehandle\n" },
        { "not-a-tty", "/dev/null", 9600, 8, 1, "Open: Could not read CommState\n" },
        { "4-data-bits", pty.path(), 9600, 4, 1, "Open: BuildCommDCB failed\n" },
        { "9-data-bits", pty.path(), 9600, 9, 1, "Open: BuildCommDCB failed\n" },
        { "0-stop-bits", pty.path(), 9600, 8, 0, "Open: BuildCommDCB failed\n" },
        { "3-stop-bits", pty.path(), 9600, 8, 3, "Open: BuildCommDCB failed\n" },
        { "zero-baud", pty.path(), 0, 8, 1, "Open: BuildCommDCB failed\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        EXPECT_FALSE(channel.Open(c.port, c.baud, 0, c.dataBits, c.stopBits, 2, 30));
        EXPECT_FALSE(channel.IsOpen());
        // Compares the whole list, so an extra line from a later step would fail the case as well.
        EXPECT_EQ(debug.Lines(), std::vector<std::string> { c.diagnostic });
        EXPECT_FALSE(channel.LastErrorText().empty());
    }
    // The failed attempts left nothing locked behind.
    EXPECT_TRUE(channel.Open(pty.path(), 9600, 0, 8, 1, 2, 30)) << channel.LastErrorText();
}

TEST_F(ChannelsSerialFixture, MissingPortNamesThePathAndTheReason)
{
    EXPECT_FALSE(channel.Open("/dev/ombrel-no-such-port", 9600, 0, 8, 1, 2, 30));
    EXPECT_EQ(channel.LastErrorText(), "/dev/ombrel-no-such-port: No such file or directory");
}

TEST_F(ChannelsSerialFixture, TheSecondOpenOfAPortFailsUntilTheFirstCloses)
{
    OpenAndStart();
    // Sharing the queue is harmless here, as the threads of this second channel are never started.
    CSerialChannel second(queue);
    DebugCapture debug;
    EXPECT_FALSE(second.Open(pty.path(), 9600, 0, 8, 1, 2, 30));
    EXPECT_EQ(debug.Lines(), std::vector<std::string> { "Open: Bad filehandle\n" });
    EXPECT_NE(second.LastErrorText().find(pty.path()), std::string::npos);
    // Closing the first channel is the only change between the refused and the successful attempt.
    EXPECT_TRUE(channel.Close());
    EXPECT_TRUE(second.Open(pty.path(), 9600, 0, 8, 1, 2, 30)) << second.LastErrorText();
}

TEST_F(ChannelsSerialFixture, StartThreadsNeedsAnOpenPort)
{
    EXPECT_FALSE(channel.StartThreads(&queue));
    std::int32_t accepted = 0;
    // On a closed port no chunk is queued, hence 0, and accepted turns to -1. It starts at 0 so
    // that the change is visible.
    EXPECT_EQ(channel.Write("abc", accepted), 0);
    EXPECT_EQ(accepted, -1);
}

TEST_F(ChannelsSerialFixture, ABurstArrivesInBlocksOfAtMost64Bytes)
{
    OpenAndStart();
    const auto burst = RandomBytes(100, 1);
    ASSERT_TRUE(pty.WriteAll(burst));
    ASSERT_TRUE(drain.WaitForBytes(100));
    EXPECT_EQ(drain.Bytes(), burst);
    const auto sizes = drain.BlockSizes();
    // 100 bytes need at least two blocks, for example 64 + 36. More are allowed, because a read
    // may return before the whole burst is there.
    EXPECT_GE(sizes.size(), 2U);
    for (auto s : sizes)
        EXPECT_LE(s, 64);
}

TEST_F(ChannelsSerialFixture, A600ByteWriteArrivesIntact)
{
    OpenAndStart();
    const auto data = RandomBytes(600, 2);
    std::int32_t accepted = 0;
    // Write returns the number of chunks it queued, 3 for 600 bytes, and GetChunksWritten reaches
    // the same number when the writer is done.
    EXPECT_EQ(channel.Write(data.data(), 600, accepted), 3);
    EXPECT_EQ(accepted, 600);
    EXPECT_EQ(pty.Read(600), data);
    // The bytes can be read from the pty before the writer has counted its last chunk, so the
    // count is polled.
    ASSERT_TRUE(WaitUntil([&] { return channel.GetChunksWritten() == 3; }));
    EXPECT_FALSE(channel.IsBusy());
}

TEST_F(ChannelsSerialFixture, APeerThatNeverReadsTimesOutOncePerPass)
{
    DebugCapture debug;
    OpenAndStart(2, 1);
    // Far more than a pty buffers, so the writer is bound to get stuck while nobody reads.
    const auto data = RandomBytes(1 << 20, 3);
    std::int32_t accepted = 0;
    const std::int32_t chunks
        = channel.Write(data.data(), static_cast<std::int32_t>(data.size()), accepted);
    // The count reaches the total although the data cannot all have been delivered: chunks given
    // up after the timeout are counted too. Otherwise the channel would stay busy.
    ASSERT_TRUE(WaitUntil([&] { return channel.GetChunksWritten() == chunks; }));
    EXPECT_FALSE(channel.IsBusy());
    // One message stands for the whole pass, however many chunks were given up in it.
    EXPECT_EQ(host.Get(host.writeFailures),
        std::vector<std::string> { "ERROR: Overlapped I/O Timeout\n" });
    EXPECT_EQ(debug.Count("ERROR: Overlapped I/O Timeout\n"), 1);

    // The channel stays usable once the peer reads again.
    pty.Drain();
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_EQ(channel.Write("hello", accepted), 1);
    std::vector<std::uint8_t> seen;
    // Remains of the big write may still come out first, so only the end of what was collected is
    // compared.
    ASSERT_TRUE(WaitUntil([&] {
        const auto more = pty.Drain();
        seen.insert(seen.end(), more.begin(), more.end());
        return seen.size() >= 5 && std::string(seen.end() - 5, seen.end()) == "hello";
    }));
    EXPECT_EQ(host.Get(host.writeFailures).size(), 1U);
}

TEST_F(ChannelsSerialFixture, XoffFromThePeerHoldsTheWriterUntilXon)
{
    DebugCapture debug;
    // Protocol 1 turns on XOn/XOff, without which the two control bytes would arrive as data. The
    // write timeout of 1 keeps the wait for the failure short.
    OpenAndStart(1, 1);
    ASSERT_TRUE(pty.WriteAll({ 0x13 })); // XOFF: the line discipline takes it, nobody sees it
    // The line discipline handles XOFF a moment later; the test's own descriptor of the same
    // line shows when output has stopped.
    fcntl(pty.slave(), F_SETFL, fcntl(pty.slave(), F_GETFL) | O_NONBLOCK);
    // Each probe that gets through puts an x on the line. With O_NONBLOCK set, a stopped line
    // answers EAGAIN instead of blocking the test.
    ASSERT_TRUE(WaitUntil([&] { return write(pty.slave(), "x", 1) < 0 && errno == EAGAIN; }));
    std::int32_t accepted = 0;
    channel.Write("held", accepted);
    ASSERT_TRUE(WaitUntil([&] { return !host.Get(host.writeFailures).empty(); }));
    EXPECT_EQ(host.Get(host.writeFailures),
        std::vector<std::string> { "ERROR: Overlapped I/O Timeout\n" });
    // Takes away the x bytes left over from probing.
    pty.Drain();
    ASSERT_TRUE(pty.WriteAll({ 0x11 })); // XON
    channel.Write("free", accepted);
    std::vector<std::uint8_t> seen;
    // Looks at the last four bytes only, so anything that was still waiting on the line may come
    // before them.
    ASSERT_TRUE(WaitUntil([&] {
        const auto more = pty.Drain();
        seen.insert(seen.end(), more.begin(), more.end());
        return seen.size() >= 4 && std::string(seen.end() - 4, seen.end()) == "free";
    }));
    EXPECT_TRUE(drain.Bytes().empty()) << "XON and XOFF are not data";
    EXPECT_EQ(host.Get(host.writeFailures).size(), 1U);
}

TEST_F(ChannelsSerialFixture, CloseWhileAChunkWaitsForThePortEndsQuietly)
{
    DebugCapture debug;
    // The long write timeout keeps a timeout report from arriving before Close does.
    OpenAndStart(2, 30);
    const auto data = RandomBytes(1 << 20, 4);
    std::int32_t accepted = 0;
    channel.Write(data.data(), static_cast<std::int32_t>(data.size()), accepted);
    // Once the pty's buffer is full the writer waits inside a chunk: the count stands still.
    ASSERT_TRUE(WaitUntil([&] {
        // Two equal counts 100 ms apart mean that the writer is stuck. Requiring more than 0 rules
        // out the moment before it has started.
        const auto before = channel.GetChunksWritten();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return before > 0 && before == channel.GetChunksWritten();
    }));
    EXPECT_TRUE(channel.IsBusy());
    EXPECT_TRUE(channel.Close());
    // Giving up a chunk because of Close is no write failure, so neither the host nor the debug
    // output hears of it.
    EXPECT_TRUE(host.Get(host.writeFailures).empty());
    EXPECT_TRUE(debug.Lines().empty());
    EXPECT_FALSE(channel.IsOpen());
}

TEST_F(ChannelsSerialFixture, ARandomFloodArrivesCompleteAndInOrder)
{
    OpenAndStart();
    // 20 MiB in blocks of at most 64 bytes makes 327680 blocks or more, enough to expose a lost or
    // swapped one.
    const auto flood = RandomBytes(20u << 20, 5);
    std::thread peer([&] { EXPECT_TRUE(pty.WriteAll(flood)); });
    const bool all = drain.WaitForBytes(flood.size(), std::chrono::seconds(120));
    // The thread has to be joined before an ASSERT can leave the test.
    peer.join();
    ASSERT_TRUE(all) << drain.Bytes().size() << " of " << flood.size();
    EXPECT_TRUE(drain.Bytes() == flood);
    // ASSERT stops at the first oversized block; EXPECT could print hundreds of thousands of
    // failures.
    for (auto s : drain.BlockSizes())
        ASSERT_LE(s, 64);
}

// User plus system time of the whole process, so the channel's threads are included. Only the
// difference between two calls is of use.
double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// socat makes the pty pair, as it stands for a device and its peer; killing it makes the
/// device vanish under the open channel.
TEST(ChannelsSerialDevice, ADeviceThatDisappearsLeavesTheReaderQuietAndCloseWorks)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir
        = std::filesystem::temp_directory_path() / ("ombrel-socat-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "a").string();
    const std::string b = (dir / "b").string();
    const pid_t socat = fork();
    ASSERT_GE(socat, 0);
    if (socat == 0) {
        // The link option gives each pty a fixed path, which the test can wait for and open.
        execlp("socat", "socat", ("pty,raw,echo=0,link=" + a).c_str(),
            ("pty,raw,echo=0,link=" + b).c_str(), static_cast<char*>(nullptr));
        // Reached only if socat could not be started. _exit leaves without running the exit
        // handlers inherited from the test process; the parent then fails at the wait below.
        _exit(127);
    }
    ASSERT_TRUE(
        WaitUntil([&] { return std::filesystem::exists(a) && std::filesystem::exists(b); }));

    ReceivedBlockQueue queue;
    QueueDrain drain(queue);
    RecordingHost host;
    CSerialChannel channel(queue);
    channel.SetHost(&host);
    ASSERT_TRUE(channel.Open(a, 9600, 0, 8, 1, 2, 30)) << channel.LastErrorText();
    ASSERT_TRUE(channel.StartThreads(&queue));
    {
        // The peer end works before the device goes away.
        FILE* peer = fopen(b.c_str(), "w");
        ASSERT_NE(peer, nullptr);
        fputs("ping", peer);
        fclose(peer);
    }
    // The bytes have to be received before the kill, as they could vanish with the pty.
    ASSERT_TRUE(drain.WaitForBytes(4));

    // Capturing starts here, so just the messages caused by the loss are counted.
    DebugCapture debug;
    kill(socat, SIGTERM);
    // Once the child is reaped its descriptors are closed, so the device really is gone.
    waitpid(socat, nullptr, 0);
    ASSERT_TRUE(WaitUntil([&] { return debug.Count("ERROR: ReadFile") == 1; }));
    const double before = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A spinning reader would burn about 0.5 CPU seconds during the 500 ms pause, well above the
    // limit of 0.2.
    const double used = CpuSeconds() - before;
    EXPECT_LT(used, 0.2) << "the reader must not spin on a dead device";
    EXPECT_EQ(debug.Count("ERROR: ReadFile"), 1) << "said once, not once per retry";
    // The host is told once, with the path as it was given to Open and not the pty the link points
    // to.
    EXPECT_EQ(host.Get(host.losses), std::vector<std::string> { a + " disappeared" });
    // The reader outlives the device and ends with Close, which therefore still has a thread to
    // stop.
    EXPECT_TRUE(channel.IsReaderRunning());
    EXPECT_TRUE(channel.Close());
    EXPECT_FALSE(channel.IsOpen());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace ombrel
