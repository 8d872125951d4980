#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ombrel {

/// The display's log file. Outside a batch every Append opens the file (creating it when it is
/// missing), appends and closes it again. Between BeginBatch and EndBatch (one pass of the receive
/// hand-off) the bytes of all calls are collected and written with one open, write and close at
/// the end of the pass, or earlier when much has gathered, so a flood does not open the file
/// once per block. A file the user moved or deleted is therefore created again within one pass.
/// Write failures are silent.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { Flush(); }

    void Append(const std::string& fileName, std::string_view bytes);

    /// Batches nest; the outermost EndBatch writes what was collected.
    void BeginBatch() { ++m_depth; }
    void EndBatch();

    /// Writes what was collected now (before something that may keep the UI thread for long).
    void Flush();

    /// RAII form of BeginBatch/EndBatch.
    class Batch {
    public:
        explicit Batch(LogFile& log)
            : m_log(log)
        {
            m_log.BeginBatch();
        }
        ~Batch() { m_log.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        LogFile& m_log;
    };

private:
    static void WriteTo(const std::string& fileName, std::string_view bytes);

    int m_depth = 0;
    std::string m_fileName; ///< where m_pending goes
    std::string m_pending;
    std::chrono::steady_clock::time_point m_pendingSince;
};

} // namespace ombrel
