#pragma once

class QAction;
class QMainWindow;
class QSystemTrayIcon;

namespace ombrel {

/// The main window's place in the system tray while it is minimised there: the icon with its menu
/// (show, close) exists from the minimise to the restore.
class FrameTray {
public:
    FrameTray(QMainWindow& window, QAction* show, QAction* close);
    ~FrameTray();
    FrameTray(const FrameTray&) = delete;
    FrameTray& operator=(const FrameTray&) = delete;

    /// The window was minimised: it goes into the tray, when the desktop has one.
    void HideInTray();
    /// Removes the icon and shows the window normal, centred on its screen and active.
    void Restore();

private:
    QMainWindow& m_window;
    QAction* m_show;
    QAction* m_close;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace ombrel
