/*
 * Passes modem-line and BREAK requests straight to ioctl on the caller's descriptor, returning
 * errno on failure; one stateless object serves every System() call.
 */
#include "SerialLineDriver.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace ombrel {

namespace {
class SystemLineDriver final : public ISerialLineDriver {
public:
    int GetModemBits(int fd, int& bits) override
    {
        return ::ioctl(fd, TIOCMGET, &bits) == 0 ? 0 : errno;
    }
    int SetModemBits(int fd, int bits, bool on) override
    {
        // Both requests touch only the given bits, so moving DTR leaves RTS alone.
        return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : errno;
    }
    int SetBreak(int fd, bool on) override
    {
        return ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno;
    }
};
} // namespace

ISerialLineDriver& ISerialLineDriver::System()
{
    static SystemLineDriver driver;
    return driver;
}

} // namespace ombrel
