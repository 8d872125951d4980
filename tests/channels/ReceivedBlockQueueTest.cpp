/*
 * Checks the queue that carries received bytes from a reader thread to the consumer that handles
 * them. Blocks go in singly, as a batch cut by a list of sizes, or as a slab filled in place; they
 * come out with their own byte vector, as views, or as runs of joined blocks. The tests follow
 * order, block boundaries and the Size and QueuedBytes counts across these routes. Views stay
 * readable until ReleaseTaken, and a reader over its byte budget is held in WaitForRoom until
 * enough is taken or it is told to stop.
 */
#include "channels/ReceivedBlockQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ombrel {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(ChannelsReceivedBlockQueue, BlocksComeOutOldestFirstWithOneNotificationEach)
{
    ReceivedBlockQueue queue;
    std::vector<int> notes;
    queue.SetNotifier([&](int lParam) { notes.push_back(lParam); });

    const auto a = Bytes({ 1, 2, 3 });
    const auto b = Bytes({ 0, 0xFF });
    const auto c = Bytes({ 13 });
    ASSERT_TRUE(queue.QueueReceivedBlock(a.data(), 3));
    ASSERT_TRUE(queue.QueueReceivedBlock(b.data(), 2));
    ASSERT_TRUE(queue.QueueReceivedBlock(c.data(), 1));
    // The notifier has run once per block by the time the calls return. The value 0 announces
    // data; a restart request sends 1.
    EXPECT_EQ(notes, (std::vector<int> { 0, 0, 0 }));

    for (const auto* expected : { &a, &b, &c }) {
        auto block = queue.TakeOldest();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->count, static_cast<std::int32_t>(expected->size()));
        EXPECT_EQ(block->bytes, *expected);
    }
    EXPECT_FALSE(queue.TakeOldest());
}

TEST(ChannelsReceivedBlockQueue, ABatchKeepsEveryBlockApartWithOneNotification)
{
    ReceivedBlockQueue queue;
    int notes = 0;
    queue.SetNotifier([&](int) { ++notes; });
    const auto bytes = Bytes({ 'a', 'b', 'c', 0, 'd', 'e', 'f' });
    // The sizes cut the seven bytes in order into ab, an empty block, c with a zero byte, and def.
    // They add up to 7, since the call gets no other length for the buffer.
    const std::uint32_t sizes[] = { 2, 0, 2, 3 };
    ASSERT_TRUE(queue.QueueReceivedBlocks(bytes.data(), sizes, 4));
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(queue.Size(), 4U);
    EXPECT_EQ(queue.QueuedBytes(), 7U);

    // Blocks queued while a batch is being handed out come after it.
    EXPECT_EQ(queue.TakeOldest()->bytes, Bytes({ 'a', 'b' }));
    const auto late = Bytes({ 'g' });
    ASSERT_TRUE(queue.QueueReceivedBlock(late.data(), 1));
    // The empty block still takes its turn with count 0, so a false result from TakeOldest means
    // an empty queue, not an empty block.
    EXPECT_EQ(queue.TakeOldest()->count, 0);
    EXPECT_EQ(queue.TakeOldest()->bytes, Bytes({ 'c', 0 }));
    EXPECT_EQ(queue.TakeOldest()->bytes, Bytes({ 'd', 'e', 'f' }));
    EXPECT_EQ(queue.TakeOldest()->bytes, Bytes({ 'g' }));
    EXPECT_FALSE(queue.TakeOldest());
    EXPECT_EQ(queue.Size(), 0U);
    EXPECT_EQ(queue.QueuedBytes(), 0U);

    const std::uint32_t tooMany[] = { 2, 9 };
    EXPECT_FALSE(queue.QueueReceivedBlocks(nullptr, tooMany, 2));
    EXPECT_EQ(notes, 2);
}

TEST(ChannelsReceivedBlockQueue, AReadersSlabIsQueuedAsItIsAndRunsKeepTheBlocksSizes)
{
    ReceivedBlockQueue queue;
    int notes = 0;
    queue.SetNotifier([&](int) { ++notes; });
    ReceivedBlockQueue::Slab slab = queue.TakeEmptySlab(64);
    EXPECT_GE(slab.bytes.capacity(), 64U);
    EXPECT_TRUE(slab.bytes.empty());
    const std::string text = "abcdefg";
    slab.bytes.assign(text.begin(), text.end());
    slab.sizes = { 3, 4 };
    // Moving a vector keeps its storage, so this address still names the bytes if the queue passes
    // the slab on without copying.
    const std::uint8_t* where = slab.bytes.data();
    queue.QueueSlab(std::move(slab));
    queue.QueueSlab(queue.TakeEmptySlab(8)); // no blocks: nothing queued, nobody woken
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(queue.Size(), 2U);
    EXPECT_EQ(queue.QueuedBytes(), 7U);

    // A small read behind it joins the slab while it waits, as it joins any; a run stops at
    // its byte limit.
    const auto late = Bytes({ 'h' });
    ASSERT_TRUE(queue.QueueReceivedBlock(late.data(), 1));
    std::vector<std::uint32_t> sizes;
    // The limit of 7 is met exactly by 3 + 4 bytes; h would make 8, so it stays for the next run.
    // A run overwrites the sizes vector, as the single 1 from the next call shows.
    const auto run = queue.TakeRun(16, 7, sizes);
    ASSERT_TRUE(run);
    EXPECT_EQ(*run, "abcdefg");
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(run->data()), where) << "not copied";
    EXPECT_EQ(sizes, (std::vector<std::uint32_t> { 3, 4 }));
    const auto last = queue.TakeRun(16, SIZE_MAX, sizes);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, "h");
    EXPECT_EQ(sizes, (std::vector<std::uint32_t> { 1 }));
    EXPECT_FALSE(queue.TakeRun(16, SIZE_MAX, sizes));
    queue.ReleaseTaken();
    EXPECT_EQ(queue.Size(), 0U);
    EXPECT_EQ(queue.QueuedBytes(), 0U);
}

TEST(ChannelsReceivedBlockQueue, ReaderWaitsForRoomUntilTakenOrStopped)
{
    ReceivedBlockQueue queue;
    const std::vector<std::uint8_t> block(1000, 'x');
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.QueueReceivedBlock(block.data(), 1000));
    EXPECT_EQ(queue.QueuedBytes(), 3000u);

    std::atomic<bool> released { false };
    std::thread reader([&] {
        // The three blocks make 3000 bytes against a budget of 1500. Taking one leaves 2000, still
        // over; taking the second leaves 1000 and lets the reader go.
        queue.WaitForRoom(1500, {});
        released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(released.load()) << "over the budget the reader waits";
    (void)queue.TakeOldest();
    (void)queue.TakeOldest();
    reader.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(queue.QueuedBytes(), 1000u);

    // A stopping channel never stays in the wait.
    std::atomic<bool> stop { false };
    // With 1000 bytes left, a budget of 10 and nobody taking, the stop check alone can end this
    // wait. Setting the flag does not wake the queue, so the wait has to look at the check again
    // by itself.
    std::thread stopped([&] { queue.WaitForRoom(10, [&] { return stop.load(); }); });
    stop = true;
    stopped.join();
    queue.Clear();
    EXPECT_EQ(queue.QueuedBytes(), 0u);
}

TEST(ChannelsReceivedBlockQueue, CopiesTheBytesAtOnce)
{
    ReceivedBlockQueue queue;
    std::vector<std::uint8_t> buffer = Bytes({ 'a', 'b' });
    ASSERT_TRUE(queue.QueueReceivedBlock(buffer.data(), 2));
    buffer[0] = 'x';
    EXPECT_EQ(queue.TakeOldest()->bytes, Bytes({ 'a', 'b' }));
}

TEST(ChannelsReceivedBlockQueue, EmptyBlockIsQueuedBadCountsAreRefused)
{
    ReceivedBlockQueue queue;
    int notes = 0;
    queue.SetNotifier([&](int) { ++notes; });
    const std::uint8_t byte = 7;
    EXPECT_FALSE(queue.QueueReceivedBlock(&byte, -1));
    EXPECT_FALSE(queue.QueueReceivedBlock(nullptr, 5));
    EXPECT_EQ(notes, 0);
    EXPECT_TRUE(queue.QueueReceivedBlock(nullptr, 0));
    auto block = queue.TakeOldest();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->count, 0);
    EXPECT_TRUE(block->bytes.empty());
}

TEST(ChannelsReceivedBlockQueue, RestartRequestNotifiesWithOneAndQueuesNothing)
{
    ReceivedBlockQueue queue;
    std::vector<int> notes;
    queue.SetNotifier([&](int lParam) { notes.push_back(lParam); });
    // A restart request travels through the notifier alone, so no block is left behind for the
    // consumer to mistake for input.
    queue.PostRestartRequest();
    EXPECT_EQ(notes, (std::vector<int> { 1 }));
    EXPECT_EQ(queue.Size(), 0U);
}

TEST(ChannelsReceivedBlockQueue, ClearLeavesNothingForPendingNotifications)
{
    ReceivedBlockQueue queue;
    const auto a = Bytes({ 1 });
    ASSERT_TRUE(queue.QueueReceivedBlock(a.data(), 1));
    ASSERT_TRUE(queue.QueueReceivedBlock(a.data(), 1));
    queue.Clear();
    EXPECT_FALSE(queue.TakeOldest());

    // Also the rest of a batch that is being handed out.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.QueueReceivedBlock(a.data(), 1));
    // Taking one block starts the hand-out, with two of its batch still to come; the block queued
    // next arrives behind them. Clear has to drop both the rest of that batch and the newcomer.
    ASSERT_TRUE(queue.TakeOldest());
    ASSERT_TRUE(queue.QueueReceivedBlock(a.data(), 1));
    queue.Clear();
    EXPECT_FALSE(queue.TakeOldest());
    EXPECT_EQ(queue.Size(), 0U);
}

TEST(ChannelsReceivedBlockQueue, TakenViewsLastUntilReleasedAndCountsStayExact)
{
    ReceivedBlockQueue queue;
    const std::string first = "abcdefgh";
    const std::uint32_t sizes[] = { 3, 0, 5 };
    ASSERT_TRUE(
        queue.QueueReceivedBlocks(reinterpret_cast<const std::uint8_t*>(first.data()), sizes, 3));
    const auto a = queue.TakeNext();
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, "abc");
    // The two ways of taking may be mixed; the counts come out even (TakeNext counts a read's
    // blocks when its last one is taken).
    EXPECT_EQ(queue.TakeOldest()->count, 0);
    const auto b = queue.TakeNext();
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, "defgh");
    EXPECT_EQ(queue.Size(), 0U);
    EXPECT_EQ(queue.QueuedBytes(), 0U);

    // A listener that stops the terminal (Clear) while it handles a block, and data that comes
    // in meanwhile, must not touch the bytes it is reading: the buffers wait for ReleaseTaken.
    const std::string second = "12345678";
    const std::uint32_t halves[] = { 4, 4 };
    ASSERT_TRUE(
        queue.QueueReceivedBlocks(reinterpret_cast<const std::uint8_t*>(second.data()), halves, 2));
    const auto c = queue.TakeNext();
    queue.Clear();
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(queue.QueueReceivedBlocks(
            reinterpret_cast<const std::uint8_t*>("zzzzzzzz"), halves, 2));
    // Even draining the queue leaves a, b and c readable. They last until ReleaseTaken, so the
    // comparisons must stand before it.
    while (queue.TakeNext()) { }
    EXPECT_EQ(*a, "abc");
    EXPECT_EQ(*b, "defgh");
    EXPECT_EQ(*c, "1234");
    queue.ReleaseTaken();
    EXPECT_EQ(queue.Size(), 0U);
    EXPECT_EQ(queue.QueuedBytes(), 0U);
}

TEST(ChannelsReceivedBlockQueue, ProducerAndConsumerThreadsKeepOrder)
{
    ReceivedBlockQueue queue;
    std::atomic<int> notes { 0 };
    queue.SetNotifier([&](int) { notes.fetch_add(1); });
    constexpr int kBlocks = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kBlocks; ++i) {
            // The block carries its own number, low byte first: 300 becomes 44 and 1, and the
            // consumer rebuilds 44 | 256 = 300. Two bytes are enough as 20000 is below 65536.
            const std::uint8_t bytes[2]
                = { static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8) };
            ASSERT_TRUE(queue.QueueReceivedBlock(bytes, 2));
        }
    });
    int next = 0;
    while (next < kBlocks) {
        auto block = queue.TakeOldest();
        // An empty queue here means that the producer is behind, not that the data has ended, so
        // the loop counts blocks instead of stopping.
        if (!block) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(block->bytes.size(), 2U);
        ASSERT_EQ(block->bytes[0] | (block->bytes[1] << 8), next);
        ++next;
    }
    producer.join();
    // Read after the join, because the last block can be taken before its notification has been
    // counted.
    EXPECT_EQ(notes.load(), kBlocks);
}

} // namespace
} // namespace ombrel
