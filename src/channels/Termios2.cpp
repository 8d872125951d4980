// termios2 lives in the kernel headers, whose struct termios clashes with the C library's, so this
// file includes only the kernel's side and declares ioctl itself.
#include "Termios2.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace ombrel {

bool SetCustomBaudRate(int fd, unsigned baud)
{
    struct termios2 t { };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &t) == 0;
}

bool GetLineBaudRates(int fd, unsigned& inputBaud, unsigned& outputBaud)
{
    struct termios2 t { };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    inputBaud = t.c_ispeed;
    outputBaud = t.c_ospeed;
    return true;
}

bool ReadLineBack(int fd, LineReadBack& out)
{
    struct termios2 t { };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    out.controlFlags = t.c_cflag;
    out.inputFlags = t.c_iflag;
    out.inputBaud = t.c_ispeed;
    out.outputBaud = t.c_ospeed;
    return true;
}

} // namespace ombrel
