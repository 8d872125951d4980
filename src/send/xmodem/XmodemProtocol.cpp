/*
 * Supplies the parts XMODEM transfers share: checksums, block building, failure texts and the
 * cancel and failure handling of XmodemTransfer. BuildBlock uses Crc16 or Checksum for the
 * trailer, depending on the mode. Cancel and PeerCancelled both end in Fail, which is where the
 * state becomes Failed.
 */
#include "XmodemProtocol.h"

#include <array>

namespace ombrel::xmodem {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned v = 0; v < 256; ++v) {
        // The byte starts in the top half because this CRC shifts left, most significant bit
        // first; entry 1 is 0x1021.
        unsigned reg = v << 8;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000u) ? (reg << 1) ^ 0x1021u : reg << 1;
        table[v] = static_cast<std::uint16_t>(reg);
    }
    return table;
}

constexpr auto Crc16Table = MakeCrc16Table();

} // namespace

const char* FailureText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return "no failure";
    case Failure::CancelledByUser:
        return "cancelled";
    case Failure::CancelledByPeer:
        return "cancelled by the other side";
    case Failure::NoStart:
        return "the other side did not start the transfer";
    case Failure::Timeout:
        return "the other side stopped answering";
    case Failure::TooManyRetries:
        return "too many damaged or rejected blocks";
    case Failure::OutOfSequence:
        return "a block arrived out of sequence";
    case Failure::BadHeader:
        return "unreadable file header";
    case Failure::FileError:
        return "the file could not be read or written";
    case Failure::ShortFile:
        return "the file ended before its announced size";
    }
    return "unknown failure";
}

// The register starts at 0 and has no final XOR; "123456789" gives 0x31C3.
std::uint16_t Crc16(std::string_view bytes)
{
    std::uint16_t reg = 0;
    for (const char c : bytes)
        reg = static_cast<std::uint16_t>(
            (reg << 8) ^ Crc16Table[((reg >> 8) ^ static_cast<std::uint8_t>(c)) & 0xFFu]);
    return reg;
}

// Sum of the bytes modulo 256: 0xFF and 0x02 give 0x01.
std::uint8_t Checksum(std::string_view bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum);
}

std::string BuildBlock(
    std::uint8_t number, std::string_view data, std::size_t size, bool crc, char pad)
{
    std::string block;
    // Three header bytes plus at most two check bytes: a 128-byte block is 133 bytes long with CRC
    // and 132 with checksum.
    block.reserve(size + 5);
    block.push_back(static_cast<char>(size == 1024 ? STX : SOH));
    block.push_back(static_cast<char>(number));
    // The complement lets the receiver check the number: block 5 is sent as 05 FA.
    block.push_back(static_cast<char>(0xFF - number));
    block.append(data.substr(0, size));
    // Short data is filled up to size. The min keeps the subtraction from wrapping when data is
    // longer, in which case the excess was cut off above.
    block.append(size - std::min(size, data.size()), pad);
    // Skips the three header bytes, so the check value covers data and padding only. The view
    // points into block and is read before anything more is appended.
    const std::string_view payload = std::string_view(block).substr(3);
    if (crc) {
        const std::uint16_t sum = Crc16(payload);
        // The CRC goes out high byte first.
        block.push_back(static_cast<char>(sum >> 8));
        block.push_back(static_cast<char>(sum & 0xFF));
    } else {
        block.push_back(static_cast<char>(Checksum(payload)));
    }
    return block;
}

std::string_view CancelSequence()
{
    static constexpr char Sequence[] = { CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN };
    return std::string_view(Sequence, sizeof Sequence);
}

void XmodemTransfer::Cancel(TimePoint)
{
    // Does nothing unless the transfer is running, so an earlier result is not overwritten.
    if (m_state == State::Running)
        Fail(Failure::CancelledByUser, true);
}

void XmodemTransfer::SendByte(std::uint8_t byte)
{
    const char c = static_cast<char>(byte);
    m_link.Send(std::string_view(&c, 1));
}

void XmodemTransfer::Fail(Failure failure, bool cancelPeer)
{
    if (cancelPeer)
        Send(CancelSequence());
    m_state = State::Failed;
    m_failure = failure;
    // Called last, when state and failure reason are already set.
    OnFailed();
}

// Takes two CAN bytes in a row as a cancel, so a single stray one does not end the transfer. CAN,
// 'A', CAN does not cancel, because the byte between clears the flag.
bool XmodemTransfer::PeerCancelled(std::uint8_t byte)
{
    if (byte != CAN) {
        m_lastWasCan = false;
        return false;
    }
    if (!m_lastWasCan) {
        m_lastWasCan = true;
        return false;
    }
    // No cancel sequence goes back, as the other side has already given up.
    Fail(Failure::CancelledByPeer, false);
    return true;
}

} // namespace ombrel::xmodem
