/*
 * Drives a serial port on a remote device server over one non-blocking TCP socket that speaks
 * Telnet with the serial port control option of RFC 2217. Open runs on the caller's thread: it
 * connects, negotiates the option and applies the line settings one by one, reading the answers
 * itself through PumpUntil. ReaderLoop then takes over receiving and feeds the same decoder, whose
 * callbacks store data, answer option requests and record the server's reports. Senders share the
 * socket under m_sendMutex, while control messages pass through m_pendingControl so that whoever
 * holds the socket next sends them ahead of data. m_lineSet and m_running mark the change from
 * opening to running.
 */
#include "RemoteSerialChannel.h"

#include "channels/ComPortOption.h"
#include "channels/WinsockErrors.h"
#include "platform/DebugOutput.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ombrel {

namespace {
constexpr std::uint32_t kReceiveBufferSize = 4096;
constexpr std::uint32_t kReadSize = 2048;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Applies only while opening, when SendComPort waits for the socket; later control messages are
// queued instead.
constexpr auto kControlSendTimeout = std::chrono::seconds(2);
// Attempts count from 0, so 5 retries allow 6 connections in all, with a 200 ms pause before each
// new one.
constexpr int kDroppedConnectionRetries = 5;
// What the device may send before the line is set up; a server that floods us meanwhile fails
// the open instead of filling the memory.
constexpr std::size_t kMaxEarlyBytes = 256 * 1024;

using Clock = std::chrono::steady_clock;

std::uint8_t Byte(comport::Command c)
{
    return static_cast<std::uint8_t>(c);
}
std::uint8_t Byte(comport::Control c)
{
    return static_cast<std::uint8_t>(c);
}

// The options this side performs when the server sends DO. Serial port control is among them but
// not in WeAccept: the client offers it, so a server's own WILL for it is answered with DONT.
bool WeOffer(std::uint8_t option)
{
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead
        || option == telnet::kOptionComPort;
}
bool WeAccept(std::uint8_t option)
{
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead;
}

const char* ParityName(std::uint32_t value)
{
    switch (value) {
    case 1:
        return "none";
    case 2:
        return "odd";
    case 3:
        return "even";
    case 4:
        return "mark";
    case 5:
        return "space";
    default:
        return "unknown";
    }
}
} // namespace

CRemoteSerialChannel::CRemoteSerialChannel()
    : CRemoteSerialChannel(ReceivedBlockQueue::Instance())
{ }

// The decoder starts without callbacks; ResetConnectionState gives it the real ones, here and
// again for every connection.
CRemoteSerialChannel::CRemoteSerialChannel(ReceivedBlockQueue& handOffQueue)
    : CChannelBase(handOffQueue, nullptr)
    , m_resolver(SystemNameResolver)
    , m_decoder({})
{
    SetSizes(0, kReadSize);
    ResetConnectionState();
}

CRemoteSerialChannel::~CRemoteSerialChannel()
{
    Close();
}

// Returns false so that a caller can fail in one statement. A cancelled open reports "cancelled"
// whatever step it broke, and the socket is closed. m_lost is left as it is, because Open reads it
// afterwards to decide on a retry.
bool CRemoteSerialChannel::Fail(const std::string& reason)
{
    DebugOutput("Open: " + reason + "\n");
    SetLastErrorText(OpenCancelled() ? std::string("cancelled") : reason);
    ReleaseDevice();
    return false;
}

// Blocks until the line is set up, fails or is cancelled. Only after success does SendComPort
// change from waiting sends to queued ones.
bool CRemoteSerialChannel::Open(
    const std::string& host, int port, const RemoteLineSettings& line, int writeTimeout)
{
    if (WriterBusyOrRunning())
        return false;
    if (IsOpen())
        ReleaseDevice();
    // Whole seconds, as WriteChunk counts them; a negative value becomes 0.
    m_writeTimeout = writeTimeout > 0 ? static_cast<std::uint32_t>(writeTimeout) : 0;
    SetSizes(kReceiveBufferSize, kReadSize);
    ResetChunksWritten();
    SetLastErrorText({});
    m_peer = host + ":" + std::to_string(port);
    m_protocol = line.protocol;
    m_dtr = line.dtrOnOpen;
    // Under hardware flow control ApplyLine sends no RTS command, so RTS is recorded as on
    // whatever rtsOnOpen says.
    m_rts = line.rtsOnOpen
        || comport::FlowControlFromProtocol(line.protocol) == comport::Control::Hardware;
    ResetConnectionState();

    if (host.empty())
        return Fail("a remote serial port needs a host");
    if (port <= 0 || port > 65535)
        return Fail(m_peer + ": not a TCP port number");
    // A device server that still lets go of the previous connection (a reconnect, a quick
    // Stop and Start) drops the next one at once: try again a few times before giving up.
    for (int attempt = 0;; ++attempt) {
        // A connection that cannot be made ends the open at once; only one that was made and then
        // dropped is tried again.
        if (!Connect(host, port, Clock::now() + kConnectTimeout))
            return false;
        // One deadline covers negotiation and all line settings together, so a slow server cannot
        // use up the full time at every step. Each attempt gets a fresh one.
        const auto deadline = Clock::now() + m_answerTimeout;
        if (Negotiate(deadline) && ApplyLine(line, deadline)) {
            // An earlier dropped attempt left its error text here.
            SetLastErrorText({});
            m_lineSet = true;
            return true;
        }
        // m_lost is set when PumpUntil finds the connection ended. A refusal, a missing answer or
        // a wrong value leaves it false and is final, as trying again would bring the same result.
        if (!m_lost.load() || attempt == kDroppedConnectionRetries || OpenCancelled())
            return false;
        // Needed before reconnecting: a leftover m_comPortAccepted would end the next negotiation
        // before the server had answered, and a leftover m_lost would make any later failure look
        // like a drop.
        ResetConnectionState();
        if (WaitForStop(OpenCancelFd(), std::chrono::milliseconds(200)))
            return Fail("cancelled");
    }
}

// Puts everything that belongs to one connection back to its start. It must run before the socket
// is read, since it replaces the decoder that the reading side feeds.
void CRemoteSerialChannel::ResetConnectionState()
{
    m_weWill.fill(false);
    m_weDo.fill(false);
    m_comPortAccepted = m_comPortRefused = false;
    m_running = false;
    m_lineSet = false;
    m_early.clear();
    m_earlyOverflow = false;
    {
        std::lock_guard lock(m_controlMutex);
        m_pendingControl.clear();
    }
    // -1 means that the server has not reported its modem lines yet; ReadModemLines then says they
    // are not available.
    m_modemLines.store(-1);
    m_lineState.store(0);
    m_suspended.store(false);
    m_lost.store(false);
    m_breakEndsAt.store(0);
    {
        std::lock_guard lock(m_answerMutex);
        m_answers.clear();
    }
    // A new decoder, so that half a Telnet command from the previous connection is not continued
    // with the first bytes of the next. The callbacks run inside Feed: on the opening thread in
    // PumpUntil, later on the reader thread.
    m_decoder = telnet::Decoder({ [this](const std::uint8_t* d, std::size_t n) { OnData(d, n); },
        [this](std::uint8_t verb, std::uint8_t option) { OnNegotiation(verb, option); },
        [this](std::uint8_t option, const std::string& payload) {
            OnSubnegotiation(option, payload);
        } });
}

bool CRemoteSerialChannel::Connect(const std::string& host, int port, Clock::time_point deadline)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = ResolveHostAddress(host, m_resolver);
    if (address.sin_addr.s_addr == INADDR_NONE)
        return Fail(host + ": unknown host");
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0)
        return Fail(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    // Small control messages and typed characters must not wait for Nagle's timer.
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int err = 0;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        err = errno;
        // The usual result for a non-blocking socket: the connection is still being made, and the
        // socket turns writable when that ends.
        if (err == EINPROGRESS) {
            const WaitResult woke
                = WaitFdOrStop(m_socket, POLLOUT, OpenCancelFd(), TimeLeft(deadline));
            if (woke == WaitResult::Stop)
                return Fail("cancelled");
            if (woke != WaitResult::Ready)
                return Fail(m_peer + ": Error connecting to port (connection timed out)!");
            // Writable does not mean connected, because a refused connection wakes the wait too.
            // SO_ERROR holds the outcome and replaces EINPROGRESS in err; 0 means connected.
            socklen_t len = sizeof err;
            ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &err, &len);
        }
    }
    if (err != 0)
        return Fail(m_peer + ": Error connecting to port (socket error: "
            + ConnectErrorName(WinsockError(err, true)) + ")!");
    return true;
}

// Reads and decodes on the calling thread until ready() holds. The condition is tested before each
// wait, so one that already holds returns true without touching the socket. False stands for a
// timeout, a cancel, too much early data or a lost connection; PumpFailure tells the last two
// apart from a missing answer.
template <typename Ready>
bool CRemoteSerialChannel::PumpUntil(Ready ready, Clock::time_point deadline)
{
    std::vector<std::uint8_t> buffer(kReadSize);
    while (!ready()) {
        // Tested after each decoded read, since OnData can only set the flag and not stop the pump
        // itself.
        if (m_earlyOverflow)
            return false;
        const WaitResult woke = WaitFdOrStop(m_socket, POLLIN, OpenCancelFd(), TimeLeft(deadline));
        if (woke != WaitResult::Ready)
            return false;
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            m_decoder.Feed(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        // Woken without data, or interrupted: wait again, still against the same deadline.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // Either 0, an orderly close by the server, or a real socket error. Open may connect again
        // after this.
        m_lost.store(true);
        return false;
    }
    return true;
}

// Sends all offers and requests in one go, then waits only for the verdict on serial port control.
// Answers about binary mode and suppress-go-ahead are handled whenever they arrive and do not hold
// up the open.
bool CRemoteSerialChannel::Negotiate(Clock::time_point deadline)
{
    std::string offer;
    for (const std::uint8_t option :
        { telnet::kOptionComPort, telnet::kOptionBinary, telnet::kOptionSuppressGoAhead }) {
        offer += telnet::Negotiation(telnet::kWill, option);
        // Marked as on before the server has agreed, so that OnNegotiation takes its DO as the
        // answer to this offer and sends no second WILL.
        m_weWill[option] = true;
    }
    for (const std::uint8_t option : { telnet::kOptionBinary, telnet::kOptionSuppressGoAhead }) {
        offer += telnet::Negotiation(telnet::kDo, option);
        m_weDo[option] = true;
    }
    int error = 0;
    if (SendAll(offer, deadline, error, OpenCancelFd()) != SendResult::Sent)
        return Fail(
            m_peer + ": the connection failed while negotiating (" + std::strerror(error) + ")");
    if (!PumpUntil([this] { return m_comPortAccepted || m_comPortRefused; }, deadline))
        return Fail(PumpFailure("while negotiating",
            m_peer + ": no answer to the serial port control option (RFC 2217)"));
    if (m_comPortRefused)
        return Fail(m_peer
            + ": the server refuses serial port control (RFC 2217) \xE2\x80\x94 "
              "is it a plain TCP port rather than an RFC 2217 one?");
    return true;
}

// Waits for the answer to one command and copies it into value, which is left alone on failure.
// The caller must erase an older answer to the same command before it sends the request, or that
// one is returned at once.
bool CRemoteSerialChannel::AwaitAnswer(
    std::uint8_t command, Clock::time_point deadline, std::uint32_t& value)
{
    auto answered = [&] {
        std::lock_guard lock(m_answerMutex);
        const auto it = m_answers.find(command);
        if (it == m_answers.end())
            return false;
        value = it->second;
        return true;
    };
    return PumpUntil(answered, deadline);
}

// Sends the settings one at a time and checks each answer before the next goes out, so an error
// names the setting the server did not take. Values out of range fail before anything is sent.
bool CRemoteSerialChannel::ApplyLine(const RemoteLineSettings& line, Clock::time_point deadline)
{
    using comport::Command;
    if (line.baudRate <= 0)
        return Fail(m_peer + ": the baud rate " + std::to_string(line.baudRate) + " is not valid");
    if (line.dataBits < 5 || line.dataBits > 8)
        return Fail(m_peer + ": " + std::to_string(line.dataBits) + " data bits are not valid");
    if (line.stopBits != 1 && line.stopBits != 2)
        return Fail(m_peer + ": " + std::to_string(line.stopBits) + " stop bits are not valid");

    // One setting: the message, its name for error texts, the value the server should report back,
    // and whether to wait for that report.
    struct Step {
        std::string payload;
        const char* what;
        std::uint32_t wanted;
        bool mustMatch;
    };
    const auto parity = comport::ParityFromSetting(line.parity);
    const auto flow = comport::FlowControlFromProtocol(line.protocol);
    std::vector<Step> steps {
        { comport::BaudRateMessage(static_cast<std::uint32_t>(line.baudRate)), "the baud rate",
            static_cast<std::uint32_t>(line.baudRate), true },
        { comport::Message(Command::SetDataSize, static_cast<std::uint8_t>(line.dataBits)),
            "the data bits", static_cast<std::uint32_t>(line.dataBits), true },
        { comport::Message(Command::SetParity, static_cast<std::uint8_t>(parity)), "the parity",
            static_cast<std::uint32_t>(parity), true },
        { comport::Message(Command::SetStopSize, static_cast<std::uint8_t>(line.stopBits)),
            "the stop bits", static_cast<std::uint32_t>(line.stopBits), true },
        { comport::Message(Command::SetControl, Byte(flow)), "the flow control", Byte(flow), true },
    };
    // Modem lines are best effort: a device without them (a pty behind the server) answers
    // something else, which is not an error for a local port either.
    const auto dtr = line.dtrOnOpen ? comport::Control::DtrOn : comport::Control::DtrOff;
    // Left out below under hardware flow control, where the flow control itself works RTS.
    const auto rts = line.rtsOnOpen ? comport::Control::RtsOn : comport::Control::RtsOff;
    steps.push_back({ comport::Message(Command::SetControl, Byte(dtr)), "DTR", Byte(dtr), false });
    if (flow != comport::Control::Hardware)
        steps.push_back(
            { comport::Message(Command::SetControl, Byte(rts)), "RTS", Byte(rts), false });

    for (const Step& step : steps) {
        // The first payload byte is the command code, which is also the key under which
        // OnSubnegotiation files the answer.
        const auto command = static_cast<std::uint8_t>(step.payload[0]);
        {
            std::lock_guard lock(m_answerMutex);
            // Erased before sending, never after: the answer could otherwise be lost. Flow
            // control, DTR and RTS all use SetControl, so an older answer under that key could
            // pass for the new one.
            m_answers.erase(command);
        }
        if (!SendComPort(step.payload))
            return Fail(m_peer + ": the connection failed while setting " + step.what);
        if (!step.mustMatch)
            continue; // servers in front of a line without modem signals may not answer at all
        std::uint32_t answer = 0;
        if (!AwaitAnswer(command, deadline, answer))
            return Fail(PumpFailure(std::string("while setting ") + step.what,
                m_peer + ": the server did not answer when setting " + step.what));
        // The server answers with the value in force, not with a plain yes. Asked for 115200 baud
        // and reporting 57600, it fails the open instead of leaving the line at the wrong speed.
        if (answer != step.wanted) {
            std::string text = m_peer + ": the server did not take " + step.what + " ";
            if (command == Byte(Command::SetParity))
                text += std::string("(") + ParityName(step.wanted) + "; it reports "
                    + ParityName(answer) + ")";
            else
                text += "(" + std::to_string(step.wanted) + "; it reports " + std::to_string(answer)
                    + ")";
            return Fail(text);
        }
    }
    // Ask for every modem line change; line-state reports only for errors and BREAK.
    if (!SendComPort(comport::Message(Command::SetModemStateMask, 0xF0))
        || !SendComPort(comport::Message(Command::SetLineStateMask, 0x1E)))
        return Fail(m_peer + ": the connection failed while setting the notification masks");
    return true;
}

// Too much early data comes first, as it is the more exact cause when the connection was lost as
// well. A cancel needs no case here because Fail puts its own text in place.
std::string CRemoteSerialChannel::PumpFailure(
    const std::string& when, const std::string& unanswered) const
{
    if (m_earlyOverflow)
        return m_peer + ": the server sent more than " + std::to_string(kMaxEarlyBytes / 1024)
            + " kB of data before the serial port was set up";
    if (m_lost.load())
        return m_peer + ": the server closed the connection " + when;
    return unanswered;
}

// Decoded device bytes, free of Telnet commands. Before ReaderLoop runs they are kept in m_early,
// so output sent during the open is not lost.
void CRemoteSerialChannel::OnData(const std::uint8_t* data, std::size_t n)
{
    if (m_running) {
        StoreReceived(data, n);
        return;
    }
    // Exactly 262144 bytes still fit. The flag then stays set and later data is dropped, even a
    // block small enough to fit, so m_early never has a gap in the middle.
    if (m_earlyOverflow || m_early.size() + n > kMaxEarlyBytes) {
        m_earlyOverflow = true;
        return;
    }
    m_early.append(reinterpret_cast<const char*>(data), n);
}

// Runs inside the decoder's Feed. m_weWill holds the options on at this side, m_weDo those wanted
// from the server; a request that matches the recorded state draws no reply.
void CRemoteSerialChannel::OnNegotiation(std::uint8_t verb, std::uint8_t option)
{
    // Answer only changes of state, so two peers never loop on each other's answers.
    std::string reply;
    switch (verb) {
    case telnet::kDo:
        // Recorded even though no reply follows, as Negotiate waits for this flag.
        if (option == telnet::kOptionComPort)
            m_comPortAccepted = true;
        if (WeOffer(option)) {
            if (!m_weWill[option]) {
                m_weWill[option] = true;
                reply = telnet::Negotiation(telnet::kWill, option);
            }
        } else {
            // An option that is not offered is never on, so there is no state to compare and every
            // request for it is refused.
            reply = telnet::Negotiation(telnet::kWont, option);
        }
        break;
    case telnet::kDont:
        // Only a DONT before acceptance counts as a refusal. One that comes later just switches
        // the option off and is confirmed with WONT.
        if (option == telnet::kOptionComPort && !m_comPortAccepted)
            m_comPortRefused = true;
        if (m_weWill[option]) {
            m_weWill[option] = false;
            reply = telnet::Negotiation(telnet::kWont, option);
        }
        break;
    case telnet::kWill:
        if (WeAccept(option)) {
            if (!m_weDo[option]) {
                m_weDo[option] = true;
                reply = telnet::Negotiation(telnet::kDo, option);
            }
        } else {
            reply = telnet::Negotiation(telnet::kDont, option);
        }
        break;
    case telnet::kWont:
        if (m_weDo[option]) {
            m_weDo[option] = false;
            reply = telnet::Negotiation(telnet::kDont, option);
        }
        break;
    default:
        break;
    }
    // Queued and sent only as far as the socket takes it, so a reply never blocks the thread that
    // is decoding.
    if (!reply.empty())
        SendControl(reply);
}

// Sorts what the server reports: notifications go into atomics that other threads read, anything
// else is kept as the answer to its command, the latest replacing an older one. Other options and
// payloads that do not parse are ignored.
void CRemoteSerialChannel::OnSubnegotiation(std::uint8_t option, const std::string& payload)
{
    if (option != telnet::kOptionComPort)
        return;
    const auto answer = comport::ParseAnswer(payload);
    if (!answer)
        return;
    using comport::Command;
    switch (answer->command) {
    case Command::NotifyModemState:
        m_modemLines.store(comport::ModemLinesFromState(static_cast<std::uint8_t>(answer->value)));
        break;
    case Command::NotifyLineState:
        m_lineState.store(static_cast<int>(answer->value));
        break;
    case Command::FlowControlSuspend:
        // Only WriteChunk looks at this; control messages still go out while data is held.
        m_suspended.store(true);
        break;
    case Command::FlowControlResume:
        m_suspended.store(false);
        break;
    default: {
        std::lock_guard lock(m_answerMutex);
        m_answers[Byte(answer->command)] = answer->value;
        break;
    }
    }
}

// The one way for data, and for control messages while opening. Locks are taken in the order
// m_sendMutex, then m_controlMutex. After a result other than Sent, part of bytes may already be
// on its way.
CRemoteSerialChannel::SendResult CRemoteSerialChannel::SendAll(
    std::string_view bytes, Clock::time_point deadline, int& error, int stopFd)
{
    std::lock_guard lock(m_sendMutex);
    // Control messages queued meanwhile go first: they are whole Telnet commands, and the data
    // behind them must not split one.
    const SendResult control = SendPendingControl(deadline, error, stopFd);
    // The data is not started when control bytes remain, as it would land in the middle of an
    // unfinished Telnet command.
    if (control != SendResult::Sent)
        return control;
    const SendResult data = SendLocked(bytes, deadline, error, stopFd);
    if (data != SendResult::Sent)
        return data;
    // What came during the data goes now, as far as the socket takes it without waiting.
    int ignored = 0;
    (void)SendPendingControl(Clock::now(), ignored, -1);
    return SendResult::Sent;
}

// The caller must hold m_sendMutex. Each round takes the whole queue out first, so m_controlMutex
// is free during the send and other threads can go on queueing; the loop then picks up what they
// added.
CRemoteSerialChannel::SendResult CRemoteSerialChannel::SendPendingControl(
    Clock::time_point deadline, int& error, int stopFd)
{
    for (;;) {
        std::string control;
        {
            std::lock_guard lock(m_controlMutex);
            control.swap(m_pendingControl);
        }
        if (control.empty())
            return SendResult::Sent;
        std::string_view rest = control;
        const SendResult result = SendLocked(rest, deadline, error, stopFd);
        if (result != SendResult::Sent) {
            // What did not go out stays first in line.
            std::lock_guard lock(m_controlMutex);
            // SendLocked has cut the sent part off rest. If 1 byte of a 3-byte command went out,
            // the other 2 return to the front, ahead of anything queued since, and the command is
            // completed by the next send.
            m_pendingControl.insert(0, rest);
            return result;
        }
    }
}

// The caller must hold m_sendMutex. bytes shrinks as the socket takes it, so on return it holds
// exactly what was not sent.
CRemoteSerialChannel::SendResult CRemoteSerialChannel::SendLocked(
    std::string_view& bytes, Clock::time_point deadline, int& error, int stopFd)
{
    while (!bytes.empty()) {
        // ReleaseDevice closes the socket under the same mutex, so a sender that waited for the
        // mutex finds -1 here.
        if (m_socket < 0) {
            error = EBADF;
            return SendResult::Failed;
        }
        const ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return SendResult::Failed;
        }
        // Checked only after a send has been tried: with a deadline of now, as FlushControl
        // passes, whatever fits goes out and the rest returns as TimedOut.
        if (Clock::now() >= deadline)
            return SendResult::TimedOut;
        // Waits at most 100 ms at a time. A result other than Stop needs no case of its own,
        // because the next send shows whether the socket has room or has failed.
        const WaitResult woke = WaitFdOrStop(m_socket, POLLOUT, stopFd,
            std::min<std::chrono::microseconds>(
                TimeLeft(deadline), std::chrono::milliseconds(100)));
        if (woke == WaitResult::Stop)
            return SendResult::Stopped;
    }
    return SendResult::Sent;
}

// True means queued, not sent.
bool CRemoteSerialChannel::SendControl(const std::string& bytes)
{
    {
        std::lock_guard lock(m_controlMutex);
        m_pendingControl += bytes;
    }
    // Called after m_controlMutex is released, since sending locks that mutex again and it is not
    // recursive.
    FlushControl();
    return true;
}

void CRemoteSerialChannel::FlushControl()
{
    // Never waits for the writer: while it holds the socket (a peer that does not read), the
    // control messages go out before its next chunk or on the reader's next round; otherwise
    // now, as far as the socket takes them without waiting.
    std::unique_lock send(m_sendMutex, std::try_to_lock);
    if (!send.owns_lock())
        return;
    int error = 0;
    (void)SendPendingControl(Clock::now(), error, -1);
}

// While opening, it waits up to 2 seconds and reports whether the message was sent. Once the line
// is set, it only queues, so callers such as SetDtr or the reader never wait for a slow peer.
bool CRemoteSerialChannel::SendComPort(const std::string& payload)
{
    const std::string message = telnet::Subnegotiation(telnet::kOptionComPort, payload);
    if (m_lineSet)
        return IsOpen() && SendControl(message);
    int error = 0;
    return SendAll(message, Clock::now() + kControlSendTimeout, error, OpenCancelFd())
        == SendResult::Sent;
}

// The inputs are the server's last report; DTR and RTS are the states last set from this side,
// which the server is not asked to confirm.
ModemLineState CRemoteSerialChannel::ReadModemLines()
{
    ModemLineState state;
    const int inputs = m_modemLines.load();
    state.available = IsOpen() && inputs >= 0;
    state.inputs = inputs < 0 ? 0 : inputs;
    state.dtr = m_dtr;
    state.rts = m_rts;
    return state;
}

// Refuses a line that flow control works. The recorded state changes only once the message has
// been accepted, so a failed call leaves it as it was.
bool CRemoteSerialChannel::SwitchLine(
    bool& line, bool usedByFlow, comport::Control on, comport::Control off, bool wanted)
{
    if (!IsOpen() || usedByFlow
        || !SendComPort(comport::Message(comport::Command::SetControl, Byte(wanted ? on : off))))
        return false;
    line = wanted;
    return true;
}

bool CRemoteSerialChannel::SetDtr(bool on)
{
    return SwitchLine(
        m_dtr, DtrUsedByFlowControl(), comport::Control::DtrOn, comport::Control::DtrOff, on);
}

bool CRemoteSerialChannel::SetRts(bool on)
{
    return SwitchLine(
        m_rts, RtsUsedByFlowControl(), comport::Control::RtsOn, comport::Control::RtsOff, on);
}

// Returns without waiting for the break to end: ReaderLoop sends BreakOff when the time is up,
// which is why a running reader is required. A length of 0 or less becomes 250 ms.
bool CRemoteSerialChannel::SendBreak(int ms)
{
    if (!IsOpen() || !IsReaderRunning())
        return false;
    if (!SendComPort(
            comport::Message(comport::Command::SetControl, Byte(comport::Control::BreakOn))))
        return false;
    const auto ends = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 250);
    // Steady clock ticks, with 0 meaning that no break is under way. A second break before the end
    // replaces the first one's end time.
    m_breakEndsAt.store(ends.time_since_epoch().count());
    return true;
}

bool CRemoteSerialChannel::Purge()
{
    return IsOpen()
        && SendComPort(comport::Message(
            comport::Command::PurgeData, static_cast<std::uint8_t>(comport::Purge::Both)));
}

void CRemoteSerialChannel::ReaderLoop()
{
    // Set on the reader thread, the only one that decodes from here on, so the early bytes are
    // stored before any newer ones.
    m_running = true;
    if (!m_early.empty()) {
        // What the device sent while the line was being set goes the same way as any later block.
        const std::string early = std::move(m_early);
        m_early.clear();
        // Cut into blocks no larger than a normal read: 5000 early bytes become 2048, 2048 and
        // 904.
        for (std::size_t off = 0; off < early.size(); off += kReadSize)
            StoreReceived(reinterpret_cast<const std::uint8_t*>(early.data()) + off,
                std::min<std::size_t>(kReadSize, early.size() - off));
    }
    std::vector<std::uint8_t> buffer(ReadSize());
    for (;;) {
        // The longest sleep. New control messages and break ends do not wake the wait, so the loop
        // has to come round by itself to see them.
        auto wait = std::chrono::microseconds(std::chrono::milliseconds(250));
        if (HasPendingControl()) {
            // Replies the writer held up: a try every few milliseconds until they are out.
            FlushControl();
            if (HasPendingControl())
                wait = std::chrono::milliseconds(20);
        }
        const std::int64_t breakEnds = m_breakEndsAt.load();
        if (breakEnds != 0) {
            const auto left = TimeLeft(Clock::time_point(Clock::duration(breakEnds)));
            if (left.count() == 0) {
                // Cleared so that BreakOff is sent once; the next round then sees whether the
                // message is still queued and shortens its wait.
                m_breakEndsAt.store(0);
                SendComPort(comport::Message(
                    comport::Command::SetControl, Byte(comport::Control::BreakOff)));
                continue;
            }
            // With 100 ms of break left, the wait drops from 250 to 100 ms.
            wait = std::min(wait, left);
        }
        // A closed socket stays readable, so polling it again would spin. The loop lives on only
        // to wait for the stop.
        if (m_lost.load()) {
            if (WaitForStop(StopFd(), wait))
                break;
            continue;
        }
        const WaitResult woke = WaitFdOrStop(m_socket, POLLIN, StopFd(), wait);
        if (woke == WaitResult::Stop || woke == WaitResult::Failed)
            break;
        if (woke == WaitResult::Timeout)
            continue;
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            m_decoder.Feed(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // The server closed the connection or it failed: nothing more will come on this socket.
        m_lost.store(true);
        DebugOutput("ReadFile: " + m_peer + " closed the connection\n");
        ReportConnectionLost(
            n == 0 ? "Connection closed by " + m_peer : m_peer + ": " + std::strerror(errno));
    }
}

// One deadline covers both the server's hold and the send: with a timeout of 5 seconds, 3 spent
// suspended leave 2 for sending. A stop returns true, since ending the channel is not a write
// failure.
bool CRemoteSerialChannel::WriteChunk(const std::uint8_t* data, std::int32_t length)
{
    const auto deadline = Clock::now() + std::chrono::seconds(m_writeTimeout);
    // The server holds our data while its own output is full.
    while (m_suspended.load() && !StopRequested()) {
        if (Clock::now() >= deadline) {
            ReportWriteFailure("Error writing to port (timeout)! Packet is lost!");
            return false;
        }
        if (WaitForStop(StopFd(), std::chrono::milliseconds(20)))
            return true;
    }
    // Telnet takes a byte of 0xFF as the start of a command, so data has to be escaped to arrive
    // unchanged.
    const std::string escaped = telnet::EscapeData(
        { reinterpret_cast<const char*>(data), static_cast<std::size_t>(length) });
    int error = 0;
    switch (SendAll(escaped, deadline, error, StopFd())) {
    case SendResult::Sent:
    case SendResult::Stopped:
        return true;
    case SendResult::TimedOut:
        ReportWriteFailure("Error writing to port (timeout)! Packet is lost!");
        return false;
    case SendResult::Failed:
        break;
    }
    ReportWriteFailure(
        "Error writing to port (socket error: " + WriteErrorName(WinsockError(error)) + ")!");
    return false;
}

void CRemoteSerialChannel::AfterFailedPass()
{
    // As a local port is purged after a failed pass.
    Purge();
}

bool CRemoteSerialChannel::HasPendingControl()
{
    std::lock_guard lock(m_controlMutex);
    return !m_pendingControl.empty();
}

// Can be called again without harm, as m_socket is -1 after the first time. The send mutex keeps
// the descriptor from being closed under a sender; the reader does not take that mutex, so it must
// have ended before.
void CRemoteSerialChannel::ReleaseDevice()
{
    m_running = false;
    m_lineSet = false;
    if (m_socket >= 0) {
        std::lock_guard lock(m_sendMutex);
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
}

} // namespace ombrel
