#include "LogFile.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ombrel {

namespace {
// Limits of what a batch keeps in memory: a pass of the hand-off lasts a few milliseconds,
// so these only matter when something holds the pass up.
constexpr std::size_t kMaxPending = 256 * 1024;
constexpr auto kMaxPendingAge = std::chrono::milliseconds(50);
} // namespace

namespace {

const char* KindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    return "it is not a regular file";
}

/// Writes all bytes; false with the reason when the file takes no more.
bool WriteAll(int fd, std::string_view bytes, std::string& reason)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

/// The open log; the writes queued for the writer thread keep it open after the log moved on.
struct LogFile::OpenFile {
    explicit OpenFile(int descriptor)
        : fd(descriptor)
    { }
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
    bool failed = false; ///< writer thread only: a write failed, the rest is dropped
};

/// One thread that writes the collected bytes in order. The caller waits only while much is
/// queued (the disk is slower than the data), as a write() of its own would have waited.
class LogFile::Writer {
public:
    Writer()
        : m_thread([this] { Run(); })
    { }
    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// Takes `bytes` (their buffer is swapped for a used one) to write to `file`.
    void Write(std::shared_ptr<OpenFile> file, std::string fileName, std::string& bytes)
    {
        constexpr std::size_t kMaxQueued = 8u << 20;
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_queuedBytes <= kMaxQueued; });
        m_queuedBytes += bytes.size();
        Job job { std::move(file), std::move(fileName), std::string() };
        job.bytes.swap(bytes);
        if (!m_spare.empty()) {
            bytes.swap(m_spare.back());
            m_spare.pop_back();
        }
        m_jobs.push_back(std::move(job));
        lock.unlock();
        m_wake.notify_one();
    }

    void WaitWritten()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

    /// A failure met since the last call: the file's name and the reason.
    std::optional<std::pair<std::string, std::string>> TakeFailure()
    {
        std::lock_guard lock(m_mutex);
        auto failure = std::move(m_failure);
        m_failure.reset();
        return failure;
    }

private:
    struct Job {
        std::shared_ptr<OpenFile> file;
        std::string fileName;
        std::string bytes;
    };

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and everything is written
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            std::string reason;
            const bool ok = job.file->failed || WriteAll(job.file->fd, job.bytes, reason);
            lock.lock();
            if (!ok) {
                job.file->failed = true;
                if (!m_failure)
                    m_failure.emplace(job.fileName, reason);
            }
            m_queuedBytes -= job.bytes.size();
            job.bytes.clear();
            if (m_spare.size() < 4 && job.bytes.capacity() <= 2 * kMaxPending)
                m_spare.push_back(std::move(job.bytes));
            m_busy = false;
            job.file.reset(); // closes a log that was moved on from, on this thread
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    std::vector<std::string> m_spare; ///< written buffers, for the caller to fill again
    std::size_t m_queuedBytes = 0;
    bool m_busy = false;
    bool m_stop = false;
    std::optional<std::pair<std::string, std::string>> m_failure;
    std::thread m_thread; ///< last: it starts once the members above exist
};

void LogFile::UseWriterThread()
{
    if (!m_writer)
        m_writer = std::make_unique<Writer>();
}

void LogFile::WaitWritten()
{
    if (m_writer)
        m_writer->WaitWritten();
}

void LogFile::TakeWriterFailure()
{
    if (!m_writer)
        return;
    if (auto failure = m_writer->TakeFailure())
        Fail(failure->first, failure->second);
}

LogFile::LogFile() = default;

LogFile::~LogFile()
{
    Flush();
    m_writer.reset(); // writes what is queued
    Close();
}

void LogFile::Reset()
{
    m_failedName.clear();
}

void LogFile::Close()
{
    m_file.reset();
    m_openName.clear();
}

void LogFile::Fail(const std::string& fileName, const std::string& reason)
{
    Close();
    m_failedName = fileName;
    if (m_onFailure)
        m_onFailure(fileName, reason);
}

bool LogFile::OpenFor(const std::string& fileName)
{
    // The name must still lead to the open file: a moved or deleted log is created again.
    struct stat st { };
    const bool exists = ::stat(fileName.c_str(), &st) == 0;
    if (m_file && fileName == m_openName && exists && st.st_dev == m_device && st.st_ino == m_inode)
        return true;
    Close();
    // Never open what is no regular file: a FIFO would wait for a reader, a device may not
    // take the bytes at all.
    if (exists && !S_ISREG(st.st_mode)) {
        Fail(fileName, KindText(st.st_mode));
        return false;
    }
    const int fd = ::open(
        fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        Fail(fileName, std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(fileName, KindText(st.st_mode));
        return false;
    }
    m_file = std::make_shared<OpenFile>(fd);
    m_openName = fileName;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void LogFile::WriteTo(const std::string& fileName, std::string_view bytes)
{
    TakeWriterFailure();
    if (fileName == m_failedName || !OpenFor(fileName))
        return;
    if (m_writer) {
        std::string copy(bytes);
        m_writer->Write(m_file, fileName, copy);
        return;
    }
    std::string reason;
    if (!WriteAll(m_file->fd, bytes, reason))
        Fail(fileName, reason);
}

void LogFile::Append(const std::string& fileName, std::string_view bytes)
{
    if (m_depth == 0 && m_pending.empty()) {
        WriteTo(fileName, bytes);
        return;
    }
    if (!m_pending.empty() && fileName != m_fileName)
        Flush();
    if (m_pending.empty()) {
        m_fileName = fileName;
        m_pendingSince = std::chrono::steady_clock::now();
    }
    m_pending.append(bytes);
    // The age is looked at every few calls: in a flood a clock read costs as much as the call.
    constexpr unsigned kCallsPerLook = 32;
    if (m_depth == 0 || m_pending.size() >= kMaxPending
        || (++m_sinceLook % kCallsPerLook == 0
            && std::chrono::steady_clock::now() - m_pendingSince >= kMaxPendingAge))
        Flush();
}

void LogFile::EndBatch()
{
    // A surplus EndBatch is ignored, so the depth cannot become negative.
    if (m_depth > 0 && --m_depth == 0)
        Flush();
}

void LogFile::EndBatchLingering()
{
    if (m_depth == 0 || --m_depth > 0 || m_pending.empty())
        return;
    if (m_pending.size() >= kLingerBytes
        || std::chrono::steady_clock::now() - m_pendingSince >= m_lingerAge)
        Flush();
}

void LogFile::Flush()
{
    if (m_pending.empty())
        return;
    if (m_writer) {
        // The collected buffer itself goes to the writer thread, which hands a written one back.
        TakeWriterFailure();
        if (m_fileName != m_failedName && OpenFor(m_fileName))
            m_writer->Write(m_file, m_fileName, m_pending);
        m_pending.clear();
        // Room for a whole collection at once: growing it step by step copies it again each
        // time (the buffer handed back may be a new, empty one).
        m_pending.reserve(kMaxPending + 64 * 1024);
        return;
    }
    WriteTo(m_fileName, m_pending);
    m_pending.clear();
    if (m_pending.capacity() > 2 * kMaxPending)
        m_pending.shrink_to_fit();
}

} // namespace ombrel
