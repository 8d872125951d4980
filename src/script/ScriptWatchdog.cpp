/*
 * Limits the time and memory of script code from a second thread. Enter and Leave bracket an
 * entry, host calls pause its clock, and Run sleeps until the deadline or the next memory check.
 * All state is guarded by m_mutex, and m_expired lets onExpire be called at most once per
 * outermost entry.
 */
#include "ScriptWatchdog.h"

#include <algorithm>

namespace ombrel {

namespace {
// How often running script code is measured against the memory ceiling: at a few GB/s of
// allocation this keeps the overshoot to a few MB.
constexpr std::chrono::milliseconds kMemoryPeriod { 2 };
} // namespace

// m_thread is the last member declared, so everything Run uses is constructed before the thread
// starts.
ScriptWatchdog::ScriptWatchdog(std::function<void()> onExpire)
    : m_onExpire(std::move(onExpire))
    , m_thread([this] { Run(); })
{ }

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptWatchdog::SetLimit(std::chrono::milliseconds limit)
{
    std::lock_guard lock(m_mutex);
    m_limit = limit.count() > 0 ? limit : std::chrono::milliseconds(0);
}

std::chrono::milliseconds ScriptWatchdog::Limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

void ScriptWatchdog::Enter()
{
    {
        std::lock_guard lock(m_mutex);
        // A nested entry only raises the depth: deadline, pauses and result flags stay those of
        // the outermost one.
        if (m_depth++ > 0)
            return;
        m_expired = false;
        m_interrupted = false;
        m_outOfMemory = false;
        m_pauses = 0;
        m_counting = m_limit.count() > 0;
        m_deadline = Clock::now() + m_limit;
    }
    m_wake.notify_all();
}

bool ScriptWatchdog::Leave()
{
    std::lock_guard lock(m_mutex);
    // Depth 0 means a Leave without Enter. The reason flags stay set until the next outermost
    // Enter, so they can be asked for afterwards.
    if (m_depth == 0 || --m_depth > 0)
        return false;
    m_counting = false;
    return m_expired;
}

void ScriptWatchdog::Interrupt()
{
    std::lock_guard lock(m_mutex);
    if (m_depth == 0 || m_expired)
        return;
    m_counting = false;
    m_expired = true;
    m_interrupted = true;
    m_onExpire();
}

bool ScriptWatchdog::WasInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_interrupted;
}

void ScriptWatchdog::SetMemoryProbe(std::function<bool()> overLimit)
{
    std::lock_guard lock(m_mutex);
    m_overLimit = std::move(overLimit);
}

bool ScriptWatchdog::WasOutOfMemory() const
{
    std::lock_guard lock(m_mutex);
    return m_outOfMemory;
}

bool ScriptWatchdog::ProbeOverLimit()
{
    // The caller holds m_mutex, which is not recursive, so the probe must not call back into this
    // class.
    if (!m_overLimit || m_depth == 0 || m_expired || !m_overLimit())
        return false;
    m_counting = false;
    m_expired = true;
    m_outOfMemory = true;
    m_onExpire();
    return true;
}

void ScriptWatchdog::PauseForHostCall()
{
    std::lock_guard lock(m_mutex);
    if (m_depth == 0 || m_pauses++ > 0 || !m_counting)
        return;
    // With 10000 ms allowed and a pause after 3000, 7000 remain; a resume at 8000 moves the
    // deadline to 15000.
    m_remaining = m_deadline - Clock::now();
    m_counting = false;
}

void ScriptWatchdog::ResumeAfterHostCall()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_depth == 0 || m_pauses == 0 || --m_pauses > 0 || m_expired || m_limit.count() == 0)
            return;
        m_deadline = Clock::now() + m_remaining;
        m_counting = true;
    }
    m_wake.notify_all();
}

void ScriptWatchdog::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        const bool measuring = m_overLimit && m_depth > 0 && !m_expired;
        if (measuring)
            ProbeOverLimit();
        if (!m_counting) {
            if (measuring)
                m_wake.wait_for(lock, kMemoryPeriod);
            else
                m_wake.wait(lock);
            continue;
        }
        // While memory is measured the sleep lasts at most 2 ms. Such a wake-up is no expiry: the
        // test below also wants `deadline` to equal m_deadline, which fails too when a resume has
        // moved it meanwhile.
        const Clock::time_point deadline
            = measuring ? std::min(m_deadline, Clock::now() + kMemoryPeriod) : m_deadline;
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_counting
            && m_deadline == deadline && Clock::now() >= deadline) {
            m_counting = false;
            m_expired = true;
            // Under the lock, so that no interrupt can land after Leave() has returned.
            m_onExpire();
        }
    }
}

} // namespace ombrel
