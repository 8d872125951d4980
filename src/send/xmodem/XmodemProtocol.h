#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel::xmodem {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Millis = std::chrono::milliseconds;

/// The control bytes of the block protocols.
enum : std::uint8_t {
    SOH = 0x01, ///< header of a 128-byte block
    STX = 0x02, ///< header of a 1024-byte block
    EOT = 0x04,
    ACK = 0x06,
    NAK = 0x15,
    CAN = 0x18,
    SUB = 0x1A, ///< padding of the last block
    CrcRequest = 'C',
};

enum class Protocol { Xmodem, Ymodem };

/// The time-outs both sides keep. Tests shorten them; the defaults are the protocols' own.
struct Timings {
    /// Receiver: interval of its first start signals ('C' or NAK).
    Millis startInterval { 3000 };
    /// Receiver: start signals at startInterval; later ones come at lateStartInterval.
    int quickStartSignals = 5;
    /// Receiver: interval of the later start signals. Signals nobody reads pile up on a pty or
    /// a socket, and a sender started late answers every one of them, giving up after about
    /// ten: the slower pace keeps their number below that for a minute and more.
    Millis lateStartInterval { 12000 };
    /// Receiver: start signals sent before it gives up (5 x 3 s + 4 x 12 s, about 70 s).
    int startSignals = 9;
    /// XMODEM receiver: 'C' signals before it falls back to NAK (checksum blocks); 0 asks for
    /// checksum blocks from the start.
    int crcSignals = 3;
    /// Sender: how long it waits for the receiver's first signal.
    Millis senderStartTimeout { 60000 };
    /// Receiver: wait for the next block before it repeats its NAK (or 'C').
    Millis answerTimeout { 10000 };
    /// Sender: wait for an answer before it repeats a block by itself. Longer than the
    /// receiver's wait, so that after a lost ACK only the receiver's NAK asks for the repeat: two
    /// repeats of one block would leave a stale ACK that the sender takes for the next block's.
    Millis senderAnswerTimeout { 15000 };
    /// YMODEM sender: wait for the ACK of the empty block that ends the batch. Every file has
    /// been confirmed by then, so a missing ACK ends the batch as well (some receivers exit
    /// without it reaching us).
    Millis batchEndWait { 2000 };
    /// Sender: longest wait for the answer to the block in flight before a cancel goes out.
    Millis cancelWait { 2000 };
    /// Receiver: longest gap between two bytes inside a block.
    Millis charTimeout { 1000 };
    /// Receiver: after a damaged block, the line must be quiet this long before the NAK.
    Millis purgeQuiet { 1000 };
    /// Receiver: the first block after several start signals is answered once the line has been
    /// quiet this long. A sender started late finds all those signals waiting and sends its first
    /// block again for each; one answer to the lot keeps both sides in step.
    Millis settleQuiet { 300 };
};

/// Errors in a row on one block (or one answer) that end a transfer.
constexpr int MaxRetries = 10;

/// Why a transfer ended without success.
enum class Failure {
    None,
    CancelledByUser,
    CancelledByPeer,
    NoStart, ///< the other side never began
    Timeout, ///< the other side stopped answering
    TooManyRetries, ///< damaged blocks or NAKs beyond the retry limit
    OutOfSequence, ///< a block number that is neither the expected one nor a repeat
    BadHeader, ///< a YMODEM header block that names no size or is unreadable
    FileError, ///< the file could not be read, created or written
    ShortFile, ///< a YMODEM file ended before its announced size
};

/// An English sentence for logs and tests; the UI translates the reason itself.
const char* FailureText(Failure failure);

/// Where a transfer is.
struct Progress {
    std::string fileName; ///< file being sent or received (plain name)
    std::uint64_t bytes = 0; ///< bytes of it acknowledged or stored
    std::uint64_t total = 0; ///< its size; 0 while unknown (XMODEM receive)
    bool totalKnown = false;
    int retries = 0; ///< repeated blocks and answers of the whole transfer
    int filesDone = 0; ///< files completed (a YMODEM batch may hold several)
    std::uint64_t doneBytes = 0; ///< bytes of the files completed, for the batch's summary
};

/// The channel's write path as the transfers use it.
class ITransferLink {
public:
    virtual ~ITransferLink() = default;
    virtual void Send(std::string_view bytes) = 0;
};

/// CRC-16 of the block protocols: polynomial 0x1021, register preset 0, not reflected
/// ("123456789" gives 0x31C3).
std::uint16_t Crc16(std::string_view bytes);
/// Arithmetic sum of the bytes, modulo 256.
std::uint8_t Checksum(std::string_view bytes);

/// A whole block: header, number, its complement, `size` data bytes (the data padded with SUB),
/// then the CRC (high byte first) or the checksum. `size` is 128 or 1024.
std::string BuildBlock(std::uint8_t number, std::string_view data, std::size_t size, bool crc,
    char pad = static_cast<char>(SUB));

/// The bytes that cancel a transfer: several CANs, since one lost or damaged byte must not keep
/// the other side waiting.
std::string_view CancelSequence();

/// Common surface of the sender and the receiver, so the UI drives either. Every call takes the
/// current time; the machines keep no clock of their own.
class XmodemTransfer {
public:
    enum class State { Idle, Running, Done, Failed };

    virtual ~XmodemTransfer() = default;

    virtual void Start(TimePoint now) = 0;
    /// Bytes received from the channel.
    virtual void OnBytes(std::string_view bytes, TimePoint now) = 0;
    /// Called at (or after) NextDeadline().
    virtual void OnTimer(TimePoint now) = 0;
    /// The user's cancel: sends the cancel sequence and ends the transfer (the sender may first
    /// wait for the answer to the block in flight, see XmodemSender).
    virtual void Cancel(TimePoint now);

    State GetState() const { return m_state; }
    bool IsRunning() const { return m_state == State::Running; }
    Failure GetFailure() const { return m_failure; }
    const Progress& GetProgress() const { return m_progress; }
    /// When OnTimer wants to run next; meaningful while running.
    TimePoint NextDeadline() const { return m_deadline; }

protected:
    explicit XmodemTransfer(ITransferLink& link, Timings timings)
        : m_link(link)
        , m_timings(timings)
    { }
    void Send(std::string_view bytes) { m_link.Send(bytes); }
    void SendByte(std::uint8_t byte);
    /// Ends the transfer; `cancelPeer` tells the other side to stop as well.
    void Fail(Failure failure, bool cancelPeer);
    void Finish() { m_state = State::Done; }
    /// Tracks CAN CAN from the other side; true when the transfer has just been cancelled by it.
    bool PeerCancelled(std::uint8_t byte);
    /// Lets a subclass release what it holds (an open file) when the transfer fails.
    virtual void OnFailed() { }

    ITransferLink& m_link;
    Timings m_timings;
    State m_state = State::Idle;
    Failure m_failure = Failure::None;
    Progress m_progress;
    TimePoint m_deadline {};

private:
    bool m_lastWasCan = false;
};

} // namespace ombrel::xmodem
