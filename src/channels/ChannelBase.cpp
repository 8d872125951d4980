#include "ChannelBase.h"

#include "platform/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <poll.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace ombrel {

/// One queued chunk. The nodes have one fixed size so that the pool serves them from one bucket.
struct CChannelBase::WriteChunkNode {
    WriteChunkNode* next = nullptr;
    std::int32_t length = 0;
    std::uint8_t data[kMaxChunk];
    /// A large write keeps its bytes here instead and goes out kMaxChunk bytes at a time from
    /// `offset`; the node leaves the queue with its last chunk.
    std::shared_ptr<const std::string> large;
    std::size_t offset = 0;

    [[nodiscard]] std::int32_t ChunksLeft() const
    {
        if (!large)
            return 1;
        return static_cast<std::int32_t>((large->size() - offset + kMaxChunk - 1) / kMaxChunk);
    }
};

CChannelBase::CChannelBase(ReceivedBlockQueue& handOffQueue, ReceivedBlockQueue* deliveryTarget)
    : m_queue(handOffQueue)
    , m_deliveryTarget(deliveryTarget)
{
    // Without it an Open could not be cancelled; the channels still open, so a failure to create
    // it only costs that.
    (void)m_openCancel.Create();
}

CChannelBase::~CChannelBase()
{
    // The derived destructors close the channel while their ReleaseDevice still exists; this is
    // only a guard for the threads, which must never outlive the object.
    StopThreads();
}

std::int32_t CChannelBase::Write(std::string_view bytes, std::int32_t& accepted)
{
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(INT32_MAX)));
    return Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), length, accepted);
}

std::int32_t CChannelBase::Write(
    const std::uint8_t* data, std::int32_t length, std::int32_t& accepted)
{
    if (!m_heap) {
        accepted = -1;
        return 0;
    }
    if (length < 0 || data == nullptr)
        length = 0;
    std::int32_t chunks = 0;
    std::int32_t offset = 0;
    bool failed = false;
    // The lock is taken once per batch of chunks. The writer is woken only after the last one, so
    // that the chunks-written count of this write counts all of its chunks.
    constexpr int kChunksPerLock = 1024;
    while (offset < length && !failed) {
        {
            std::lock_guard lock(m_queueMutex);
            for (int i = 0; i < kChunksPerLock && offset < length; ++i) {
                const std::int32_t part = std::min(kMaxChunk, length - offset);
                void* memory = nullptr;
                try {
                    memory = m_heap->allocate(sizeof(WriteChunkNode), alignof(WriteChunkNode));
                } catch (const std::bad_alloc&) {
                    failed = true; // what was queued so far stays queued; accepted says how much
                    break;
                }
                auto* node = new (memory) WriteChunkNode;
                node->length = part;
                std::memcpy(node->data, data + offset, static_cast<std::size_t>(part));
                if (m_queueTail)
                    m_queueTail->next = node;
                else
                    m_queueHead = node;
                m_queueTail = node;
                m_chunksWritten.store(0);
                m_chunksQueuedTotal.fetch_add(1);
                m_bytesQueuedTotal.fetch_add(static_cast<std::uint64_t>(part));
                offset += part;
                ++chunks;
            }
        }
    }
    m_writeEvent.Signal();
    accepted = offset;
    return chunks;
}

std::int32_t CChannelBase::WriteShared(
    std::shared_ptr<const std::string> bytes, std::int32_t& accepted)
{
    if (!m_heap) {
        accepted = -1;
        return 0;
    }
    accepted = 0;
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT32_MAX)) {
        m_writeEvent.Signal();
        return 0;
    }
    const auto length = static_cast<std::int32_t>(bytes->size());
    std::int32_t chunks = 0;
    {
        std::lock_guard lock(m_queueMutex);
        void* memory = nullptr;
        try {
            memory = m_heap->allocate(sizeof(WriteChunkNode), alignof(WriteChunkNode));
        } catch (const std::bad_alloc&) {
            m_writeEvent.Signal();
            return 0;
        }
        auto* node = new (memory) WriteChunkNode;
        node->large = std::move(bytes);
        chunks = node->ChunksLeft();
        if (m_queueTail)
            m_queueTail->next = node;
        else
            m_queueHead = node;
        m_queueTail = node;
        m_chunksWritten.store(0);
        m_chunksQueuedTotal.fetch_add(static_cast<std::uint64_t>(chunks));
        m_bytesQueuedTotal.fetch_add(static_cast<std::uint64_t>(length));
    }
    m_writeEvent.Signal();
    accepted = length;
    return chunks;
}

void CChannelBase::FreeNode(WriteChunkNode* node)
{
    node->~WriteChunkNode();
    m_heap->deallocate(node, sizeof(WriteChunkNode), alignof(WriteChunkNode));
}

bool CChannelBase::IsBusy() const
{
    std::lock_guard lock(m_queueMutex);
    return m_queueHead != nullptr;
}

std::int32_t CChannelBase::GetChunksWritten() const
{
    return m_chunksWritten.load();
}

std::optional<std::chrono::steady_clock::time_point> CChannelBase::HandedOffAt(
    std::uint64_t ticket) const
{
    if (m_chunksTakenTotal.load() < ticket)
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    return Clock::time_point(Clock::duration(m_lastTaken.load()));
}

CChannelBase::Progress CChannelBase::ProgressOf(std::uint64_t from, std::uint64_t to) const
{
    std::lock_guard lock(m_queueMutex);
    const std::uint64_t taken = m_bytesTakenTotal.load();
    std::uint64_t upto = std::min(taken, to);
    for (const auto& [dropFrom, dropTo] : m_dropped) {
        if (dropFrom < to && dropTo > from)
            upto = std::min(upto, std::max(dropFrom, from));
    }
    return { upto > from ? upto - from : 0, taken >= to };
}

bool CChannelBase::WriterBusyOrRunning() const
{
    return m_writerRunning.load() || m_writer.joinable();
}

bool CChannelBase::StartThreads(ReceivedBlockQueue* deliveryTarget)
{
    if (WriterBusyOrRunning() || !IsOpen())
        return false;
    SetDeliveryTarget(deliveryTarget);
    return StartThreadsCommon();
}

bool CChannelBase::StartThreadsCommon()
{
    if (WriterBusyOrRunning())
        return false;
    try {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::pmr::pool_options options;
        options.max_blocks_per_chunk = std::max<std::size_t>(2 * page / sizeof(WriteChunkNode), 8);
        options.largest_required_pool_block = std::max<std::size_t>(m_receiveBufferSize, 4096);
        m_heap = std::make_unique<std::pmr::unsynchronized_pool_resource>(options);
        m_receiveBuffer = static_cast<std::uint8_t*>(
            m_heap->allocate(std::max<std::uint32_t>(m_receiveBufferSize, 1)));
        std::memset(m_receiveBuffer, 0, std::max<std::uint32_t>(m_receiveBufferSize, 1));
    } catch (const std::bad_alloc&) {
        SetLastErrorText("cannot allocate the channel's buffers");
        Close();
        return false;
    }
    m_receiveCount = 0;
    if (!m_writeEvent.Create() || !m_stopEvent.Create()) {
        SetLastErrorText(std::string("eventfd: ") + std::strerror(errno));
        Close();
        return false;
    }
    m_writerEnded.store(false);
    m_readerEnded.store(false);
    m_lossReported.store(false);
    try {
        m_writer = std::thread(&CChannelBase::WriterThreadProc, this);
        m_reader = std::thread(&CChannelBase::ReaderThreadProc, this);
    } catch (const std::system_error& e) {
        SetLastErrorText(std::string("cannot start the channel threads: ") + e.what());
        Close();
        return false;
    }
    return true;
}

void CChannelBase::WriterThreadProc()
{
    m_writerRunning.store(true);
    for (;;) {
        const WaitResult woke
            = WaitFdOrStop(m_writeEvent.Fd(), POLLIN, StopFd(), std::chrono::milliseconds(250));
        if (woke == WaitResult::Stop || woke == WaitResult::Failed)
            break;
        if (woke == WaitResult::Timeout)
            continue;
        // Reset before draining: a Write that comes in during the pass signals again and is
        // picked up by the next pass, so no wake-up is lost.
        m_writeEvent.Reset();
        bool success = true;
        for (;;) {
            const std::uint8_t* piece = nullptr;
            std::int32_t length = 0;
            WriteChunkNode* finished = nullptr; // leaves the queue with this chunk
            {
                std::lock_guard lock(m_queueMutex);
                WriteChunkNode* node = m_queueHead;
                if (!node)
                    break;
                if (node->large) {
                    piece
                        = reinterpret_cast<const std::uint8_t*>(node->large->data()) + node->offset;
                    length = static_cast<std::int32_t>(
                        std::min<std::size_t>(kMaxChunk, node->large->size() - node->offset));
                    node->offset += static_cast<std::size_t>(length);
                    if (node->offset == node->large->size())
                        finished = node;
                } else {
                    piece = node->data;
                    length = node->length;
                    finished = node;
                }
                if (finished) {
                    m_queueHead = finished->next;
                    if (!m_queueHead)
                        m_queueTail = nullptr;
                }
            }
            // The device write runs without the queue lock, so Write and Close on the UI thread
            // never wait for a slow port or an open message box. An unfinished large node stays
            // at the head, and only this thread or a Close after it has ended releases it.
            m_partialWritten = 0;
            if (success)
                success = WriteChunk(piece, length);
            // The last chunk for now: a pause measured from the hand-off (a gateway's wait after
            // its erase command) counts from the moment the bytes have left the port.
            if (success && !StopRequested()) {
                bool queueEmpty = false;
                {
                    std::lock_guard peek(m_queueMutex);
                    queueEmpty = m_queueHead == nullptr;
                }
                if (queueEmpty)
                    WaitOutputDrained();
            }
            // The time first, so that whoever sees the count also sees a time at least this late.
            m_lastTaken.store(std::chrono::steady_clock::now().time_since_epoch().count());
            std::unique_lock lock(m_queueMutex);
            if (finished)
                FreeNode(finished);
            m_chunksWritten.fetch_add(1);
            m_chunksTakenTotal.fetch_add(1);
            if (!success) {
                // The rest of the queue at this moment is dropped unwritten, but still counted.
                const std::uint64_t failedAt = m_bytesTakenTotal.load()
                    + std::min<std::uint64_t>(m_partialWritten, static_cast<std::uint64_t>(length));
                std::uint64_t dropped = static_cast<std::uint64_t>(length);
                while (m_queueHead) {
                    WriteChunkNode* node = m_queueHead;
                    m_queueHead = node->next;
                    const std::int32_t left = node->ChunksLeft();
                    dropped += node->large ? node->large->size() - node->offset
                                           : static_cast<std::uint64_t>(node->length);
                    FreeNode(node);
                    m_chunksWritten.fetch_add(left);
                    m_chunksTakenTotal.fetch_add(static_cast<std::uint64_t>(left));
                }
                m_queueTail = nullptr;
                const std::uint64_t droppedUpTo = m_bytesTakenTotal.fetch_add(dropped) + dropped;
                NoteDropped(failedAt, droppedUpTo);
                lock.unlock();
                // Reported after the drop, so that whoever reads the counts on the report's
                // arrival finds this failure settled; the writer does not wait for the user.
                if (!m_failureText.empty())
                    if (IChannelHost* host = Host())
                        host->ShowWriteFailure(
                            { std::exchange(m_failureText, {}), failedAt, droppedUpTo });
                m_failureText.clear();
                break;
            }
            m_bytesTakenTotal.fetch_add(static_cast<std::uint64_t>(length));
            if (StopRequested())
                break;
        }
        if (!success)
            AfterFailedPass();
    }
    m_writerRunning.store(false);
    {
        std::lock_guard lock(m_endMutex);
        m_writerEnded.store(true);
    }
    m_endCv.notify_all();
}

void CChannelBase::ReaderThreadProc()
{
    m_readerRunning.store(true);
    ReaderLoop();
    m_readerRunning.store(false);
    {
        std::lock_guard lock(m_endMutex);
        m_readerEnded.store(true);
    }
    m_endCv.notify_all();
}

void CChannelBase::StoreReceived(const std::uint8_t* data, std::size_t n)
{
    if (n == 0)
        return;
    const auto size = static_cast<std::uint32_t>(n);
    StoreReceivedBlocks(data, &size, 1);
}

void CChannelBase::StoreReceivedInPieces(
    const std::uint8_t* data, std::size_t n, std::size_t blockSize)
{
    constexpr std::size_t kBatch = 256;
    std::uint32_t sizes[kBatch];
    while (n > 0) {
        std::size_t blocks = 0;
        std::size_t bytes = 0;
        while (blocks < kBatch && bytes < n) {
            const std::size_t piece = std::min(blockSize, n - bytes);
            sizes[blocks++] = static_cast<std::uint32_t>(piece);
            bytes += piece;
        }
        StoreReceivedBlocks(data, sizes, blocks);
        data += bytes;
        n -= bytes;
    }
}

void CChannelBase::WaitForQueueRoom(ReceivedBlockQueue* target)
{
    // A UI thread far behind holds the reader here rather than letting the queue grow. The hold
    // is a fraction of a second of display work, and it bounds the memory of the hand-off.
    constexpr std::size_t kMaxQueuedBytes = 4u << 20;
    if (target && target->QueuedBytes() > kMaxQueuedBytes) {
        ReceiveHeld(true);
        target->WaitForRoom(kMaxQueuedBytes, [this] { return StopRequested(); });
        ReceiveHeld(false);
    }
}

ReceivedBlockQueue::Slab CChannelBase::TakeReadSlab(std::size_t capacity)
{
    if (ReceivedBlockQueue* target = m_deliveryTarget.load())
        return target->TakeEmptySlab(capacity);
    ReceivedBlockQueue::Slab slab;
    slab.bytes.reserve(capacity);
    return slab;
}

void CChannelBase::StoreReceivedSlab(ReceivedBlockQueue::Slab slab)
{
    ReceivedBlockQueue* target = m_deliveryTarget.load();
    WaitForQueueRoom(target);
    {
        std::lock_guard lock(m_receiveMutex);
        if (!m_receiveBuffer)
            return;
        if (target && m_receiveCount == 0) {
            target->QueueSlab(std::move(slab));
            return;
        }
    }
    // Bytes are held back: these join them the copying way.
    StoreReceivedBlocks(slab.bytes.data(), slab.sizes.data(), slab.sizes.size());
}

void CChannelBase::StoreReceivedBlocks(
    const std::uint8_t* data, const std::uint32_t* sizes, std::size_t blocks)
{
    ReceivedBlockQueue* target = m_deliveryTarget.load();
    WaitForQueueRoom(target);
    std::lock_guard lock(m_receiveMutex);
    if (!m_receiveBuffer)
        return;
    std::size_t first = 0;
    // Bytes held while nobody could take them go out joined with the next read, and only what
    // fits the receive buffer is kept; with nothing held each read is handed on as it is.
    while (first < blocks && (m_receiveCount > 0 || target == nullptr)) {
        const std::size_t room = m_receiveBufferSize - m_receiveCount;
        const std::size_t take = std::min<std::size_t>(sizes[first], room);
        std::memcpy(m_receiveBuffer + m_receiveCount, data, take);
        m_receiveCount += static_cast<std::uint32_t>(take);
        data += sizes[first];
        ++first;
        FlushReceived();
    }
    if (first < blocks)
        target->QueueReceivedBlocks(data, sizes + first, blocks - first);
}

void CChannelBase::FlushReceived()
{
    ReceivedBlockQueue* target = m_deliveryTarget.load();
    if (m_receiveCount == 0 || target == nullptr)
        return;
    target->QueueReceivedBlock(m_receiveBuffer, static_cast<std::int32_t>(m_receiveCount));
    m_receiveCount = 0;
}

bool CChannelBase::WaitForCompletion(int answerFd)
{
    return WaitFdOrStop(answerFd, POLLIN, StopFd(), std::chrono::microseconds(-1))
        == WaitResult::Ready;
}

void CChannelBase::ReportWriteFailure(const std::string& text)
{
    DebugOutput(text);
    m_failureText = text;
}

void CChannelBase::NoteDropped(std::uint64_t from, std::uint64_t to)
{
    if (to <= from)
        return;
    constexpr std::size_t kKept = 64;
    m_dropped.emplace_back(from, to);
    if (m_dropped.size() > kKept)
        m_dropped.pop_front();
}

void CChannelBase::ReportConnectionLost(const std::string& text)
{
    if (m_lossReported.exchange(true))
        return;
    if (IChannelHost* host = Host())
        host->ConnectionLost(text);
}

bool CChannelBase::AskUserToContinue(const std::string& text)
{
    IChannelHost* host = Host();
    if (!host)
        return false;
    struct Answer {
        EventFd event;
        std::atomic<bool> yes { false };
    };
    auto answer = std::make_shared<Answer>();
    if (!answer->event.Create())
        return false;
    host->AskContinue(text, [answer](bool yes) {
        answer->yes.store(yes);
        answer->event.Signal();
    });
    m_waitingForUser.store(true);
    const bool answered = WaitForCompletion(answer->event.Fd());
    m_waitingForUser.store(false);
    return answered && answer->yes.load();
}

void CChannelBase::JoinWithin(
    std::thread& thread, const std::atomic<bool>& ended, const char* which)
{
    if (!thread.joinable())
        return;
    {
        std::unique_lock lock(m_endMutex);
        if (!m_endCv.wait_for(lock, m_threadStopLimit, [&] { return ended.load(); }))
            DebugOutput(std::string("ERROR: ") + which + " thread did not stop in time\n");
    }
    // Every wait of both threads watches the stop event, so the join ends soon even after the
    // limit; the thread must not outlive the buffers that Close is about to release.
    thread.join();
}

void CChannelBase::StopThreads()
{
    if (!m_stopEvent.IsValid())
        return;
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping.store(true, std::memory_order_release);
        m_stopEvent.Signal();
    }
    JoinWithin(m_reader, m_readerEnded, "reader");
    JoinWithin(m_writer, m_writerEnded, "writer");
    m_stopEvent.Reset();
    m_stopping.store(false, std::memory_order_release);
}

bool CChannelBase::Close()
{
    StopThreads();
    m_writerRunning.store(false);
    m_readerRunning.store(false);
    ReleaseDevice();
    m_writeEvent.Close();
    m_stopEvent.Close();
    {
        std::lock_guard lock(m_queueMutex);
        // The heap goes as a whole below; only the references of large writes need releasing.
        for (WriteChunkNode* node = m_queueHead; node; node = node->next)
            node->large.reset();
        m_queueHead = nullptr;
        m_queueTail = nullptr;
        // The chunks discarded here will never be taken; the totals agree again for the next Open.
        m_lastTaken.store(std::chrono::steady_clock::now().time_since_epoch().count());
        m_chunksTakenTotal.store(m_chunksQueuedTotal.load());
        NoteDropped(m_bytesTakenTotal.load(), m_bytesQueuedTotal.load());
        m_bytesTakenTotal.store(m_bytesQueuedTotal.load());
    }
    {
        std::lock_guard lock(m_receiveMutex);
        m_receiveBuffer = nullptr;
        m_receiveBufferSize = 0;
        m_receiveCount = 0;
    }
    m_heap.reset();
    ResetAfterClose();
    return true;
}

void CChannelBase::SetSizes(std::uint32_t receiveBufferSize, std::uint32_t readSize)
{
    m_receiveBufferSize = receiveBufferSize;
    m_readSize = readSize;
}

void CChannelBase::ResetChunksWritten()
{
    m_chunksWritten.store(0);
}

void CChannelBase::SetLastErrorText(std::string text)
{
    std::lock_guard lock(m_errorMutex);
    m_lastErrorText = std::move(text);
}

std::string CChannelBase::LastErrorText() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastErrorText;
}

} // namespace ombrel
