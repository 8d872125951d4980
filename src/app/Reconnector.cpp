/*
 * Counts down to each try with a 100 ms timer against a due time on the steady clock. Begin and
 * TryFailed both go through Schedule, which restarts the countdown; Tick announces the seconds
 * left and, once none remain, stops the timer and runs the try. The timer then stays stopped until
 * the caller answers.
 */
#include "Reconnector.h"

#include <algorithm>
#include <utility>

namespace ombrel {

namespace {
constexpr std::chrono::milliseconds kFirstDelay { 1000 };
constexpr std::chrono::milliseconds kDelayStep { 1000 };
constexpr std::chrono::milliseconds kLongestDelay { 5000 };
} // namespace

Reconnector::Reconnector(std::function<void()> tryOpen, std::function<void(int)> announce)
    : m_tryOpen(std::move(tryOpen))
    , m_announce(std::move(announce))
{
    // Fine enough that the countdown changes on the second.
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, &Reconnector::Tick);
}

void Reconnector::Begin()
{
    m_active = true;
    m_delay = kFirstDelay;
    Schedule();
}

void Reconnector::TryFailed()
{
    if (!m_active)
        return;
    // Failures in a row give 2000, 3000, 4000 and then 5000 ms, where the delay stays.
    m_delay = std::min(m_delay + kDelayStep, kLongestDelay);
    Schedule();
}

void Reconnector::Stop()
{
    m_active = false;
    m_trying = false;
    m_tick.stop();
}

void Reconnector::Schedule()
{
    m_trying = false;
    m_due = std::chrono::steady_clock::now() + m_delay;
    m_announced = -1;
    m_tick.start();
    Tick();
}

void Reconnector::Tick()
{
    if (!m_active || m_trying)
        return;
    const auto left = m_due - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
        m_tick.stop();
        // Set before the callbacks: tryOpen may call TryFailed or Stop at once, and both clear it
        // again.
        m_trying = true;
        m_announce(0);
        m_tryOpen();
        return;
    }
    // Rounded up: 4200 ms left reads as 5, so 0 is announced only for a running try.
    const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
    if (seconds != m_announced) {
        m_announced = seconds;
        m_announce(seconds);
    }
}

} // namespace ombrel
