/*
 * Turns plain line settings into termios attributes and later names those a line did not take.
 * Building touches no device: the caller supplies the current attributes, applies the result, and
 * sets a customBaud rate as a second step. The comparison takes that same result together with a
 * read-back of the line, so its baud must be the rate expected at that moment.
 */
#include "SerialLineSettings.h"

namespace ombrel {

namespace {
struct BaudEntry {
    int baud;
    speed_t code;
};
constexpr BaudEntry kBaudTable[] = {
    { 50, B50 },
    { 75, B75 },
    { 110, B110 },
    { 134, B134 },
    { 150, B150 },
    { 200, B200 },
    { 300, B300 },
    { 600, B600 },
    { 1200, B1200 },
    { 1800, B1800 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
    { 230400, B230400 },
    { 460800, B460800 },
    { 500000, B500000 },
    { 576000, B576000 },
    { 921600, B921600 },
    { 1000000, B1000000 },
    { 1152000, B1152000 },
    { 1500000, B1500000 },
    { 2000000, B2000000 },
    { 2500000, B2500000 },
    { 3000000, B3000000 },
    { 3500000, B3500000 },
    { 4000000, B4000000 },
};
} // namespace

std::optional<SerialLineSettings> BuildSerialLineSettings(
    const termios& current, int baud, char parity, int dataBits, int stopBits, int protocol)
{
    // The data bits check also keeps the index into kSizes within 0 to 3.
    if (baud <= 0 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2))
        return std::nullopt;
    SerialLineSettings s;
    s.baud = static_cast<unsigned>(baud);
    termios& t = s.attributes;
    t = current;
    ::cfmakeraw(&t);
    // CSIZE is a field of several bits, so it must be cleared before a size is ORed in; the other
    // flags could linger from the attributes passed in.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores carrier detect, so a cable without that line still works; CREAD enables the
    // receiver.
    t.c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t kSizes[] = { CS5, CS6, CS7, CS8 };
    t.c_cflag |= kSizes[dataBits - 5];
    if (parity == 'e')
        t.c_cflag |= PARENB;
    else if (parity == 'o')
        t.c_cflag |= PARENB | PARODD;
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    // cfmakeraw clears IXON but not IXOFF or IXANY, which would otherwise carry over from current.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Non-blocking reads that return what is there; the reader does its own 1 ms quiet rule.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;

    switch (protocol) {
    case 1:
        t.c_iflag |= IXON | IXOFF;
        break;
    case 2:
        t.c_cflag |= CRTSCTS;
        s.dsrOutputFlow = true;
        break;
    case 3:
        t.c_cflag |= CRTSCTS;
        break;
    case 4:
        s.dsrOutputFlow = true;
        break;
    default:
        break;
    }

    // With 115200 the table supplies B115200 and clears customBaud; 250000 matches no entry, so
    // B38400 and customBaud stay.
    speed_t code = B38400; // stands in until termios2 sets the real rate
    s.customBaud = true;
    for (const auto& e : kBaudTable) {
        if (e.baud == baud) {
            code = e.code;
            s.customBaud = false;
        }
    }
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
    return s;
}

std::string UntakenLineSettings(const SerialLineSettings& wanted, const LineReadBack& line)
{
    const tcflag_t want = wanted.attributes.c_cflag;
    const auto have = static_cast<tcflag_t>(line.controlFlags);
    std::string text;
    auto add = [&text](const std::string& what) {
        if (!text.empty())
            text += ", ";
        text += what;
    };
    if ((want & CSIZE) != (have & CSIZE)) {
        static constexpr tcflag_t kSizes[] = { CS5, CS6, CS7, CS8 };
        for (int bits = 5; bits <= 8; ++bits) {
            if ((want & CSIZE) == kSizes[bits - 5])
                add(std::to_string(bits) + " data bits");
        }
    }
    // Both bits are compared together, since even and odd parity share PARENB and differ only in
    // PARODD.
    if ((want & (PARENB | PARODD)) != (have & (PARENB | PARODD)))
        add(!(want & PARENB) ? "no parity" : (want & PARODD) ? "odd parity" : "even parity");
    if ((want & CSTOPB) != (have & CSTOPB))
        add(want & CSTOPB ? "2 stop bits" : "1 stop bit");
    if ((want & CRTSCTS) != (have & CRTSCTS))
        add(want & CRTSCTS ? "RTS/CTS flow control" : "no RTS/CTS flow control");
    const tcflag_t xonxoff = IXON | IXOFF;
    if ((wanted.attributes.c_iflag & xonxoff) != (static_cast<tcflag_t>(line.inputFlags) & xonxoff))
        add(wanted.attributes.c_iflag & IXON ? "XOn/XOff flow control"
                                             : "no XOn/XOff flow control");
    // For 115200 wanted, 116000 gives about 1.007 and passes, while 118000 gives about 1.024 and
    // is reported. A reported rate of 0 gives 0 and counts as untaken. wanted.baud must not be 0,
    // which the builder ensures.
    const auto off = [&](unsigned actual) {
        const double ratio = static_cast<double>(actual) / static_cast<double>(wanted.baud);
        return ratio < 0.98 || ratio > 1.02;
    };
    if (off(line.outputBaud) || off(line.inputBaud))
        add(std::to_string(wanted.baud) + " baud (the line runs at "
            + std::to_string(line.outputBaud) + ")");
    return text;
}

} // namespace ombrel
