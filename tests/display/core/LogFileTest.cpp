/*
 * Checks a log writer that appends bytes to a named file, at once or gathered by a Batch. A Batch
 * collects what is appended during its lifetime and writes when the outermost one is destroyed,
 * which is why the tests put it in a scope of its own and read the file after the brace.
 */
#include "display/core/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
            LogFile::Batch nested(file);
            file.Append(log, "three ");
        }
        EXPECT_EQ(test::ReadBytes(log), "one ") << "the pass writes at its end";
    }
    EXPECT_EQ(test::ReadBytes(log), "one two three ");

    // The next pass must open the log by its name again; a handle kept open could go on writing to
    // the renamed file.
    std::filesystem::rename(log, dir.File("moved.log"));
    {
        LogFile::Batch pass(file);
        file.Append(log, "four");
    }
    EXPECT_EQ(test::ReadBytes(log), "four");
    EXPECT_EQ(test::ReadBytes(dir.File("moved.log")), "one two three ");
}

TEST(DisplayLogFile, ANewFileNameInAPassKeepsEveryByteWithItsFile)
{
    test::TempDir dir;
    LogFile file;
    {
        LogFile::Batch pass(file);
        // Going from a.log to b.log and back must neither mix the bytes nor lose the first part of
        // a.log.
        file.Append(dir.File("a.log"), "a1 ");
        file.Append(dir.File("b.log"), "b1 ");
        file.Append(dir.File("a.log"), "a2");
    }
    EXPECT_EQ(test::ReadBytes(dir.File("a.log")), "a1 a2");
    EXPECT_EQ(test::ReadBytes(dir.File("b.log")), "b1 ");

    // A file that cannot be written is skipped without a trace.
    {
        LogFile::Batch pass(file);
        file.Append(dir.File("no/such/dir.log"), "x");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

} // namespace
} // namespace ombrel
