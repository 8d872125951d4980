/*
 * Checks the write queue, the receive path and the shutdown of CChannelBase through a fake channel
 * in place of a real port. A write is cut into chunks that the writer thread passes to the fake
 * one at a time, while bytes fed by a test travel through the reader thread into the receive
 * queue. Both threads run beside the test, so results are awaited through counters and flags
 * before they are compared. A channel has to be opened and its threads started before it accepts a
 * write, and after a Close the same two steps bring it back.
 */
#include "channels/ChannelBase.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <atomic>
#include <mutex>
#include <numeric>
#include <vector>

namespace ombrel {
namespace {

using testing::DebugCapture;
using testing::QueueDrain;
using testing::RecordingHost;
using testing::WaitUntil;

/// A channel without a device: chunks are recorded (and may fail or wait for the stop event),
/// and the reader hands on whatever the test feeds it.
class CFakeChannel : public CChannelBase {
public:
    explicit CFakeChannel(ReceivedBlockQueue& queue, ReceivedBlockQueue* target)
        : CChannelBase(queue, target)
    { }
    // Close has to run here and not only in the base: the threads call this class's overrides and
    // use its mutexes and vectors, which are gone once this destructor has finished.
    ~CFakeChannel() override { Close(); }

    bool Open(std::uint32_t receiveBufferSize)
    {
        // Refused while a writer is alive, before the sizes are touched, so a running channel
        // keeps its buffers and stays usable.
        if (WriterBusyOrRunning())
            return false;
        SetSizes(receiveBufferSize, 64);
        m_open = true;
        return true;
    }
    bool StartThreads() { return StartThreadsCommon(); }
    bool IsOpen() const override { return m_open; }

    void Feed(std::vector<std::uint8_t> bytes)
    {
        std::lock_guard lock(m_feedMutex);
        m_feeds.push_back(std::move(bytes));
    }
    // Returns a copy taken under the lock, so a test can index it while the writer thread goes on
    // appending.
    std::vector<std::vector<std::uint8_t>> Written()
    {
        std::lock_guard lock(m_writtenMutex);
        return m_written;
    }

    // Counted over the life of the channel, not per write: after a write of one chunk, the value 3
    // means the second chunk of the next write.
    std::atomic<int> failAtChunk { 0 }; // 1-based; 0 = never
    std::atomic<bool> blockInWrite { false };
    std::atomic<int> failedPasses { 0 };
    std::atomic<int> released { 0 };
    // Counts a feed even when its bytes were dropped, which makes it the signal to wait for when
    // nothing reaches the queue.
    std::atomic<int> feedsDone { 0 };
    // Set once a chunk is held and not cleared again.
    std::atomic<bool> inWrite { false };

protected:
    void ReaderLoop() override
    {
        // Polls for feeds every millisecond; the stop event ends the wait early and with it the
        // loop.
        while (!WaitForStop(StopFd(), std::chrono::milliseconds(1))) {
            std::vector<std::vector<std::uint8_t>> feeds;
            {
                std::lock_guard lock(m_feedMutex);
                // Swapping the list out keeps the lock short: a test can feed more while the
                // earlier feeds are being stored.
                feeds.swap(m_feeds);
            }
            for (const auto& f : feeds) {
                // One call for each feed, as for one read of a device, so the sizes of the feeds
                // can be found again as block sizes.
                StoreReceived(f.data(), f.size());
                feedsDone.fetch_add(1);
            }
        }
    }
    bool WriteChunk(const std::uint8_t* data, std::int32_t length) override
    {
        if (blockInWrite.load()) {
            // Stands for a port that never takes the chunk: only the stop event ends it.
            inWrite = true;
            WaitForStop(StopFd(), std::chrono::microseconds(-1));
            // Reports success although the chunk was never recorded, so a Close during the wait
            // causes no failure message.
            return true;
        }
        int number;
        {
            std::lock_guard lock(m_writtenMutex);
            // Recorded before the failure is decided, so the failing chunk is itself part of
            // Written(): a failure at chunk 2 leaves two entries.
            m_written.emplace_back(data, data + length);
            number = static_cast<int>(m_written.size());
        }
        if (number == failAtChunk.load()) {
            ReportWriteFailure("ERROR: test chunk\n");
            return false;
        }
        return true;
    }
    void AfterFailedPass() override { failedPasses.fetch_add(1); }
    void ReleaseDevice() override
    {
        // Only the release of an open device counts, so closing a channel that was never opened,
        // or closing it twice, adds nothing.
        if (m_open)
            released.fetch_add(1);
        m_open = false;
    }

private:
    bool m_open = false;
    std::mutex m_feedMutex;
    std::vector<std::vector<std::uint8_t>> m_feeds;
    std::mutex m_writtenMutex;
    std::vector<std::vector<std::uint8_t>> m_written;
};

// Starts 3, 10, 17 and wraps at 256. As 7 is odd, 256 bytes pass before the sequence repeats, so a
// lost or shifted byte shows. Each call starts afresh, so a short pattern equals the beginning of
// a longer one.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

// The channel is declared last and so destroyed first: its threads end while the queue, the drain
// and the host they use still exist.
struct ChannelsContractFixture : ::testing::Test {
    ReceivedBlockQueue queue;
    QueueDrain drain { queue };
    RecordingHost host;
    CFakeChannel channel { queue, &queue };

    void SetUp() override
    {
        channel.SetHost(&host);
        ASSERT_TRUE(channel.Open(512));
        ASSERT_TRUE(channel.StartThreads());
    }
};

TEST(ChannelsContract, WriteBeforeStartThreadsQueuesNothing)
{
    ReceivedBlockQueue queue;
    CFakeChannel channel(queue, &queue);
    // Starts at a value no call should leave, so the -1 below must come from Write itself.
    std::int32_t accepted = 99;
    const auto data = Pattern(10);
    EXPECT_EQ(channel.Write(data.data(), 10, accepted), 0);
    EXPECT_EQ(accepted, -1);
    ASSERT_TRUE(channel.Open(512));
    // Opening alone is not enough; without a running writer the bytes are still refused.
    EXPECT_EQ(channel.Write(data.data(), 10, accepted), 0);
    EXPECT_EQ(accepted, -1);
    EXPECT_FALSE(channel.IsBusy());
}

TEST(ChannelsContract, CloseOnANeverOpenedChannelIsHarmless)
{
    ReceivedBlockQueue queue;
    CFakeChannel channel(queue, &queue);
    EXPECT_TRUE(channel.Close());
    EXPECT_TRUE(channel.Close());
    EXPECT_EQ(channel.released.load(), 0);
}

TEST_F(ChannelsContractFixture, WritesAreSplitIntoChunksOfAtMost255Bytes)
{
    struct Case {
        const char* name;
        std::int32_t length;
        std::vector<std::int32_t> chunks;
    };
    const Case cases[] = {
        { "empty", 0, {} },
        { "one-byte", 1, { 1 } },
        { "exactly-255", 255, { 255 } },
        { "256", 256, { 255, 1 } },
        { "600", 600, { 255, 255, 90 } },
        { "510", 510, { 255, 255 } },
    };
    // Both forms of a write: the chunks copied into the queue, and a shared buffer (a file).
    for (const bool shared : { false, true })
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shared ? " shared" : ""));
            // The record grows across all cases, so each case compares only what lies behind this
            // offset.
            const auto before = channel.Written().size();
            const auto data = Pattern(static_cast<std::size_t>(c.length));
            std::int32_t accepted = -7;
            const std::int32_t queued = shared
                ? channel.WriteShared(
                    std::make_shared<const std::string>(data.begin(), data.end()), accepted)
                : channel.Write(data.data(), c.length, accepted);
            // The return value counts chunks while `accepted` counts bytes: 600 bytes give 3 and
            // 600.
            EXPECT_EQ(queued, static_cast<std::int32_t>(c.chunks.size()));
            EXPECT_EQ(accepted, c.length);
            ASSERT_TRUE(
                WaitUntil([&] { return channel.Written().size() == before + c.chunks.size(); }));
            // A chunk is recorded before WriteChunk returns, so the writer may still have its own
            // counting to do when the record is complete.
            ASSERT_TRUE(WaitUntil([&] { return !channel.IsBusy(); }));
            const auto written = channel.Written();
            std::vector<std::uint8_t> joined;
            for (std::size_t i = 0; i < c.chunks.size(); ++i) {
                EXPECT_EQ(static_cast<std::int32_t>(written[before + i].size()), c.chunks[i]);
                joined.insert(joined.end(), written[before + i].begin(), written[before + i].end());
            }
            EXPECT_EQ(joined, data);
            // An empty write queues nothing, so it leaves the count of the write before it.
            if (!c.chunks.empty()) {
                // This count belongs to the latest write and is no running total: it is 2 for the
                // 510 bytes, however many chunks went before.
                EXPECT_EQ(channel.GetChunksWritten(), static_cast<std::int32_t>(c.chunks.size()));
            }
        }
}

TEST_F(ChannelsContractFixture, AFailedChunkDropsTheRestOfThePassButCountsIt)
{
    channel.failAtChunk = 2;
    const auto data = Pattern(600);
    std::int32_t accepted = 0;
    ASSERT_EQ(channel.Write(data.data(), 600, accepted), 3);
    // The chunks are 255, 255 and 90 bytes. The second fails and the third is never handed to the
    // device, yet the count reaches 3, so someone waiting for the whole write is not left hanging.
    ASSERT_TRUE(WaitUntil([&] { return channel.GetChunksWritten() == 3 && !channel.IsBusy(); }));
    ASSERT_TRUE(WaitUntil([&] { return channel.failedPasses.load() == 1; }));
    EXPECT_EQ(channel.Written().size(), 2U);
    EXPECT_EQ(host.Get(host.writeFailures), std::vector<std::string> { "ERROR: test chunk\n" });

    // The channel stays usable: the next write goes out.
    ASSERT_EQ(channel.Write(data.data(), 10, accepted), 1);
    // This is chunk 3 of the channel, past the failing number 2, so the failure need not be
    // switched off.
    ASSERT_TRUE(WaitUntil([&] { return channel.Written().size() == 3; }));
    EXPECT_EQ(channel.failedPasses.load(), 1);
}

TEST_F(ChannelsContractFixture, ASharedWriteKeepsItsPlaceAndAFailureDropsItsRestCounted)
{
    const auto data = Pattern(1000);
    const auto file = std::make_shared<const std::string>(data.begin(), data.end());
    std::int32_t accepted = 0;
    // 1000 bytes make three chunks of 255 and one of 235; the small write behind them is the
    // fifth.
    ASSERT_EQ(channel.WriteShared(file, accepted), 4);
    ASSERT_EQ(channel.Write(data.data(), 3, accepted), 1);
    ASSERT_TRUE(WaitUntil([&] { return channel.Written().size() == 5; }));
    EXPECT_EQ(channel.Written().back(), Pattern(3)) << "queued behind the whole file";
    EXPECT_EQ(channel.ChunksQueuedTotal(), 5U);
    ASSERT_TRUE(WaitUntil([&] { return channel.ChunksTakenTotal() == 5; }));

    channel.failAtChunk = 7; // the second chunk of the next file
    ASSERT_EQ(channel.WriteShared(file, accepted), 4);
    ASSERT_TRUE(WaitUntil([&] { return channel.GetChunksWritten() == 4 && !channel.IsBusy(); }));
    EXPECT_EQ(channel.Written().size(), 7U);
    // Five chunks from before plus all four of this file. Only chunks 6 and 7 reached the device,
    // hence seven recorded, but the two dropped ones count as taken.
    EXPECT_EQ(channel.ChunksTakenTotal(), 9U);
    EXPECT_EQ(host.Get(host.writeFailures).size(), 1U);
}

TEST_F(ChannelsContractFixture, StartThreadsIsRefusedWhileTheWriterRuns)
{
    ASSERT_TRUE(WaitUntil([&] { return channel.IsWriterRunning(); }));
    EXPECT_FALSE(channel.StartThreads());
    EXPECT_FALSE(channel.Open(512));
    // The refused calls changed nothing: the channel still writes.
    std::int32_t accepted = 0;
    const auto data = Pattern(3);
    EXPECT_EQ(channel.Write(data.data(), 3, accepted), 1);
    EXPECT_TRUE(WaitUntil([&] { return channel.Written().size() == 1; }));
}

TEST_F(ChannelsContractFixture, CloseStopsBothThreadsAndReleasesEverything)
{
    ASSERT_TRUE(WaitUntil([&] { return channel.IsWriterRunning() && channel.IsReaderRunning(); }));
    EXPECT_TRUE(channel.Close());
    EXPECT_FALSE(channel.IsWriterRunning());
    EXPECT_FALSE(channel.IsReaderRunning());
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.released.load(), 1);
    EXPECT_EQ(channel.ReceiveBufferSize(), 0U);
    std::int32_t accepted = 0;
    EXPECT_EQ(channel.Write(reinterpret_cast<const std::uint8_t*>("x"), 1, accepted), 0);
    EXPECT_EQ(accepted, -1);
    // And it can run again.
    ASSERT_TRUE(channel.Open(512));
    ASSERT_TRUE(channel.StartThreads());
    EXPECT_EQ(channel.Write(reinterpret_cast<const std::uint8_t*>("x"), 1, accepted), 1);
    EXPECT_TRUE(WaitUntil([&] { return channel.Written().size() == 1; }));
}

TEST_F(ChannelsContractFixture, CloseWhileAChunkWaitsEndsQuietly)
{
    DebugCapture debug;
    channel.blockInWrite = true;
    const auto data = Pattern(600);
    std::int32_t accepted = 0;
    ASSERT_EQ(channel.Write(data.data(), 600, accepted), 3);
    // Without this wait Close could come before the writer has entered the chunk, and the case
    // would not be tested.
    ASSERT_TRUE(WaitUntil([&] { return channel.inWrite.load(); }));
    EXPECT_TRUE(channel.Close());
    EXPECT_TRUE(host.Get(host.writeFailures).empty());
    EXPECT_TRUE(debug.Lines().empty());
}

TEST_F(ChannelsContractFixture, TheWriterReportsAFailureWithoutWaitingAndSaysHowFarItGot)
{
    // The recorder never shows a box, as a user who never answers: the writer must go on.
    const auto data = Pattern(600);
    std::int32_t accepted = 0;
    ASSERT_EQ(channel.Write(data.data(), 10, accepted), 1);
    ASSERT_TRUE(WaitUntil([&] { return channel.BytesTakenTotal() == 10; }));
    channel.failAtChunk = 3; // the second chunk of the next write
    ASSERT_EQ(channel.Write(data.data(), 600, accepted), 3);
    ASSERT_TRUE(WaitUntil([&] { return host.Get(host.writeFailures).size() == 1; }));
    // Positions count bytes since the channel started. The first write covers 0 to 10 and the
    // second 10 to 610; its first chunk ends at 265, so the range that failed runs from there to
    // 610.
    EXPECT_EQ(host.Get(host.failureRanges),
        (std::vector<std::pair<std::uint64_t, std::uint64_t>> { { 10 + 255, 610 } }));
    EXPECT_EQ(channel.ProgressOf(10, 610).written, 255U);
    // Done means that nothing more will happen to the range, not that all of it was written.
    EXPECT_TRUE(channel.ProgressOf(10, 610).done);
    EXPECT_EQ(channel.ProgressOf(0, 10).written, 10U);

    ASSERT_EQ(channel.Write(data.data(), 2, accepted), 1);
    ASSERT_TRUE(WaitUntil([&] { return channel.ProgressOf(610, 612).done; }));
    EXPECT_EQ(channel.ProgressOf(610, 612).written, 2U) << "the next write went out";

    // Close drops what waits and says so in the progress of its senders.
    channel.blockInWrite = true;
    ASSERT_EQ(channel.Write(data.data(), 600, accepted), 3);
    ASSERT_TRUE(WaitUntil([&] { return channel.inWrite.load(); }));
    EXPECT_TRUE(channel.Close());
    EXPECT_FALSE(channel.IsWriterRunning());
    EXPECT_TRUE(channel.ProgressOf(612, 1212).done);
    // The held chunk returns success once the stop comes, so its 255 bytes may count as written;
    // the two chunks behind it cannot.
    EXPECT_LT(channel.ProgressOf(612, 1212).written, 600U);
}

TEST_F(ChannelsContractFixture, EachReadBecomesOneBlockInOrder)
{
    channel.Feed({ 1, 2, 3 });
    ASSERT_TRUE(drain.WaitForBytes(3));
    channel.Feed({ 4 });
    ASSERT_TRUE(drain.WaitForBytes(4));
    channel.Feed({ 5, 6 });
    ASSERT_TRUE(drain.WaitForBytes(6));
    EXPECT_EQ(drain.Bytes(), (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(drain.BlockSizes(), (std::vector<std::int32_t> { 3, 1, 2 }));
    // The queue gave one notice for each block, as every block was drained before the next was
    // fed.
    EXPECT_EQ(drain.Notes(), 3);
}

TEST_F(ChannelsContractFixture, WithoutATargetBytesAreHeldUpToTheBufferSizeThenHandedOnTogether)
{
    channel.SetDeliveryTarget(nullptr);
    channel.Feed(Pattern(300));
    channel.Feed(Pattern(300)); // only 212 of these fit into the 512-byte buffer
    channel.Feed(Pattern(5)); // dropped: the buffer is full
    // All three feeds must be stored before the target is set, or a late one would be delivered
    // and change the result.
    ASSERT_TRUE(WaitUntil([&] { return channel.feedsDone.load() == 3; }));
    EXPECT_TRUE(drain.Bytes().empty());
    channel.SetDeliveryTarget(&queue);
    channel.Feed({ 0xAB }); // the first read with a target flushes: buffer is full, 0xAB dropped
    ASSERT_TRUE(drain.WaitForBytes(512));
    std::vector<std::uint8_t> expected = Pattern(300);
    const auto second = Pattern(212);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(drain.Bytes(), expected);
    // The held bytes arrive as one block; the borders between the feeds are lost.
    EXPECT_EQ(drain.BlockSizes(), std::vector<std::int32_t> { 512 });
}

} // namespace
} // namespace ombrel
