#pragma once

#include "channels/ChannelBase.h"
#include "channels/NetAddress.h"

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace ombrel {

/// The network channel over non-blocking IPv4 sockets in four forms: TCP client (a host is given),
/// TCP server (no host: wait for one client), UDP (a host is given) and UDP server (no host: wait
/// for the first datagram and answer its sender at the configured port), each optionally with IP
/// multicast.
///
/// What the terminal session does: at Start, Open(IPAdr, PortNum, 30, SocketType, MCSupport, MCAdr,
/// MCIF); a TCP client on a thread of its own (its connect attempts may take seconds, and
/// CancelOpen ends them at once), the other forms on the UI thread. With an empty host Open runs
/// the server wait itself: it calls the host's BeginServerWait, then about every 100 ms
/// ProcessServerWaitEvents, until a peer comes or the wait dialog's Cancel calls
/// CancelServerWait(), and EndServerWait at the end; SetPeerAddress gives the peer's dotted address
/// for the status bar. On false the session shows string 130 ("Failure starting the
/// communication!") unless the host was empty (then only the channel's own message, none when the
/// user cancelled). Then StartThreads(&queue); false: string 131 ("Failed to alloc the necessary
/// resources!"). At Stop, Close() when IsOpen(), and the peer text goes back to
/// "???.???.???.???". Received blocks go to the hand-off queue given to StartThreads. A TCP
/// server whose client goes away asks once for a restart through
/// ReceivedBlockQueue::PostRestartRequest (lParam 1): the session answers with Stop then Start
/// (TerminalSession::Restart). The channel must not be closed or destroyed from inside
/// ProcessServerWaitEvents (the wait runs inside Open on the UI thread's stack).
class CNetChannel : public CChannelBase {
public:
    CNetChannel();
    explicit CNetChannel(ReceivedBlockQueue& handOffQueue);
    ~CNetChannel() override;

    /// socketType 1 TCP, anything else UDP; writeTimeout in seconds. Messages of bind, listen, join
    /// and interface failures and of a failed connect go to IChannelHost::ShowMessage.
    bool Open(const std::string& host, int port, int writeTimeout, int socketType,
        bool multicastSupport, const std::string& multicastGroup, const std::string& ownAddress);

    [[nodiscard]] bool IsOpen() const override { return m_data >= 0; }

    /// The wait dialog's Cancel: the server wait ends with false. Any thread.
    void CancelServerWait() { m_waitCancelled.store(1); }

    /// Replaces the name service used for host texts that are not dotted (tests).
    void SetNameResolver(NameResolver resolver) { m_resolver = std::move(resolver); }

    /// The host text in use: as given, or the sender's address after a UDP server wait.
    [[nodiscard]] const std::string& RemoteHost() const { return m_host; }
    [[nodiscard]] bool IsDatagramMode() const { return m_datagramMode; }
    [[nodiscard]] bool DestinationIsMulticast() const { return m_destinationIsMulticast; }

protected:
    void ReaderLoop() override;
    bool WriteChunk(const std::uint8_t* data, std::int32_t length) override;
    void ReleaseDevice() override;

private:
    bool ServerWait(int port, int socketType, int protocol);
    bool OpenTcpClient(int protocol);
    bool OpenUdp(int port, int protocol);
    bool JoinGroup(int socket);
    void Message(const std::string& text);
    void CloseSocket(int& socket);

    std::string m_host;
    std::atomic<int> m_waitCancelled { 0 };
    std::atomic<int> m_restartRequested { 0 };
    sockaddr_in m_source {};
    sockaddr_in m_destination {};
    bool m_datagramMode = false;
    bool m_udp = false; // a stream socket ignores the datagram calls' addresses: use send/recv
    bool m_destinationIsMulticast = false;
    bool m_multicastSupport = false;
    std::string m_multicastGroup;
    std::string m_ownAddress;
    int m_data = -1;
    int m_listen = -1;
    NameResolver m_resolver;
};

} // namespace ombrel
