#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ombrel {

/// The lock files other serial programs honour: "LCK..<name>" in the lock directory, where name is
/// the device path without "/dev/" and with '/' replaced by '_', holding the owner's PID as ten
/// characters right-aligned and a newline. Taken before the device is opened, so that a port held
/// by another program is left alone; released on every close path.
class SerialPortLock {
public:
    /// The lock directory: OMBREL_LOCK_DIR when set (tests, unusual systems), else /run/lock when
    /// it exists, else /var/lock.
    static std::string DefaultDirectory();

    /// "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..serial_by-id_usb-x" for /dev/serial/by-id/usb-x.
    static std::string LockFileName(const std::string& devicePath);

    explicit SerialPortLock(std::string directory = DefaultDirectory());
    ~SerialPortLock();
    SerialPortLock(const SerialPortLock&) = delete;
    SerialPortLock& operator=(const SerialPortLock&) = delete;

    void SetDirectory(std::string directory) { m_directory = std::move(directory); }
    [[nodiscard]] const std::string& Directory() const { return m_directory; }

    /// Locks every given path (the device and the name the user gave, when that is a symlink).
    /// False when a live process holds one of them; the reason then says who ("in use by PID 1234
    /// (progname)"). Stale locks (dead owner, or this process without the device open) are
    /// removed and taken. A lock directory we cannot
    /// write to is no reason to refuse the port: the other programs' locks are still honoured.
    [[nodiscard]] bool Acquire(const std::vector<std::string>& paths, std::string& reason);

    /// Removes the lock files this object created (only while they still name this process).
    void Release();

    /// The lock files currently held, as full paths.
    [[nodiscard]] const std::vector<std::string>& HeldFiles() const { return m_held; }

private:
    enum class Outcome { Taken, HeldByOther, NotWritable };
    Outcome TakeOne(const std::string& file, const std::string& device, pid_t& owner);

    std::string m_directory;
    std::vector<std::string> m_held;
};

/// The running program of pid as /proc shows it (its "comm"), empty when unknown.
std::string ProcessName(pid_t pid);

} // namespace ombrel
