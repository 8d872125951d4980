/*
 * Opens serial channels on a pseudo-terminal and checks the lock files that appear in, stay in or
 * vanish from a temporary lock directory. A lock is named after the device path and holds the
 * owner's PID as text, so the tests plant a lock by writing a file and read the channel's own lock
 * back the same way. The fixture points the channel at that directory before a test opens
 * anything. Whether a lock counts depends on its PID: a live process refuses the open, a dead one
 * does not.
 */
#include "channels/SerialPortLock.h"
#include "channels/SerialChannel.h"

#include "ChannelTestSupport.h"
#include "FakeTree.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrel {
namespace {

using testing::DebugCapture;
using testing::FakeTree;
using testing::PtyPair;

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the expected lock content: the PID right-aligned in ten columns, then a newline. PID 1234
// gives six spaces, the digits and the newline, 11 characters in all.
std::string PidText(pid_t pid)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%10d\n", static_cast<int>(pid));
    return text;
}

/// A process that lives until the test ends it: "sleep", so that /proc names it.
struct Sleeper {
    pid_t pid = -1;
    Sleeper()
    {
        pid = fork();
        if (pid == 0) {
            // A successful exec does not return. If it fails, _exit ends the child without running
            // the test program's exit handlers or flushing its copied output buffers.
            execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Sleeper()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

struct ChannelsLockFixture : ::testing::Test {
    PtyPair pty;
    FakeTree locks { "locks" };
    ReceivedBlockQueue queue;
    CSerialChannel channel { queue };
    std::filesystem::path ptyLock;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a terminal.
        ASSERT_TRUE(pty.ok());
        channel.SetLockDirectory(locks.root().string());
        ptyLock = locks.root() / SerialPortLock::LockFileName(pty.path());
    }
    // The 8 is the number of data bits; FailedOpensLeaveNoLockBehind passes 9 there to get a
    // refusal.
    bool Open(const std::string& path) { return channel.Open(path, 9600, 0, 8, 1, 0, 30); }
};

TEST(ChannelsLock, FileNamesFollowTheDevicePath)
{
    // The leading /dev/ is dropped and each further slash becomes an underscore, since a slash
    // would point into a subdirectory of the lock directory.
    EXPECT_EQ(SerialPortLock::LockFileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(SerialPortLock::LockFileName("/dev/pts/7"), "LCK..pts_7");
    EXPECT_EQ(SerialPortLock::LockFileName("/dev/serial/by-id/usb-FTDI_X-if00"),
        "LCK..serial_by-id_usb-FTDI_X-if00");
}

TEST_F(ChannelsLockFixture, AnOpenPortHoldsItsLockUnderBothNamesUntilClose)
{
    const auto link = locks.Dir("dev") / "board";
    std::filesystem::create_symlink(pty.path(), link);
    ASSERT_TRUE(Open(link.string())) << channel.LastErrorText();
    const auto linkLock = locks.root() / SerialPortLock::LockFileName(link.string());
    EXPECT_EQ(ReadFile(ptyLock), PidText(getpid()));
    EXPECT_EQ(ReadFile(linkLock), PidText(getpid()));
    // Programs of other users must be able to read the PID to learn who holds the port.
    EXPECT_EQ(std::filesystem::status(ptyLock).permissions() & std::filesystem::perms::others_read,
        std::filesystem::perms::others_read);

    // A second program (here a second channel) that knows the port by either name is refused.
    CSerialChannel second(queue);
    second.SetLockDirectory(locks.root().string());
    // The lock names this very process, but the first channel still has the device open, so it
    // counts as held.
    EXPECT_FALSE(second.Open(pty.path(), 9600, 0, 8, 1, 0, 30));
    EXPECT_TRUE(channel.Close());
    EXPECT_FALSE(std::filesystem::exists(ptyLock));
    EXPECT_FALSE(std::filesystem::exists(linkLock));
    EXPECT_TRUE(second.Open(link.string(), 9600, 0, 8, 1, 0, 30)) << second.LastErrorText();
}

TEST_F(ChannelsLockFixture, ALiveOwnerRefusesTheOpenAndIsNamed)
{
    Sleeper owner;
    ASSERT_GT(owner.pid, 0);
    // /proc shows the new name once exec has happened.
    ASSERT_TRUE(testing::WaitUntil([&] { return ProcessName(owner.pid) == "sleep"; }));
    // The PID must be understood both in the ten-column form and with looser padding.
    for (const std::string& content :
        { PidText(owner.pid), "  " + std::to_string(owner.pid) + "\n" }) {
        locks.File(ptyLock.filename().string(), content);
        // A new capture for each content, so that the line expected below comes from this open
        // alone.
        DebugCapture debug;
        EXPECT_FALSE(Open(pty.path()));
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(debug.Lines(), std::vector<std::string> { "Open: Bad filehandle\n" });
        EXPECT_EQ(channel.LastErrorText(),
            pty.path() + ": in use by PID " + std::to_string(owner.pid) + " (sleep)");
        EXPECT_EQ(ReadFile(ptyLock), content) << "someone else's lock stays";
    }
}

TEST_F(ChannelsLockFixture, AStaleLockIsRemovedAndTaken)
{
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    // Until it is reaped, the exited child stays in the process table as a zombie and its PID
    // still exists.
    waitpid(dead, nullptr, 0);
    // A dead PID, text without a number and an empty file are all stale.
    for (const std::string& content : { PidText(dead), std::string("garbage\n"), std::string() }) {
        locks.File(ptyLock.filename().string(), content);
        ASSERT_TRUE(Open(pty.path())) << channel.LastErrorText();
        EXPECT_EQ(ReadFile(ptyLock), PidText(getpid()));
        channel.Close();
        EXPECT_FALSE(std::filesystem::exists(ptyLock));
    }
}

TEST_F(ChannelsLockFixture, ALockNamingUsIsOursOnlyWhileWeHaveThePortOpen)
{
    // PIDs repeat after a reboot and in containers: our own PID in a lock is stale unless one of
    // our files is the device.
    locks.File(ptyLock.filename().string(), PidText(getpid()));
    {
        const int held = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // The fixture's slave end is closed so that held alone ties this process to the device.
        // Once held is closed too, the same lock content becomes stale and the open further down
        // takes it over.
        pty.CloseSlave();
        EXPECT_FALSE(Open(pty.path())) << "held by another file of ours";
        EXPECT_EQ(channel.LastErrorText(),
            pty.path() + ": in use by PID " + std::to_string(getpid()) + " ("
                + ProcessName(getpid()) + ")");
        ::close(held);
    }
    ASSERT_TRUE(Open(pty.path())) << channel.LastErrorText();
    EXPECT_EQ(ReadFile(ptyLock), PidText(getpid()));
    channel.Close();
    EXPECT_FALSE(std::filesystem::exists(ptyLock));
}

TEST_F(ChannelsLockFixture, APlantedLinkInTheLockDirectoryIsNeverWrittenThrough)
{
    locks.File("victim", "precious\n");
    // The link sits under a dot name with our PID in it. Writing through it would replace the
    // content of victim, while the open is still expected to succeed and leave a proper lock.
    std::filesystem::create_symlink(
        locks.root() / "victim", locks.root() / (".ombrel-lock." + std::to_string(getpid())));
    ASSERT_TRUE(Open(pty.path())) << channel.LastErrorText();
    EXPECT_EQ(ReadFile(locks.root() / "victim"), "precious\n");
    EXPECT_EQ(ReadFile(ptyLock), PidText(getpid()));
}

TEST_F(ChannelsLockFixture, FailedOpensLeaveNoLockBehind)
{
    EXPECT_FALSE(channel.Open(pty.path(), 9600, 0, 9, 1, 0, 30)); // 9 data bits
    EXPECT_FALSE(std::filesystem::exists(ptyLock));
    // Without a writable lock directory the port still opens (nothing to honour there).
    channel.SetLockDirectory((locks.root() / "missing").string());
    EXPECT_TRUE(Open(pty.path())) << channel.LastErrorText();
}

} // namespace
} // namespace ombrel
