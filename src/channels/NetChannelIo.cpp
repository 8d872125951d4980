// The network channel's reader loop and chunk writer.
#include "NetChannel.h"

#include "channels/WinsockErrors.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace ombrel {

namespace {
constexpr auto kIdleWait = std::chrono::milliseconds(50);
constexpr std::size_t kMaxDatagram = 65536;
constexpr std::size_t kStreamTake = 65536;
constexpr std::size_t kDatagramsPerCall = 8;
} // namespace

void CNetChannel::ReaderLoop()
{
    // A block is the bytes of one read of at most the read size. A stream has no boundaries of its
    // own, so one system call takes whatever is waiting and hands it on as successive reads of the
    // read size. A datagram is read whole (anything larger than the buffer would be cut off by the
    // system) and handed on in pieces of the read size, so its end is always a block's end.
    const std::size_t readSize = ReadSize();
    const bool datagrams = m_udp;
    // Datagrams: several per system call, each in a slot of its own.
    const std::size_t slots = datagrams ? kDatagramsPerCall : 1;
    std::vector<std::uint8_t> buffer(
        datagrams ? slots * kMaxDatagram : std::max(readSize, kStreamTake));
    std::vector<iovec> iov(slots);
    std::vector<mmsghdr> messages(slots);
    std::vector<sockaddr_in> senders(slots);
    for (std::size_t i = 0; i < slots; ++i)
        iov[i] = { buffer.data() + i * kMaxDatagram, kMaxDatagram };
    bool readAgain = false; // the last read filled the buffer: more is likely waiting
    std::string peer = "the peer";
    if (!datagrams) {
        sockaddr_in address {};
        socklen_t len = sizeof address;
        if (::getpeername(m_data, reinterpret_cast<sockaddr*>(&address), &len) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
            peer = std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
        }
    }
    for (;;) {
        if (readAgain) {
            if (StopRequested())
                break;
        } else {
            const WaitResult woke
                = WaitFdOrStop(m_data, POLLIN, StopFd(), std::chrono::milliseconds(250));
            if (woke == WaitResult::Stop || woke == WaitResult::Failed)
                break;
            if (woke == WaitResult::Timeout)
                continue;
        }
        readAgain = false;
        ssize_t n;
        if (datagrams) {
            for (std::size_t i = 0; i < slots; ++i) {
                messages[i] = {};
                messages[i].msg_hdr.msg_iov = &iov[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_name = &senders[i];
                messages[i].msg_hdr.msg_namelen = sizeof senders[i];
            }
            const int got = ::recvmmsg(
                m_data, messages.data(), static_cast<unsigned>(slots), MSG_DONTWAIT, nullptr);
            if (got > 0) {
                for (int i = 0; i < got; ++i) {
                    // An empty datagram carries no data; it is no close.
                    const std::size_t length = messages[static_cast<std::size_t>(i)].msg_len;
                    if (length > 0)
                        StoreReceivedInPieces(
                            buffer.data() + static_cast<std::size_t>(i) * kMaxDatagram, length,
                            readSize);
                }
                m_source = senders[static_cast<std::size_t>(got - 1)];
                readAgain = static_cast<std::size_t>(got) == slots;
                continue;
            }
            if (got == 0)
                continue;
            n = got;
        } else {
            n = ::recv(m_data, buffer.data(), buffer.size(), MSG_DONTWAIT);
        }
        if (n > 0) {
            readAgain = !datagrams && static_cast<std::size_t>(n) == buffer.size();
            StoreReceivedInPieces(buffer.data(), static_cast<std::size_t>(n), readSize);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // The peer closed or the connection failed: the frame is told in words (once), and the
        // TCP server form asks it once per connection to restart and wait for the next client.
        if (!datagrams)
            ReportConnectionLost(n == 0
                    ? "Connection closed by " + peer
                    : "Connection to " + peer + " lost (" + std::strerror(errno) + ")");
        if (m_listen >= 0 && m_restartRequested.exchange(1) == 0)
            HandOffQueue().PostRestartRequest();
        if (WaitForStop(StopFd(), kIdleWait))
            break;
    }
}

bool CNetChannel::WriteChunk(const std::uint8_t* data, std::int32_t length)
{
    if (m_data < 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(m_writeTimeout);
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    const std::uint8_t* rest = data;
    std::size_t left = static_cast<std::size_t>(length);
    for (;;) {
        ssize_t n;
        if (m_datagramMode && m_udp)
            n = ::sendto(m_data, rest, left, MSG_NOSIGNAL | MSG_DONTWAIT,
                reinterpret_cast<const sockaddr*>(&m_destination), sizeof m_destination);
        else
            n = ::send(m_data, rest, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0 && static_cast<std::size_t>(n) == left)
            return true;
        if (n >= 0) {
            // Part of it went out: pause, then send the rest unless the time is up.
            rest += n;
            left -= static_cast<std::size_t>(n);
            if (WaitFdOrStop(m_data, POLLOUT, StopFd(), std::chrono::milliseconds(100))
                == WaitResult::Stop)
                return true;
            if (elapsed() > limit) {
                NotePartialWrite(static_cast<std::size_t>(rest - data));
                ReportWriteFailure("Error writing to port (timeout)! Packet is lost!");
                return false;
            }
            continue;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK) {
            // The peer does not take data: wait a little (or until there is room) and retry; once
            // the write timeout has passed, the user decides at every further blocked attempt.
            if (WaitFdOrStop(m_data, POLLOUT, StopFd(), std::chrono::milliseconds(50))
                == WaitResult::Stop)
                return true;
            if (elapsed() > limit
                && !AskUserToContinue("Error writing to port (blocking)! Continue?")) {
                NotePartialWrite(static_cast<std::size_t>(rest - data));
                return false;
            }
            continue;
        }
        NotePartialWrite(static_cast<std::size_t>(rest - data));
        ReportWriteFailure(
            "Error writing to port (socket error: " + WriteErrorName(WinsockError(err)) + ")!");
        return false;
    }
}

} // namespace ombrel
