#include "SerialChannel.h"

#include "channels/FdChunkWriter.h"
#include "channels/SerialLineSettings.h"
#include "channels/SerialPorts.h"
#include "channels/Termios2.h"
#include "platform/DebugOutput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ombrel {

namespace {
constexpr std::uint32_t kReceiveBufferSize = 512;
constexpr std::uint32_t kReadSize = 64;
constexpr auto kQuietTime = std::chrono::milliseconds(1);

bool NoModemLines(int err)
{
    return err == ENOTTY || err == EINVAL;
}

std::string OpenReason(const std::string& path, int err)
{
    std::string text = path + ": " + std::strerror(err);
    if (err == EACCES)
        text += " \xE2\x80\x94 is the user in the dialout group?";
    else if (err == EBUSY || err == EWOULDBLOCK)
        text += " \xE2\x80\x94 the port is in use by another program";
    return text;
}
} // namespace

CSerialChannel::CSerialChannel()
    : CSerialChannel(ReceivedBlockQueue::Instance())
{ }

CSerialChannel::CSerialChannel(ReceivedBlockQueue& handOffQueue)
    : CChannelBase(handOffQueue, nullptr)
{
    SetSizes(0, kReadSize);
}

CSerialChannel::~CSerialChannel()
{
    Close();
}

char CSerialChannel::ParityLetter(int parity)
{
    return parity == 1 ? 'e' : parity == 2 ? 'o' : 'n';
}

bool CSerialChannel::Open(int portNumber, int baudRate, int parity, int dataBits, int stopBits,
    int protocol, int writeTimeout)
{
    return Open("COM" + std::to_string(portNumber), baudRate, parity, dataBits, stopBits, protocol,
        writeTimeout);
}

bool CSerialChannel::FailOpen(const char* diagnostic, const std::string& reason)
{
    DebugOutput(diagnostic);
    SetLastErrorText(reason);
    ReleaseDevice();
    return false;
}

bool CSerialChannel::Open(const std::string& port, int baudRate, int parity, int dataBits,
    int stopBits, int protocol, int writeTimeout)
{
    if (WriterBusyOrRunning())
        return false;
    if (IsOpen())
        ReleaseDevice(); // an earlier Open without Start: its device must not leak
    m_writeTimeout = writeTimeout > 0 ? static_cast<std::uint32_t>(writeTimeout) : 0;
    SetSizes(kReceiveBufferSize, kReadSize);
    ResetChunksWritten();
    SetLastErrorText({});

    m_devicePath = ResolveSerialPortPath(port);
    if (m_devicePath.empty())
        return FailOpen("Open: Bad filehandle\n", "\"" + port + "\" is not a serial port name");
    if (!LockDevice())
        return false;
    m_fd = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return FailOpen("Open: Bad filehandle\n", OpenReason(m_devicePath, errno));
    // The lock is taken before TIOCEXCL so that a port held by someone else keeps its state.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // Not ReleaseDevice: its TIOCNXCL would clear the holder's exclusive flag.
        ::close(m_fd);
        m_fd = -1;
        return FailOpen("Open: Bad filehandle\n", OpenReason(m_devicePath, err));
    }
    ::ioctl(m_fd, TIOCEXCL);

    termios probe {};
    if (::tcgetattr(m_fd, &probe) != 0)
        return FailOpen("Open: Could not read CommState\n", OpenReason(m_devicePath, errno));
    if (::tcgetattr(m_fd, &probe) != 0)
        return FailOpen("Open: GetCommState failed\n", OpenReason(m_devicePath, errno));
    if (!ApplyLineSettings(baudRate, ParityLetter(parity), dataBits, stopBits, protocol))
        return false;
    ::tcflush(m_fd, TCIOFLUSH);
    return true;
}

bool CSerialChannel::LockDevice()
{
    // Other programs may know the port by its kernel name or by the name the user gave (a
    // /dev/serial/by-id link): both are locked.
    char real[PATH_MAX];
    if (!::realpath(m_devicePath.c_str(), real))
        return true; // the open that follows fails and names the reason
    std::vector<std::string> names { real };
    if (m_devicePath != real)
        names.push_back(m_devicePath);
    std::string owner;
    if (m_lock.Acquire(names, owner))
        return true;
    return FailOpen("Open: Bad filehandle\n", m_devicePath + ": " + owner);
}

bool CSerialChannel::ApplyLineSettings(
    int baudRate, char parity, int dataBits, int stopBits, int protocol)
{
    termios current {};
    ::tcgetattr(m_fd, &current);
    const auto settings
        = BuildSerialLineSettings(current, baudRate, parity, dataBits, stopBits, protocol);
    if (!settings)
        return FailOpen("Open: BuildCommDCB failed\n",
            m_devicePath + ": unsupported line settings (baud " + std::to_string(baudRate) + ", "
                + std::to_string(dataBits) + " data bits, " + std::to_string(stopBits)
                + " stop bits)");
    m_dsrFlow = settings->dsrOutputFlow;
    // Some drivers accept a setting without taking it, and the C library may call that EINVAL:
    // either way only what the line holds counts, and the message names what is missing.
    auto untaken = [this](const SerialLineSettings& wanted) -> std::string {
        LineReadBack line;
        return ReadLineBack(m_fd, line) ? UntakenLineSettings(wanted, line) : std::string();
    };
    auto failUntaken = [this](const std::string& what) {
        return FailOpen("Open: SetCommState failed\n",
            m_devicePath + ": the driver did not take the line settings: " + what);
    };
    if (::tcsetattr(m_fd, TCSANOW, &settings->attributes) != 0) {
        const int err = errno;
        SerialLineSettings placeholder = *settings;
        if (placeholder.customBaud)
            placeholder.baud = 38400; // the stand-in rate until termios2 sets the real one
        if (const std::string what = err == EINVAL ? untaken(placeholder) : std::string();
            !what.empty())
            return failUntaken(what);
        return FailOpen("Open: SetCommState failed\n", OpenReason(m_devicePath, err));
    }
    if (settings->customBaud && !SetCustomBaudRate(m_fd, settings->baud))
        return FailOpen("Open: SetCommState failed\n",
            m_devicePath + ": the driver does not support " + std::to_string(baudRate) + " baud");
    if (const std::string what = untaken(*settings); !what.empty())
        return failUntaken(what);

    SetUpOutputLines(protocol);
    return true;
}

void CSerialChannel::SetUpOutputLines(int protocol)
{
    m_dtrHandshake = protocol == 2 || protocol == 4;
    m_rtsHandshake = protocol == 2 || protocol == 3;
    // A line a handshake uses starts raised (with CRTSCTS the driver drives RTS from then on);
    // the others as the connection set says.
    const bool dtr = m_dtrHandshake || m_dtrOnOpen;
    const bool rts = m_rtsHandshake || m_rtsOnOpen;
    int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int drop = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    int err = raise ? m_driver->SetModemBits(m_fd, raise, true) : 0;
    if (err == 0 && drop)
        err = m_driver->SetModemBits(m_fd, drop, false);
    m_hasModemLines = err == 0 || !NoModemLines(err);
}

ModemLineState CSerialChannel::ReadModemLines()
{
    ModemLineState state;
    int bits = 0;
    if (m_fd < 0 || !m_hasModemLines || m_driver->GetModemBits(m_fd, bits) != 0)
        return state;
    state.available = true;
    state.inputs = ((bits & TIOCM_CTS) ? kModemCts : 0) | ((bits & TIOCM_DSR) ? kModemDsr : 0)
        | ((bits & TIOCM_CAR) ? kModemDcd : 0) | ((bits & TIOCM_RNG) ? kModemRi : 0);
    state.dtr = (bits & TIOCM_DTR) != 0;
    state.rts = (bits & TIOCM_RTS) != 0;
    return state;
}

bool CSerialChannel::SetDtr(bool on)
{
    if (m_fd < 0 || !m_hasModemLines || m_dtrHandshake)
        return false;
    return m_driver->SetModemBits(m_fd, TIOCM_DTR, on) == 0;
}

bool CSerialChannel::SetRts(bool on)
{
    if (m_fd < 0 || !m_hasModemLines || m_rtsHandshake)
        return false;
    return m_driver->SetModemBits(m_fd, TIOCM_RTS, on) == 0;
}

bool CSerialChannel::SendBreak(int milliseconds)
{
    if (m_fd < 0 || m_driver->SetBreak(m_fd, true) != 0)
        return false;
    // tcsendbreak has no duration on Linux: hold the break ourselves.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 1)));
    return m_driver->SetBreak(m_fd, false) == 0;
}

void CSerialChannel::ReceiveHeld(bool held)
{
    // Reader thread: the peer must pause while nobody takes what arrives.
    if (m_dtrHandshake && m_hasModemLines && m_fd >= 0)
        m_driver->SetModemBits(m_fd, TIOCM_DTR, !held);
}

void CSerialChannel::ReaderLoop()
{
    // A block is what one read of the read size would return: 64 bytes of the stream, or fewer when
    // the line falls quiet for 1 ms first. The reader takes whatever is waiting in one system call
    // and cuts it into such blocks; a part block waits for the rest of its 64 bytes until the line
    // has been quiet for 1 ms.
    constexpr std::size_t kTake = 8192;
    // A read this large goes to the queue in the buffer it was read into; smaller ones are
    // copied, so that a trickle does not take a buffer each.
    constexpr std::size_t kDirect = 2048;
    ReceivedBlockQueue::Slab slab = TakeReadSlab(kTake + kReadSize);
    std::uint32_t fullBlocks[(kTake + kReadSize) / kReadSize];
    std::fill(std::begin(fullBlocks), std::end(fullBlocks), kReadSize);
    std::size_t held = 0; // bytes of a block that is not complete yet, at the slab's start
    bool failing = false;
    bool readAgain = false; // the last read brought data: more is likely waiting
    auto flushHeld = [&] {
        if (held > 0)
            StoreReceived(slab.bytes.data(), held);
        held = 0;
        slab.bytes.clear();
    };
    for (;;) {
        short revents = 0;
        if (StopRequested())
            break;
        if (!readAgain) {
            const auto quiet = PromptHandOff() ? std::chrono::milliseconds(0) : kQuietTime;
            const auto limit = held > 0 ? quiet : std::chrono::milliseconds(250);
            const WaitResult woke = WaitFdOrStop(m_fd, POLLIN, StopFd(), limit, &revents);
            if (woke == WaitResult::Stop || woke == WaitResult::Failed)
                break;
            if (woke == WaitResult::Timeout) {
                flushHeld(); // the line was quiet for 1 ms: the part block is complete
                continue;
            }
        }
        const bool wasReadAgain = readAgain;
        readAgain = false;
        slab.bytes.resize(held + kTake); // uninitialised: the read fills it
        const ssize_t n = ::read(m_fd, slab.bytes.data() + held, kTake);
        slab.bytes.resize(held + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            failing = false;
            // Read on until the read would block: during a flood the next bytes are there
            // already, and a poll before each read costs as much as the read.
            readAgain = true;
            held += static_cast<std::size_t>(n);
            const std::size_t blocks = held / kReadSize;
            if (blocks == 0)
                continue;
            const std::size_t used = blocks * kReadSize;
            const std::size_t rest = held - used;
            if (used >= kDirect) {
                ReceivedBlockQueue::Slab next = TakeReadSlab(kTake + kReadSize);
                next.bytes.assign(
                    slab.bytes.begin() + static_cast<std::ptrdiff_t>(used), slab.bytes.end());
                slab.bytes.resize(used);
                slab.sizes.assign(fullBlocks, fullBlocks + blocks);
                StoreReceivedSlab(std::exchange(slab, std::move(next)));
            } else {
                StoreReceivedBlocks(slab.bytes.data(), fullBlocks, blocks);
                std::memmove(slab.bytes.data(), slab.bytes.data() + used, rest);
                slab.bytes.resize(rest);
            }
            held = rest;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue; // nothing more waiting: the poll above comes next
        if (wasReadAgain && n == 0)
            continue; // nothing waiting after all: poll tells whether the line hung up
        flushHeld();
        // The device is gone or broken (hang-up, EIO): say so once, then retry slowly until Stop.
        // An empty read without a hang-up is no error, but it must not make the loop spin.
        const int err = n < 0 ? errno : 0;
        const bool failed = n < 0 || (revents & (POLLHUP | POLLERR)) != 0;
        if (failed && !failing) {
            DebugOutput("ERROR: ReadFile");
            ReportConnectionLost(LossText(err));
        }
        failing = failed;
        if (WaitForStop(StopFd(), std::chrono::milliseconds(50)))
            break;
    }
    flushHeld();
}

std::string CSerialChannel::LossText(int err) const
{
    // An unplugged adapter takes its device node (and its by-id link) with it.
    struct stat st { };
    if (::stat(m_devicePath.c_str(), &st) != 0)
        return m_devicePath + " disappeared";
    if (err != 0)
        return m_devicePath + ": " + std::strerror(err);
    return m_devicePath + ": the line hung up";
}

bool CSerialChannel::WaitForDsr(std::chrono::steady_clock::time_point deadline, bool& stopped)
{
    stopped = false;
    for (;;) {
        int status = 0;
        if (m_driver->GetModemBits(m_fd, status) != 0 || (status & TIOCM_DSR))
            return true; // no readable lines: nothing to wait for
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Linux has no DSR output flow control: the line is sampled while the chunk waits.
        if (WaitForStop(StopFd(),
                std::min<std::chrono::microseconds>(
                    TimeLeft(deadline), std::chrono::milliseconds(10)))) {
            stopped = true;
            return true;
        }
    }
}

bool CSerialChannel::WriteChunk(const std::uint8_t* data, std::int32_t length)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_writeTimeout);
    if (m_dsrFlow && m_hasModemLines) {
        bool stopped = false;
        if (!WaitForDsr(deadline, stopped)) {
            ReportWriteFailure("ERROR: Overlapped I/O Timeout\n");
            return false;
        }
        if (stopped)
            return true;
    }
    const FdChunkResult result = WriteChunkToFd(m_fd, data, length, StopFd(), deadline);
    if (!result.ok) {
        NotePartialWrite(static_cast<std::size_t>(result.written));
        ReportWriteFailure(result.failure);
    }
    return result.ok;
}

void CSerialChannel::WaitOutputDrained()
{
    // tcdrain would not end at Stop: the output queue is watched instead (a pty reports none).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_writeTimeout);
    for (;;) {
        int pending = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
            return;
        if (std::chrono::steady_clock::now() >= deadline
            || WaitForStop(StopFd(), std::chrono::milliseconds(1)))
            return;
    }
}

void CSerialChannel::AfterFailedPass()
{
    ::tcflush(m_fd, TCIOFLUSH);
}

void CSerialChannel::ReleaseDevice()
{
    m_lock.Release();
    if (m_fd < 0)
        return;
    // On a pty the exclusive flag outlives the close and would lock out the next Open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

void CSerialChannel::ResetAfterClose()
{
    m_devicePath.clear();
    m_hasModemLines = false;
    m_dsrFlow = false;
    m_dtrHandshake = false;
    m_rtsHandshake = false;
    SetDeliveryTarget(nullptr);
}

} // namespace ombrel
