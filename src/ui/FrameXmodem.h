#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "send/xmodem/XmodemProtocol.h"
#include "send/xmodem/ui/CXmodemDlg.h"

class QWidget;

namespace ombrel {

class TerminalSession;

/// The Terminal menu's "Send file with XMODEM/YMODEM…" and "Receive file with XMODEM/YMODEM…":
/// asks for the protocol and the file or folder, then runs the transfer in its progress dialog
/// on the session's channel. One transfer at a time.
class FrameXmodem : public QObject {
    Q_OBJECT
public:
    FrameXmodem(
        QWidget& window, TerminalSession& session, std::function<void(const std::string&)> note);
    ~FrameXmodem() override;

    void OnSend();
    void OnReceive();
    /// The parts after the questions (tests call them directly). `oneK` applies to XMODEM.
    /// False, after a message, when a file cannot be read.
    bool StartSend(xmodem::Protocol protocol, bool oneK, const QStringList& paths);
    void StartReceive(xmodem::Protocol protocol, const QString& target);
    /// The terminal stopped: a running transfer ends.
    void TerminalStopped();

    bool Busy() const;
    CXmodemDlg* Dialog() const { return m_dialog; }

private:
    /// The protocol list of Send and Receive; false when cancelled.
    static bool ChooseProtocol(QWidget* parent, const QString& title, const QStringList& items,
        int current, QString& choice);
    void Run(CXmodemDlg* dialog);
    XmodemHooks Hooks();

    QWidget& m_window;
    TerminalSession& m_session;
    std::function<void(const std::string&)> m_note;
    QPointer<CXmodemDlg> m_dialog;
};

} // namespace ombrel
