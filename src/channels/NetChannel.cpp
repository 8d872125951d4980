#include "NetChannel.h"

#include "channels/WinsockErrors.h"
#include "platform/DebugOutput.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ombrel {

namespace {
constexpr std::uint32_t kReceiveBufferSize = 4096;
constexpr std::uint32_t kReadSize = 2048;
constexpr int kConnectAttempts = 10;
constexpr auto kWaitTick = std::chrono::milliseconds(100);

sockaddr_in AnyAddress(int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// Has to run before Bind to have an effect on it. The result is ignored: if the option is refused,
// a conflict over the port still shows up in Bind.
void AllowReuse(int socket)
{
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool Bind(int socket, const sockaddr_in& address)
{
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}
} // namespace

CNetChannel::CNetChannel()
    : CNetChannel(ReceivedBlockQueue::Instance())
{ }

CNetChannel::CNetChannel(ReceivedBlockQueue& handOffQueue)
    : CChannelBase(handOffQueue, &handOffQueue)
{
    m_source = AnyAddress(0);
    m_destination.sin_family = AF_INET;
    m_threadStopLimit = std::chrono::milliseconds(3000);
}

CNetChannel::~CNetChannel()
{
    // Closing belongs here and not in the base destructor, where virtual calls would no longer
    // reach this class's ReleaseDevice.
    Close();
}

void CNetChannel::Message(const std::string& text)
{
    if (IChannelHost* host = Host())
        host->ShowMessage(text);
    else
        DebugOutput(text + "\n");
}

// Takes the descriptor by reference to set it back to -1. That makes a second call harmless and,
// for m_data, turns IsOpen false.
void CNetChannel::CloseSocket(int& socket)
{
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

bool CNetChannel::Open(const std::string& host, int port, int writeTimeout, int socketType,
    bool multicastSupport, const std::string& multicastGroup, const std::string& ownAddress)
{
    if (WriterBusyOrRunning())
        return false;
    if (IsOpen() || m_listen >= 0)
        ReleaseDevice(); // an earlier Open without Start: its sockets must not leak
    m_host = host;
    m_writeTimeout = writeTimeout > 0 ? static_cast<std::uint32_t>(writeTimeout) : 0;
    SetSizes(kReceiveBufferSize, kReadSize);
    m_restartRequested.store(0);
    ResetChunksWritten();
    SetLastErrorText({});
    const int type = socketType == 1 ? SOCK_STREAM : SOCK_DGRAM;
    const int protocol = socketType == 1 ? IPPROTO_TCP : IPPROTO_UDP;
    m_udp = type == SOCK_DGRAM;

    m_multicastSupport = multicastSupport;
    if (multicastSupport) {
        m_datagramMode = true;
        m_multicastGroup = multicastGroup;
        m_ownAddress = ownAddress;
        const std::uint32_t dotted = ntohl(::inet_addr(host.c_str()));
        m_destinationIsMulticast
            = host != "255.255.255.255" && dotted >= 0xE0000000U && dotted <= 0xEFFFFFFFU;
    } else {
        m_datagramMode = false;
        m_multicastGroup.clear();
        m_ownAddress.clear();
        m_destinationIsMulticast = false;
    }

    if (m_host.empty()) {
        if (!ServerWait(port, type, protocol))
            return false;
        if (type == SOCK_STREAM)
            return true;
        // The socket that saw the first datagram goes on as the data socket: what the sender
        // sent right behind it is already queued there, and a new socket would lose it.
        m_destination = AnyAddress(port);
        m_destination.sin_addr.s_addr = ResolveHostAddress(m_host, m_resolver);
        m_datagramMode = true;
        m_source.sin_port = htons(static_cast<std::uint16_t>(port));
        return true;
    }

    m_destination = AnyAddress(port);
    m_destination.sin_addr.s_addr = ResolveHostAddress(m_host, m_resolver);

    m_data = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (m_data < 0) {
        SetLastErrorText(std::string("socket: ") + std::strerror(errno));
        return false;
    }
    return type == SOCK_STREAM ? OpenTcpClient(protocol) : OpenUdp(port, protocol);
}

bool CNetChannel::OpenTcpClient(int /*protocol*/)
{
    int lastError = 0;
    int systemError = 0;
    bool unanswered = false;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (::connect(
                m_data, reinterpret_cast<const sockaddr*>(&m_destination), sizeof m_destination)
            == 0)
            return true;
        systemError = errno;
        // A repeated connect while the first is still under way reports EALREADY: it waits on.
        if (systemError == EALREADY)
            systemError = EINPROGRESS;
        lastError = WinsockError(systemError, true);
        if (lastError != 10035)
            break;
        const WaitResult woke
            = WaitFdOrStop(m_data, POLLOUT, OpenCancelFd(), std::chrono::milliseconds(1000));
        if (woke == WaitResult::Stop) {
            // Stop or close while the peer has not answered: no message, nothing to report.
            SetLastErrorText("cancelled");
            CloseSocket(m_data);
            return false;
        }
        unanswered = woke != WaitResult::Ready;
        if (!unanswered) {
            // Writable means the attempt ended; whether it succeeded is in SO_ERROR.
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(m_data, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError == 0)
                return true;
            systemError = soError;
            lastError = WinsockError(soError, true);
            break;
        }
    }
    if (unanswered) {
        // Nobody answered within the attempts: a time-out, named as such.
        systemError = ETIMEDOUT;
        lastError = WinsockError(ETIMEDOUT, true);
    }
    const std::string text
        = "Error connecting to port (socket error: " + ConnectErrorName(lastError) + ")!";
    // The reason names the peer and the system's view; the message box above has the rest.
    SetLastErrorText(m_host + ":" + std::to_string(ntohs(m_destination.sin_port)) + ": "
        + std::strerror(systemError));
    Message(text);
    CloseSocket(m_data);
    return false;
}

bool CNetChannel::OpenUdp(int port, int /*protocol*/)
{
    sockaddr_in local = AnyAddress(port);
    if (m_destinationIsMulticast && !m_ownAddress.empty()) {
        // The own address picks the interface the multicasts leave by. The socket stays bound to
        // the wildcard address: Linux delivers a group's datagrams only to sockets bound to the
        // wildcard or to the group, so binding to the interface address would deafen it.
        in_addr interfaceAddress {};
        interfaceAddress.s_addr = ::inet_addr(m_ownAddress.c_str());
        if (::setsockopt(
                m_data, IPPROTO_IP, IP_MULTICAST_IF, &interfaceAddress, sizeof interfaceAddress)
            != 0) {
            SetLastErrorText(m_ownAddress + ": " + std::strerror(errno));
            Message("Setting outgoind multicast inferface failed!");
            CloseSocket(m_data);
            return false;
        }
    }
    // Must precede Bind: with reuse on each socket, several multicast receivers on one machine can
    // share the port.
    if (m_multicastSupport)
        AllowReuse(m_data);
    if (!Bind(m_data, local)) {
        // The text is built first because Message and CloseSocket may change errno.
        SetLastErrorText("port " + std::to_string(port) + ": " + std::strerror(errno));
        Message("Port is already in use!");
        CloseSocket(m_data);
        return false;
    }
    if (m_multicastSupport && !m_multicastGroup.empty() && !JoinGroup(m_data)) {
        Message("Cannot join multicast group!");
        CloseSocket(m_data);
        return false;
    }
    // Open cleared this when multicast is off. WriteChunk needs it for UDP: the socket is never
    // connected, so each datagram must name m_destination through sendto.
    m_datagramMode = true;
    m_source.sin_port = htons(static_cast<std::uint16_t>(port));
    m_destination.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

// Joins on the interface that has the own address; without one, INADDR_ANY leaves the choice to
// the system. On failure the socket stays open, and closing it is up to the caller.
bool CNetChannel::JoinGroup(int socket)
{
    ip_mreq request {};
    request.imr_multiaddr.s_addr = ::inet_addr(m_multicastGroup.c_str());
    request.imr_interface.s_addr
        = m_ownAddress.empty() ? htonl(INADDR_ANY) : ::inet_addr(m_ownAddress.c_str());
    if (::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0)
        return true;
    SetLastErrorText(m_multicastGroup + ": " + std::strerror(errno));
    return false;
}

bool CNetChannel::ServerWait(int port, int type, int protocol)
{
    m_listen = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (m_listen < 0) {
        SetLastErrorText(std::string("socket: ") + std::strerror(errno));
        return false;
    }
    if (type == SOCK_DGRAM && m_multicastSupport)
        AllowReuse(m_listen);
    // Linux refuses the port while an earlier connection of it lingers in TIME_WAIT (a restart
    // right after the user stopped); reuse admits that case and still refuses a second listener.
    if (type == SOCK_STREAM)
        AllowReuse(m_listen);
    if (!Bind(m_listen, AnyAddress(port))) {
        SetLastErrorText("port " + std::to_string(port) + ": " + std::strerror(errno));
        Message("Port is already in use!");
        CloseSocket(m_listen);
        return false;
    }
    if (type == SOCK_STREAM && ::listen(m_listen, 5) != 0) {
        SetLastErrorText("port " + std::to_string(port) + ": " + std::strerror(errno));
        Message("Cannot listen to configured port!");
        CloseSocket(m_listen);
        return false;
    }
    if (type == SOCK_DGRAM && m_multicastSupport && !m_multicastGroup.empty()
        && !JoinGroup(m_listen)) {
        Message("Cannot join multicast group!");
        CloseSocket(m_listen);
        return false;
    }

    m_waitCancelled.store(0);
    IChannelHost* host = Host();
    if (host)
        host->BeginServerWait(type == SOCK_STREAM ? 1 : 2);
    for (;;) {
        // Sleeps in poll until a peer comes or the tick ends: the wait costs no CPU.
        pollfd p { m_listen, POLLIN, 0 };
        const bool ready = ::poll(&p, 1, static_cast<int>(kWaitTick.count())) > 0;
        if (ready && type == SOCK_STREAM) {
            sockaddr_in peer {};
            socklen_t len = sizeof peer;
            const int client = ::accept4(
                m_listen, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client >= 0) {
                m_data = client;
                if (host)
                    host->SetPeerAddress(DottedAddress(peer.sin_addr.s_addr));
                break;
            }
        } else if (ready) {
            // Only its sender matters here.
            std::uint8_t first = 0;
            sockaddr_in sender {};
            socklen_t len = sizeof sender;
            const ssize_t n = ::recvfrom(m_listen, &first, sizeof first, MSG_PEEK | MSG_DONTWAIT,
                reinterpret_cast<sockaddr*>(&sender), &len);
            if (n >= 0) {
                // The datagram stays queued: the reader takes it first, then those behind it.
                m_host = DottedAddress(sender.sin_addr.s_addr);
                if (host)
                    host->SetPeerAddress(m_host);
                m_data = m_listen;
                m_listen = -1;
                break;
            }
        }
        if (host)
            host->ProcessServerWaitEvents();
        if (m_waitCancelled.load() == 1) {
            if (host)
                host->EndServerWait();
            CloseSocket(m_data);
            CloseSocket(m_listen);
            return false;
        }
    }
    if (host)
        host->EndServerWait();
    return true;
}

void CNetChannel::ReleaseDevice()
{
    // Shutdown acts on the connection itself and wakes a thread still polling the socket, which
    // close alone does not promise. Its result does not matter, as a UDP socket has no connection
    // to end.
    if (m_data >= 0)
        ::shutdown(m_data, SHUT_RDWR);
    CloseSocket(m_data);
    CloseSocket(m_listen);
}

} // namespace ombrel
