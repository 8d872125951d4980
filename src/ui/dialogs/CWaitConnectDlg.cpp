/*
 * Shows a modeless notice while a server connection waits for its peer, and reports a cancel
 * without ever closing itself. The Cancel button, Escape and the close box all end in OnCancel,
 * which sets the optional flag and emits the signal; the owner then removes the dialog.
 * FollowMainWindow is an optional step that ties position and stacking to a main window.
 */
#include "CWaitConnectDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace ombrel {

CWaitConnectDlg::CWaitConnectDlg(int socketType, QWidget* parent, int port)
    : QDialog(parent)
{
    if (port > 0)
        setWindowTitle(socketType == 1 ? tr("Waiting for a client on TCP port %1").arg(port)
                                       : tr("Waiting for a client on UDP port %1").arg(port));
    else
        setWindowTitle(tr("Opening connection..."));
    setModal(false);
    m_text = new QLabel(socketType == 1 ? tr("Waiting for incoming connection...")
                                        : tr("Waiting for incoming UDP data..."),
        this);
    m_text->setObjectName(QStringLiteral("text"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Connected to OnCancel directly, so a click does not pass through QDialog's own closing.
    connect(buttons, &QDialogButtonBox::rejected, this, &CWaitConnectDlg::OnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    if (port > 0) {
        auto* where = new QLabel(socketType == 1 ? tr("Listening on TCP port %1").arg(port)
                                                 : tr("Listening on UDP port %1").arg(port),
            this);
        where->setObjectName(QStringLiteral("port"));
        layout->addWidget(where);
    }
    layout->addWidget(buttons);
    // Wide enough that the window manager does not cut the title.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

void CWaitConnectDlg::FollowMainWindow(QWidget& mainWindow)
{
    // Kept only so that eventFilter can tell this window's events from others.
    m_mainWindow = &mainWindow;
    // No parent widget (disabling the main window would disable the dialog too), but a transient
    // parent for the window system.
    winId();
    // windowHandle() is null until a native window exists, which is what the winId() call above
    // brings about.
    if (QWindow* own = windowHandle())
        own->setTransientParent(mainWindow.windowHandle());
    // The size has to be settled before centring, or the offset would be computed from a stale
    // one.
    adjustSize();
    QRect frame = geometry();
    frame.moveCenter(mainWindow.frameGeometry().center());
    move(frame.topLeft());
    mainWindow.installEventFilter(this);
}

bool CWaitConnectDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowActivate && isVisible()) {
        raise();
        activateWindow();
    }
    // The activation is only observed, not consumed, so the main window still gets it.
    return QDialog::eventFilter(watched, event);
}

QString CWaitConnectDlg::Text() const
{
    return m_text->text();
}

void CWaitConnectDlg::PumpWaitDialogMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CWaitConnectDlg::reject()
{
    // Escape ends up here; the channel decides when the dialog goes.
    OnCancel();
}

void CWaitConnectDlg::closeEvent(QCloseEvent* event)
{
    OnCancel();
    // An accepted close event would hide the dialog while the wait is still running.
    event->ignore();
}

void CWaitConnectDlg::OnCancel()
{
    if (m_cancelFlag)
        *m_cancelFlag = 1;
    // The flag is written on each attempt, the signal goes out once. m_cancelled is set before the
    // emit, so a slot that asks IsCancelled() already gets true.
    const bool first = !m_cancelled;
    m_cancelled = true;
    if (first)
        emit Cancelled();
}

} // namespace ombrel
