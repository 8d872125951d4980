#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

class QEventLoop;

namespace ombrel {

/// The one wait of the program and what comes while something is busy. A busy step (script code,
/// a wait, a message box, Start, Stop) is on the stack while a Scope lives; work asked for
/// meanwhile (received data, timer ticks, restart, stop and close requests) waits and runs after
/// the outermost step has returned, in the order it was asked for. Mouse clicks and keys that
/// arrive during a wait are dropped, not replayed afterwards.
class BusyScheduler : public QObject {
    Q_OBJECT
public:
    BusyScheduler() = default;
    ~BusyScheduler() override;

    /// A busy step on the stack.
    class Scope {
    public:
        explicit Scope(BusyScheduler& scheduler)
            : m_scheduler(scheduler)
        {
            ++m_scheduler.m_busy;
        }
        ~Scope() { m_scheduler.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BusyScheduler& m_scheduler;
    };

    [[nodiscard]] bool IsBusy() const { return m_busy > 0; }
    /// Busy, or work waits to run: what comes now must queue behind it.
    [[nodiscard]] bool MustWait() const { return IsBusy() || !m_deferred.empty(); }
    /// Runs the action now, or after the outermost busy step has returned (in the order asked).
    void RunWhenIdle(std::function<void()> action);

    /// Sleeps on the UI thread for `milliseconds` as a busy step: windows keep painting, posted
    /// events are delivered (and queue behind the wait where they would run code), input is
    /// dropped. Ends at once when the program is closing.
    void Wait(int milliseconds);
    /// The same wait, ended by `finished()` (looked at every 2 ms) instead of a fixed time.
    void WaitUntil(const std::function<bool()>& finished);

    /// The program is closing: waits end at once and no new one starts.
    void BeginClosing();
    [[nodiscard]] bool IsClosing() const { return m_closing; }

private:
    void RunWait(int firstLookMs, const std::function<bool()>& finished);
    void Leave();
    void PostRun();
    void RunDeferred();

    int m_busy = 0;
    std::deque<std::function<void()>> m_deferred; ///< what came while busy, in order
    bool m_posted = false;
    bool m_closing = false;
    std::vector<QEventLoop*> m_waits; ///< the waits on the stack, innermost last
};

} // namespace ombrel
