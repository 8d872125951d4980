#pragma once

#include "channels/PosixWait.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ombrel {

/// The channel message that says a reader reported the connection lost (the text waits in the
/// session under its own lock).
inline constexpr int kConnectionLostEvent = -1;

/// Wakes the UI thread from any thread through one eventfd: the channel messages (blocks queued,
/// connection lost, restart request) as flags, and calls left in a locked list. Qt's posted events
/// would do the same, but their lock is hidden from the thread sanitizer; the eventfd's write and
/// read, and the list's lock, it sees.
class ThreadWake : public QObject {
public:
    /// onMessage gets kChannelDataBlockQueued, kConnectionLostEvent or kChannelDataRestartRequest
    /// on the UI thread.
    explicit ThreadWake(std::function<void(int message)> onMessage);

    /// Any thread: onMessage(message) runs on the UI thread soon, once however often it is posted.
    void Post(int message);
    /// Any thread: fn runs on the UI thread after the blocks queued before it.
    void Run(std::function<void()> fn);

private:
    void Take();

    std::function<void(int)> m_onMessage;
    EventFd m_event;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::atomic<bool> m_data { false };
    std::atomic<bool> m_loss { false };
    std::atomic<bool> m_restart { false };
    std::mutex m_callsMutex;
    std::vector<std::function<void()>> m_calls;
};

} // namespace ombrel
