/*
 * Drives one printer-class device node through a non-blocking descriptor held under an exclusive
 * lock. Open fills m_fd; ReaderLoop then polls and reads it while WriteChunk sends on the same
 * descriptor, and both pass StopFd() to their helpers so that a stop request can end a wait.
 * ReleaseDevice closes the descriptor and puts back -1, the value IsOpen tests.
 */
#include "UsbChannel.h"

#include "channels/FdChunkWriter.h"
#include "platform/DebugOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {
constexpr std::uint32_t kReceiveBufferSize = 512;
constexpr std::uint32_t kReadSize = 256;
} // namespace

CUsbChannel::CUsbChannel()
    : CUsbChannel(ReceivedBlockQueue::Instance())
{ }

CUsbChannel::CUsbChannel(ReceivedBlockQueue& handOffQueue)
    : CChannelBase(handOffQueue, &handOffQueue)
{
    SetSizes(0, 0);
}

CUsbChannel::~CUsbChannel()
{
    // Has to happen here: once the base destructor runs, virtual calls no longer reach this
    // class's ReleaseDevice and ResetAfterClose.
    Close();
}

bool CUsbChannel::Open(const std::string& devicePath, int writeTimeout)
{
    if (WriterBusyOrRunning())
        return false;
    if (IsOpen())
        ReleaseDevice();
    m_devicePath = devicePath;
    // Zero and negative timeouts both become 0, which puts WriteChunk's deadline at the moment of
    // the call.
    m_writeTimeout = writeTimeout > 0 ? static_cast<std::uint32_t>(writeTimeout) : 0;
    SetSizes(kReceiveBufferSize, kReadSize);
    ResetChunksWritten();
    SetLastErrorText({});

    if (devicePath.empty() || devicePath == kUsbPlaceholderPath) {
        DebugOutput("Open: Bad filehandle\n");
        SetLastErrorText("no USB device chosen");
        return false;
    }
    m_fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int err = errno;
    // flock is advisory, so it keeps out only programs that lock the node too. LOCK_NB makes a
    // held lock fail at once with EWOULDBLOCK instead of blocking the caller.
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        err = errno;
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        DebugOutput("Open: Bad filehandle\n");
        std::string reason = devicePath + ": " + std::strerror(err);
        if (err == EACCES)
            reason += " \xE2\x80\x94 is the user in the lp group?";
        else if (err == EWOULDBLOCK || err == EBUSY)
            reason += " \xE2\x80\x94 the device is in use by another program";
        SetLastErrorText(reason);
        return false;
    }
    return true;
}

void CUsbChannel::ReaderLoop()
{
    std::uint8_t buffer[kReadSize];
    bool failing = false;
    for (;;) {
        short revents = 0;
        const WaitResult woke
            = WaitFdOrStop(m_fd, POLLIN, StopFd(), std::chrono::milliseconds(250), &revents);
        if (woke == WaitResult::Stop || woke == WaitResult::Failed)
            break;
        if (woke == WaitResult::Timeout)
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            failing = false;
            StoreReceived(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A wake-up with nothing to read, or an interrupted read, is no failure and goes straight
        // back to polling.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Unplugged or failing: say so once, then retry every 50 ms until Stop. A read of 0 bytes
        // without a hang-up is no error but must not make the loop spin either.
        const int err = n < 0 ? errno : 0;
        const bool failed = n < 0 || (revents & (POLLHUP | POLLERR)) != 0;
        // Reports once per outage: two failed reads, a good one and another failure give two
        // reports.
        if (failed && !failing) {
            DebugOutput("ERROR: ReadFile");
            // A missing node means the device was unplugged; otherwise the saved read error, or
            // the hang-up, is the reason given.
            struct stat st { };
            ReportConnectionLost(::stat(m_devicePath.c_str(), &st) != 0
                    ? m_devicePath + " disappeared"
                    : m_devicePath + ": " + (err ? std::strerror(err) : "the device hung up"));
        }
        failing = failed;
        if (WaitForStop(StopFd(), std::chrono::milliseconds(50)))
            break;
    }
}

bool CUsbChannel::WriteChunk(const std::uint8_t* data, std::int32_t length)
{
    // One deadline covers the whole chunk, and the steady clock keeps changes of the system time
    // from moving it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_writeTimeout);
    const FdChunkResult result = WriteChunkToFd(m_fd, data, length, StopFd(), deadline);
    if (!result.ok) {
        NotePartialWrite(static_cast<std::size_t>(result.written));
        ReportWriteFailure(result.failure);
    }
    return result.ok;
}

void CUsbChannel::ReleaseDevice()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CUsbChannel::ResetAfterClose()
{
    m_devicePath = kUsbPlaceholderPath;
}

} // namespace ombrel
