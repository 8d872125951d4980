#include "ReceivedBlockQueue.h"

#include <chrono>
#include <utility>

namespace ombrel {

ReceivedBlockQueue& ReceivedBlockQueue::Instance()
{
    static ReceivedBlockQueue queue;
    return queue;
}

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
    // The copies are made before the mutex is taken so that the UI thread never waits for them.
    std::vector<ReceivedBlock> made(blocks);
    {
        std::lock_guard lock(m_poolMutex);
        for (std::size_t i = 0; i < blocks && !m_pool.empty(); ++i) {
            made[i].bytes = std::move(m_pool.back());
            m_pool.pop_back();
        }
    }
    const std::uint8_t* at = data;
    for (std::size_t i = 0; i < blocks; ++i) {
        made[i].count = static_cast<std::int32_t>(sizes[i]);
        made[i].bytes.assign(at, at + sizes[i]);
        at += sizes[i];
    }
    {
        std::lock_guard lock(m_mutex);
        for (auto& block : made)
            m_inbox.push_back(std::move(block));
        Account(blocks, total);
    }
    Notify(kChannelDataBlockQueued);
    return true;
}

void ReceivedBlockQueue::Recycle(ReceivedBlock&& block)
{
    // A few thousand read-sized buffers cover a flood; larger ones are not kept.
    constexpr std::size_t kPooled = 4096;
    constexpr std::size_t kLargest = 8192;
    if (block.bytes.capacity() == 0 || block.bytes.capacity() > kLargest)
        return;
    block.bytes.clear();
    // Handed back in groups: one lock of the pool, which the reader takes too, per group.
    constexpr std::size_t kGroup = 64;
    m_recycled.push_back(std::move(block.bytes));
    if (m_recycled.size() < kGroup)
        return;
    std::lock_guard lock(m_poolMutex);
    for (auto& bytes : m_recycled)
        if (m_pool.size() < kPooled)
            m_pool.push_back(std::move(bytes));
    m_recycled.clear();
}

void ReceivedBlockQueue::Account(std::size_t blocks, std::size_t bytes)
{
    m_queuedBytes.fetch_add(bytes);
    m_queuedBlocks.fetch_add(blocks);
}

void ReceivedBlockQueue::Release(std::size_t bytes)
{
    const std::size_t left = m_queuedBytes.fetch_sub(bytes) - bytes;
    m_queuedBlocks.fetch_sub(1);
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

std::optional<ReceivedBlock> ReceivedBlockQueue::TakeOldest()
{
    if (m_next == m_batch.size()) {
        // The batch is used up: take everything queued since in one step. Both vectors keep
        // their capacity, so a steady flood allocates no list memory.
        m_batch.clear();
        m_next = 0;
        std::lock_guard lock(m_mutex);
        m_batch.swap(m_inbox);
        if (m_batch.empty())
            return std::nullopt;
    }
    ReceivedBlock block = std::move(m_batch[m_next++]);
    Release(block.bytes.size());
    return block;
}

void ReceivedBlockQueue::Clear()
{
    std::vector<ReceivedBlock> discarded;
    {
        std::lock_guard lock(m_mutex);
        discarded.swap(m_inbox);
        m_queuedBytes.store(0);
        m_queuedBlocks.store(0);
        m_roomCv.notify_all();
    }
    m_batch.clear();
    m_next = 0;
}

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
    if (notifier)
        (*notifier)(lParam);
}

} // namespace ombrel
