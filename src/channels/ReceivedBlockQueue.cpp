#include "ReceivedBlockQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ombrel {

namespace {
// A new slab takes the size of a whole serial read at once, so it never grows in the pool.
constexpr std::size_t kSlabSize = 8192 + 64;
} // namespace

ReceivedBlockQueue& ReceivedBlockQueue::Instance()
{
    static ReceivedBlockQueue queue;
    return queue;
}

// An empty notifier switches notification off. A call already under way holds its own reference,
// so the old notifier may still be running when this returns.
void ReceivedBlockQueue::SetNotifier(Notifier notifier)
{
    std::shared_ptr<const Notifier> next;
    if (notifier)
        next = std::make_shared<const Notifier>(std::move(notifier));
    std::lock_guard lock(m_notifierMutex);
    m_notifier = std::move(next);
}

bool ReceivedBlockQueue::QueueReceivedBlock(const std::uint8_t* data, std::int32_t count)
{
    if (count < 0)
        return false;
    const auto size = static_cast<std::uint32_t>(count);
    return QueueReceivedBlocks(data, &size, 1);
}

bool ReceivedBlockQueue::QueueReceivedBlocks(
    const std::uint8_t* data, const std::uint32_t* sizes, std::size_t blocks)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        if (sizes[i] > static_cast<std::uint32_t>(INT32_MAX))
            return false;
        total += sizes[i];
    }
    if (total > 0 && data == nullptr)
        return false;
    if (blocks == 0)
        return true;
    bool joined = false;
    // While the UI thread has not taken the last read yet, this one joins its slab when it fits:
    // a trickle of small reads behind a busy UI thread then costs its bytes, not a slab each.
    // The copy under the mutex is of one read at most.
    {
        std::lock_guard lock(m_mutex);
        if (!m_inbox.empty()) {
            Slab& last = m_inbox.back();
            if (last.bytes.capacity() - last.bytes.size() >= total) {
                last.bytes.insert(last.bytes.end(), data, data + total);
                last.sizes.insert(last.sizes.end(), sizes, sizes + blocks);
                Account(blocks, total);
                joined = true;
            }
        }
    }
    if (!joined) {
        // A slab of its own: the copy is made before the mutex is taken.
        Slab slab = TakeEmptySlab(std::max(total, kSlabSize));
        if (total > 0)
            slab.bytes.assign(data, data + total);
        slab.sizes.assign(sizes, sizes + blocks);
        std::lock_guard lock(m_mutex);
        m_inbox.push_back(std::move(slab));
        Account(blocks, total);
    }
    Notify(kChannelDataBlockQueued);
    return true;
}

ReceivedBlockQueue::Slab ReceivedBlockQueue::TakeEmptySlab(std::size_t capacity)
{
    Slab slab;
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            slab = std::move(m_pool.back());
            m_pool.pop_back();
            m_pooledBytes -= slab.bytes.capacity();
        }
    }
    if (slab.bytes.capacity() < capacity)
        slab.bytes.reserve(capacity);
    return slab;
}

void ReceivedBlockQueue::QueueSlab(Slab slab)
{
    if (slab.sizes.empty())
        return;
    {
        const std::size_t blocks = slab.sizes.size();
        const std::size_t bytes = slab.bytes.size();
        std::lock_guard lock(m_mutex);
        m_inbox.push_back(std::move(slab));
        Account(blocks, bytes);
    }
    Notify(kChannelDataBlockQueued);
}

void ReceivedBlockQueue::ToPool(std::vector<Slab>& slabs)
{
    // Enough for the reader's hold of queued bytes; what a burst of large reads left is freed.
    constexpr std::size_t kPooledBytes = 8u << 20;
    constexpr std::size_t kPooledSlabs = 4096;
    {
        std::lock_guard lock(m_poolMutex);
        for (Slab& slab : slabs) {
            const std::size_t capacity = slab.bytes.capacity();
            if (m_pool.size() >= kPooledSlabs || m_pooledBytes + capacity > kPooledBytes)
                break;
            slab.bytes.clear();
            slab.sizes.clear();
            m_pooledBytes += capacity;
            m_pool.push_back(std::move(slab));
        }
    }
    slabs.clear();
}

void ReceivedBlockQueue::Account(std::size_t blocks, std::size_t bytes)
{
    m_queuedBytes.fetch_add(bytes);
    m_queuedBlocks.fetch_add(blocks);
}

void ReceivedBlockQueue::Release(std::size_t blocks, std::size_t bytes)
{
    const std::size_t left = m_queuedBytes.fetch_sub(bytes) - bytes;
    m_queuedBlocks.fetch_sub(blocks);
    const std::size_t wanted = m_roomWanted.load();
    if (wanted != SIZE_MAX && left <= wanted) {
        std::lock_guard lock(m_mutex);
        m_roomCv.notify_all();
    }
}

void ReceivedBlockQueue::PostRestartRequest()
{
    Notify(kChannelDataRestartRequest);
}

bool ReceivedBlockQueue::Advance(std::string_view& bytes)
{
    if (m_slab == m_batch.size()) {
        // The batch is used up: take everything queued since in one step. Both vectors keep
        // their capacity, so a steady flood allocates no list memory.
        m_batch.clear();
        m_slab = m_block = m_offset = 0;
        std::lock_guard lock(m_mutex);
        m_batch.swap(m_inbox);
        if (m_batch.empty())
            return false;
    }
    Slab& slab = m_batch[m_slab];
    const std::uint32_t size = slab.sizes[m_block];
    bytes = std::string_view(reinterpret_cast<const char*>(slab.bytes.data()) + m_offset, size);
    m_offset += size;
    ++m_block;
    return true;
}

void ReceivedBlockQueue::FinishSlab()
{
    Slab& slab = m_batch[m_slab];
    Release(slab.sizes.size() - m_releasedBlocks, slab.bytes.size() - m_releasedBytes);
    m_taken.push_back(std::move(slab));
    ++m_slab;
    m_block = m_offset = 0;
    m_releasedBlocks = m_releasedBytes = 0;
}

std::optional<std::string_view> ReceivedBlockQueue::TakeNext()
{
    std::string_view bytes;
    if (!Advance(bytes))
        return std::nullopt;
    m_viewsOut = true;
    // The counts follow slab by slab: one pair of atomic operations per read, not per block.
    if (m_block == m_batch[m_slab].sizes.size())
        FinishSlab();
    return bytes;
}

std::optional<std::string_view> ReceivedBlockQueue::TakeRun(
    std::size_t maxBlocks, std::size_t maxBytes, std::vector<std::uint32_t>& sizes)
{
    sizes.clear();
    std::string_view first;
    if (!Advance(first))
        return std::nullopt;
    sizes.push_back(static_cast<std::uint32_t>(first.size()));
    std::size_t length = first.size();
    const Slab& slab = m_batch[m_slab];
    while (sizes.size() < maxBlocks && m_block < slab.sizes.size()
        && length + slab.sizes[m_block] <= maxBytes) {
        const std::uint32_t size = slab.sizes[m_block++];
        m_offset += size;
        length += size;
        sizes.push_back(size);
    }
    m_viewsOut = true;
    if (m_block == slab.sizes.size())
        FinishSlab();
    return std::string_view(first.data(), length);
}

void ReceivedBlockQueue::ReleaseTaken()
{
    m_viewsOut = false;
    if (!m_taken.empty())
        ToPool(m_taken);
}

std::optional<ReceivedBlock> ReceivedBlockQueue::TakeOldest()
{
    // The block is copied out and accounted at once; views that TakeNext handed out stay valid.
    std::string_view bytes;
    if (!Advance(bytes))
        return std::nullopt;
    ReceivedBlock block;
    block.count = static_cast<std::int32_t>(bytes.size());
    block.bytes.assign(bytes.begin(), bytes.end());
    Release(1, bytes.size());
    ++m_releasedBlocks;
    m_releasedBytes += bytes.size();
    if (m_block == m_batch[m_slab].sizes.size()) {
        FinishSlab();
        if (!m_viewsOut)
            ToPool(m_taken);
    }
    return block;
}

void ReceivedBlockQueue::Clear()
{
    std::vector<Slab> discarded;
    {
        std::lock_guard lock(m_mutex);
        discarded.swap(m_inbox);
        m_queuedBytes.store(0);
        m_queuedBlocks.store(0);
        m_roomCv.notify_all();
    }
    // The slab being handed out may hold a view still in use: it waits for ReleaseTaken.
    if (m_slab < m_batch.size())
        m_taken.push_back(std::move(m_batch[m_slab++]));
    for (; m_slab < m_batch.size(); ++m_slab)
        discarded.push_back(std::move(m_batch[m_slab]));
    m_batch.clear();
    m_slab = m_block = m_offset = 0;
    m_releasedBlocks = m_releasedBytes = 0;
    ToPool(discarded);
    if (!m_viewsOut)
        ToPool(m_taken);
}

// The limit is soft, as it ignores the size of the block to come. stop is called with m_mutex
// held, at least about every 10 ms, and must not call back into functions that lock it.
void ReceivedBlockQueue::WaitForRoom(std::size_t maxQueuedBytes, const std::function<bool()>& stop)
{
    if (m_queuedBytes.load() <= maxQueuedBytes)
        return;
    std::unique_lock lock(m_mutex);
    m_roomWanted.store(maxQueuedBytes);
    while (m_queuedBytes.load() > maxQueuedBytes) {
        if (stop && stop())
            break;
        m_roomCv.wait_for(lock, std::chrono::milliseconds(10));
    }
    m_roomWanted.store(SIZE_MAX);
}

void ReceivedBlockQueue::Notify(int lParam)
{
    std::shared_ptr<const Notifier> notifier;
    {
        std::lock_guard lock(m_notifierMutex);
        notifier = m_notifier;
    }
    // Called without the lock, on the thread that queued, so the notifier may itself call
    // SetNotifier.
    if (notifier)
        (*notifier)(lParam);
}

} // namespace ombrel
