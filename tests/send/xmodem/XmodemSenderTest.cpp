// The sender against scripted receiver answers, and over a file read from disk.
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include <gtest/gtest.h>

#include "XmodemTestSupport.h"
#include "send/xmodem/SendSource.h"
#include "send/xmodem/XmodemSender.h"
#include "support/TempDir.h"

using namespace ombrel::xmodem;
using ombrel::test::TempDir;
using ombrel::xmodem::test::Wire;

namespace {

// Takes ints so that expressions such as `crc >> 8` can stand in the list as they are; a braced
// list of char would reject them as narrowing.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(XmodemProtocol, CrcAndBlockLayout)
{
    // 0x31C3 is the well-known check value of the XMODEM CRC for these nine digits. Below it, 0xFF
    // + 0x02 is 0x101, of which the checksum keeps the low byte.
    EXPECT_EQ(Crc16("123456789"), 0x31C3);
    EXPECT_EQ(Checksum(Bytes({ 0xFF, 0x02 })), 0x01);

    const std::string crcBlock = BuildBlock(1, "A", 128, true);
    ASSERT_EQ(crcBlock.size(), 133u);
    EXPECT_EQ(crcBlock.substr(0, 4), Bytes({ SOH, 0x01, 0xFE, 'A' }));
    EXPECT_EQ(crcBlock.substr(4, 127), std::string(127, '\x1A'));
    // The CRC covers the 128 data bytes including their padding, not the three bytes in front, and
    // goes out high byte first.
    const std::uint16_t crc = Crc16(crcBlock.substr(3, 128));
    EXPECT_EQ(crcBlock.substr(131), Bytes({ crc >> 8, crc & 0xFF }));

    const std::string sumBlock = BuildBlock(0xFF, std::string(1024, 'x'), 1024, false);
    ASSERT_EQ(sumBlock.size(), 1028u);
    EXPECT_EQ(sumBlock.substr(0, 3), Bytes({ STX, 0xFF, 0x00 }));
    // 'x' is 120, and 1024 * 120 = 122880 is a multiple of 256, so the byte expected here is 0.
    EXPECT_EQ(static_cast<std::uint8_t>(sumBlock.back()), (1024 * 'x') & 0xFF);
}

// The receiver's first byte picks the check and the block size.
TEST(XmodemSender, VariantFollowsTheReceiver)
{
    struct Case {
        const char* name;
        Protocol protocol;
        bool oneK;
        char start;
        std::size_t firstBlock; // bytes on the wire
    };
    // Sizes are 3 bytes in front, the data, then 2 bytes of CRC or 1 of checksum: 3 + 128 + 2 =
    // 133, 3 + 1024 + 2 = 1029, 3 + 128 + 1 = 132. The YMODEM case stays at 133 in spite of 1K
    // blocks because its first block is the header, whose short name fits in 128 bytes.
    const Case cases[] = {
        { "crc-128", Protocol::Xmodem, false, 'C', 133 },
        { "crc-1k", Protocol::Xmodem, true, 'C', 1029 },
        { "nak-checksum-even-with-1k", Protocol::Xmodem, true, NAK, 132 },
        { "ymodem-header", Protocol::Ymodem, true, 'C', 133 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wire wire;
        XmodemSender sender(wire, { { "a.bin", std::string(3000, 'a') } }, c.protocol, c.oneK);
        TimePoint now {};
        sender.Start(now);
        sender.OnBytes("x?", now); // noise before the start is ignored
        EXPECT_TRUE(wire.out.empty());
        sender.OnBytes(std::string(1, c.start), now);
        EXPECT_EQ(wire.out.size(), c.firstBlock);
        EXPECT_EQ(sender.UsesCrc(), c.start == 'C');
    }
}

TEST(XmodemSender, YmodemHeaderNamesFileAndSize)
{
    Wire wire;
    XmodemSender sender(wire, { { "fw.img", std::string(1500, 'z') } }, Protocol::Ymodem, true);
    TimePoint now {};
    sender.Start(now);
    sender.OnBytes("C", now);
    const std::string header = wire.Take();
    EXPECT_EQ(header.substr(0, 3), Bytes({ SOH, 0x00, 0xFF }));
    EXPECT_EQ(header.substr(3, 12),
        std::string("fw.img\0"
                    "1500\0",
            12));
    // With a modification time it follows the size, in octal.
    EXPECT_EQ(XmodemSender::HeaderData({ "fw.img", std::string(1500, 'z'), 1000000000 }),
        std::string("fw.img\0"
                    "1500 7346545000",
            22));
    // ACK, then the 'C' that starts the data.
    sender.OnBytes(Bytes({ ACK }), now);
    // The ACK only accepts the header; data must wait for the 'C'. Between data blocks the ACK
    // alone is enough to bring the next one.
    EXPECT_TRUE(wire.out.empty());
    sender.OnBytes("C", now);
    EXPECT_EQ(wire.Take().substr(0, 3), Bytes({ STX, 0x01, 0xFE }));
    sender.OnBytes(Bytes({ ACK }), now);
    // 476 bytes left: 128-byte blocks from here on.
    EXPECT_EQ(wire.Take().substr(0, 3), Bytes({ SOH, 0x02, 0xFD }));

    // A long name needs a 1K header block.
    Wire wire2;
    XmodemSender longName(wire2, { { std::string(200, 'n'), "x" } }, Protocol::Ymodem, true);
    longName.Start(now);
    longName.OnBytes("C", now);
    EXPECT_EQ(wire2.out.size(), 1029u);
}

// NAKs and silence repeat the block up to the retry limit; the tenth error cancels.
TEST(XmodemSender, RetryLimitOnNakAndTimeout)
{
    for (const bool byTimeout : { false, true }) {
        SCOPED_TRACE(byTimeout ? "timeout" : "nak");
        Wire wire;
        XmodemSender sender(wire, { { "a", "abc" } }, Protocol::Xmodem, false);
        TimePoint now {};
        sender.Start(now);
        sender.OnBytes("C", now);
        const std::string block = wire.Take();
        for (int error = 1; error <= MaxRetries; ++error) {
            ASSERT_TRUE(sender.IsRunning());
            if (byTimeout) {
                // The sender was built with default timings, so a default Timings gives its limit.
                // `now` keeps growing because each repeat starts a new wait.
                now += Timings {}.senderAnswerTimeout - std::chrono::milliseconds(1);
                sender.OnTimer(now);
                EXPECT_TRUE(wire.out.empty()) << "repeated before the time-out";
                now += std::chrono::milliseconds(1);
                sender.OnTimer(now);
            } else {
                sender.OnBytes(Bytes({ NAK }), now);
            }
            // After the last error the wire holds the cancel sequence instead of the block. It is
            // left there for the check after the loop.
            if (error < MaxRetries) {
                EXPECT_EQ(wire.Take(), block) << "error " << error;
            }
        }
        EXPECT_EQ(sender.GetFailure(), byTimeout ? Failure::Timeout : Failure::TooManyRetries);
        EXPECT_EQ(wire.out, CancelSequence());
        EXPECT_EQ(sender.GetProgress().retries, MaxRetries);
    }
}

TEST(XmodemSender, NoReceiverWithinAMinute)
{
    Wire wire;
    XmodemSender sender(wire, { { "a", "abc" } }, Protocol::Xmodem, false);
    TimePoint now {};
    sender.Start(now);
    sender.OnTimer(now + std::chrono::seconds(59));
    EXPECT_TRUE(sender.IsRunning());
    sender.OnTimer(now + std::chrono::seconds(60));
    EXPECT_EQ(sender.GetFailure(), Failure::NoStart);
}

// One CAN is noise; two in a row end the transfer without answering.
TEST(XmodemSender, CanCanFromTheReceiver)
{
    Wire wire;
    XmodemSender sender(wire, { { "a", std::string(300, 'a') } }, Protocol::Xmodem, false);
    TimePoint now {};
    sender.Start(now);
    sender.OnBytes("C", now);
    wire.Take();
    // The ACK between them keeps this CAN from pairing up with the later ones, and it still counts
    // as the answer to block 1, so block 2 goes out.
    sender.OnBytes(Bytes({ CAN, ACK }), now);
    EXPECT_TRUE(sender.IsRunning());
    EXPECT_EQ(wire.Take().substr(0, 2), Bytes({ SOH, 0x02 }));
    sender.OnBytes(Bytes({ CAN, CAN }), now);
    EXPECT_EQ(sender.GetFailure(), Failure::CancelledByPeer);
    EXPECT_TRUE(wire.out.empty());
}

// A cancel while a block is in flight goes out with the receiver's answer (or after cancelWait),
// when the receiver listens again; before the start it goes out at once.
TEST(XmodemSender, CancelWaitsForTheAnswerInFlight)
{
    for (const bool answered : { true, false }) {
        SCOPED_TRACE(answered ? "answer comes" : "no answer");
        Wire wire;
        // 300 bytes make three blocks, so data is still left when block 1 is answered. Only then
        // does the check for "no further block" prove anything.
        XmodemSender sender(wire, { { "a", std::string(300, 'a') } }, Protocol::Xmodem, false);
        TimePoint now {};
        sender.Start(now);
        sender.OnBytes("C", now);
        wire.Take();
        sender.Cancel(now);
        EXPECT_TRUE(wire.out.empty());
        EXPECT_TRUE(sender.CancelPending());
        if (answered) {
            sender.OnBytes(Bytes({ ACK }), now);
        } else {
            sender.OnTimer(now + Timings {}.cancelWait - std::chrono::milliseconds(1));
            EXPECT_TRUE(wire.out.empty());
            sender.OnTimer(now + Timings {}.cancelWait);
        }
        EXPECT_EQ(wire.out, CancelSequence()) << "no further block";
        EXPECT_EQ(sender.GetFailure(), Failure::CancelledByUser);
    }
    Wire wire;
    XmodemSender early(wire, { { "a", "x" } }, Protocol::Xmodem, false);
    early.Start({});
    early.Cancel({});
    EXPECT_EQ(wire.out, CancelSequence());
    EXPECT_EQ(early.GetFailure(), Failure::CancelledByUser);
}

// The first EOT may be refused once; the second refusal counts as an error.
TEST(XmodemSender, EndOfFileAndEndOfBatch)
{
    Wire wire;
    XmodemSender sender(wire, { { "a", "" } }, Protocol::Ymodem, true);
    TimePoint now {};
    sender.Start(now);
    sender.OnBytes("C", now);
    wire.Take();
    // The ACK accepts the header and the 'C' opens the data phase. With no data to send, the
    // sender goes straight to EOT.
    sender.OnBytes(Bytes({ ACK, 'C' }), now);
    EXPECT_EQ(wire.Take(), Bytes({ EOT })) << "an empty file has no data block";
    sender.OnBytes(Bytes({ NAK }), now);
    EXPECT_EQ(wire.Take(), Bytes({ EOT }));
    EXPECT_EQ(sender.GetProgress().retries, 0);
    // The ACK ends the file and the 'C' asks for the next header. No file is left, so an empty
    // block 0 goes out, and its ACK completes the batch.
    sender.OnBytes(Bytes({ ACK, 'C' }), now);
    const std::string end = wire.Take();
    EXPECT_EQ(end, BuildBlock(0, {}, 128, true, '\0'));
    sender.OnBytes(Bytes({ ACK }), now);
    EXPECT_EQ(sender.GetState(), XmodemTransfer::State::Done);
}

} // namespace

// A file that shrinks while it is sent ends the transfer with the reason, not with short or
// made-up blocks.
TEST(XmodemSender, AFileThatShrinksEndsTheTransferWithTheReason)
{
    TempDir dir;
    const std::string path = dir.File("shrinks.bin");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
        ::close(fd);
    }
    ombrel::FileReader::Opened opened = ombrel::FileReader::Open(path);
    ASSERT_TRUE(opened.reader);
    // The file must shrink after Open, so that the reader starts from a file of 1 MiB. The 1000
    // bytes left cannot even fill the first 1K block, which is why no data block may appear.
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    // The callback below captures these by reference, so they are declared before the sender,
    // which holds the reader through its source, and are destroyed after it.
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
    // Taken before opened.reader is moved into the source, because Start has to be called on the
    // reader afterwards.
    ombrel::FileReader& reader = *opened.reader;
    Wire wire;
    XmodemSender sender(wire,
        { { "f", "", {}, std::make_shared<FileSource>(std::move(opened.reader)) } },
        Protocol::Xmodem, true);
    reader.Start([&] {
        std::lock_guard lock(mutex);
        woken = true;
        cv.notify_all();
    });
    TimePoint now {};
    sender.Start(now);
    sender.OnBytes("C", now);
    // The file is read in the background, so the 'C' may find no data yet. Each round waits for
    // the reader's wake-up, at most 1 s, and lets the sender look again through OnTimer. `now`
    // stands still, so no time-out can end the transfer instead, and 100 rounds bound the test if
    // nothing happens.
    for (int i = 0; i < 100 && sender.IsRunning() && wire.out.empty(); ++i) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(1), [&] { return woken; });
        woken = false;
        // Released before OnTimer, so that a callback that needs the mutex does not have to wait
        // for the sender's work.
        lock.unlock();
        sender.OnTimer(now);
    }
    EXPECT_EQ(sender.GetState(), XmodemTransfer::State::Failed);
    EXPECT_EQ(sender.GetFailure(), Failure::ShortFile);
    EXPECT_EQ(wire.out, CancelSequence()) << "no data block went out";
}
