#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace ombrel {

/// When the next try to reopen a lost connection comes: the first a second after the loss, each
/// further one a second later than the one before, at most five seconds apart, until a try works
/// or the user stops. The try itself is the caller's (it opens the channel, which becomes the
/// connection); it answers with TryFailed or ends the reconnect with Stop.
class Reconnector : public QObject {
public:
    /// tryOpen runs at each due try; announce(seconds) says when the next one comes (0: one runs).
    Reconnector(std::function<void()> tryOpen, std::function<void(int seconds)> announce);

    void Begin();
    void TryFailed();
    void Stop();
    [[nodiscard]] bool IsActive() const { return m_active; }
    /// The pause before the try that is due now or runs (1 s to 5 s).
    [[nodiscard]] std::chrono::milliseconds Delay() const { return m_delay; }

private:
    void Schedule();
    void Tick();

    std::function<void()> m_tryOpen;
    std::function<void(int)> m_announce;
    QTimer m_tick;
    std::chrono::steady_clock::time_point m_due;
    std::chrono::milliseconds m_delay { 1000 };
    int m_announced = -1;
    bool m_active = false;
    bool m_trying = false;
};

} // namespace ombrel
