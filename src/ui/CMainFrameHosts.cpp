// What the frame does for the logic layers: channel messages and the display hooks.
#include "CMainFrame.h"

#include "UiText.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"
#include "script/COmbScript.h"

#include <QCoreApplication>
#include "gateways/knxmbus/ui/CKnxMbusGatewayDlg.h"
#include "ui/dialogs/CWaitConnectDlg.h"

namespace ombrel {

// --- channel host ----------------------------------------------------------------------------

void CMainFrame::ShowWriteFailure(const std::string& text, std::function<void()> done)
{
    // Called on the writer thread: the box is shown on the UI thread.
    QMetaObject::invokeMethod(this, [this, text, done = std::move(done)] {
        // Runs later in the event loop of the frame. The text was captured by value because the
        // caller's string may be gone by then.
        m_prompt->MessageBox(SystemText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
        // Called on the UI thread, and only after the box has returned; the writer thread itself
        // is not held up by the queued call.
        done();
    }, Qt::QueuedConnection);
}

// Queued in the same way as ShowWriteFailure, so the answer arrives through the callback on the UI
// thread and not as a return value. Only Yes gives true; every other result counts as false.
void CMainFrame::AskContinue(const std::string& text, std::function<void(bool)> answer)
{
    QMetaObject::invokeMethod(this, [this, text, answer = std::move(answer)] {
        answer(m_prompt->MessageBox(SystemText(text), QString(), MsgButtons::YesNo, MsgIcon::Information)
            == MsgResult::Yes);
    }, Qt::QueuedConnection);
}

// Unlike the two methods above, this one shows the box directly in the calling thread, so it has
// to be called on the UI thread.
void CMainFrame::ShowMessage(const std::string& text)
{
    m_prompt->MessageBox(SystemText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
}

void CMainFrame::BeginServerWait(int socketType)
{
    // Without a parent: disabling the frame would disable its children too. Only the wait
    // dialog takes input meanwhile.
    m_serverWait = std::make_unique<CWaitConnectDlg>(socketType);
    // Cancelling only tells the network channel to give up. The dialog stays until EndServerWait
    // removes it and enables the frame again, so each begin needs its matching end.
    connect(m_serverWait.get(), &CWaitConnectDlg::Cancelled, this, [this] { m_net.CancelServerWait(); });
    setEnabled(false);
    m_serverWait->show();
}

void CMainFrame::ProcessServerWaitEvents() { CWaitConnectDlg::PumpWaitDialogMessages(); }

void CMainFrame::EndServerWait()
{
    // Called from the channel's Open, never from inside the dialog's own handlers.
    m_serverWait.reset();
    // Enabled before it is activated, because a disabled window takes no input.
    setEnabled(true);
    activateWindow();
}

void CMainFrame::SetPeerAddress(const std::string& address)
{
    // The record is changed first, so that the panes are refreshed with the new address already in
    // place.
    m_settings.peerAddress = address;
    UpdateStatusPanes();
}

// --- display hooks ---------------------------------------------------------------------------

bool CMainFrame::PrinterReceiveActive() const { return m_files->Receiver().IsActive(); }

void CMainFrame::ReceivePrinterData(std::string_view bytes)
{
    m_files->Receiver().ReceivePrinterData(bytes);
}

bool CMainFrame::HasGatewayReceiver() const { return m_gatewayDlg != nullptr; }

// Without a gateway dialog the text is dropped, so a caller need not ask HasGatewayReceiver first.
void CMainFrame::ProcessGatewayText(std::string_view bytes)
{
    if (m_gatewayDlg)
        m_gatewayDlg->ProcessGatewayText(bytes.data(), bytes.size());
}
bool CMainFrame::HasScriptObject() const { return m_script != nullptr; }

void CMainFrame::FireOnStringData(const std::string& text)
{
    if (m_script)
        m_script->FireOnStringData(text);
}

void CMainFrame::FireOnByteData(std::string_view bytes)
{
    // The bytes are passed as a pointer into the caller's buffer, without a copy, and are not
    // zero-terminated; the length has to go along.
    if (m_script)
        m_script->FireOnByteData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// Any bit set in the mask is enough to count as armed.
bool CMainFrame::AutoReplyArmed() const { return m_hotkeys->AutoReplyMask() != 0; }
void CMainFrame::MatchAutoReply(std::string_view bytes) { m_hotkeys->MatchAutoReply(bytes); }
bool CMainFrame::MappingActive() const { return m_settings.charTable.Active(); }

std::string_view CMainFrame::MappingText(std::uint8_t value) const
{
    return m_settings.charTable.Text(value);
}

bool CMainFrame::ApplyDisplayMapping(std::string& text, const std::string* timestampPrefix)
{
    // The false selects the opposite direction to the mapping made in GetSendMapping, and text is
    // changed in place. A null timestampPrefix becomes nullopt, which keeps "no prefix" distinct
    // from an empty one.
    return m_mapper.Apply(text, false,
        timestampPrefix ? std::optional<std::string_view>(*timestampPrefix) : std::nullopt);
}

} // namespace ombrel
