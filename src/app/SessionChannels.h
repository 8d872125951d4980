#pragma once

#include "app/SettingsRecord.h"
#include "channels/NetChannel.h"
#include "channels/RemoteSerialChannel.h"
#include "channels/SerialChannel.h"
#include "channels/UsbChannel.h"

namespace ombrel {

class IChannelHost;
class ReceivedBlockQueue;

/// The session's channel objects, one of each class for the program's whole life, and which of
/// them is the current one: the connection kind picks it at each Start.
class SessionChannels {
public:
    SessionChannels(ReceivedBlockQueue& queue, IChannelHost& host);

    /// Start: the channel of the connection kind in `s` becomes the current one.
    void Select(const SettingsRecord& s);
    /// The channel the last Start selected.
    CChannelBase& Current() { return *m_current; }
    [[nodiscard]] const CChannelBase& Current() const { return *m_current; }
    /// Opens the current channel with the settings (any thread: the background open runs it).
    bool Open(const SettingsRecord& s, int writeTimeout);

    [[nodiscard]] bool IsNet() const { return m_current == &m_net; }
    /// A serial port or a USB device: a device path that may vanish and come back.
    [[nodiscard]] bool IsDevice() const { return m_current == &m_serial || m_current == &m_usb; }
    [[nodiscard]] bool IsRemote() const { return m_current == &m_remote; }

    /// The wait dialog's Cancel.
    void CancelServerWait() { m_net.CancelServerWait(); }
    /// While a transfer protocol takes the blocks, short answers are handed on at once.
    void SetPromptHandOff(bool prompt);

private:
    CSerialChannel m_serial;
    CNetChannel m_net;
    CUsbChannel m_usb;
    CRemoteSerialChannel m_remote;
    CChannelBase* m_current = &m_serial;
};

} // namespace ombrel
