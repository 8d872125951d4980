#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ombrel {

/// The display's log file. It stays open between writes; before each write one stat() checks
/// that the name still leads to the open file, so a file the user moved or deleted is created
/// again at once. Outside a batch every Append writes at once; between BeginBatch and EndBatch
/// (one pass of the receive hand-off) the bytes of all calls are collected and written at the end
/// of the pass, or earlier when much has gathered, so a flood costs one write per pass.
///
/// Nothing here ever waits: a FIFO, a device or a folder under the name is refused without
/// opening it, and a file that cannot be opened or written is given up. Either way the failure
/// hook hears of it once, and the name is not tried again until Reset (logging is off for it).
class LogFile {
public:
    /// The log named `fileName` failed; `reason` says why in English ("it is a FIFO", ...).
    using FailureHook = std::function<void(const std::string& fileName, const std::string& reason)>;

    LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    void SetFailureHook(FailureHook hook) { m_onFailure = std::move(hook); }
    /// From now on the write() calls run on a thread of their own, so the file system's work
    /// leaves the caller's thread; the checks of the name, the open and the failure hook stay on
    /// the caller's thread (a failed write is reported at the next Append or Flush). The
    /// display does this; without it every write happens in the call.
    void UseWriterThread();
    /// Returns once everything handed to the writer thread is written (tests, shutdown).
    void WaitWritten();
    /// Forgets a failure (the settings changed): the next Append tries the name again.
    void Reset();
    /// The name given up after a failure; empty while logging works.
    const std::string& FailedName() const { return m_failedName; }

    void Append(const std::string& fileName, std::string_view bytes);

    /// Batches nest; the outermost EndBatch writes what was collected.
    void BeginBatch() { ++m_depth; }
    void EndBatch();
    /// Like EndBatch, but a small collection (under kLingerBytes, younger than the linger age)
    /// is kept for the next batch: a flood that comes in many small passes still writes the log
    /// in large pieces. The caller writes it with Flush once the linger age has passed.
    void EndBatchLingering();
    bool HasPending() const { return !m_pending.empty(); }
    static constexpr std::size_t kLingerBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds kLingerAge { 20 };
    /// Tests set the age a collection may linger (kLingerAge by default).
    void SetLingerAge(std::chrono::milliseconds age) { m_lingerAge = age; }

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
    class Writer;
    struct OpenFile;

    void WriteTo(const std::string& fileName, std::string_view bytes);
    /// Reports a failure the writer thread met, on the caller's thread.
    void TakeWriterFailure();
    bool OpenFor(const std::string& fileName);
    void Close();
    void Fail(const std::string& fileName, const std::string& reason);

    FailureHook m_onFailure;
    std::shared_ptr<OpenFile> m_file; ///< shared with the writes queued for the writer thread
    std::unique_ptr<Writer> m_writer;
    std::string m_openName; ///< the name m_fd was opened under
    unsigned long long m_device = 0, m_inode = 0; ///< of the open file
    std::string m_failedName;
    int m_depth = 0;
    std::string m_fileName; ///< where m_pending goes
    std::string m_pending;
    std::chrono::steady_clock::time_point m_pendingSince;
    std::chrono::milliseconds m_lingerAge = kLingerAge;
    unsigned m_sinceLook = 0; ///< Append calls since the batch's age was last looked at
};

} // namespace ombrel
