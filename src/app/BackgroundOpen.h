#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace ombrel {

class CChannelBase;

/// Runs one channel Open on a thread of its own, so that a peer that answers late or never
/// leaves the window free; the result comes back on the UI thread. Nothing crosses the threads
/// but the channel itself (which the UI thread leaves alone meanwhile) and one flag: the UI
/// thread looks at the flag every few milliseconds while an open runs.
class BackgroundOpen : public QObject {
public:
    BackgroundOpen();
    ~BackgroundOpen() override;
    BackgroundOpen(const BackgroundOpen&) = delete;
    BackgroundOpen& operator=(const BackgroundOpen&) = delete;

    /// Arms the channel's cancel and runs open() on the thread; done(opened) follows on the UI
    /// thread once it returned. One open at a time.
    void Begin(
        CChannelBase& channel, std::function<bool()> open, std::function<void(bool opened)> done);
    /// Ends a running open at once (the channel's waits watch its cancel) and waits for the thread;
    /// done is not called. Nothing when none runs.
    void Cancel();
    /// Any thread: asks the running open to end without waiting for it.
    void RequestCancel() const;
    [[nodiscard]] bool IsActive() const { return m_thread.joinable(); }

private:
    void Poll();

    CChannelBase* m_channel = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_finished { false };
    bool m_opened = false; ///< written by the thread before m_finished
    std::function<void(bool)> m_done;
    QTimer m_poll;
};

} // namespace ombrel
