/*
 * Appends to log files in a temporary folder and compares the bytes on disk after each stage. An
 * append outside a pass is written at once, one inside a pass waits for the end of the outermost
 * pass, and a lingering end may hold small output back for longer. With a writer thread the bytes
 * reach the file later, so those tests wait for it before they read. Failures arrive through a
 * hook, and a failed name stays refused until Reset.
 */
#include "display/core/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace ombrel {
namespace {

TEST(DisplayLogFile, APassWritesOnceAtItsEndAndAMovedFileIsCreatedAgain)
{
    test::TempDir dir;
    const std::string log = dir.File("a.log");
    LogFile file;
    file.Append(log, "one ");
    EXPECT_EQ(test::ReadBytes(log), "one ") << "outside a pass every call writes";

    {
        LogFile::Batch pass(file);
        file.Append(log, "two ");
        {
            // Ending the inner pass writes nothing; the outer one still holds both pieces.
            LogFile::Batch nested(file);
            file.Append(log, "three ");
        }
        EXPECT_EQ(test::ReadBytes(log), "one ") << "the pass writes at its end";
    }
    EXPECT_EQ(test::ReadBytes(log), "one two three ");

    // The path no longer names the file written before. Bytes sent to a descriptor kept from then
    // would land in moved.log instead of a new a.log.
    std::filesystem::rename(log, dir.File("moved.log"));
    {
        LogFile::Batch pass(file);
        file.Append(log, "four");
    }
    EXPECT_EQ(test::ReadBytes(log), "four");
    EXPECT_EQ(test::ReadBytes(dir.File("moved.log")), "one two three ");
}

TEST(DisplayLogFile, SmallPassesLingerUntilTheyGrowOrAgeAndNothingOvertakesThem)
{
    test::TempDir dir;
    const std::string log = dir.File("a.log");
    LogFile file;
    // An hour rules out age as a reason to write, which leaves size and explicit writes.
    file.SetLingerAge(std::chrono::hours(1));
    // The pass is begun and ended by hand because it needs the lingering end, while the tests that
    // use Batch expect their bytes at the end of the scope.
    auto pass = [&](std::string_view bytes) {
        file.BeginBatch();
        file.Append(log, bytes);
        file.EndBatchLingering();
    };
    pass("one ");
    pass("two ");
    EXPECT_EQ(test::ReadBytes(log), "") << "small passes are kept together";
    EXPECT_TRUE(file.HasPending());
    // A write outside a pass (an echo) comes after them, never before.
    file.Append(log, "echo ");
    EXPECT_EQ(test::ReadBytes(log), "one two echo ");
    EXPECT_FALSE(file.HasPending());

    // This pass alone has kLingerBytes bytes, so together with the waiting "three " the collection
    // is past that size, and both go out in order.
    const std::string big(LogFile::kLingerBytes, 'x');
    pass("three ");
    pass(big);
    EXPECT_EQ(test::ReadBytes(log), "one two echo three " + big) << "a grown collection goes out";

    pass("four ");
    // The age is lowered only after "four" has been kept back. The end of the next pass then finds
    // it old enough and writes "four five" together.
    file.SetLingerAge(std::chrono::milliseconds(0));
    pass("five");
    EXPECT_EQ(test::ReadBytes(log), "one two echo three " + big + "four five")
        << "an aged one goes out at the next pass's end";
    pass("six");
    // After Flush nothing may be left waiting, whether or not the end of the pass has already
    // written "six".
    file.Flush();
    EXPECT_EQ(test::ReadBytes(log), "one two echo three " + big + "four fivesix");
}

// With the writes on a thread of their own the file gets the same bytes in the same order, a
// moved log is still created again, and a write that fails is reported once, on the caller's
// thread, at its next call.
TEST(DisplayLogFile, TheWriterThreadKeepsOrderMovesAndFailures)
{
    test::TempDir dir;
    const std::string log = dir.File("a.log");
    // Declared before the log file and so destroyed after it, because the hook refers to this
    // vector.
    std::vector<std::string> failures;
    LogFile file;
    file.UseWriterThread();
    file.SetFailureHook([&](const std::string& name, const std::string& reason) {
        failures.push_back(name + ": " + reason);
    });
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        const std::string piece = std::to_string(i) + (i % 3 ? " " : "\n");
        // Numbers 0, 50, 100 and 150 go out outside a pass and the others in one, so both ways of
        // writing must share one order.
        if (i % 50 == 0) {
            file.Append(log, piece);
        } else {
            LogFile::Batch pass(file);
            file.Append(log, piece);
        }
        sent += piece;
    }
    // The rename below also depends on this wait: bytes still queued could otherwise end up in the
    // new file.
    file.WaitWritten();
    EXPECT_EQ(test::ReadBytes(log), sent);

    std::filesystem::rename(log, dir.File("moved.log"));
    file.Append(log, "again");
    file.WaitWritten();
    EXPECT_EQ(test::ReadBytes(log), "again");

    // A file size limit makes the next write fail (EFBIG instead of the signal).
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The file holds the 5 bytes of "again", so 3 more fit under the limit of 8 and the 26 bytes
    // appended next cannot be written whole. Just the soft limit is lowered, which lets the
    // process raise it again without privileges.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    file.Append(log, " and more than eight bytes");
    // The writer must meet the limit before it is lifted again, or the append would succeed.
    file.WaitWritten();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failures.empty()) << "reported on the caller's thread, at its next call";
    // The first call delivers the stored failure. The second adds no report, so the count stays at
    // one.
    file.Append(log, "dropped");
    file.Append(log, "dropped");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], log + ": " + std::strerror(EFBIG));
    EXPECT_EQ(file.FailedName(), log);
}

TEST(DisplayLogFile, ANewFileNameInAPassKeepsEveryByteWithItsFile)
{
    test::TempDir dir;
    LogFile file;
    {
        LogFile::Batch pass(file);
        file.Append(dir.File("a.log"), "a1 ");
        file.Append(dir.File("b.log"), "b1 ");
        // Going back to a.log after b.log must neither lose "a1 " nor put bytes into the wrong
        // file.
        file.Append(dir.File("a.log"), "a2");
    }
    EXPECT_EQ(test::ReadBytes(dir.File("a.log")), "a1 a2");
    EXPECT_EQ(test::ReadBytes(dir.File("b.log")), "b1 ");

    EXPECT_TRUE(file.FailedName().empty());
}

// Nothing under the name is ever waited for: each bad target is refused at once, reported once
// with its name, and not tried again until Reset.
TEST(DisplayLogFile, BadTargetsAreRefusedOnceWithoutWaiting)
{
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.log");
    // Opening a FIFO for writing normally blocks until someone reads it, so a plain open would
    // hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        { "fifo-nobody-reads", fifo, "it is a FIFO" },
        { "device", "/dev/full", "it is a device" },
        { "folder", dir.Path(), "it is a folder" },
        { "missing-folder", dir.File("no/such/dir.log"), "No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, since a refused name is remembered.
        LogFile file;
        std::vector<std::string> failures;
        file.SetFailureHook([&](const std::string& name, const std::string& reason) {
            failures.push_back(name + ": " + reason);
        });
        file.Append(c.path, "x");
        {
            // This second attempt adds no failure: the count below is still one.
            LogFile::Batch pass(file);
            file.Append(c.path, "y");
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.path + ": " + c.reason);
        EXPECT_EQ(file.FailedName(), c.path);
        file.Reset();
        file.Append(c.path, "z");
        EXPECT_EQ(failures.size(), 2u) << "tried again after Reset";
    }
    // A missing folder is reported, not created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

} // namespace
} // namespace ombrel
