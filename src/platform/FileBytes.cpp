/*
 * Reads a regular file whole, and replaces content through a temporary file beside the target that
 * is written, synced, closed and then renamed over it. Writer and cleaner build the temporary name
 * from one shared prefix, so the cleaner can read the writer's process id back out of a leftover
 * name. Links are resolved before that name is formed, which keeps both on the directory of the
 * real file.
 */
#include "FileBytes.h"

#include "platform/DecimalText.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {
class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    /// Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close()
    {
        int fd = m_fd;
        // Cleared before the close, so the destructor cannot close the same number again after
        // another open has received it.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes)
{
    // One write may take fewer bytes than offered; the view then advances by that count and the
    // rest is offered again. Empty input succeeds without a call.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string ResolveLink(const std::string& path)
{
    struct stat st { };
    // lstat looks at the link itself, where stat would follow it. A missing path or a plain file
    // comes back as given.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

bool OverwriteInPlace(const std::string& path, std::string_view bytes)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    return WriteAll(fd.Get(), bytes) && ::fdatasync(fd.Get()) == 0 && fd.Close();
}
} // namespace

ReadStatus ReadFileBytes(const std::string& path, std::string& out)
{
    out.clear();
    // Without O_NONBLOCK the open of a FIFO waits for a writer; a regular file reads the same.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st { };
    // Checked on the open descriptor, so the answer holds for the very file that is read below,
    // even if the name is given to another one meanwhile.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadStatus::Failed;
    // The size is only a hint for the allocation; the loop reads until end of file, so a file that
    // grows or reports size 0 still comes in whole.
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already appended are dropped, so a failure never hands out part of a file.
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0)
            return ReadStatus::Ok;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

namespace {
std::string TempPrefix(const std::string& target)
{
    return target + ".~";
}
} // namespace

bool ReplaceFileBytes(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return false;
    const std::string target = ResolveLink(path);
    struct stat st { };
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A rename would put a regular file in the place of a device or FIFO, so such targets are
    // refused.
    if (exists && !S_ISREG(st.st_mode))
        return false;

    // The process id keeps processes apart, the counter keeps calls within one process apart:
    // "/d/a.ini" gives "/d/a.ini.~4321-0.tmp", then "/d/a.ini.~4321-1.tmp".
    static std::atomic<unsigned> counter { 0 };
    const std::string temp = TempPrefix(target) + std::to_string(::getpid()) + "-"
        + std::to_string(counter.fetch_add(1)) + ".tmp";
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
        return exists && OverwriteInPlace(target, bytes);

    // The new file starts with the umask's permissions; an existing file keeps its own.
    bool ok = (!exists || ::fchmod(fd.Get(), st.st_mode & 07777) == 0) && WriteAll(fd.Get(), bytes)
        && ::fdatasync(fd.Get()) == 0;
    // Close stands first so that it runs even when an earlier step failed.
    ok = fd.Close() && ok;
    // The data is synced before the rename, so the target's name does not move to a file whose
    // bytes are still unwritten.
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

PathKind KindOfPath(const std::string& path)
{
    struct stat st { };
    // Other errors, such as a directory that may not be searched, do not prove the file absent and
    // so do not count as Missing. A link whose target is gone does.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? PathKind::Missing : PathKind::NotRegular;
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::NotRegular;
}

void RemoveStaleReplaceFiles(const std::string& path)
{
    const std::string prefix = TempPrefix(ResolveLink(path));
    const std::size_t slash = prefix.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
    const std::string namePrefix = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d)
        return;
    while (const dirent* entry = ::readdir(d.get())) {
        // "<name>.~<pid>-<counter>.tmp"
        const std::string_view name(entry->d_name);
        // The length test keeps prefix and suffix from overlapping and the subtraction from
        // wrapping below zero.
        if (name.substr(0, namePrefix.size()) != namePrefix || name.size() < namePrefix.size() + 4
            || name.substr(name.size() - 4) != ".tmp")
            continue;
        // For "a.ini.~4321-0.tmp" the prefix is "a.ini.~" and the middle "4321-0".
        const std::string_view middle
            = name.substr(namePrefix.size(), name.size() - namePrefix.size() - 4);
        const std::size_t dash = middle.find('-');
        if (dash == std::string_view::npos)
            continue;
        const DecimalOptions digitsOnly { LeadingSpace::None, false };
        const std::optional<LeadingDecimal> pidText
            = ReadWholeDecimal(middle.substr(0, dash), digitsOnly);
        const std::optional<std::int32_t> pidValue = pidText ? pidText->Int32() : std::nullopt;
        if (!pidValue || !ReadWholeDecimal(middle.substr(dash + 1), digitsOnly))
            continue;
        const auto pid = static_cast<pid_t>(*pidValue);
        // Signal 0 delivers nothing and only tests for the process. Just ESRCH proves it gone;
        // success or a permission error means it exists, so its file stays. Ids of 0 or below
        // would address process groups.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlink((dir + std::string(name)).c_str());
    }
}

} // namespace ombrel
