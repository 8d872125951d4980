/*
 * Reads one regular file from front to back on a background thread and queues the bytes in pieces,
 * within a memory limit. Open checks the path, Start stores the callback, and the first Take, Get
 * or Crc launches Run, which can compute a checksum before it queues pieces. The queue and its
 * counters are shared under m_mutex, and taking or releasing pieces wakes the reader through
 * m_room. A request that finds nothing sets m_waiting; the reader's next news clears it and calls
 * back once.
 */
#include "FileReader.h"

#include "send/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {

// The caller must have ruled out a regular file, which would fall through to NotRegular here.
FileReader::Refusal KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileReader::Refusal::Folder;
    if (S_ISFIFO(mode))
        return FileReader::Refusal::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileReader::Refusal::Device;
    return FileReader::Refusal::NotRegular;
}

/// Reads up to n bytes at the offset: the count read (less only at the end of the file), or -1
/// with errno set.
ssize_t ReadAt(int fd, char* out, std::size_t n, std::uint64_t offset)
{
    // One pread may deliver less than asked, so the loop goes on until n bytes are in or the file
    // ends. With n 65536 and 40000 bytes left it returns 40000.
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

FileReader::Opened FileReader::Open(const std::string& path, Options options)
{
    // Look before opening: opening a FIFO waits for a writer, and opening a terminal device may
    // change its lines.
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return { nullptr, Refusal::CannotOpen, errno };
    if (!S_ISREG(st.st_mode))
        return { nullptr, KindOf(st.st_mode), 0 };
    // Non-blocking and no controlling terminal, since the name may have been replaced since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, Refusal::CannotOpen, errno };
    // Size and time are taken from this second look, so they describe the file actually opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return { nullptr, S_ISREG(st.st_mode) ? Refusal::CannotOpen : KindOf(st.st_mode), error };
    }
    // With less than one piece allowed, the wait in ReadPieces could never end for a full piece: 0
    // + 65536 <= 1000 stays false.
    options.ahead = std::max(options.ahead, kPieceSize);
    return { std::unique_ptr<FileReader>(new FileReader(fd, static_cast<std::uint64_t>(st.st_size),
                 static_cast<std::int64_t>(st.st_mtime), options)),
        Refusal::None, 0 };
}

FileReader::FileReader(int fd, std::uint64_t size, std::int64_t modified, Options options)
    : m_fd(fd)
    , m_size(size)
    , m_modified(modified)
    , m_options(options)
    , m_crcDone(!options.crcFirst)
{ }

// The thread is joined before its descriptor is closed. This must not run inside the ready
// callback, where the thread would join itself.
FileReader::~FileReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_fd);
}

void FileReader::Start(std::function<void()> ready)
{
    if (m_started)
        return;
    // Set before the thread exists and not changed afterwards, which is why Notify may read it
    // without the lock.
    m_ready = std::move(ready);
    m_started = true;
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        waiting = m_waiting;
    }
    // Somebody asked before: the answer must still come.
    if (waiting)
        RunOnFirstUse();
}

void FileReader::RunOnFirstUse()
{
    // m_thread stays joinable after Run has returned, so a finished reader is not started again.
    if (m_started && !m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void FileReader::Run()
{
    if (m_options.crcFirst && !ReadCrc())
        return;
    ReadPieces();
}

bool FileReader::ReadCrc()
{
    // Nothing from this pass is queued: m_read stays 0 and ReadPieces reads the file again from
    // the start.
    std::string buffer(kPieceSize, '\0');
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint64_t offset = 0; offset < m_size;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return false;
        }
        const auto want
            = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, m_size - offset));
        const ssize_t n = ReadAt(m_fd, buffer.data(), want, offset);
        // want never reaches past the size taken at opening, so a short count means the file
        // shrank, reported as error 0.
        if (n != static_cast<ssize_t>(want)) {
            {
                std::lock_guard lock(m_mutex);
                FailLocked(n < 0 ? errno : 0);
            }
            Notify();
            return false;
        }
        reg = UpdateCrc32(reg, buffer.data(), want);
        offset += want;
    }
    {
        std::lock_guard lock(m_mutex);
        // An empty file skips the loop and gets 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
        m_crc = reg ^ 0xFFFFFFFFu;
        m_crcDone = true;
    }
    Notify();
    return true;
}

void FileReader::ReadPieces()
{
    // A file of 150000 bytes gives pieces of 65536, 65536 and 18928 bytes; the third ends at the
    // size and is marked last.
    for (;;) {
        std::uint64_t offset = 0;
        std::size_t want = 0;
        {
            std::unique_lock lock(m_mutex);
            if (m_read >= m_size)
                return;
            offset = m_read;
            want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, m_size - offset));
            // Whole pieces only: a sender that releases a block at a time must not make the
            // reader read in blocks.
            m_room.wait(lock, [&] { return m_stop || m_held + want <= m_options.ahead; });
            if (m_stop)
                return;
        }
        // Reading happens without the lock, so callers do not wait for the disk. The room found
        // above cannot vanish, because only this thread adds to m_held.
        auto bytes = std::make_shared<std::string>(want, '\0');
        const ssize_t n = ReadAt(m_fd, bytes->data(), want, offset);
        const int error = n < 0 ? errno : 0;
        {
            std::lock_guard lock(m_mutex);
            if (n != static_cast<ssize_t>(want)) {
                // A read error, or the file shrank: the size announced cannot be kept.
                FailLocked(error);
            } else {
                m_pieces.push_back({ std::move(bytes), offset, offset + want == m_size });
                m_held += want;
                m_read += want;
            }
        }
        Notify();
        if (n != static_cast<ssize_t>(want))
            return;
    }
}

void FileReader::FailLocked(int error)
{
    m_failed = true;
    m_error = error;
}

void FileReader::Notify()
{
    bool call = false;
    {
        std::lock_guard lock(m_mutex);
        call = m_waiting;
        m_waiting = false;
    }
    // Called without the lock and after the flag was cleared, so the callback may call Take or
    // Get, which lock m_mutex and may set the flag again.
    if (call && m_ready)
        m_ready();
}

FileReader::Status FileReader::MissingLocked()
{
    // No news follows a failure, so Pending would leave the caller waiting for good.
    if (m_failed)
        return Status::Failed;
    m_waiting = true;
    return Status::Pending;
}

FileReader::Status FileReader::Take(Piece& out)
{
    RunOnFirstUse();
    {
        std::lock_guard lock(m_mutex);
        // Pieces queued before a failure are handed out first; the failure shows once the queue is
        // empty.
        if (m_pieces.empty()) {
            if (m_read >= m_size && !m_failed)
                return Status::End;
            return MissingLocked();
        }
        out = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_held -= out.bytes->size();
        m_released = out.offset + out.bytes->size();
    }
    m_room.notify_all();
    return Status::Ready;
}

FileReader::Status FileReader::Get(std::uint64_t offset, std::size_t length, std::string& out)
{
    out.clear();
    if (offset >= m_size)
        return Status::Ready;
    RunOnFirstUse();
    // Clamping the length to what is left also keeps offset + length from overflowing.
    const std::uint64_t end = offset + std::min<std::uint64_t>(length, m_size - offset);
    std::lock_guard lock(m_mutex);
    if (offset < m_released)
        return Status::Failed; // dropped already: a caller's fault, never silently wrong bytes
    // A range that is only partly read yields nothing yet: 2000 bytes at 65000 need m_read to
    // reach 67000.
    if (end > m_read)
        return MissingLocked();
    out.reserve(static_cast<std::size_t>(end - offset));
    for (const Piece& piece : m_pieces) {
        // The range may span pieces: those 2000 bytes are the last 536 of the first piece and the
        // first 1464 of the second.
        const std::uint64_t from = std::max(offset, piece.offset);
        const std::uint64_t to = std::min(end, piece.offset + piece.bytes->size());
        if (from < to)
            out.append(*piece.bytes, static_cast<std::size_t>(from - piece.offset),
                static_cast<std::size_t>(to - from));
        if (to == end)
            break;
    }
    return Status::Ready;
}

void FileReader::Release(std::uint64_t offset)
{
    {
        std::lock_guard lock(m_mutex);
        // The mark never moves back, and pieces are dropped whole. Release(70000) drops the piece
        // at 0 but keeps the one at 65536, which still counts fully in m_held.
        m_released = std::max(m_released, offset);
        while (!m_pieces.empty()
            && m_pieces.front().offset + m_pieces.front().bytes->size() <= m_released) {
            m_held -= m_pieces.front().bytes->size();
            m_pieces.pop_front();
        }
    }
    m_room.notify_all();
}

FileReader::Status FileReader::Crc(std::uint32_t& out)
{
    RunOnFirstUse();
    std::lock_guard lock(m_mutex);
    if (!m_options.crcFirst)
        return Status::Failed;
    // Tested before the failure flag, so a finished CRC stays available when a later piece cannot
    // be read.
    if (m_crcDone) {
        out = m_crc;
        return Status::Ready;
    }
    return MissingLocked();
}

int FileReader::Error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::uint64_t FileReader::ReadSoFar() const
{
    std::lock_guard lock(m_mutex);
    return m_read;
}

std::size_t FileReader::Held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

} // namespace ombrel
