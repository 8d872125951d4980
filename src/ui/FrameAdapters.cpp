/*
 * Passes calls from the terminal session and the two gateway tools on to the window's own objects:
 * view, input line, modem pane, session and file transfer. Received bytes come in through
 * FrameTerminalUi and end in the view; gateway bytes go out through the session's Send, and their
 * echo goes to the view separately. The adapters hold references and no copies, so a changed
 * setting counts from the next call. The one thing owned here is the server wait dialog, which
 * BeginServerWait creates and EndServerWait destroys.
 */
#include "FrameAdapters.h"

#include "CInputBar.h"
#include "CMainFrame.h"
#include "CModemLinePane.h"
#include "display/ui/COmbrelView.h"
#include "send/CFileTransfer.h"
#include "send/CInputLine.h"

#include "app/TerminalSession.h"
#include "platform/SystemText.h"
#include "platform/Windows1252.h"
#include "ui/dialogs/CWaitConnectDlg.h"

#include <QProgressBar>

namespace ombrel {

// --- terminal session ------------------------------------------------------------------------

FrameTerminalUi::FrameTerminalUi(CMainFrame& frame)
    : m_frame(frame)
{ }

FrameTerminalUi::~FrameTerminalUi() = default;

void FrameTerminalUi::PrepareStart()
{
    m_frame.View()->Formatter().SetLineStartDue(true);
}

void FrameTerminalUi::RunningChanged(bool running)
{
    m_frame.OnRunningChanged(running);
}

void FrameTerminalUi::StatusChanged()
{
    m_frame.UpdateStatusPanes();
}

bool FrameTerminalUi::HasDisplay() const
{
    // The block and run calls below use the view without a check, so a caller needs a true answer
    // here first.
    return m_frame.View() != nullptr;
}

void FrameTerminalUi::ShowBlock(std::string_view bytes)
{
    m_frame.View()->ShowReceivedBlock(bytes);
}

void FrameTerminalUi::ShowBlocks(std::string_view bytes, const std::vector<std::uint32_t>& sizes)
{
    m_frame.View()->ShowReceivedBlocks(bytes, sizes);
}

void FrameTerminalUi::EndReceivedRun()
{
    m_frame.View()->EndReceivedRun(false);
}

void FrameTerminalUi::WriteLog()
{
    // Ends the run as EndReceivedRun does, but with the flag set to true.
    m_frame.View()->EndReceivedRun(true);
}

void FrameTerminalUi::ShowReceiveActivity()
{
    m_frame.InputBar()->ReceiveIndicator()->setValue(2);
}

void FrameTerminalUi::BeginServerWait(int socketType)
{
    // Without a parent: disabling the frame would disable its children too. Only the wait
    // dialog takes input meanwhile.
    m_serverWait
        = std::make_unique<CWaitConnectDlg>(socketType, nullptr, m_frame.Settings().PortNum);
    // The frame is the context object, so the connection ends with the dialog or the frame,
    // whichever goes first. Cancelling only tells the session; the dialog stays until
    // EndServerWait.
    QObject::connect(m_serverWait.get(), &CWaitConnectDlg::Cancelled, &m_frame,
        [this] { m_frame.Session().CancelServerWait(); });
    m_frame.setEnabled(false);
    m_serverWait->FollowMainWindow(m_frame);
    m_serverWait->show();
    // The status bar says it too: the window is waiting, not hanging.
    if (CModemLinePane* pane = m_frame.ModemPane())
        pane->SetConnectionState(m_serverWait->windowTitle());
}

void FrameTerminalUi::EndServerWait()
{
    // Called from the channel's Open, never from inside the dialog's own handlers.
    m_serverWait.reset();
    // An empty state takes the wait text out of the pane again. Enabling the frame must follow in
    // every case, since BeginServerWait disabled it.
    if (CModemLinePane* pane = m_frame.ModemPane())
        pane->SetConnectionState({});
    m_frame.setEnabled(true);
    m_frame.activateWindow();
}

bool FrameTerminalUi::IsHexMode() const
{
    return m_frame.Input().HexMode();
}

void FrameTerminalUi::DisplayText(const std::string& text, int colour, bool received)
{
    // The view takes `received` before `colour`, the reverse of this interface. Both convert
    // silently between int and bool, so a swapped pair would still compile.
    if (COmbrelView* view = m_frame.View())
        view->DisplayText(text, received, colour);
}

void FrameTerminalUi::ClearDisplay()
{
    if (COmbrelView* view = m_frame.View())
        view->ClearDisplay();
}

void FrameTerminalUi::ConnectionStateChanged(const std::string& lostText)
{
    if (CModemLinePane* pane = m_frame.ModemPane())
        pane->SetConnectionState(SystemText(lostText));
    m_frame.UpdateTitle(); // says "connection lost" while it is
}

void FrameTerminalUi::ShowConnectionNote(const std::string& text)
{
    // The display holds Windows-1252 bytes; the note is a system text.
    if (COmbrelView* view = m_frame.View())
        view->ShowNote(Utf16ToWindows1252(SystemText(text).toStdU16String()));
}

// --- gateway hosts ---------------------------------------------------------------------------

namespace {

// The gateway lines of a remote serial port go the serial way.
ConnectionKind GatewayKind(const SettingsRecord& s)
{
    // A remote serial port is tested first; otherwise KindOfUseSerial would decide from UseSerial
    // alone.
    return IsRemoteSerial(s.UseSerial, s.RemoteSerial) ? ConnectionKind::Serial
                                                       : KindOfUseSerial(s.UseSerial);
}

} // namespace

ConnectionKind FrameVarionHost::ChannelKind() const
{
    return GatewayKind(m_settings);
}

bool FrameVarionHost::IsTerminalRunning() const
{
    return m_session.IsRunning();
}

int FrameVarionHost::Write(const std::string& bytes)
{
    // Gives back the number of chunks the session made of the bytes, not the number of bytes.
    return m_session.Send(bytes, EchoForm::Plain).chunks;
}

void FrameVarionHost::EchoSent(const std::string& bytes)
{
    m_view.DisplayText(bytes, false, 0);
}

void FrameVarionHost::StartSendProgress(int chunks)
{
    m_files.StartSendProgress(chunks);
}

void FrameVarionHost::WaitKeepingUiPainted(int milliseconds)
{
    m_session.PauseAfterWrite(milliseconds);
}

std::string FrameVarionHost::SettingsFilePath() const
{
    return m_settings.settingsPath;
}

ConnectionKind FrameKnxHost::ChannelKind() const
{
    return GatewayKind(m_settings);
}

bool FrameKnxHost::IsTerminalRunning() const
{
    return m_session.IsRunning();
}

int FrameKnxHost::WriteSerial(const std::string& bytes)
{
    // Differs from the Varion host's Write in the third argument, which is passed as true here and
    // left at its default there.
    return m_session.Send(bytes, EchoForm::Plain, true).chunks;
}

void FrameKnxHost::DisplayText(const std::string& bytes, int colour, bool received)
{
    m_view.DisplayText(bytes, received, colour);
}

} // namespace ombrel
