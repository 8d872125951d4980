/*
 * Points descriptor 2 at a temp file to see the bytes DebugOutput leaves on stderr: a missing
 * newline is added, an existing one is not doubled, and empty text prints nothing.
 */
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace ombrel {
namespace {

TEST(DebugOutput, EveryReportEndsItsLineOnStderr)
{
    test::TempDir dir;
    const std::string path = dir.File("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    DebugOutput("ERROR: ReadFile");
    DebugOutput("Open: Bad filehandle\n");
    DebugOutput("");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(test::ReadBytes(path), "ERROR: ReadFile\nOpen: Bad filehandle\n");

    // A sink sees the text as it was given.
    std::string seen;
    SetDebugSink([&](std::string_view text) { seen += text; });
    DebugOutput("ERROR: ReadFile");
    // The sink holds a reference to the local string, so it must be removed before the test
    // returns.
    SetDebugSink({});
    EXPECT_EQ(seen, "ERROR: ReadFile");
}

} // namespace
} // namespace ombrel
