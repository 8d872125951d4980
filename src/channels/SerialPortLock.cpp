#include "SerialPortLock.h"

#include "platform/DebugOutput.h"
#include "platform/DecimalText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {
bool IsDirectory(const char* path)
{
    struct stat st { };
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

/// The PID a lock file names: ASCII digits (the usual form, leading blanks allowed) or the
/// old binary form of four bytes. 0 when the file says nothing usable.
pid_t ReadOwner(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    const LeadingDecimal number = ReadLeadingDecimal(text, { LeadingSpace::Blanks, false });
    if (number.digits > 0) {
        const std::int64_t value = number.Saturated(0x7fffffffL);
        return value > 0 && value < 0x7fffffffL ? static_cast<pid_t>(value) : 0;
    }
    if (n == 4) {
        std::int32_t value = 0;
        std::memcpy(&value, text, sizeof(value));
        return value > 0 ? static_cast<pid_t>(value) : 0;
    }
    return 0;
}

bool IsAlive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

/// Whether one of this process's open files is the device.
bool WeHaveItOpen(const std::string& device)
{
    struct stat wanted { };
    if (::stat(device.c_str(), &wanted) != 0)
        return false;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st { };
        if (entry->d_name[0] == '.' || ::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0)
            continue;
        if (st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

/// A lock that still counts: its owner lives, and when the owner is this very process, it has
/// the device open (PIDs repeat after a reboot and in containers, so a lock naming us may be a
/// stale one of an earlier process).
bool IsHeld(pid_t owner, const std::string& device)
{
    if (!IsAlive(owner))
        return false;
    return owner != ::getpid() || WeHaveItOpen(device);
}
} // namespace

std::string ProcessName(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string SerialPortLock::DefaultDirectory()
{
    if (const char* dir = std::getenv("OMBREL_LOCK_DIR"); dir && *dir)
        return dir;
    return IsDirectory("/run/lock") ? "/run/lock" : "/var/lock";
}

std::string SerialPortLock::LockFileName(const std::string& devicePath)
{
    std::string name = devicePath;
    if (name.rfind("/dev/", 0) == 0)
        name.erase(0, 5);
    else if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

SerialPortLock::SerialPortLock(std::string directory)
    : m_directory(std::move(directory))
{ }

SerialPortLock::~SerialPortLock()
{
    Release();
}

SerialPortLock::Outcome SerialPortLock::TakeOne(
    const std::string& file, const std::string& device, pid_t& owner)
{
    // The PID is written to a private file first and linked into place, so that no other program
    // ever sees a lock file without its owner in it.
    const std::string temp = m_directory + "/.ombrel-lock." + std::to_string(::getpid());
    // The directory is writable by everyone: a name prepared by someone else (a link to one of
    // our files) must never be opened, only a file created here and now.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Outcome::NotWritable;
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    ::fchmod(fd, 0644); // readable by every program, whatever the umask
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return Outcome::NotWritable;
    }
    Outcome outcome = Outcome::NotWritable;
    // A stale lock removed by us can be taken by a third program meanwhile: look again a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::link(temp.c_str(), file.c_str()) == 0) {
            outcome = Outcome::Taken;
            break;
        }
        if (errno != EEXIST)
            break;
        owner = ReadOwner(file);
        if (IsHeld(owner, device)) {
            outcome = Outcome::HeldByOther;
            break;
        }
        DebugOutput("Open: removing stale lock " + file + "\n");
        ::unlink(file.c_str());
    }
    ::unlink(temp.c_str());
    return outcome;
}

bool SerialPortLock::Acquire(const std::vector<std::string>& paths, std::string& reason)
{
    Release();
    for (const auto& path : paths) {
        const std::string file = m_directory + "/" + LockFileName(path);
        if (std::find(m_held.begin(), m_held.end(), file) != m_held.end())
            continue;
        pid_t owner = 0;
        switch (TakeOne(file, path, owner)) {
        case Outcome::Taken:
            m_held.push_back(file);
            break;
        case Outcome::HeldByOther: {
            const std::string name = ProcessName(owner);
            reason = "in use by PID " + std::to_string(owner)
                + (name.empty() ? "" : " (" + name + ")");
            Release();
            return false;
        }
        case Outcome::NotWritable: {
            // Without write access to the lock directory we cannot lock, but a lock that someone
            // else holds is still to be honoured.
            const pid_t existing = ReadOwner(file);
            if (IsHeld(existing, path)) {
                const std::string name = ProcessName(existing);
                reason = "in use by PID " + std::to_string(existing)
                    + (name.empty() ? "" : " (" + name + ")");
                Release();
                return false;
            }
            DebugOutput("Open: cannot write the lock file " + file + "\n");
            break;
        }
        }
    }
    return true;
}

void SerialPortLock::Release()
{
    for (const auto& file : m_held) {
        if (ReadOwner(file) == ::getpid())
            ::unlink(file.c_str());
    }
    m_held.clear();
}

} // namespace ombrel
