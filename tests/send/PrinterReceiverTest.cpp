/*
 * Feeds hand-made device replies to the printer receiver in blocks of chosen sizes and checks the
 * written file, the reported results and the beeps. Arm names the target and starts the header
 * phase. A header of the form "#T=name,size,crc*" then opens the file, and once size bytes have
 * come the checksum verdict goes to the host and the receiver turns inactive. Each further receive
 * needs a new Arm. The checksum and the header formatting are pinned first, since the replies are
 * built with them.
 */
#include "send/CPrinterReceiver.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "send/CFileTransfer.h"
#include "send/Crc32.h"
#include "support/TempDir.h"

using namespace ombrel;

namespace {

// Keeps the two outcomes apart: a bad header or a target that cannot be opened beeps without a
// result, while a completed file gives one result, true or false by its checksum.
struct ReceiveHost : IPrinterReceiveHost {
    void Beep() override { ++beeps; }
    void PostPrinterFileDone(bool ok) override { results.push_back(ok); }
    int beeps = 0;
    std::vector<bool> results;
};

// Size and checksum come from the data itself, so this makes only consistent replies. Tests for
// mismatches write their headers by hand.
std::string Reply(std::string_view name, std::string_view data)
{
    return CFileTransfer::FormatTransferHeader(
               name, static_cast<std::uint32_t>(data.size()), ComputeCrc32(data))
        + std::string(data);
}

// The target does not exist at the start, so a test can tell whether a file was ever opened. The
// host must be declared before rx, which is built on it.
struct ReceiverFixture : ::testing::Test {
    test::TempDir dir;
    std::string target = dir.File("out.bin");
    ReceiveHost host;
    CPrinterReceiver rx { host };

    // Each element is one separate call, so the caller decides where the block boundaries fall.
    void Feed(std::initializer_list<std::string_view> blocks)
    {
        for (std::string_view b : blocks)
            rx.ReceivePrinterData(b);
    }
};

} // namespace

TEST(Crc32, KnownValuesAndRunningRegister)
{
    // The usual check value of CRC-32. The running form below starts at all ones, takes the data
    // in two parts and is inverted at the end, which must give the same value as the single call.
    EXPECT_EQ(ComputeCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(ComputeCrc32(""), 0u);
    EXPECT_EQ(Crc32Table()[1], 0x77073096u);
    const std::string data = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(ComputeCrc32(data), 0x414FA339u);
    std::uint32_t reg = 0xFFFFFFFFu;
    reg = UpdateCrc32(reg, data.data(), 10);
    reg = UpdateCrc32(reg, data.data() + 10, data.size() - 10);
    EXPECT_EQ(reg ^ 0xFFFFFFFFu, 0x414FA339u);
}

TEST(PrinterWireFormat, HeaderAndRequestForms)
{
    EXPECT_EQ(CFileTransfer::FormatTransferHeader("ABC.TXT", 3, ComputeCrc32("abc")),
        "#T=ABC.TXT,3,891568578*");
    // The largest 32-bit size has to be printed unsigned; as a signed number it would come out as
    // -1.
    EXPECT_EQ(CFileTransfer::FormatTransferHeader("x", 4294967295u, 0), "#T=x,4294967295,0*");
    EXPECT_EQ(CFileTransfer::FormatRequest("DIR\\F.BIN"), "#G=DIR\\F.BIN*");
}

TEST_F(ReceiverFixture, ReplySplitAtEveryOffsetGivesTheSameFile)
{
    // The length is given because the text holds a NUL, which would otherwise end it after "a".
    // The data also contains '*' and "#T=", which must not be taken for a header once the data
    // phase has begun.
    const std::string data("a\0*#T=,b\xFF", 9);
    const std::string reply = Reply("X", data);
    for (std::size_t cut = 0; cut <= reply.size(); ++cut) {
        // Starting at cut makes the middle block empty, and cuts at 0 or at the end make the outer
        // ones empty, so empty blocks are covered too.
        for (std::size_t cut2 = cut; cut2 <= reply.size(); cut2 += 3) {
            SCOPED_TRACE(std::to_string(cut) + "/" + std::to_string(cut2));
            host.results.clear();
            rx.Arm(target);
            const std::string_view r(reply);
            Feed({ r.substr(0, cut), r.substr(cut, cut2 - cut), r.substr(cut2) });
            EXPECT_FALSE(rx.IsActive());
            EXPECT_EQ(host.results, std::vector<bool> { true });
            EXPECT_EQ(test::ReadBytes(target), data);
        }
    }
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(ReceiverFixture, ByteByByteAndExtraBytesAfterTheSize)
{
    rx.Arm(target);
    // Fed byte by byte, "EXTRA" reaches a receiver that has already finished. Fed whole, it sits
    // in the same block as the last data byte and has to be cut off at the announced three bytes.
    const std::string reply = Reply("X", "abc") + "EXTRA";
    for (char c : reply)
        rx.ReceivePrinterData(std::string_view(&c, 1));
    EXPECT_EQ(test::ReadBytes(target), "abc");
    EXPECT_EQ(host.results, std::vector<bool> { true });

    rx.Arm(target);
    Feed({ reply });
    EXPECT_EQ(test::ReadBytes(target), "abc");
    EXPECT_EQ(host.results, (std::vector<bool> { true, true }));
}

TEST_F(ReceiverFixture, WrongCrcIsReportedAndTheFileKept)
{
    // The old content is longer than the new, so a file that was not truncated on opening would
    // show its tail.
    test::WriteBytes(target, "old content is replaced");
    rx.Arm(target);
    Feed({ "#T=X,3,12345*", "abc" });
    EXPECT_EQ(host.results, std::vector<bool> { false });
    EXPECT_EQ(test::ReadBytes(target), "abc");
}

TEST_F(ReceiverFixture, ZeroSizeStaysInTheHeaderPhase)
{
    rx.Arm(target);
    // The "abc" here is not file data. It is collected as the start of the next header, which is
    // still read correctly with it in front.
    Feed({ "#T=X,0,0*", "abc" });
    EXPECT_TRUE(rx.IsActive());
    EXPECT_EQ(rx.Remaining(), 0);
    EXPECT_TRUE(host.results.empty());
    EXPECT_FALSE(std::filesystem::exists(target));
    // A real header afterwards is still understood.
    Feed({ Reply("X", "z") });
    EXPECT_EQ(host.results, std::vector<bool> { true });
    EXPECT_EQ(test::ReadBytes(target), "z");
}

TEST_F(ReceiverFixture, BadHeadersAbandon)
{
    struct Case {
        const char* name;
        std::string header;
        int beeps;
    };
    // The size must fit a signed int: 2147483648 is one more than the largest, 2147483647. The
    // target is opened only after the header has been accepted, so the earlier file survives each
    // case.
    const Case cases[] = {
        { "no-comma", "#T=X*", 1 },
        { "one-comma", "#T=X,3*", 1 },
        { "negative-size", "#T=X,-5,1*", 1 },
        { "size-beyond-32-bits", "#T=x,99999999999,1*", 1 },
        { "size-just-beyond-int", "#T=x,2147483648,1*", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.beeps = 0;
        test::WriteBytes(target, "untouched");
        rx.Arm(target);
        Feed({ c.header, "abc" });
        EXPECT_FALSE(rx.IsActive());
        EXPECT_EQ(host.beeps, c.beeps);
        EXPECT_EQ(test::ReadBytes(target), "untouched");
    }
    EXPECT_TRUE(host.results.empty());
}

TEST_F(ReceiverFixture, NonDigitsReadAsTheirLeadingNumber)
{
    // "3x" reads as 3, "abc" as 0 (a zero size: the header phase goes on).
    rx.Arm(target);
    // The checksum field follows the same rule as the size: "891568578junk" reads as 891568578, so
    // the file passes.
    Feed({ "#T=X,3x,", std::to_string(ComputeCrc32("abc")), "junk*abc" });
    EXPECT_EQ(host.results, std::vector<bool> { true });
    rx.Arm(target);
    Feed({ "#T=X,abc,1*" });
    EXPECT_TRUE(rx.IsActive());
    EXPECT_EQ(rx.Remaining(), 0);

    // A name holding "," shifts the fields: the size is read from "B" (0), no file starts.
    rx.Arm(target);
    // The header is "#T=A,B,3,891568578*". The text between the first two commas is "B", which
    // reads as size 0.
    Feed({ CFileTransfer::FormatTransferHeader("A,B", 3, ComputeCrc32("abc")) + "abc" });
    EXPECT_TRUE(rx.IsActive());
    EXPECT_EQ(rx.Remaining(), 0);
    EXPECT_EQ(host.results.size(), 1u);
    // A name holding "*" ends the header early: no comma before it, abandoned with a beep.
    rx.Arm(target);
    // The header already ends at "#T=A*", which has no comma, so this is the no-comma case.
    Feed({ CFileTransfer::FormatTransferHeader("A*B", 3, ComputeCrc32("abc")) + "abc" });
    EXPECT_FALSE(rx.IsActive());
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(ReceiverFixture, HeaderWithoutStarIsDroppedSilentlyAfter512)
{
    rx.Arm(target);
    const std::string big(10 * 1024 * 1024, 'h');
    // The limit is not applied to the block that exceeds it: even 10 MiB leave the receiver
    // active. The next block finds too much collected and ends the receive, with neither a beep
    // nor a result.
    Feed({ big });
    EXPECT_TRUE(rx.IsActive());
    Feed({ "more" });
    EXPECT_FALSE(rx.IsActive());
    EXPECT_EQ(host.beeps, 0);
    EXPECT_FALSE(std::filesystem::exists(target));

    // Under the limit the header may come in many pieces.
    rx.Arm(target);
    // These are 500 bytes. With ",3," and the nine checksum digits exactly 512 are collected when
    // the star arrives, which is still allowed. The header also need not begin with "#T=".
    for (int i = 0; i < 100; ++i)
        Feed({ "#####" });
    Feed({ ",3,", std::to_string(ComputeCrc32("abc")), "*abc" });
    EXPECT_EQ(host.results, std::vector<bool> { true });
}

TEST_F(ReceiverFixture, OnlyTheChosenTargetIsWritten)
{
    // The device's name is never a path: "../" and "/" in it change nothing.
    std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "sub");
    const std::string inner = dir.File("sub/out.bin");
    rx.Arm(inner);
    // The second reply arrives after the first has completed the receive, so it is ignored and
    // creates nothing.
    Feed({ Reply("../../escape.bin", "abc"), Reply("/tmp/abs.bin", "q") });
    EXPECT_EQ(test::ReadBytes(inner), "abc");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        names.push_back(e.path().lexically_relative(dir.Path()).string());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "sub", "sub/out.bin" }));
}

TEST_F(ReceiverFixture, RemovedFolderAbandonsWithBeep)
{
    std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "gone");
    rx.Arm(dir.File("gone/out.bin"));
    // Arm succeeds while the folder exists. The failure appears only when the header arrives and
    // the file is to be opened, and the folder is not created again.
    std::filesystem::remove(std::filesystem::path(dir.Path()) / "gone");
    Feed({ Reply("X", "abc") });
    EXPECT_FALSE(rx.IsActive());
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(host.results.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "gone"));
}

TEST_F(ReceiverFixture, TargetThatIsADirectoryIsNotRemoved)
{
    std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "d");
    rx.Arm(dir.File("d"));
    // Opening a directory for writing fails. Cleaning up by deleting the path would succeed here,
    // because the directory is empty, so the test checks that it is still there.
    Feed({ Reply("X", "abc") });
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(dir.Path()) / "d"));
}

TEST_F(ReceiverFixture, NewReceiveStartsOverAndPartialFilesStay)
{
    rx.Arm(target);
    // Ten bytes announced and three received leave seven outstanding.
    Feed({ "#T=X,10,1*", "abc" });
    EXPECT_EQ(rx.Remaining(), 7);
    // Arming again forgets the outstanding count but does not touch the partial file. That is
    // replaced only when the next header opens the target.
    rx.Arm(target);
    EXPECT_EQ(rx.Remaining(), 0);
    EXPECT_EQ(test::ReadBytes(target), "abc");
    Feed({ Reply("Y", "new") });
    EXPECT_EQ(test::ReadBytes(target), "new");
    // Blocks after completion are ignored.
    Feed({ "#T=Z,1,0*x" });
    EXPECT_EQ(test::ReadBytes(target), "new");
}
