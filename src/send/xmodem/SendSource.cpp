#include "SendSource.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel::xmodem {

ISendSource::Status MemorySource::Get(std::uint64_t offset, std::size_t length, std::string& out)
{
    out.clear();
    if (offset < m_bytes.size())
        out.assign(std::string_view(m_bytes).substr(static_cast<std::size_t>(offset), length));
    return Status::Ready;
}

namespace {

FileReadAhead::Refusal KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileReadAhead::Refusal::Folder;
    if (S_ISFIFO(mode))
        return FileReadAhead::Refusal::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileReadAhead::Refusal::Device;
    return FileReadAhead::Refusal::NotRegular;
}

} // namespace

FileReadAhead::Opened FileReadAhead::Open(const std::string& path, std::size_t window)
{
    // Look before opening: opening a FIFO waits for a writer, and opening a terminal device may
    // change its lines.
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return { nullptr, Refusal::CannotOpen, errno };
    if (!S_ISREG(st.st_mode))
        return { nullptr, KindOf(st.st_mode), 0 };
    // O_NONBLOCK, since the name may have been replaced by a FIFO since the look.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, Refusal::CannotOpen, errno };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return { nullptr, KindOf(st.st_mode), 0 };
    }
    return { std::unique_ptr<FileReadAhead>(
                 new FileReadAhead(fd, static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtime), window)),
        Refusal::None, 0 };
}

FileReadAhead::FileReadAhead(int fd, std::uint64_t size, std::int64_t modified, std::size_t window)
    : m_fd(fd)
    , m_size(size)
    , m_modified(modified)
    , m_window(std::max<std::size_t>(window, 2048))
{ }

FileReadAhead::~FileReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_fd);
}

ISendSource::Status FileReadAhead::Get(std::uint64_t offset, std::size_t length, std::string& out)
{
    out.clear();
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { ReadLoop(); });
    if (offset >= m_size)
        return Status::Ready;
    const std::uint64_t want = std::min<std::uint64_t>(length, m_size - offset);
    const std::uint64_t end = m_start + m_buffer.size();
    if (offset >= m_start && offset + want <= end) {
        out.assign(
            m_buffer, static_cast<std::size_t>(offset - m_start), static_cast<std::size_t>(want));
        return Status::Ready;
    }
    if (m_failed)
        return Status::Failed;
    m_waiting = true;
    return Status::Pending;
}

void FileReadAhead::Release(std::uint64_t offset)
{
    {
        std::lock_guard lock(m_mutex);
        if (offset <= m_start)
            return;
        const std::size_t drop
            = static_cast<std::size_t>(std::min<std::uint64_t>(offset - m_start, m_buffer.size()));
        m_buffer.erase(0, drop);
        m_start += drop;
    }
    m_wake.notify_all();
}

std::size_t FileReadAhead::Held() const
{
    std::lock_guard lock(m_mutex);
    return m_buffer.size();
}

void FileReadAhead::ReadLoop()
{
    constexpr std::size_t Piece = 64 * 1024;
    std::string piece(Piece, '\0');
    std::uint64_t position = 0; // the file offset of the next read
    for (;;) {
        std::size_t room = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(
                lock, [&] { return m_stop || (position < m_size && m_buffer.size() < m_window); });
            if (m_stop)
                return;
            room = m_window - m_buffer.size();
        }
        const std::size_t take
            = static_cast<std::size_t>(std::min<std::uint64_t>({ Piece, room, m_size - position }));
        const ssize_t n = ::pread(m_fd, piece.data(), take, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR)
            continue;
        bool notify = false;
        {
            std::lock_guard lock(m_mutex);
            // A file that shrank while it was sent cannot deliver its announced size.
            if (n <= 0) {
                m_failed = true;
            } else {
                m_buffer.append(piece.data(), static_cast<std::size_t>(n));
                position += static_cast<std::uint64_t>(n);
            }
            notify = m_waiting;
            m_waiting = false;
        }
        if (notify && m_ready)
            m_ready();
        if (n <= 0)
            return;
    }
}

} // namespace ombrel::xmodem
