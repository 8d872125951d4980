#pragma once

#include "channels/ChannelBase.h"
#include "channels/ComPortOption.h"
#include "channels/IModemLines.h"
#include "channels/NetAddress.h"
#include "channels/TelnetCodec.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ombrel {

/// The line settings of a remote serial port, in the numbers of the connection set.
struct RemoteLineSettings {
    int baudRate = 9600;
    int parity = 0; ///< 1 even, 2 odd, else none
    int dataBits = 8; ///< 5..8
    int stopBits = 1; ///< 1 or 2
    int protocol = 0; ///< 0 none, 1 XOn/XOff, 2 RTS/CTS + DSR, 3 RTS/CTS, 4 DSR
    bool dtrOnOpen = true;
    bool rtsOnOpen = true;
};

/// A serial port behind a device server, reached over TCP with Telnet's COM-PORT-OPTION: Open
/// connects, negotiates BINARY, SUPPRESS-GO-AHEAD and COM-PORT-OPTION, sets the line and checks
/// the server's answers; afterwards data passes unchanged both ways (IAC doubled on the wire) and
/// the server's modem-state notifications feed ModemLines().
///
/// What the terminal session does: Open(IPAdr, PortNum, the serial keys, 30) on a thread of its own
/// (a server may take seconds to answer, or never; CancelOpen ends every wait of it at once); on
/// false it reports the failure with LastErrorText() as the reason. Then, on the UI thread,
/// StartThreads(target); at Stop, Close() when IsOpen(). What the device sends before the line is
/// set is kept up to 256 kB; more fails the open with that reason.
class CRemoteSerialChannel : public CChannelBase, public IModemLines {
public:
    CRemoteSerialChannel();
    explicit CRemoteSerialChannel(ReceivedBlockQueue& handOffQueue);
    ~CRemoteSerialChannel() override;

    bool Open(const std::string& host, int port, const RemoteLineSettings& line, int writeTimeout);

    [[nodiscard]] bool IsOpen() const override { return m_socket >= 0; }

    /// CTS 1, DSR 2, DCD 4, RI 8 as the server last reported them; -1 before its first report.
    [[nodiscard]] int ReportedModemLines() const { return m_modemLines.load(); }
    /// The last NOTIFY-LINESTATE value (break, framing, parity, overrun bits), 0 before any.
    [[nodiscard]] int LineState() const { return m_lineState.load(); }
    /// The server asked us to hold our data (FLOWCONTROL-SUSPEND).
    [[nodiscard]] bool IsSuspended() const { return m_suspended.load(); }
    /// The server closed the connection or it failed for good.
    [[nodiscard]] bool ConnectionLost() const { return m_lost.load(); }

    // IModemLines, through the server: the inputs are what it last reported (unavailable before
    // its first report), DTR and RTS what we last asked for; SET-CONTROL switches them, and the
    // reader thread ends a BREAK. False when the channel is closed or the command did not go out.
    IModemLines* ModemLineControl() override { return this; }
    [[nodiscard]] ModemLineState ReadModemLines() override;
    bool SetDtr(bool on) override;
    bool SetRts(bool on) override;
    bool SendBreak(int ms) override;
    [[nodiscard]] bool DtrUsedByFlowControl() const override { return m_protocol == 4; }
    [[nodiscard]] bool RtsUsedByFlowControl() const override
    {
        return m_protocol == 2 || m_protocol == 3;
    }
    /// Asks the server to drop what its buffers hold.
    bool Purge();

    /// How long Open waits for the server's answers, in all (tests shorten it).
    void SetAnswerTimeout(std::chrono::milliseconds timeout) { m_answerTimeout = timeout; }
    void SetNameResolver(NameResolver resolver) { m_resolver = std::move(resolver); }

protected:
    void ReaderLoop() override;
    bool WriteChunk(const std::uint8_t* data, std::int32_t length) override;
    void AfterFailedPass() override;
    void ReleaseDevice() override;

private:
    enum class SendResult { Sent, Stopped, TimedOut, Failed };

    /// Forgets everything a previous connection negotiated or reported.
    void ResetConnectionState();
    bool Connect(const std::string& host, int port, std::chrono::steady_clock::time_point deadline);
    bool Negotiate(std::chrono::steady_clock::time_point deadline);
    bool ApplyLine(const RemoteLineSettings& line, std::chrono::steady_clock::time_point deadline);
    bool Fail(const std::string& reason);
    /// Reads and decodes the socket on the calling thread (Open only) until ready() or deadline.
    template <typename Ready>
    bool PumpUntil(Ready ready, std::chrono::steady_clock::time_point deadline);
    bool AwaitAnswer(
        std::uint8_t command, std::chrono::steady_clock::time_point deadline, std::uint32_t& value);
    bool SendComPort(const std::string& payload);
    bool SwitchLine(
        bool& line, bool usedByFlow, comport::Control on, comport::Control off, bool wanted);
    /// Sends the queued control messages, then bytes, waiting for room until deadline or stopFd.
    SendResult SendAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline,
        int& error, int stopFd);
    SendResult SendPendingControl(
        std::chrono::steady_clock::time_point deadline, int& error, int stopFd);
    /// Under m_sendMutex; bytes keeps what did not go out.
    SendResult SendLocked(std::string_view& bytes, std::chrono::steady_clock::time_point deadline,
        int& error, int stopFd);
    /// Any thread after the open: queues a whole Telnet command and sends it when the socket is
    /// free, without waiting for the writer.
    bool SendControl(const std::string& bytes);
    void FlushControl();
    bool HasPendingControl();
    std::string PumpFailure(const std::string& when, const std::string& unanswered) const;

    void OnData(const std::uint8_t* data, std::size_t n);
    void OnNegotiation(std::uint8_t verb, std::uint8_t option);
    void OnSubnegotiation(std::uint8_t option, const std::string& payload);

    int m_socket = -1;
    std::string m_peer; // "host:port" for messages
    NameResolver m_resolver;
    std::chrono::milliseconds m_answerTimeout { 5000 };
    telnet::Decoder m_decoder;

    // Telnet option state; touched by Open's thread, then by the reader thread only.
    std::array<bool, 256> m_weWill {};
    std::array<bool, 256> m_weDo {};
    bool m_comPortAccepted = false;
    bool m_comPortRefused = false;

    // Answers to our COM-PORT commands: written by whichever thread decodes, read by Open.
    std::mutex m_answerMutex;
    std::map<std::uint8_t, std::uint32_t> m_answers;

    bool m_running = false; // threads started: data goes to StoreReceived
    std::string m_early; // data that came during Open, handed on when the reader starts
    bool m_earlyOverflow = false; // more came during Open than m_early may hold
    bool m_lineSet = false; // Open succeeded: control messages go through SendControl
    std::mutex m_sendMutex; // one message or chunk at a time on the socket
    std::mutex m_controlMutex; // guards m_pendingControl
    std::string m_pendingControl; // whole Telnet commands waiting for the socket
    int m_protocol = 0;
    bool m_dtr = false;
    bool m_rts = false;
    std::atomic<int> m_modemLines { -1 };
    std::atomic<int> m_lineState { 0 };
    std::atomic<bool> m_suspended { false };
    std::atomic<bool> m_lost { false };
    std::atomic<std::int64_t> m_breakEndsAt { 0 }; // steady_clock ticks; 0 when no BREAK is held
};

} // namespace ombrel
