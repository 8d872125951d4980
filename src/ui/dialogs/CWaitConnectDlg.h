#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;

namespace ombrel {

/// "Opening connection...": shown while a network server waits for its peer (a TCP connection
/// or, for UDP, the first datagram).
///
/// Who drives it: CNetChannel::Open calls the terminal session's IChannelHost, which passes the
/// dialog's part on to FrameTerminalUi (ITerminalUi):
/// - BeginServerWait(socketType): create it modeless with the socket type and no parent widget
///   (disabling the frame would disable its child windows too), connect Cancelled() to
///   TerminalSession::CancelServerWait() (which reaches CNetChannel::CancelServerWait), disable
///   the main window and show() the dialog.
/// - ProcessServerWaitEvents(): the session handles the UI thread's pending events.
/// - EndServerWait(): delete the dialog, enable the main window and give it the focus.
/// Cancel, Escape and the close box only report the cancel; the dialog stays until
/// FrameTerminalUi deletes it.
class CWaitConnectDlg : public QDialog {
    Q_OBJECT
public:
    /// socketType 1 = TCP (waiting for a connection); any other value = UDP.
    /// `port` above 0 is named in the title ("Waiting for a client on TCP port 9100") and under
    /// the text ("Listening on TCP port 9100").
    explicit CWaitConnectDlg(int socketType, QWidget* parent = nullptr, int port = 0);

    /// Keeps the dialog with the main window, which is disabled meanwhile: transient for it (the
    /// window manager keeps it above), centred on it, and raised again whenever the main window
    /// is activated, so the wait never hides behind another window and looks like a hang.
    void FollowMainWindow(QWidget& mainWindow);

    /// A flag to set to 1 on cancel, besides the signal (may be null).
    void SetCancelFlag(std::int32_t* flag) { m_cancelFlag = flag; }
    bool IsCancelled() const { return m_cancelled; }
    QString Text() const;

    /// Handles every pending event of the UI thread and returns when none is left; keyboard
    /// input reaches the dialog because the disabled main window takes none.
    static void PumpWaitDialogMessages();

    void reject() override;

signals:
    void Cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCancel();

    QLabel* m_text = nullptr;
    QWidget* m_mainWindow = nullptr;
    std::int32_t* m_cancelFlag = nullptr;
    bool m_cancelled = false;
};

} // namespace ombrel
