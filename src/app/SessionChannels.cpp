/*
 * Holds the channel objects and routes a start to one of them. Select sets m_current from the
 * settings, and Open then picks the arguments by comparing that pointer, not by reading the
 * connection kind again. Select must therefore run first, with the same settings.
 */
#include "SessionChannels.h"

namespace ombrel {

SessionChannels::SessionChannels(ReceivedBlockQueue& queue, IChannelHost& host)
    : m_serial(queue)
    , m_net(queue)
    , m_usb(queue)
    , m_remote(queue)
{
    m_serial.SetHost(&host);
    m_net.SetHost(&host);
    m_usb.SetHost(&host);
    m_remote.SetHost(&host);
}

void SessionChannels::Select(const SettingsRecord& s)
{
    switch (KindOfUseSerial(s.UseSerial)) {
    case ConnectionKind::Serial:
        m_current = &m_serial;
        break;
    case ConnectionKind::Usb:
        m_current = &m_usb;
        break;
    // Any kind other than serial and USB ends here, where IsRemoteSerial decides between the
    // remote port and the plain network channel.
    default:
        m_current = IsRemoteSerial(s.UseSerial, s.RemoteSerial)
            ? static_cast<CChannelBase*>(&m_remote)
            : static_cast<CChannelBase*>(&m_net);
        break;
    }
}

bool SessionChannels::Open(const SettingsRecord& s, int writeTimeout)
{
    if (m_current == &m_serial) {
        // Set ahead of Open, whose arguments do not carry the two lines; the remote channel gets
        // them with its port settings.
        m_serial.SetOutputLinesOnOpen(s.DtrOnOpen, s.RtsOnOpen);
        // A port name wins over the port number, which is used only when the name is empty.
        return s.PortName.empty() ? m_serial.Open(
                   s.Port, s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, writeTimeout)
                                  : m_serial.Open(s.PortName, s.Baud, s.Parity, s.DataBits,
                                      s.StopBits, s.Protocol, writeTimeout);
    }
    if (m_current == &m_usb)
        return m_usb.Open(s.DeviceName, writeTimeout);
    if (m_current == &m_remote)
        return m_remote.Open(s.IPAdr, s.PortNum,
            { s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, s.DtrOnOpen, s.RtsOnOpen },
            writeTimeout);
    return m_net.Open(
        s.IPAdr, s.PortNum, writeTimeout, s.SocketType, MulticastOn(s.MCSupport), s.MCAdr, s.MCIF);
}

void SessionChannels::SetPromptHandOff(bool prompt)
{
    for (CChannelBase* channel : { static_cast<CChannelBase*>(&m_serial),
             static_cast<CChannelBase*>(&m_net), static_cast<CChannelBase*>(&m_usb) })
        channel->SetPromptHandOff(prompt);
}

} // namespace ombrel
