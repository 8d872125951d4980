#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrel {

/// A few threads that stay, to share out one job over several indices with the calling thread:
/// Run returns when every index is done. For work the caller would otherwise wait on alone, such
/// as decimating eight series of a million samples for one paint.
class WorkGang {
public:
    /// `helpers` threads beside the caller; 0 runs every job on the caller alone.
    explicit WorkGang(unsigned helpers);
    ~WorkGang();
    WorkGang(const WorkGang&) = delete;
    WorkGang& operator=(const WorkGang&) = delete;

    /// Calls job(i) for each i in [0, count), on the caller and the helpers, each index once.
    /// What the caller wrote before is seen by the job, what the job wrote is seen after.
    void Run(std::size_t count, const std::function<void(std::size_t)>& job);

    [[nodiscard]] unsigned Helpers() const { return static_cast<unsigned>(m_threads.size()); }

    /// Helpers for this machine: one fewer than its processors, at most `most`.
    static unsigned HelpersForThisMachine(unsigned most);

private:
    void Help();
    void Share();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next { 0 };
    std::uint64_t m_round = 0;
    unsigned m_working = 0; ///< helpers still on the current round
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace ombrel
