#pragma once

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ombrel {

/// The bytes of one read, as handed from a channel's reader thread to the UI thread.
struct ReceivedBlock {
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
};

/// lParam values of the channel-data event posted to the main frame.
inline constexpr int kChannelDataBlockQueued = 0;
inline constexpr int kChannelDataRestartRequest = 1;

/// The received-block queue: a mutex-guarded FIFO through which the reader threads hand received
/// bytes to the UI thread, one notification per block.
///
/// What the main frame does:
/// - At start-up, before any channel runs, install a notifier with SetNotifier. The notifier is
///   called on the producing thread (a channel's reader thread, or the UI thread during a network
///   server wait) after the queue mutex has been released, once per queued block with
///   kChannelDataBlockQueued and once per restart request with kChannelDataRestartRequest. It must
///   only post an event (WM_CHANNEL_DATA, lParam = its argument) to the main frame and return; it
///   must not touch any widget.
/// - On each posted event with lParam 0: when a view exists, TakeOldest() and display the block; an
///   empty result (the queue was cleared meanwhile) means nothing to do.
/// - On lParam 1: stop and start the terminal mode again.
/// - At Stop, after the channel has been closed: Clear().
///
/// Lock order for producers: the channel's receive lock, then this queue's mutex.
class ReceivedBlockQueue {
public:
    using Notifier = std::function<void(int lParam)>;

    ReceivedBlockQueue() = default;
    ReceivedBlockQueue(const ReceivedBlockQueue&) = delete;
    ReceivedBlockQueue& operator=(const ReceivedBlockQueue&) = delete;

    /// The process-wide queue used by the application (tests may build their own instances).
    static ReceivedBlockQueue& Instance();

    /// Replaces the notifier; an empty function stops notifications. Any thread.
    void SetNotifier(Notifier notifier);

    /// Copies count bytes into a new block at the tail and notifies with 0. A negative count, or a
    /// null pointer with a positive count, queues nothing and returns false. Any thread.
    bool QueueReceivedBlock(const std::uint8_t* data, std::int32_t count);

    /// Notifies with 1: the network channel lost its client and asks for a restart.
    void PostRestartRequest();

    /// Removes and returns the oldest block; empty when the queue is empty.
    [[nodiscard]] std::optional<ReceivedBlock> TakeOldest();

    /// Removes the oldest blocks, in order, joined into one: at least one block, further ones
    /// while the total stays within maxBytes. Joining stops after a block that holds a NUL byte,
    /// so a reader of text up to the first NUL sees every block's text as before. Empty when the
    /// queue is empty.
    [[nodiscard]] std::optional<ReceivedBlock> TakeJoined(std::size_t maxBytes);

    /// Discards every queued block.
    void Clear();

    /// Blocks the calling reader while more than maxQueuedBytes wait in the queue, until the UI
    /// thread has taken enough or `stop` returns true (asked every few milliseconds). A reader that
    /// waits here stops reading, so a flooding network peer is slowed by its own flow control
    /// instead of the queue growing without bound.
    void WaitForRoom(std::size_t maxQueuedBytes, const std::function<bool()>& stop);

    [[nodiscard]] std::size_t QueuedBytes() const;

    [[nodiscard]] std::size_t Size() const;

private:
    void Notify(int lParam);

    mutable std::mutex m_mutex;
    std::condition_variable m_roomCv;
    std::deque<ReceivedBlock> m_blocks;
    std::size_t m_queuedBytes = 0;
    std::mutex m_notifierMutex;
    std::shared_ptr<const Notifier> m_notifier;
};

} // namespace ombrel
