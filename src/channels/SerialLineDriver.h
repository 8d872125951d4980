#pragma once

namespace ombrel {

/// The few device controls of a serial port beyond read and write: the modem lines and BREAK.
/// CSerialChannel goes through this so that tests can stand in for lines a pty does not have.
/// Each call returns 0 or an errno value (ENOTTY or EINVAL: the device has no modem lines).
class ISerialLineDriver {
public:
    virtual ~ISerialLineDriver() = default;

    /// TIOCM_* bits of the line.
    virtual int GetModemBits(int fd, int& bits) = 0;
    /// Raises (on) or drops the TIOCM_* bits given.
    virtual int SetModemBits(int fd, int bits, bool on) = 0;
    /// BREAK on or off.
    virtual int SetBreak(int fd, bool on) = 0;

    /// The driver of the real device (ioctl).
    static ISerialLineDriver& System();
};

} // namespace ombrel
