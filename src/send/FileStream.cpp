/*
 * Opens a non-empty regular file and reads it in pieces on its own thread, for a caller that asks
 * with Take and is not called back. The thread starts in the constructor; with crcFirst it reads
 * the whole file for the checksum and then holds back until Continue. Pieces wait in m_ready,
 * bounded by kPiecesAhead, while m_cv signals room, go-ahead and stop under m_mutex.
 */
#include "FileStream.h"

#include "send/Crc32.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {
/// Reads up to n bytes at the offset; the count read, -1 on an error.
ssize_t ReadAt(int fd, char* out, std::size_t n, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(done);
}
} // namespace

std::unique_ptr<FileStream> FileStream::Open(
    const std::string& path, bool crcFirst, OpenResult& result)
{
    // Non-blocking: opening a FIFO must not wait for a writer before it can be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result = errno == ENOENT ? OpenResult::Missing : OpenResult::Unreadable;
        return nullptr;
    }
    struct stat st { };
    // The checks use the descriptor, not the path, so they apply to the file that will be read. A
    // size of 2147483647 passes, 2147483648 is TooLarge.
    result = OpenResult::Ok;
    if (::fstat(fd, &st) != 0)
        result = OpenResult::Unreadable;
    else if (!S_ISREG(st.st_mode))
        result = OpenResult::NotRegular;
    else if (st.st_size == 0)
        result = OpenResult::Empty;
    else if (st.st_size > INT32_MAX) // the printer header and the progress count 32 bits
        result = OpenResult::TooLarge;
    if (result != OpenResult::Ok) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(
        new FileStream(fd, static_cast<std::uint64_t>(st.st_size), crcFirst));
}

FileStream::FileStream(int fd, std::uint64_t size, bool crcFirst)
    : m_fd(fd)
    , m_size(size)
    , m_crcFirst(crcFirst)
    , m_continue(!crcFirst)
{
    // Without crcFirst, m_continue is already true and the thread goes straight on to the pieces.
    m_thread = std::thread([this] { Run(); });
}

FileStream::~FileStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    // Joined before the close, so the thread cannot read from a closed descriptor; a read in
    // progress is finished first.
    m_thread.join();
    ::close(m_fd);
}

std::optional<std::uint32_t> FileStream::Crc() const
{
    std::lock_guard lock(m_mutex);
    return m_crc;
}

void FileStream::Continue()
{
    {
        std::lock_guard lock(m_mutex);
        m_continue = true;
    }
    m_cv.notify_all();
}

std::optional<FileStream::Piece> FileStream::Take()
{
    std::lock_guard lock(m_mutex);
    // An empty queue can mean not read yet, failed or all taken; Failed and the last mark of the
    // previous piece tell these apart.
    if (m_ready.empty())
        return std::nullopt;
    Piece piece = std::move(m_ready.front());
    m_ready.pop_front();
    // The reader may be waiting for room in the queue.
    m_cv.notify_all();
    return piece;
}

bool FileStream::Failed() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

void FileStream::Run()
{
    auto stopped = [this] {
        std::lock_guard lock(m_mutex);
        return m_stop;
    };
    auto fail = [this] {
        std::lock_guard lock(m_mutex);
        m_failed = true;
    };
    if (m_crcFirst) {
        std::string buffer(kPieceSize, '\0');
        std::uint32_t reg = 0xFFFFFFFFu;
        for (std::uint64_t offset = 0; offset < m_size;) {
            if (stopped())
                return;
            const ssize_t n = ReadAt(m_fd, buffer.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, m_size - offset)),
                offset);
            // A short count is still added to the CRC; if the file shrank, the next read returns 0
            // and fails here.
            if (n <= 0) {
                fail();
                return;
            }
            reg = UpdateCrc32(reg, buffer.data(), static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
        }
        // Published only after the whole file went in, so a stopped or failed pass leaves m_crc
        // untouched.
        std::lock_guard lock(m_mutex);
        m_crc = reg ^ 0xFFFFFFFFu;
    }
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_stop || m_continue; });
        if (m_stop)
            return;
    }
    for (std::uint64_t offset = 0; offset < m_size;) {
        {
            std::unique_lock lock(m_mutex);
            // Only this thread adds to m_ready, so the room found here is still there after the
            // unlocked read.
            m_cv.wait(lock, [this] { return m_stop || m_ready.size() < kPiecesAhead; });
            if (m_stop)
                return;
        }
        const auto want
            = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, m_size - offset));
        // Each piece gets its own buffer, because ownership moves into the queue and on to the
        // caller.
        auto piece = std::make_shared<std::string>(want, '\0');
        const ssize_t n = ReadAt(m_fd, piece->data(), want, offset);
        if (n != static_cast<ssize_t>(want)) {
            // The file shrank or cannot be read: the size announced is not kept.
            fail();
            return;
        }
        const bool last = offset + want == m_size;
        std::lock_guard lock(m_mutex);
        m_ready.push_back({ std::move(piece), offset, last });
        offset += want;
    }
}

} // namespace ombrel
