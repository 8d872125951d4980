#include "LogFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

LogFile::~LogFile()
{
    Flush();
    Close();
}

void LogFile::Reset()
{
    m_failedName.clear();
}

void LogFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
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
    if (m_fd >= 0 && fileName == m_openName && exists && st.st_dev == m_device
        && st.st_ino == m_inode)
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
    m_fd = fd;
    m_openName = fileName;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void LogFile::WriteTo(const std::string& fileName, std::string_view bytes)
{
    if (fileName == m_failedName || !OpenFor(fileName))
        return;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(fileName, n < 0 ? std::strerror(errno) : "nothing could be written");
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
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
    WriteTo(m_fileName, m_pending);
    m_pending.clear();
    if (m_pending.capacity() > 2 * kMaxPending)
        m_pending.shrink_to_fit();
}

} // namespace ombrel
