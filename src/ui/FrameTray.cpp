/*
 * Moves the minimised window into the system tray and brings it back. HideInTray builds the icon
 * and its menu when there is none, and Restore removes the icon again, so m_tray is null whenever
 * the window is not in the tray.
 */
#include "FrameTray.h"

#include "ui/dialogs/ToolbarIcons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace ombrel {

FrameTray::FrameTray(QMainWindow& window, QAction* show, QAction* close)
    : m_window(window)
    , m_show(show)
    , m_close(close)
{ }

FrameTray::~FrameTray() = default; // the icon is a child of the window

void FrameTray::HideInTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // without a tray the window stays a normal minimised window
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(TrayIcon(), &m_window);
        m_tray->setToolTip(QStringLiteral("Ombrel"));
        auto* menu = new QMenu(&m_window);
        menu->addAction(m_show);
        menu->addAction(m_close);
        m_tray->setContextMenu(menu);
        QObject::connect(m_tray, &QSystemTrayIcon::activated, &m_window,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    Restore();
            });
    }
    m_tray->show();
    // Queued, so the window is hidden only after the event now being handled, such as the
    // minimise, has finished.
    QMetaObject::invokeMethod(&m_window, &QWidget::hide, Qt::QueuedConnection);
}

void FrameTray::Restore()
{
    if (m_tray) {
        m_tray->hide();
        // A double click calls Restore from within the icon's own signal, so the icon may be
        // deleted only after that signal has returned.
        m_tray->deleteLater();
        m_tray = nullptr;
    }
    m_window.showNormal();
    if (const QScreen* screen = m_window.screen()) {
        QRect frame = m_window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window.move(frame.topLeft());
    }
    m_window.activateWindow();
}

} // namespace ombrel
