/*
 * Carries messages and calls from any thread to the event loop this object lives in: Post and Run
 * record the work first and wake the loop second, and Take runs what it finds recorded.
 */
#include "ThreadWake.h"

#include "channels/ReceivedBlockQueue.h"

namespace ombrel {

ThreadWake::ThreadWake(std::function<void(int message)> onMessage)
    : m_onMessage(std::move(onMessage))
{
    // Without the event there is no notifier, and Post and Run queue Take through Qt instead.
    if (m_event.Create()) {
        m_notifier = std::make_unique<QSocketNotifier>(m_event.Fd(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ThreadWake::Take);
    }
}

void ThreadWake::Post(int message)
{
    std::atomic<bool>& flag = message == kChannelDataRestartRequest ? m_restart
        : message == kConnectionLostEvent                           ? m_loss
                                                                    : m_data;
    flag.store(true, std::memory_order_release);
    if (m_event.IsValid())
        m_event.Signal();
    else
        QMetaObject::invokeMethod(this, &ThreadWake::Take, Qt::QueuedConnection);
}

void ThreadWake::Run(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_callsMutex);
        m_calls.push_back(std::move(fn));
    }
    if (m_event.IsValid())
        m_event.Signal();
    else
        QMetaObject::invokeMethod(this, &ThreadWake::Take, Qt::QueuedConnection);
}

void ThreadWake::Take()
{
    // Reset before the flags and the list are read: a Post during the pass signals again, at worst
    // causing a Take that finds nothing.
    if (m_event.IsValid())
        m_event.Reset();
    // In the order they can arise: blocks read before a failure or a loss, what the writer
    // reported, the loss, then the restart.
    if (m_data.exchange(false, std::memory_order_acq_rel))
        m_onMessage(kChannelDataBlockQueued);
    std::vector<std::function<void()>> calls;
    {
        // Swapped out so that the calls run without the lock: one may call Run itself, and its
        // addition waits for the next Take.
        std::lock_guard lock(m_callsMutex);
        calls.swap(m_calls);
    }
    for (const auto& call : calls)
        call();
    if (m_loss.exchange(false, std::memory_order_acq_rel))
        m_onMessage(kConnectionLostEvent);
    if (m_restart.exchange(false, std::memory_order_acq_rel))
        m_onMessage(kChannelDataRestartRequest);
}

} // namespace ombrel
