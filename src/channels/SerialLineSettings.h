#pragma once

#include "channels/Termios2.h"

#include <optional>
#include <string>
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
std::optional<SerialLineSettings> BuildSerialLineSettings(
    const termios& current, int baud, char parity, int dataBits, int stopBits, int protocol);

/// The settings of wanted that the line does not hold, in words ("7 data bits, even parity");
/// empty when the driver took them all. A rate within 2 % counts as taken: drivers report the
/// rate their clock divider reaches.
std::string UntakenLineSettings(const SerialLineSettings& wanted, const LineReadBack& line);

} // namespace ombrel
