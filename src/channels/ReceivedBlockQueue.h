#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrel {

/// The bytes of one read, as handed from a channel's reader thread to the UI thread.
struct ReceivedBlock {
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
};

/// An allocator whose growth leaves new bytes uninitialised: a reader's buffer is grown to take a
/// read, which fills it.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept { }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// lParam values of the channel-data event the terminal session takes.
inline constexpr int kChannelDataBlockQueued = 0;
inline constexpr int kChannelDataRestartRequest = 1;

/// The received-block queue: a mutex-guarded FIFO through which the reader threads hand received
/// bytes to the UI thread. Every block comes out as it went in, never split; TakeRun hands out
/// neighbours together, with each one's size.
///
/// What the terminal session, which is given the queue, does:
/// - At start-up, before any channel runs, install a notifier with SetNotifier. The notifier is
///   called on the producing thread (a channel's reader thread, or the UI thread during a network
///   server wait) after the queue mutex has been released: once per queueing call with
///   kChannelDataBlockQueued and once per restart request with kChannelDataRestartRequest. It must
///   only wake the UI thread (the session's ThreadWake, carrying its argument as lParam) and
///   return; it must not touch any widget.
/// - On each posted event with lParam 0: take the blocks with TakeNext() and push each through
///   the receive pipeline, then ReleaseTaken(); an empty result (the queue was cleared
///   meanwhile) means nothing to do.
/// - On lParam 1: stop and start the terminal mode again.
/// - At Stop, after the channel has been closed: Clear().
///
/// Producers append under the mutex; the consumer (one thread: TakeNext, TakeOldest, Clear) takes
/// every read queued so far in one step and then hands its blocks out one by one without locking,
/// so a flood costs the two threads one lock per batch, not one per block. The blocks of one
/// queueing call travel together in one pooled buffer (a slab): no buffer and no copy per block.
///
/// Lock order for producers: the channel's receive lock, then this queue's mutex.
class ReceivedBlockQueue {
public:
    using Notifier = std::function<void(int lParam)>;

    /// The blocks of one or more reads: their bytes one after the other, and their sizes.
    struct Slab {
        std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> bytes;
        std::vector<std::uint32_t> sizes;
    };

    ReceivedBlockQueue() = default;
    ReceivedBlockQueue(const ReceivedBlockQueue&) = delete;
    ReceivedBlockQueue& operator=(const ReceivedBlockQueue&) = delete;

    /// The process-wide queue CMainFrame hands to its session (tests build their own instances).
    static ReceivedBlockQueue& Instance();

    /// Replaces the notifier; an empty function stops notifications. Any thread.
    void SetNotifier(Notifier notifier);

    /// Copies count bytes into a new block at the tail and notifies with 0. A negative count, or a
    /// null pointer with a positive count, queues nothing and returns false. Any thread.
    bool QueueReceivedBlock(const std::uint8_t* data, std::int32_t count);

    /// Queues several blocks under one lock with one notification: the n bytes at data, cut at the
    /// given sizes, in order (the sizes add up to n; a size of 0 queues an empty block). Any
    /// thread.
    bool QueueReceivedBlocks(
        const std::uint8_t* data, const std::uint32_t* sizes, std::size_t blocks);

    /// An empty slab with room for `capacity` bytes, from the pool: a reader reads into it and
    /// hands it to QueueSlab, so that a large read is never copied. Any thread.
    [[nodiscard]] Slab TakeEmptySlab(std::size_t capacity);

    /// Queues the slab's blocks as they are (its sizes add up to its bytes) and notifies with 0.
    /// Any thread.
    void QueueSlab(Slab slab);

    /// Notifies with 1: the network channel lost its client and asks for a restart.
    void PostRestartRequest();

    /// The oldest block's bytes, removed from the queue; empty when the queue is empty. The view
    /// stays valid until ReleaseTaken, also across a Clear and a nested TakeNext, so a listener
    /// that stops the terminal while it handles the block still reads its bytes. Consumer thread.
    [[nodiscard]] std::optional<std::string_view> TakeNext();

    /// Like TakeNext, but up to maxBlocks blocks and maxBytes bytes at once (the first block
    /// whatever its size), as many as were queued into the same buffer: their bytes lie one after
    /// the other, so they come as one view, and `sizes` is given each block's size (a stage that
    /// shows blocks alike in one step takes them so).
    [[nodiscard]] std::optional<std::string_view> TakeRun(
        std::size_t maxBlocks, std::size_t maxBytes, std::vector<std::uint32_t>& sizes);

    /// The buffers of the blocks handed out by TakeNext or TakeRun go back to the pool: no view of
    /// them may be in use any more. Consumer thread.
    void ReleaseTaken();

    /// Removes and returns the oldest block as a copy of its own; empty when the queue is empty.
    /// Consumer thread.
    [[nodiscard]] std::optional<ReceivedBlock> TakeOldest();

    /// Discards every queued block. Consumer thread.
    void Clear();

    /// Blocks the calling reader while more than maxQueuedBytes wait in the queue, until the UI
    /// thread has taken enough or `stop` returns true (asked every few milliseconds). A reader that
    /// waits here stops reading, so a flooding network peer is slowed by its own flow control
    /// instead of the queue growing without bound.
    void WaitForRoom(std::size_t maxQueuedBytes, const std::function<bool()>& stop);

    /// Bytes of the blocks not yet taken. Any thread.
    [[nodiscard]] std::size_t QueuedBytes() const { return m_queuedBytes.load(); }

    /// Blocks not yet taken. Any thread.
    [[nodiscard]] std::size_t Size() const { return m_queuedBlocks.load(); }

private:
    void Notify(int lParam);
    void Account(std::size_t blocks, std::size_t bytes);
    void Release(std::size_t blocks, std::size_t bytes);
    /// Moves on to the next block; false when none is queued. Consumer thread.
    bool Advance(std::string_view& bytes);
    /// The slab at m_slab is handed out whole: its rest is accounted, it waits in m_taken.
    void FinishSlab();
    /// Gives slabs back to the pool (or frees them when the pool is full).
    void ToPool(std::vector<Slab>& slabs);

    // Producer side, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_roomCv;
    std::vector<Slab> m_inbox;

    // Consumer side: a batch of slabs taken from the inbox, handed out from m_slab, block
    // m_block (whose bytes start at m_offset) on; of m_slab, m_releasedBlocks blocks with
    // m_releasedBytes bytes are accounted already (TakeOldest accounts each block at once).
    std::vector<Slab> m_batch;
    std::size_t m_slab = 0;
    std::size_t m_block = 0;
    std::size_t m_offset = 0;
    std::size_t m_releasedBlocks = 0;
    std::size_t m_releasedBytes = 0;
    std::vector<Slab> m_taken; ///< slabs handed out by TakeNext, kept until ReleaseTaken
    bool m_viewsOut = false; ///< TakeNext handed out views since the last ReleaseTaken

    std::atomic<std::size_t> m_queuedBytes { 0 };
    std::atomic<std::size_t> m_queuedBlocks { 0 };
    /// While a producer waits for room: the queued bytes it waits for; SIZE_MAX while none waits.
    std::atomic<std::size_t> m_roomWanted { SIZE_MAX };

    // Slabs of handled blocks, for the producers to fill again.
    std::mutex m_poolMutex;
    std::vector<Slab> m_pool;
    std::size_t m_pooledBytes = 0; ///< capacity held by m_pool

    std::mutex m_notifierMutex;
    std::shared_ptr<const Notifier> m_notifier;
};

} // namespace ombrel
