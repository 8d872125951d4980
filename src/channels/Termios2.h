#pragma once

namespace ombrel {

/// Sets a baud rate that has no B constant (termios2 with BOTHER) on both directions; the other
/// settings of the line stay as they are. False when the driver refuses it.
bool SetCustomBaudRate(int fd, unsigned baud);

/// Reads the line's actual speeds (termios2); false when the driver has no termios2.
bool GetLineBaudRates(int fd, unsigned& inputBaud, unsigned& outputBaud);

/// What the driver actually holds for a line (termios2), for checking that a setting was taken.
struct LineReadBack {
    unsigned controlFlags = 0; ///< c_cflag
    unsigned inputFlags = 0; ///< c_iflag
    unsigned inputBaud = 0;
    unsigned outputBaud = 0;
};

/// Reads the line back; false when the driver has no termios2.
bool ReadLineBack(int fd, LineReadBack& out);

} // namespace ombrel
