#pragma once

#include <optional>
#include <termios.h>

namespace ombrel {

/// The termios form of a connection set's line settings.
struct SerialLineSettings {
    termios attributes {};
    bool customBaud = false; ///< the baud rate has no B constant: set it with termios2 afterwards
    unsigned baud = 0;
    bool dsrOutputFlow = false; ///< protocols 2 and 4: the writer waits for DSR
};

/// Builds raw 8-bit-clean attributes from current: baud > 0, 5..8 data bits, 1 or 2 stop bits,
/// parity letter 'n', 'e' or 'o', protocol 0 none, 1 XOn/XOff, 2 RTS/CTS + DSR, 3 RTS/CTS, 4 DSR
/// (other values: none). Empty for settings a serial line cannot have.
std::optional<SerialLineSettings> BuildSerialLineSettings(const termios& current, int baud,
    char parity, int dataBits, int stopBits, int protocol);

} // namespace ombrel
