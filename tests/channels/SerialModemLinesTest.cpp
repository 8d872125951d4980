/*
 * Exercises how the serial channel drives and reads modem lines, using a pseudo terminal for the
 * data and a fake line driver for the lines. The fixture gives the driver to the channel before
 * the port opens, so requests for DTR, RTS and BREAK end up in a bit mask and a call list that the
 * test can set and inspect. The tests look at the output lines after an open, the mapping of the
 * input lines, a pty without the fake driver, and the DTR handshake. In the handshake test the
 * mask is shared with running threads, so it is atomic.
 */
#include "channels/SerialChannel.h"

#include "ChannelTestSupport.h"
#include "FakeTree.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace ombrel {
namespace {

using testing::PtyPair;
using testing::WaitUntil;

/// Modem lines for a pty, which has none: the test sets the inputs and sees the outputs.
class FakeLineDriver : public ISerialLineDriver {
public:
    // One mask holds inputs and outputs together as TIOCM_ flags, so assigning to it replaces the
    // outputs too.
    std::atomic<int> bits { 0 };
    std::atomic<int> dtrDrops { 0 };
    std::mutex mutex;
    std::vector<std::string> calls;

    int GetModemBits(int, int& out) override
    {
        out = bits.load();
        return 0;
    }
    int SetModemBits(int, int which, bool on) override
    {
        // The old state has to be read before the mask changes below. Only a step from high to low
        // counts, so clearing a DTR that is already low leaves the counter alone.
        if (!on && (which & TIOCM_DTR) && (bits.load() & TIOCM_DTR))
            ++dtrDrops;
        if (on)
            bits |= which;
        else
            bits &= ~which;
        return 0;
    }
    int SetBreak(int, bool on) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(on ? "break-on" : "break-off");
        return 0;
    }
    // With several flags in the argument, all of them have to be set for a true result.
    bool Has(int which) const { return (bits.load() & which) == which; }
};

struct ChannelsModemFixture : ::testing::Test {
    PtyPair pty;
    ReceivedBlockQueue queue;
    FakeLineDriver lines;
    // Declared last and so destroyed first, while the queue and the line driver it was given still
    // exist.
    CSerialChannel channel { queue };

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        channel.SetLineDriver(&lines);
    }
    void Open(int protocol)
    {
        ASSERT_TRUE(channel.Open(pty.path(), 9600, 0, 8, 1, protocol, 30))
            << channel.LastErrorText();
    }
};

TEST_F(ChannelsModemFixture, OutputLinesOnOpenFollowTheSetUnlessTheFlowControlDrivesThem)
{
    struct Case {
        const char* name;
        int protocol;
        bool dtrOnOpen, rtsOnOpen;
        bool dtr, rts, dtrLocked, rtsLocked;
    };
    // The names tell the protocols apart. In the rows for protocols 2 to 4 both open flags are
    // false, so a line that is up there was raised by the flow control: protocol 3 expects RTS up
    // and locked, while DTR stays down as the flag asks.
    const Case cases[] = {
        { "none-both-off", 0, false, false, false, false, false, false },
        { "none-both-on", 0, true, true, true, true, false, false },
        { "xonxoff-dtr-only", 1, true, false, true, false, false, false },
        { "rtscts-dtr", 2, false, false, true, true, true, true },
        { "rtscts", 3, false, false, false, true, false, true },
        { "dtrdsr", 4, false, false, true, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With both lines up beforehand, a row that expects a line down passes only if the open
        // really lowered it. It also wipes what the previous row left.
        lines.bits = TIOCM_DTR | TIOCM_RTS; // as the kernel leaves them after the open
        channel.SetOutputLinesOnOpen(c.dtrOnOpen, c.rtsOnOpen);
        Open(c.protocol);
        const ModemLineState s = channel.ReadModemLines();
        EXPECT_TRUE(s.available);
        EXPECT_EQ(s.dtr, c.dtr);
        EXPECT_EQ(s.rts, c.rts);
        EXPECT_EQ(channel.DtrUsedByFlowControl(), c.dtrLocked);
        EXPECT_EQ(channel.RtsUsedByFlowControl(), c.rtsLocked);
        // A line the flow control drives cannot be switched; the others can.
        EXPECT_EQ(channel.SetDtr(!c.dtr), !c.dtrLocked);
        // Each line is asked for the opposite of its state, so a free line must show the flipped
        // value and a locked one the old value.
        EXPECT_EQ(lines.Has(TIOCM_DTR), c.dtrLocked ? c.dtr : !c.dtr);
        EXPECT_EQ(channel.SetRts(!c.rts), !c.rtsLocked);
        EXPECT_EQ(lines.Has(TIOCM_RTS), c.rtsLocked ? c.rts : !c.rts);
        channel.Close();
    }
}

TEST_F(ChannelsModemFixture, InputLinesMapToTheScriptMask)
{
    Open(0);
    // The last row sets all four inputs plus DTR. DTR is an output and adds nothing, so the mask
    // stays at 15.
    const std::pair<int, int> cases[] = {
        { 0, 0 },
        { TIOCM_CTS, kModemCts },
        { TIOCM_DSR, kModemDsr },
        { TIOCM_CAR, kModemDcd },
        { TIOCM_RNG, kModemRi },
        { TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG | TIOCM_DTR, 15 },
    };
    for (auto [bits, mask] : cases) {
        lines.bits = bits;
        EXPECT_EQ(channel.ReadModemLines().ScriptMask(), mask) << bits;
    }
    // A break has to be ended as well as started, so the driver must see both calls in this order.
    EXPECT_TRUE(channel.SendBreak(5));
    EXPECT_EQ(lines.calls, (std::vector<std::string> { "break-on", "break-off" }));
    channel.Close();
    EXPECT_EQ(channel.ReadModemLines().ScriptMask(), -1) << "a closed port has no lines";
}

// No fake driver is installed here. The open must succeed all the same, and the script mask is -1
// rather than 0, because 0 would read as four inputs that are low.
TEST(ChannelsModem, APtyReportsItsLinesAsUnavailable)
{
    PtyPair pty;
    ReceivedBlockQueue queue;
    CSerialChannel channel(queue);
    ASSERT_TRUE(channel.Open(pty.path(), 9600, 0, 8, 1, 0, 30));
    EXPECT_FALSE(channel.ReadModemLines().available);
    EXPECT_EQ(channel.ReadModemLines().ScriptMask(), -1);
    EXPECT_FALSE(channel.SetDtr(false));
    EXPECT_TRUE(channel.SendBreak(1)) << "BREAK needs no modem lines";
    ASSERT_NE(channel.ModemLineControl(), nullptr);
}

// Nobody takes the received blocks: once the queue is at its bound the reader waits, and DTR
// tells the peer to pause until the queue drains.
TEST_F(ChannelsModemFixture, DtrHandshakeDropsDtrWhileTheReceiveQueueIsFull)
{
    // These are the two protocols whose DTR is locked by the flow control in the table above.
    for (int protocol : { 2, 4 }) {
        SCOPED_TRACE(protocol);
        // The peer loop ends as soon as this is above zero, so a count left from the previous
        // round would keep it from filling the queue.
        lines.dtrDrops = 0;
        Open(protocol);
        ASSERT_TRUE(channel.StartThreads(&queue));
        ASSERT_TRUE(lines.Has(TIOCM_DTR));
        std::atomic<bool> stop { false };
        // The peer writes until the first drop, so the test needs no knowledge of the queue's
        // bound. It has its own thread because a write may not finish while the reader is waiting.
        std::thread peer([&] {
            const auto chunk = testing::RandomBytes(64 * 1024, 7);
            while (!stop.load() && lines.dtrDrops.load() == 0)
                pty.WriteAll(chunk);
        });
        ASSERT_TRUE(WaitUntil([&] { return !lines.Has(TIOCM_DTR); }));
        EXPECT_EQ(lines.dtrDrops.load(), 1);
        stop = true;
        // Emptying the queue comes before the join, since a peer still in the middle of a chunk
        // may need the reader to take its bytes.
        while (queue.TakeOldest()) { }
        ASSERT_TRUE(WaitUntil([&] { return lines.Has(TIOCM_DTR); }));
        peer.join();
        channel.Close();
        // Blocks that arrived after the loop above would count towards the bound in the next
        // round. The channel is closed first, so that it adds no more.
        queue.Clear();
        pty.Drain();
    }
}

} // namespace
} // namespace ombrel
