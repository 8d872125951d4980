#include "ReceivedBlockQueue.h"

#include <chrono>
#include <cstring>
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
    if (count < 0 || (count > 0 && data == nullptr))
        return false;
    // The copy is made before the mutex is taken so that the UI thread never waits for it.
    ReceivedBlock block;
    block.count = count;
    block.bytes.assign(data, data + count);
    {
        std::lock_guard lock(m_mutex);
        m_queuedBytes += block.bytes.size();
        m_blocks.push_back(std::move(block));
    }
    Notify(kChannelDataBlockQueued);
    return true;
}

void ReceivedBlockQueue::PostRestartRequest()
{
    Notify(kChannelDataRestartRequest);
}

std::optional<ReceivedBlock> ReceivedBlockQueue::TakeOldest()
{
    std::lock_guard lock(m_mutex);
    if (m_blocks.empty())
        return std::nullopt;
    ReceivedBlock block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_queuedBytes -= block.bytes.size();
    m_roomCv.notify_all();
    return block;
}

std::optional<ReceivedBlock> ReceivedBlockQueue::TakeJoined(std::size_t maxBytes)
{
    std::lock_guard lock(m_mutex);
    if (m_blocks.empty())
        return std::nullopt;
    ReceivedBlock joined = std::move(m_blocks.front());
    m_blocks.pop_front();
    auto holdsNul = [](const ReceivedBlock& b) {
        return !b.bytes.empty() && std::memchr(b.bytes.data(), 0, b.bytes.size()) != nullptr;
    };
    bool stop = holdsNul(joined);
    while (!stop && !m_blocks.empty()
        && joined.bytes.size() + m_blocks.front().bytes.size() <= maxBytes) {
        const ReceivedBlock& next = m_blocks.front();
        joined.bytes.insert(joined.bytes.end(), next.bytes.begin(), next.bytes.end());
        stop = holdsNul(next);
        m_blocks.pop_front();
    }
    joined.count = static_cast<std::int32_t>(joined.bytes.size());
    m_queuedBytes -= joined.bytes.size();
    m_roomCv.notify_all();
    return joined;
}

void ReceivedBlockQueue::Clear()
{
    std::deque<ReceivedBlock> discarded;
    {
        std::lock_guard lock(m_mutex);
        discarded.swap(m_blocks);
        m_queuedBytes = 0;
    }
    m_roomCv.notify_all();
}

void ReceivedBlockQueue::WaitForRoom(std::size_t maxQueuedBytes, const std::function<bool()>& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_queuedBytes > maxQueuedBytes) {
        if (stop && stop())
            return;
        m_roomCv.wait_for(lock, std::chrono::milliseconds(10));
    }
}

std::size_t ReceivedBlockQueue::QueuedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_queuedBytes;
}

std::size_t ReceivedBlockQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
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
