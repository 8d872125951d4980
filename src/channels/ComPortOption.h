#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrel::comport {

/// Commands of the Telnet COM-PORT-OPTION as the client sends them; the server answers with the
/// same number plus kServerOffset.
enum class Command : std::uint8_t {
    Signature = 0,
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
inline constexpr std::uint8_t kServerOffset = 100;

/// Values of SET-CONTROL.
enum class Control : std::uint8_t {
    NoFlowControl = 1,
    XonXoff = 2,
    Hardware = 3,
    BreakOn = 5,
    BreakOff = 6,
    DtrOn = 8,
    DtrOff = 9,
    RtsOn = 11,
    RtsOff = 12,
    InboundDtrFlow = 18,
    DsrFlow = 19,
};

/// Values of SET-PARITY.
enum class Parity : std::uint8_t { None = 1, Odd = 2, Even = 3 };

/// Values of PURGE-DATA.
enum class Purge : std::uint8_t { Receive = 1, Transmit = 2, Both = 3 };

/// The payload of a subnegotiation with a one-byte value.
std::string Message(Command command, std::uint8_t value);
/// SET-BAUDRATE: the rate as four bytes in network order.
std::string BaudRateMessage(std::uint32_t baud);

/// The COM-PORT parity for the settings' parity number (1 even, 2 odd, else none).
Parity ParityFromSetting(int parity);

/// The flow-control value for the settings' protocol number (0 none, 1 XOn/XOff, 2 RTS/CTS + DSR,
/// 3 RTS/CTS, 4 DSR; others none).
Control FlowControlFromProtocol(int protocol);

/// A server answer, parsed; empty for a payload too short for its command.
struct Answer {
    Command command; ///< the client command it answers (number minus kServerOffset)
    std::uint32_t value = 0; ///< the baud rate, or the one-byte value
};
std::optional<Answer> ParseAnswer(const std::string& payload);

/// Bits of NOTIFY-MODEMSTATE.
inline constexpr std::uint8_t kModemCts = 0x10;
inline constexpr std::uint8_t kModemDsr = 0x20;
inline constexpr std::uint8_t kModemRi = 0x40;
inline constexpr std::uint8_t kModemDcd = 0x80;

/// The terminal's modem-line mask (CTS 1, DSR 2, DCD 4, RI 8) of a NOTIFY-MODEMSTATE value.
int ModemLinesFromState(std::uint8_t state);

} // namespace ombrel::comport
