/*
 * Appends bytes to a log file, at once or by way of m_pending while a batch is open. The buffer
 * holds bytes for one file name only, so a change of name flushes it first. Its size and age are
 * tested only when Append is called, so a quiet batch is written at its end.
 */
#include "LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ombrel {

namespace {
// Limits of what a batch keeps in memory: a pass of the hand-off lasts a few milliseconds,
// so these only matter when something holds the pass up.
constexpr std::size_t kMaxPending = 256 * 1024;
constexpr auto kMaxPendingAge = std::chrono::milliseconds(50);
} // namespace

void LogFile::WriteTo(const std::string& fileName, std::string_view bytes)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes, so the loop goes on with the rest.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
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
    if (m_depth == 0 || m_pending.size() >= kMaxPending
        || std::chrono::steady_clock::now() - m_pendingSince >= kMaxPendingAge)
        Flush();
}

void LogFile::EndBatch()
{
    // A surplus EndBatch is ignored, so the depth cannot become negative.
    if (m_depth > 0 && --m_depth == 0)
        Flush();
}

void LogFile::Flush()
{
    if (m_pending.empty())
        return;
    WriteTo(m_fileName, m_pending);
    m_pending.clear();
    // clear() keeps the capacity for reuse, so only an unusually large buffer is given back.
    if (m_pending.capacity() > 2 * kMaxPending)
        m_pending.shrink_to_fit();
}

} // namespace ombrel
