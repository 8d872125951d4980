#pragma once

#include "PlotData.h"
#include "PlotLineParser.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ombrel {

/// The plot's end of the receive road: the terminal session adds it as a listener of its receive
/// pipeline, after the display, the script and the auto-reply. While active, every received block
/// is copied into a queue, and a worker thread of its own cuts it into lines and reads their
/// numbers into the kept samples, so that reading the numbers never holds the display, the log or
/// the scripts back. Scripts' values go in directly. Inactive (the plot hidden) it does no work at
/// all. Times count from the start or the last Clear.
///
/// The samples are shared with the worker: read them only while holding Lock().
class PlotFeed {
public:
    explicit PlotFeed(std::size_t capacity = PlotData::kDefaultCapacity);
    ~PlotFeed();
    PlotFeed(const PlotFeed&) = delete;
    PlotFeed& operator=(const PlotFeed&) = delete;

    /// What waits for the worker at most; a flood faster than it reads is dropped beyond this
    /// (the plot misses those lines, nothing else does).
    static constexpr std::size_t kMaxPending = 64u << 20;

    void SetActive(bool active);
    [[nodiscard]] bool IsActive() const { return m_active; }

    /// The line format; false with a reason for a regular expression that does not compile.
    bool Configure(PlotFormat format, const std::string& regex, std::string* error = nullptr);

    /// A received block, in order (UI thread).
    void Received(std::string_view bytes);
    /// A value a script plots.
    void PlotValue(std::string_view series, double value);
    /// Forgets all samples; the sample numbers and the seconds start again.
    void Clear();
    /// A new connection: a line begun on the old one does not join the new one.
    void ResetLine();
    /// Waits until the worker has read everything received so far (exports, tests).
    void Flush();

    /// The samples' lock; recursive, so that a reader may call readers.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const
    {
        return std::unique_lock(m_dataMutex);
    }
    [[nodiscard]] std::recursive_mutex& DataMutex() const { return m_dataMutex; }
    /// Only while holding Lock().
    [[nodiscard]] PlotData& Data() { return m_data; }
    [[nodiscard]] const PlotData& Data() const { return m_data; }
    /// Samples so far (takes the lock).
    [[nodiscard]] std::int64_t SampleCount() const;
    /// Bytes dropped because the worker fell too far behind.
    [[nodiscard]] std::uint64_t DroppedBytes() const;

    [[nodiscard]] std::chrono::system_clock::time_point WallStart() const;
    /// Seconds since the start, now.
    [[nodiscard]] double Seconds() const;

private:
    void Work();
    // The worker's: lines read and not yet in the samples.
    std::uint32_t NameIndex(std::string_view name);
    void Stage(std::span<const PlotField> fields, std::chrono::steady_clock::time_point when);
    void Commit();
    static constexpr std::size_t kCommitLines = 2048;

    mutable std::recursive_mutex m_dataMutex; ///< guards m_data and the start times
    PlotData m_data;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::system_clock::time_point m_wallStart;
    bool m_active = false; ///< UI thread only

    // What the UI hands to the worker, under m_inMutex.
    mutable std::mutex m_inMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::string m_pending;
    /// Where each block ends in m_pending, when it came, and whether the line begun before it
    /// is to be forgotten first (a reset keeps its place among the blocks).
    struct BlockEnd {
        std::size_t end = 0;
        std::chrono::steady_clock::time_point when;
        bool resetBefore = false;
    };
    std::vector<BlockEnd> m_blockEnds;
    bool m_configPending = false;
    PlotFormat m_format = PlotFormat::Auto;
    std::string m_regex;
    bool m_resetNext = false; ///< the next block starts a new line
    bool m_busy = false;
    bool m_stop = false;
    std::uint64_t m_dropped = 0;

    PlotLineParser m_parser; ///< the worker's
    struct StagedLine {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::chrono::steady_clock::time_point when;
    };
    struct StagedValue {
        std::uint32_t name = 0;
        double value = 0;
    };
    std::vector<StagedLine> m_staged;
    std::vector<StagedValue> m_stagedValues;
    std::deque<std::string> m_names; ///< series names the worker has seen (stable places)
    std::size_t m_nameHint = 0;
    std::thread m_worker;
};

} // namespace ombrel
