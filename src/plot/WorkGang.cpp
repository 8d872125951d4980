/*
 * Shares the indices of one job between the calling thread and helper threads that sleep between
 * jobs. Run publishes the job under the mutex, raises the round number and wakes the helpers; then
 * all of them draw indices from one atomic counter until none is left. One set of fields describes
 * the current round, so calls of Run must neither overlap nor nest.
 */
#include "WorkGang.h"

#include <algorithm>

namespace ombrel {

WorkGang::WorkGang(unsigned helpers)
{
    m_threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { Help(); });
}

WorkGang::~WorkGang()
{
    {
        // Without the mutex a helper could test m_stop, miss the notification and then sleep on,
        // and join would hang.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

unsigned WorkGang::HelpersForThisMachine(unsigned most)
{
    // May be 0 when the number is unknown; the test below keeps 0 - 1 from wrapping to a huge
    // count.
    const unsigned processors = std::thread::hardware_concurrency();
    return std::min(processors > 1 ? processors - 1 : 0u, most);
}

void WorkGang::Run(std::size_t count, const std::function<void(std::size_t)>& job)
{
    if (m_threads.empty() || count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        // Relaxed is enough: the counter only hands out indices, while the mutex makes the job and
        // its results visible.
        m_next.store(0, std::memory_order_relaxed);
        m_working = static_cast<unsigned>(m_threads.size());
        ++m_round;
    }
    m_wake.notify_all();
    Share();
    std::unique_lock lock(m_mutex);
    // Waits for the helpers, not just the indices: one that wakes late still reads m_job and
    // m_count, so both must stay until it has reported.
    m_done.wait(lock, [this] { return m_working == 0; });
    m_job = nullptr;
}

void WorkGang::Share()
{
    // Indices are taken one at a time: series differ in length, so a fixed split would leave
    // some threads waiting on others.
    for (std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed); i < m_count;
         i = m_next.fetch_add(1, std::memory_order_relaxed))
        (*m_job)(i);
}

void WorkGang::Help()
{
    std::uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Comparing rounds ignores spurious wakeups and lets a helper that was not yet waiting at
        // the notification still join the round.
        m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop)
            return;
        seen = m_round;
        lock.unlock();
        Share();
        lock.lock();
        if (--m_working == 0)
            m_done.notify_one();
    }
}

} // namespace ombrel
