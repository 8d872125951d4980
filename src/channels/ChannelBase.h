#pragma once

#include "channels/IChannelHost.h"
#include "channels/IModemLines.h"
#include "channels/PosixWait.h"
#include "channels/ReceivedBlockQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace ombrel {

/// The contract that CSerialChannel, CNetChannel, CUsbChannel and CRemoteSerialChannel share: the
/// write queue of chunks of at most 255 bytes with its writer thread, the reader thread with the
/// receive buffer, the private heap and the shutdown order. A derived class adds how the device is
/// opened (its Open), how one chunk goes out (WriteChunk), how the reader reads (ReaderLoop) and
/// how the device is released (ReleaseDevice).
///
/// What the terminal session does (on the UI thread; a background open runs Open on a thread of
/// its own): Open, then StartThreads (the session reports a false result of either); any number
/// of Write, IsBusy, GetChunksWritten; at Stop and before a reconnect try, when IsOpen() is true,
/// Close. SessionChannels owns one object of each channel class for the session's whole life and
/// calls SetHost on each before the first Open.
class CChannelBase {
public:
    /// Largest number of bytes in one queued chunk.
    static constexpr std::int32_t kMaxChunk = 255;

    virtual ~CChannelBase();
    CChannelBase(const CChannelBase&) = delete;
    CChannelBase& operator=(const CChannelBase&) = delete;

    /// The host that shows messages and questions; may be null. Set before Open.
    void SetHost(IChannelHost* host) { m_host.store(host); }

    /// Queues the bytes as chunks of at most 255 bytes and wakes the writer. Returns the number of
    /// chunks queued; accepted receives the number of bytes queued, or -1 (and the result is 0)
    /// while the threads have not been started.
    std::int32_t Write(const std::uint8_t* data, std::int32_t length, std::int32_t& accepted);
    std::int32_t Write(std::string_view bytes, std::int32_t& accepted);
    /// Write for a large buffer (a file): the same chunks and counts, but the queue keeps the
    /// buffer instead of a copy per chunk, so queueing costs the same for any size.
    std::int32_t WriteShared(std::shared_ptr<const std::string> bytes, std::int32_t& accepted);

    /// Chunks are waiting in the write queue.
    [[nodiscard]] bool IsBusy() const;

    /// Chunks the writer took off the queue since the last chunk was queued (written or dropped).
    [[nodiscard]] std::int32_t GetChunksWritten() const;

    /// Chunks queued, and chunks taken off the queue (written or dropped), over the object's
    /// life; both only grow, so a sender can follow its own chunks through the queue. Close counts
    /// the chunks it discards as taken.
    [[nodiscard]] std::uint64_t ChunksQueuedTotal() const { return m_chunksQueuedTotal.load(); }
    [[nodiscard]] std::uint64_t ChunksTakenTotal() const { return m_chunksTakenTotal.load(); }
    /// When the writer had taken every chunk up to the ChunksQueuedTotal() value `ticket` (handed
    /// to the device, or dropped after a failure or by Close); empty while some are still
    /// waiting or being written. Any thread.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> HandedOffAt(
        std::uint64_t ticket) const;

    /// Bytes queued, and bytes taken off the queue (written or dropped), over the object's life;
    /// a sender notes BytesQueuedTotal() before its Write to follow its bytes out.
    [[nodiscard]] std::uint64_t BytesQueuedTotal() const { return m_bytesQueuedTotal.load(); }
    [[nodiscard]] std::uint64_t BytesTakenTotal() const { return m_bytesTakenTotal.load(); }
    /// How far the bytes [from, to) of that count have gone: `written` of them reached the device
    /// (always a prefix: after a failure the rest was dropped), `done` once none is left waiting.
    struct Progress {
        std::uint64_t written = 0;
        bool done = false;
    };
    [[nodiscard]] Progress ProgressOf(std::uint64_t from, std::uint64_t to) const;
    /// The writer waits for the user's answer to its question (a blocked network peer).
    [[nodiscard]] bool WriterWaitsForUser() const { return m_waitingForUser.load(); }

    /// Stops both threads, releases the device, the events, the queue and the private heap.
    /// Always true; safe on a closed object.
    bool Close();

    [[nodiscard]] virtual bool IsOpen() const = 0;

    /// The modem lines and BREAK of the channel; null when it has none (network, USB printer).
    virtual IModemLines* ModemLineControl() { return nullptr; }

    /// Starts the writer and reader threads of an open channel; received blocks go to
    /// deliveryTarget while it is not null (the same for every kind of channel). False, changing
    /// nothing, when the channel is not open or a writer still runs.
    bool StartThreads(ReceivedBlockQueue* deliveryTarget);

    /// Whether the reader may hand data on, and to which queue: null keeps received bytes in the
    /// receive buffer (up to its size) until a target is set again. Any thread.
    void SetDeliveryTarget(ReceivedBlockQueue* target) { m_deliveryTarget.store(target); }

    /// Prompt hand-off: a block that is not full goes to the queue as soon as nothing more is
    /// waiting, instead of after the line's quiet time. A block protocol that answers each block
    /// with one byte runs at the line's pace then, not at one block per quiet time. Any thread.
    void SetPromptHandOff(bool on) { m_promptHandOff.store(on); }
    [[nodiscard]] bool PromptHandOff() const { return m_promptHandOff.load(); }

    /// A readable reason for the last failed Open (device path and system error), for the
    /// session's failure report, its stderr note or a reconnect's status line; empty after a
    /// successful Open.
    [[nodiscard]] std::string LastErrorText() const;

    /// An Open may run on a thread of its own (a peer that answers late must not hold the window):
    /// CancelOpen, from any thread, ends its waits at once and it returns false with the reason
    /// "cancelled". ResetOpenCancel arms the next Open; call it before that Open begins.
    void CancelOpen() const { m_openCancel.Signal(); }
    void ResetOpenCancel() const { m_openCancel.Reset(); }
    [[nodiscard]] bool OpenCancelled() const { return m_openCancel.IsSignalled(); }

    [[nodiscard]] bool IsWriterRunning() const { return m_writerRunning.load(); }
    [[nodiscard]] bool IsReaderRunning() const { return m_readerRunning.load(); }
    [[nodiscard]] std::uint32_t ReceiveBufferSize() const { return m_receiveBufferSize; }
    [[nodiscard]] std::uint32_t ReadSize() const { return m_readSize; }

protected:
    CChannelBase(ReceivedBlockQueue& handOffQueue, ReceivedBlockQueue* deliveryTarget);

    /// The common part of StartThreads: heap, receive buffer, events, writer then reader thread.
    [[nodiscard]] bool StartThreadsCommon();

    /// Reader thread body, class-specific; returns when StopFd() is signalled.
    virtual void ReaderLoop() = 0;
    /// Writes one chunk; false after the failure has been reported (ReportWriteFailure).
    virtual bool WriteChunk(const std::uint8_t* data, std::int32_t length) = 0;
    /// Called by the writer after a pass in which a chunk failed (serial: purge the port).
    virtual void AfterFailedPass() { }
    /// Writer thread, after the last queued chunk: returns once the device has sent what it was
    /// given (serial: the output queue is empty), or at Stop or the write timeout.
    virtual void WaitOutputDrained() { }
    /// Closes the device handle or the sockets (Close step 3).
    virtual void ReleaseDevice() = 0;
    /// Class extras of Close, after the heap is gone.
    virtual void ResetAfterClose() { }
    /// Reader thread: the receive queue is full and the reader waits for room (true), or has room
    /// again (false). The serial channel's DTR handshake answers it.
    virtual void ReceiveHeld(bool /*held*/) { }

    /// Reader thread: appends n bytes to the receive buffer (dropping what does not fit) and
    /// flushes it to the delivery target when one is set.
    void StoreReceived(const std::uint8_t* data, std::size_t n);
    /// Reader thread: StoreReceived for each of several reads at once, the n bytes at data cut at
    /// the given sizes, with one lock of the receive buffer and one of the hand-off queue.
    void StoreReceivedBlocks(
        const std::uint8_t* data, const std::uint32_t* sizes, std::size_t blocks);
    /// Reader thread: waits while the delivery target holds too much (see StoreReceivedBlocks).
    void WaitForQueueRoom(ReceivedBlockQueue* target);
    /// Reader thread: a buffer to read into, pooled by the delivery target when there is one.
    ReceivedBlockQueue::Slab TakeReadSlab(std::size_t capacity);
    /// Reader thread: StoreReceivedBlocks for the blocks read into `slab`, which go to the
    /// delivery target as they are, without a copy, unless bytes are held back before them.
    void StoreReceivedSlab(ReceivedBlockQueue::Slab slab);
    /// Reader thread: StoreReceivedBlocks for n bytes read from a stream, cut into reads of at
    /// most blockSize bytes (the last one shorter).
    void StoreReceivedInPieces(const std::uint8_t* data, std::size_t n, std::size_t blockSize);

    /// Writer thread: writes text to the debug output and keeps it for the failure report that
    /// follows once the rest of the queue is dropped (the writer never waits for the user).
    void ReportWriteFailure(const std::string& text);
    /// Writer thread, before a WriteChunk returns false: the first n bytes of the chunk went out.
    void NotePartialWrite(std::size_t n) { m_partialWritten = n; }
    /// Reader thread: tells the host the connection is gone, the first time per Start only.
    void ReportConnectionLost(const std::string& text);

    /// Writer thread: asks the host a Yes/No question; false for No, no host, or a stop.
    [[nodiscard]] bool AskUserToContinue(const std::string& text);

    [[nodiscard]] int StopFd() const { return m_stopEvent.Fd(); }
    /// Readable once CancelOpen was called: the waits of Open watch it.
    [[nodiscard]] int OpenCancelFd() const { return m_openCancel.Fd(); }
    [[nodiscard]] bool StopRequested() const { return m_stopping.load(std::memory_order_acquire); }
    [[nodiscard]] IChannelHost* Host() const { return m_host.load(); }
    [[nodiscard]] ReceivedBlockQueue& HandOffQueue() const { return m_queue; }
    [[nodiscard]] bool WriterBusyOrRunning() const;

    void SetLastErrorText(std::string text);
    void SetSizes(std::uint32_t receiveBufferSize, std::uint32_t readSize);
    void ResetChunksWritten();

    /// Reader/writer wait limits of StopThreads.
    std::chrono::milliseconds m_threadStopLimit { 2500 };
    /// Write timeout in seconds (Open replaces it).
    std::uint32_t m_writeTimeout = 5;

private:
    struct WriteChunkNode;

    void StopThreads();
    void FreeNode(WriteChunkNode* node);
    void WriterThreadProc();
    void ReaderThreadProc();
    void FlushReceived();
    /// Under m_queueMutex: the bytes [from, to) of the queued count were dropped unwritten.
    void NoteDropped(std::uint64_t from, std::uint64_t to);
    bool WaitForCompletion(int answerFd);
    void JoinWithin(std::thread& thread, const std::atomic<bool>& ended, const char* which);

    ReceivedBlockQueue& m_queue;
    std::atomic<ReceivedBlockQueue*> m_deliveryTarget;
    std::atomic<IChannelHost*> m_host { nullptr };

    // Write queue: guarded by m_queueMutex, as are m_chunksWritten and node (de)allocation.
    mutable std::mutex m_queueMutex;
    WriteChunkNode* m_queueHead = nullptr;
    WriteChunkNode* m_queueTail = nullptr;
    std::atomic<std::int32_t> m_chunksWritten { 0 };
    std::atomic<std::uint64_t> m_chunksQueuedTotal { 0 };
    std::atomic<std::uint64_t> m_chunksTakenTotal { 0 };
    std::atomic<std::chrono::steady_clock::rep> m_lastTaken { 0 }; ///< steady clock ticks
    std::atomic<std::uint64_t> m_bytesQueuedTotal { 0 };
    std::atomic<std::uint64_t> m_bytesTakenTotal { 0 };
    /// Ranges of that count dropped unwritten (after a failure, by Close), oldest first; a few
    /// are enough for the senders that still follow their bytes.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> m_dropped;
    std::string m_failureText; ///< writer thread: the failure of the chunk being written
    std::size_t m_partialWritten = 0; ///< writer thread
    std::atomic<bool> m_waitingForUser { false };

    std::thread m_writer;
    std::thread m_reader;
    std::atomic<bool> m_promptHandOff { false };
    std::atomic<bool> m_writerRunning { false };
    std::atomic<bool> m_readerRunning { false };
    std::atomic<bool> m_writerEnded { false };
    std::atomic<bool> m_readerEnded { false };
    std::mutex m_endMutex;
    std::condition_variable m_endCv;

    EventFd m_writeEvent;
    EventFd m_stopEvent;
    EventFd m_openCancel;
    // Set together with the stop event, so that hot loops can test it without a system call.
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_lossReported { false };

    // The private heap: every queued chunk and the receive buffer come from it; Close releases it
    // as a whole. Allocations are made under m_queueMutex (chunks) or before the threads start.
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> m_heap;

    // Receive buffer: reader thread only, under m_receiveMutex.
    std::mutex m_receiveMutex;
    std::uint8_t* m_receiveBuffer = nullptr;
    std::uint32_t m_receiveBufferSize = 0;
    std::uint32_t m_receiveCount = 0;
    std::uint32_t m_readSize = 64;

    mutable std::mutex m_errorMutex;
    std::string m_lastErrorText;
};

} // namespace ombrel
