#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ombrel {

/// Interrupts script code that runs too long. The engine arms it around every entry into script
/// code (global code, each event handler); time spent inside host methods (a download, a beep) is
/// not counted, because those end by themselves. When the budget runs out, `onExpire` is called
/// once on the watchdog's own thread, with its lock held: it must be quick and thread-safe
/// (QJSEngine::setInterrupted is).
class ScriptWatchdog {
public:
    explicit ScriptWatchdog(std::function<void()> onExpire);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    /// 0 switches the watchdog off.
    void SetLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds Limit() const;

    /// Entering script code; nested entries share the outermost budget.
    void Enter();
    /// Leaving script code; returns true when the budget ran out during this outermost entry.
    bool Leave();
    /// Ends the running entry now, as if its budget had run out (the program is ending). Any
    /// thread; nothing happens while no script code runs.
    void Interrupt();
    /// The last entry ended through Interrupt rather than its time limit.
    bool WasInterrupted() const;
    /// Also while no time limit is set, script code is checked every few milliseconds with
    /// `overLimit`; when it returns true the entry ends as its budget had run out, and
    /// WasOutOfMemory() tells so. Set before the first Enter.
    void SetMemoryProbe(std::function<bool()> overLimit);
    bool WasOutOfMemory() const;
    /// Around a call from script code into the host: the clock stops meanwhile.
    void PauseForHostCall();
    void ResumeAfterHostCall();

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    bool ProbeOverLimit();

    std::function<void()> m_onExpire;
    std::function<bool()> m_overLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::milliseconds m_limit { 0 };
    int m_depth = 0;
    int m_pauses = 0;
    bool m_counting = false; ///< armed and not paused
    bool m_expired = false;
    bool m_interrupted = false;
    bool m_outOfMemory = false;
    bool m_quit = false;
    Clock::time_point m_deadline;
    Clock::duration m_remaining {};
    std::thread m_thread;
};

} // namespace ombrel
