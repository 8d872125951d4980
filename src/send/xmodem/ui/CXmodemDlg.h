#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "send/xmodem/ReceiveStore.h"
#include "send/xmodem/XmodemProtocol.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ombrel {

/// The channel's write path as a transfer's link.
class FunctionLink : public xmodem::ITransferLink {
public:
    explicit FunctionLink(std::function<void(std::string_view)> write)
        : m_write(std::move(write))
    { }
    void Send(std::string_view bytes) override { m_write(bytes); }

private:
    std::function<void(std::string_view)> m_write;
};

/// What a transfer needs of the terminal around it (FrameXmodem fills it from the session).
struct XmodemHooks {
    /// Routes received blocks to the given consumer instead of the display and its listeners
    /// (TerminalSession::SetBlockConsumer; empty: back to them).
    std::function<void(std::function<void(std::string_view)>)> takeReceived;
    /// One line in the display, where the transfer's bytes would have been.
    std::function<void(const std::string&)> note;
};

/// Runs one XMODEM/YMODEM transfer and shows its progress: file, bytes, percent, rate and
/// retries. Cancel sends the cancel sequence and ends the transfer on both sides; once the
/// transfer has ended the button closes the dialog. Received blocks go to the transfer while it
/// runs, and to the display again after it.
class CXmodemDlg : public QDialog {
    Q_OBJECT
public:
    /// `transfer` writes through `link` and, when it receives, into `store` (may be null).
    /// `what` names the transfer in the title and the note ("XMODEM send").
    CXmodemDlg(std::unique_ptr<xmodem::ITransferLink> link,
        std::unique_ptr<xmodem::IReceiveStore> store,
        std::unique_ptr<xmodem::XmodemTransfer> transfer, const QString& what, XmodemHooks hooks,
        QWidget* parent = nullptr);
    ~CXmodemDlg() override;

    /// Starts the transfer and takes the received blocks.
    void Start();
    /// The terminal stopped: the transfer ends as cancelled.
    void Abort();
    /// Any thread: the transfer may go on (a file reader has bytes ready); runs its timer step
    /// on the UI thread soon.
    void WakeFromAnyThread();

    const xmodem::XmodemTransfer& Transfer() const { return *m_transfer; }
    /// The translated reason of a failure.
    static QString FailureText(xmodem::Failure failure);

signals:
    void Finished(bool ok);

protected:
    void reject() override;

private:
    void OnReceived(std::string_view bytes);
    void OnDeadline();
    void AfterEvent();
    void UpdateProgress();
    void End();

    /// The eventfd a file reader thread signals. Declared first so that it outlives the
    /// transfer whose reader thread writes it.
    struct WakeFd {
        WakeFd();
        ~WakeFd();
        WakeFd(const WakeFd&) = delete;
        WakeFd& operator=(const WakeFd&) = delete;
        int fd = -1;
    };
    WakeFd m_wake;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;
    std::unique_ptr<xmodem::ITransferLink> m_link;
    std::unique_ptr<xmodem::IReceiveStore> m_store;
    std::unique_ptr<xmodem::XmodemTransfer> m_transfer;
    QString m_what;
    XmodemHooks m_hooks;
    QTimer m_deadline;
    QElapsedTimer m_elapsed;
    QElapsedTimer m_shown; // since the labels were last updated
    bool m_ended = false;
    QLabel* m_file = nullptr;
    QLabel* m_bytes = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_retries = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace ombrel
