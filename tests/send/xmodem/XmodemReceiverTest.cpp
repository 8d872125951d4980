// The receiver against scripted sender bytes, into real files.
#include <gtest/gtest.h>

#include "XmodemTestSupport.h"
#include "send/xmodem/XmodemReceiver.h"
#include "send/xmodem/YmodemHeader.h"
#include "support/TempDir.h"

using namespace ombrel::xmodem;
using ombrel::test::ReadBytes;
using ombrel::test::TempDir;
using ombrel::test::WriteBytes;
using ombrel::xmodem::test::Wire;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

const std::string Ack = Bytes({ ACK });
const std::string Nak = Bytes({ NAK });
const std::string Eot = Bytes({ EOT });

// Packs a YMODEM header as block 0, with 128 data bytes, a CRC, and NUL as filler where data
// blocks get SUB. An empty argument gives a header with no name, which the tests send to end a
// batch.
std::string Header(std::string_view nameAndSize)
{
    return BuildBlock(0, nameAndSize, 128, true, '\0');
}

// One receiver on a hand-driven clock: `now` moves only in Wait, so time-outs are exact and no
// test sleeps. The members build on each other from top to bottom, the store on the directory and
// the receiver on the wire and the store, so destruction in reverse order takes the receiver down
// first.
struct Fixture {
    TempDir dir;
    Wire wire;
    TimePoint now {};
    std::unique_ptr<IReceiveStore> store;
    std::unique_ptr<XmodemReceiver> receiver;

    explicit Fixture(Protocol protocol, Timings timings = {})
    {
        if (protocol == Protocol::Ymodem)
            store = std::make_unique<FolderStore>(dir.Path());
        else
            store = std::make_unique<TargetFileStore>(dir.File("x.bin"));
        receiver = std::make_unique<XmodemReceiver>(wire, *store, protocol, timings);
        // Start sends the first 'C' at once. It stays in the wire until taken, so tests call
        // wire.Take() before they compare the next answer.
        receiver->Start(now);
    }
    std::string Feed(const std::string& bytes)
    {
        receiver->OnBytes(bytes, now);
        return wire.Take();
    }
    // Jumps the clock and fires OnTimer once, at the end of the jump. A wait across several
    // deadlines is still one timer call, so a test that wants each signal must step from deadline
    // to deadline.
    std::string Wait(std::chrono::milliseconds d)
    {
        now += d;
        receiver->OnTimer(now);
        return wire.Take();
    }
};

TEST(YmodemHeader, ReadsNameSizeAndModificationTime)
{
    using std::nullopt;
    struct Case {
        const char* name;
        std::string data;
        bool ok;
        std::string file;
        std::optional<std::uint64_t> size;
        std::optional<std::int64_t> modified;
    };
    // The literals are split after \0 because an octal escape takes up to three digits: "\03000"
    // would be read as \030 followed by "00". The explicit lengths keep the text behind the NUL,
    // where a plain char pointer would end: 6 for the name and its NUL plus 31 make 37.
    const Case cases[] = {
        { "all-fields",
            std::string("a.bin\0"
                        "3000 7346545000 100644 0 1 3000",
                37),
            true, "a.bin", 3000, 1000000000 },
        { "size-only",
            std::string("a.bin\0"
                        "12",
                8),
            true, "a.bin", 12, nullopt },
        { "no-size", std::string("a.bin\0\0", 7), true, "a.bin", nullopt, nullopt },
        { "zero-time-is-none",
            std::string("a\0"
                        "5 0",
                5),
            true, "a", 5, nullopt },
        { "time-not-octal",
            std::string("a\0"
                        "5 9",
                5),
            true, "a", 5, nullopt },
        { "end-of-batch", std::string(3, '\0'), true, "", nullopt, nullopt },
        { "name-without-nul", std::string(128, 'n'), false, "", nullopt, nullopt },
        { "size-overflows",
            std::string("a\0"
                        "99999999999999999999999",
                25),
            false, "", nullopt, nullopt },
        { "time-overflows",
            std::string("a\0"
                        "1 7777777777777777777777777",
                29),
            true, "a", 1, nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A size that overflows rejects the whole header, while a time that is zero, not octal or
        // too large only leaves `modified` empty.
        const auto h = ParseFileHeader(c.data);
        ASSERT_EQ(h.has_value(), c.ok);
        if (!h)
            continue;
        EXPECT_EQ(h->name, c.file);
        EXPECT_EQ(h->size, c.size);
        EXPECT_EQ(h->modified, c.modified);
    }
    const FileHeader back = *ParseFileHeader(BuildFileHeader({ "x", 7, 1234567890 }));
    EXPECT_EQ(back.size, 7u);
    EXPECT_EQ(back.modified, 1234567890);
}

// Five signals 3 s apart, then four 12 s apart, then the receiver gives up.
TEST(XmodemReceiver, StartSignalsThenGivesUp)
{
    struct Case {
        const char* name;
        Protocol protocol;
        std::string expected;
    };
    const Case cases[] = {
        { "xmodem-falls-back-to-nak", Protocol::Xmodem, "CCC" + std::string(6, NAK) },
        { "ymodem-keeps-asking-for-crc", Protocol::Ymodem, std::string(9, 'C') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.protocol);
        std::string signals = f.wire.Take();
        // Start has already sent the first signal, so eight steps make nine. Each stops 1 ms short
        // of its deadline to prove the silence before it, then crosses it. The ninth signal goes
        // out at 4 * 3 + 4 * 12 = 60 s, and the receiver gives up at 72 s.
        for (int i = 1; i < 9; ++i) {
            const auto gap = std::chrono::milliseconds(i < 5 ? 3000 : 12000);
            EXPECT_TRUE(f.Wait(gap - std::chrono::milliseconds(1)).empty()) << i;
            signals += f.Wait(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(signals, c.expected);
        EXPECT_TRUE(f.receiver->IsRunning());
        f.Wait(std::chrono::seconds(12));
        EXPECT_EQ(f.receiver->GetFailure(), Failure::NoStart);
    }
}

// A sender started late finds several signals waiting and sends its first block for each: the
// repeats are taken silently and answered once, when the line is quiet.
TEST(XmodemReceiver, FirstBlockAfterPiledUpSignalsIsAnsweredOnce)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    // This is the second signal, and the sender may answer both. That makes the receiver hold back
    // its ACK below; with a single signal out, as in the next test, block 1 is acknowledged at
    // once.
    EXPECT_EQ(f.Wait(std::chrono::seconds(3)), "C");
    const std::string b1 = BuildBlock(1, std::string(128, '1'), 128, true);
    EXPECT_EQ(f.Feed(b1 + b1), "");
    EXPECT_EQ(f.Feed(b1.substr(0, 50)), "");
    // 50 of the 133 bytes of a third copy are in, and 299 ms of quiet are 1 ms too few. The other
    // 83 bytes get no answer either; the single ACK follows the next 300 ms of quiet.
    EXPECT_EQ(f.Wait(std::chrono::milliseconds(299)), "");
    EXPECT_EQ(f.Feed(b1.substr(50)), "");
    EXPECT_EQ(f.Wait(std::chrono::milliseconds(300)), Ack);
    EXPECT_EQ(f.Feed(BuildBlock(2, "2", 128, true)), Ack);
    EXPECT_EQ(f.Feed(Eot), Nak);
    EXPECT_EQ(f.Feed(Eot), Ack);
    // XMODEM carries no file length, so the 127 filler bytes of block 2 stay: 129 bytes of data
    // become a file of 256.
    EXPECT_EQ(ReadBytes(f.dir.File("x.bin")), std::string(128, '1') + "2" + std::string(127, SUB));
}

TEST(XmodemReceiver, DuplicateIsAcknowledgedAndDropped)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    const std::string b1 = BuildBlock(1, std::string(128, '1'), 128, true);
    const std::string b2 = BuildBlock(2, std::string(128, '2'), 128, true);
    EXPECT_EQ(f.Feed(b1), Ack);
    // Block 1 again while 2 is due means the sender missed the ACK. It is answered so that the
    // sender moves on, but not written twice: the file ends at 256 bytes, not 384.
    EXPECT_EQ(f.Feed(b1), Ack);
    EXPECT_EQ(f.Feed(b2), Ack);
    EXPECT_EQ(f.Feed(Eot), Nak) << "the first EOT is refused";
    EXPECT_EQ(f.Feed(Eot), Ack);
    EXPECT_EQ(f.receiver->GetState(), XmodemTransfer::State::Done);
    EXPECT_EQ(ReadBytes(f.dir.File("x.bin")), std::string(128, '1') + std::string(128, '2'));
}

TEST(XmodemReceiver, OutOfSequenceCancels)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    EXPECT_EQ(f.Feed(BuildBlock(1, "a", 128, true)), Ack);
    // Block 3 while 2 is due is neither the next block nor a repeat of the last one. Taking it
    // would leave a hole in the file, so the transfer ends.
    EXPECT_EQ(f.Feed(BuildBlock(3, "c", 128, true)), CancelSequence());
    EXPECT_EQ(f.receiver->GetFailure(), Failure::OutOfSequence);
}

// A damaged block is answered only once the line is quiet; the tenth one in a row ends it.
TEST(XmodemReceiver, DamagedBlocksUpToTheLimit)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    std::string bad = BuildBlock(1, "a", 128, true);
    // The data starts at byte 3, so byte 10 lies inside it: the block number still reads correctly
    // and only the CRC fails.
    bad[10] ^= 1;
    for (int error = 1; error < MaxRetries; ++error) {
        EXPECT_TRUE(f.Feed(bad).empty());
        EXPECT_TRUE(f.Wait(std::chrono::milliseconds(500)).empty());
        EXPECT_TRUE(f.Feed("junk").empty()) << "noise restarts the quiet time";
        EXPECT_TRUE(f.Wait(std::chrono::milliseconds(999)).empty());
        EXPECT_EQ(f.Wait(std::chrono::milliseconds(1)), Nak);
    }
    // The error that reaches MaxRetries cancels as soon as the block is in, without the 1000 ms of
    // quiet the earlier ones waited for.
    EXPECT_EQ(f.Feed(bad), CancelSequence());
    EXPECT_EQ(f.receiver->GetFailure(), Failure::TooManyRetries);
    EXPECT_EQ(f.receiver->GetProgress().retries, MaxRetries);
}

TEST(XmodemReceiver, TimeOutsInsideAndBetweenBlocks)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    const std::string b1 = BuildBlock(1, "a", 128, true);
    EXPECT_EQ(f.Feed(b1.substr(0, 50)), "");
    EXPECT_EQ(f.Wait(std::chrono::milliseconds(1000)), Nak) << "rest of the block never came";
    // A good block clears the run of errors. Otherwise the NAK above would count as the first of
    // them, and the loop below would meet the cancel one round early.
    EXPECT_EQ(f.Feed(b1), Ack);
    for (int error = 1; error < MaxRetries; ++error)
        EXPECT_EQ(f.Wait(std::chrono::seconds(10)), Nak) << "an error in a row " << error;
    EXPECT_EQ(f.Wait(std::chrono::seconds(10)), CancelSequence());
    EXPECT_EQ(f.receiver->GetFailure(), Failure::Timeout);
}

// CAN inside a block is data; two at a block start cancel.
TEST(XmodemReceiver, CanCanOnlyBetweenBlocks)
{
    Fixture f(Protocol::Xmodem);
    f.wire.Take();
    EXPECT_EQ(f.Feed(BuildBlock(1, std::string(128, CAN), 128, true)), Ack);
    EXPECT_TRUE(f.receiver->IsRunning());
    EXPECT_EQ(f.Feed(Bytes({ CAN, CAN })), "");
    EXPECT_EQ(f.receiver->GetFailure(), Failure::CancelledByPeer);
    EXPECT_EQ(ReadBytes(f.dir.File("x.bin")), std::string(128, CAN)) << "what came stays";
}

TEST(XmodemReceiver, YmodemNamesAreReducedAndSizesTrim)
{
    struct Case {
        const char* name;
        std::string header; // name NUL size ...
        std::string fileName; // where it must land
        std::size_t keep; // bytes of the 128-byte block kept
    };
    // `keep` follows from the size in the header: 100 cuts the 128-byte block to 100 bytes, and
    // 128 keeps it whole. Without a size, padding cannot be told from data, so all of it stays.
    const Case cases[] = {
        { "plain",
            std::string("a.txt\0"
                        "100 14000000000 100644",
                28),
            "a.txt", 100 },
        { "path-up-and-out",
            std::string("../../etc/passwd\0"
                        "5",
                18),
            "passwd", 5 },
        { "dos-path",
            std::string("C:\\fw\\boot.bin\0"
                        "128",
                18),
            "boot.bin", 128 },
        { "dot-dot",
            std::string("..\0"
                        "1",
                4),
            "received", 1 },
        { "no-size-keeps-padding", std::string("n.bin\0", 6), "n.bin", 128 },
        { "exists-gets-suffix",
            std::string("taken\0"
                        "3",
                7),
            "taken.1", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(Protocol::Ymodem);
        // Present in every case: the one that sends "taken" has to find another name, and the
        // folder must hold exactly two entries at the end, this file and the received one.
        WriteBytes(f.dir.File("taken"), "old");
        f.wire.Take();
        EXPECT_EQ(f.Feed(Header(c.header)), Ack + "C");
        const std::string data = ombrel::xmodem::test::RandomBytes(128, 7);
        EXPECT_EQ(f.Feed(BuildBlock(1, data, 128, true)), Ack);
        EXPECT_EQ(f.Feed(Eot), Nak);
        EXPECT_EQ(f.Feed(Eot), Ack + "C");
        EXPECT_EQ(f.Feed(Header({})), Ack);
        ASSERT_EQ(f.receiver->GetState(), XmodemTransfer::State::Done)
            << FailureText(f.receiver->GetFailure());
        EXPECT_EQ(ReadBytes(f.dir.File(c.fileName)), data.substr(0, c.keep));
        EXPECT_EQ(ReadBytes(f.dir.File("taken")), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.Path()), {}), 2)
            << "nothing written elsewhere";
    }
}

TEST(XmodemReceiver, YmodemFailures)
{
    {
        SCOPED_TRACE("file ends before its size");
        Fixture f(Protocol::Ymodem);
        f.Feed(Header(std::string("s\0"
                                  "300",
            6)));
        f.Feed(BuildBlock(1, "x", 128, true));
        f.Feed(Eot);
        // The header promised 300 bytes and one block of 128 came. The shortfall is reported at
        // the second EOT, which confirms the end of the file.
        EXPECT_EQ(f.Feed(Eot), CancelSequence());
        EXPECT_EQ(f.receiver->GetFailure(), Failure::ShortFile);
    }
    {
        SCOPED_TRACE("folder cannot take the file");
        Fixture f(Protocol::Ymodem);
        // Nothing creates "missing", so no file can be opened in it. The failure comes with the
        // header, when the file name is first known, and not at Start.
        f.store = std::make_unique<FolderStore>(f.dir.File("missing"));
        f.receiver = std::make_unique<XmodemReceiver>(f.wire, *f.store, Protocol::Ymodem);
        f.receiver->Start(f.now);
        f.wire.Take();
        EXPECT_EQ(f.Feed(Header(std::string("a\0"
                                            "1",
                      3))),
            CancelSequence());
        EXPECT_EQ(f.receiver->GetFailure(), Failure::FileError);
    }
    {
        SCOPED_TRACE("block 1 where the header is due");
        Fixture f(Protocol::Ymodem);
        f.wire.Take();
        EXPECT_EQ(f.Feed(BuildBlock(1, "x", 128, true)), CancelSequence());
        EXPECT_EQ(f.receiver->GetFailure(), Failure::OutOfSequence);
    }
}

// A lost ACK of the header makes the sender repeat block 0: it is acknowledged and the data
// asked for again.
TEST(XmodemReceiver, YmodemRepeatedHeader)
{
    Fixture f(Protocol::Ymodem);
    f.wire.Take();
    const std::string header = Header(std::string("r\0"
                                                  "2",
        3));
    EXPECT_EQ(f.Feed(header), Ack + "C");
    // The 'C' has to be repeated along with the ACK, since the sender waits for it before it sends
    // data. The repeat does not begin another file: "r" still gets its 2 bytes.
    EXPECT_EQ(f.Feed(header), Ack + "C");
    EXPECT_EQ(f.Feed(BuildBlock(1, "hi", 128, true)), Ack);
    f.Feed(Eot);
    f.Feed(Eot);
    f.Feed(Header({}));
    EXPECT_EQ(ReadBytes(f.dir.File("r")), "hi");
}

TEST(PlainFileName, ReducesToOneName)
{
    EXPECT_EQ(PlainFileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(PlainFileName("/abs"), "abs");
    // Nothing is left after the last slash here, and "." names the folder itself, so both fall
    // back to a fixed name.
    EXPECT_EQ(PlainFileName("dir/"), "received");
    EXPECT_EQ(PlainFileName("."), "received");
    EXPECT_EQ(PlainFileName("new\nline"), "new_line");
}

} // namespace
