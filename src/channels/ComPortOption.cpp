/*
 * Translates between the terminal's settings and the raw payloads of Telnet COM-PORT-OPTION
 * subnegotiations. Outgoing values are mapped to protocol numbers and packed behind a command
 * byte; incoming payloads go through ParseAnswer, and a modem-state value from there can go on to
 * ModemLinesFromState. The functions keep no state.
 */
#include "ComPortOption.h"

namespace ombrel::comport {

std::string Message(Command command, std::uint8_t value)
{
    // The braces build a string of exactly two characters, so a value of 0 is kept as a real byte.
    return { static_cast<char>(command), static_cast<char>(value) };
}

std::string BaudRateMessage(std::uint32_t baud)
{
    // 9600 is 0x2580, so the payload is 1, 0, 0, 0x25, 0x80.
    return { static_cast<char>(Command::SetBaudRate), static_cast<char>(baud >> 24),
        static_cast<char>(baud >> 16), static_cast<char>(baud >> 8), static_cast<char>(baud) };
}

Parity ParityFromSetting(int parity)
{
    return parity == 1 ? Parity::Even : parity == 2 ? Parity::Odd : Parity::None;
}

Control FlowControlFromProtocol(int protocol)
{
    switch (protocol) {
    case 1:
        return Control::XonXoff;
    case 2:
    case 3:
        return Control::Hardware;
    case 4:
        return Control::DsrFlow;
    default:
        return Control::NoFlowControl;
    }
}

std::optional<Answer> ParseAnswer(const std::string& payload)
{
    if (payload.empty())
        return std::nullopt;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    // Accepts 100 to 112; the check also keeps the subtraction below from wrapping.
    if (code < kServerOffset
        || code > kServerOffset + static_cast<std::uint8_t>(Command::PurgeData))
        return std::nullopt;
    Answer answer { static_cast<Command>(code - kServerOffset), 0 };
    // Goes through unsigned, since a signed char of 0x80 or more would sign-extend when widened.
    auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(payload[i]); };
    if (answer.command == Command::SetBaudRate) {
        if (payload.size() < 5)
            return std::nullopt;
        answer.value = (std::uint32_t { byteAt(1) } << 24) | (std::uint32_t { byteAt(2) } << 16)
            | (std::uint32_t { byteAt(3) } << 8) | byteAt(4);
    } else if (answer.command == Command::Signature) {
        // The signature is free text; its value is not used.
    } else if (answer.command == Command::FlowControlSuspend
        || answer.command == Command::FlowControlResume) {
        // These carry no value.
    } else {
        if (payload.size() < 2)
            return std::nullopt;
        answer.value = byteAt(1);
    }
    return answer;
}

int ModemLinesFromState(std::uint8_t state)
{
    // The two masks order RI and DCD differently, so a shift cannot replace the tests: 0xB0 (DCD,
    // DSR, CTS) gives 7.
    int lines = 0;
    if (state & kModemCts)
        lines |= 1;
    if (state & kModemDsr)
        lines |= 2;
    if (state & kModemDcd)
        lines |= 4;
    if (state & kModemRi)
        lines |= 8;
    return lines;
}

} // namespace ombrel::comport
