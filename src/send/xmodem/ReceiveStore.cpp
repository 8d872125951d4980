/*
 * Writes received files to disk, either to one fixed path or under cleaned names in a folder. Both
 * stores share the same cycle: BeginFile closes what is still open and opens the next descriptor,
 * Append writes to it, and EndFile or the destructor closes it. A modification time is held until
 * that close and then dropped, so it has to be set after BeginFile.
 */
#include "ReceiveStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel::xmodem {

namespace {

bool WriteAll(int fd, std::string_view data)
{
    // write() may take only part: if 600 of 1024 bytes went out, the next turn offers the
    // remaining 424.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, since retrying it could loop forever.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Closes the file, first giving it the sender's modification time when one came.
void CloseFd(int& fd, std::optional<std::int64_t>& modified)
{
    if (fd >= 0 && modified) {
        // UTIME_OMIT leaves the access time alone. The time is set after the last write, which
        // would otherwise overwrite it.
        const timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t>(*modified), 0 } };
        ::futimens(fd, times);
    }
    modified.reset();
    if (fd >= 0)
        ::close(fd);
    // Makes a second close harmless, as when the destructor follows EndFile.
    fd = -1;
}

} // namespace

std::string PlainFileName(std::string_view name)
{
    const std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    std::string plain(name);
    for (char& c : plain) {
        // Where char is signed, bytes from 0x80 up would be negative and wrongly count as below
        // 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '_';
    }
    if (plain.empty() || plain == "." || plain == "..")
        return "received";
    return plain;
}

TargetFileStore::TargetFileStore(std::string path)
    : m_path(std::move(path))
{ }

TargetFileStore::~TargetFileStore()
{
    CloseFd(m_fd, m_modified);
}

bool TargetFileStore::BeginFile(std::string_view)
{
    CloseFd(m_fd, m_modified);
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

bool TargetFileStore::Append(std::string_view data)
{
    return m_fd >= 0 && WriteAll(m_fd, data);
}

void TargetFileStore::EndFile()
{
    CloseFd(m_fd, m_modified);
}

FolderStore::FolderStore(std::string folder)
    : m_folder(std::move(folder))
{
    // An empty folder stays empty: adding "/" would turn a relative path into one at the root.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder.push_back('/');
}

FolderStore::~FolderStore()
{
    CloseFd(m_fd, m_modified);
}

bool FolderStore::BeginFile(std::string_view name)
{
    CloseFd(m_fd, m_modified);
    const std::string base = m_folder + PlainFileName(name);
    // O_EXCL also refuses a link planted under the name, so nothing outside the folder is touched.
    for (int n = 0; n < 1000; ++n) {
        // Tries "a.txt", then "a.txt.1" up to "a.txt.999".
        m_path = n == 0 ? base : base + "." + std::to_string(n);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return true;
        // Only a taken name is worth another number; other errors end the search.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool FolderStore::Append(std::string_view data)
{
    return m_fd >= 0 && WriteAll(m_fd, data);
}

void FolderStore::EndFile()
{
    CloseFd(m_fd, m_modified);
}

} // namespace ombrel::xmodem
