// The terminal mode: Start, Stop and the channel of the connection kind.
#include "CMainFrame.h"

#include "UiText.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "display/ui/COmbrelView.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"
#include "send/CInputLine.h"
#include "FrameAdapters.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"

#include <cstdio>

namespace ombrel {

// Opens the channel first and switches the frame to running only when that succeeds. A failed
// start returns early with m_running still false and the input controls untouched; OpenChannel has
// reported it by then.
void CMainFrame::OnTerminalStart()
{
    if (m_running) {
        UpdateCommandStates();
        return;
    }
    // Both resets come before OpenChannel, because its threads can deliver data before this method
    // goes on.
    m_view->Formatter().SetLineStartDue(true);
    m_hotkeys->ResetMatchPositions();
    if (!OpenChannel())
        return;
    m_running = true;
    EnableInputControls(true);
    UpdateCommandStates();
    LoadScript(m_profile, *m_scriptHost, m_promptProxy, m_script);
    // The key hook is set only when a script was loaded. It tests m_script again at each call, and
    // OnTerminalStop takes it away after unloading the script.
    if (m_script)
        m_hotkeys->SetFunctionKeyHook([this](int key) {
            if (m_script)
                m_script->FireOnFunctionKey(key);
        });
    FocusInput(m_input->HexMode());
    UpdateStatusPanes();
    if (m_verbose)
        std::fprintf(stderr, "ombrel: terminal mode started (%s)\n", PortPaneText(m_settings).c_str());
}

// Opens the channel that UseSerial selects, then starts its threads; both steps must succeed for
// true. Each channel's error text is fetched right after its Open, so that the common failure path
// below can report it.
bool CMainFrame::OpenChannel()
{
    const auto& s = m_settings;
    constexpr int kWriteTimeout = 30;
    bool opened = false;
    std::string reason;
    CChannelBase* channel = nullptr;
    switch (s.UseSerial) {
    case kChannelSerial:
        // A port name, when set, wins over the port number: Port is used only with an empty
        // PortName.
        opened = s.PortName.empty()
            ? m_serial.Open(s.Port, s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, kWriteTimeout)
            : m_serial.Open(s.PortName, s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, kWriteTimeout);
        reason = m_serial.LastErrorText();
        channel = &m_serial;
        break;
    case kChannelUsb:
        opened = m_usb.Open(s.DeviceName, kWriteTimeout);
        reason = m_usb.LastErrorText();
        channel = &m_usb;
        break;
    // Any UseSerial value other than the serial and USB ones means network. OnTerminalStop makes
    // the same two comparisons, so a new kind needs a change in both places.
    default:
        opened = m_net.Open(s.IPAdr, s.PortNum, kWriteTimeout, s.SocketType, s.MCSupport != 0, s.MCAdr, s.MCIF);
        reason = m_net.LastErrorText();
        channel = &m_net;
        // A server that found no peer has shown its own message, or the user cancelled.
        if (!opened && s.IPAdr.empty()) {
            if (!reason.empty())
                std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
            return false;
        }
        break;
    }
    if (!opened) {
        ReportStartFailure(tr("Failure starting the communication!"), reason);
        return false;
    }
    bool started = false;
    if (channel == &m_serial)
        started = m_serial.StartThreads(&ReceivedBlockQueue::Instance());
    else if (channel == &m_usb)
        started = m_usb.StartThreads();
    else
        started = m_net.StartThreads();
    if (!started) {
        ReportStartFailure(tr("Failed to alloc the necessary resources!"), {});
        return false;
    }
    return true;
}

void CMainFrame::ReportStartFailure(const QString& message, const std::string& reason)
{
    // With an empty reason the box holds the message alone and stderr gets nothing.
    if (!reason.empty())
        std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
    m_prompt->Beep();
    // The device and the system's reason follow the message, so the user knows what to fix.
    const QString text = reason.empty() ? message : message + QStringLiteral("\n\n") + SystemText(reason);
    m_prompt->MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::Error);
}

void CMainFrame::OnTerminalStop()
{
    if (!m_running) {
        UpdateCommandStates();
        return;
    }
    CChannelBase* channel = CurrentChannel();
    // Close comes before ClearReceivedBlocks: the other way round, a block read in between could
    // stay queued and still be displayed.
    if (channel && channel->IsOpen())
        channel->Close();
    if (m_settings.UseSerial != kChannelSerial && m_settings.UseSerial != kChannelUsb) {
        // The peer address belongs to the network connection just closed, so it goes back to
        // unknown before the panes are updated.
        m_settings.peerAddress = kUnknownPeer;
        UpdateStatusPanes();
    }
    // Blocks read before the channel closed are not shown any more.
    if (m_view)
        m_view->ClearReceivedBlocks();
    if (m_files->SendProgressTotal() != 0)
        m_files->StopSendProgress();
    if (m_script) {
        UnloadScript(*m_scriptHost, m_script);
        m_hotkeys->SetFunctionKeyHook({});
    }
    m_running = false;
    EnableInputControls(false);
    UpdateCommandStates();
    if (m_verbose)
        std::fprintf(stderr, "ombrel: terminal mode stopped\n");
}

} // namespace ombrel
