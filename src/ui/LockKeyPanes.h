#pragma once

#include <QObject>

#include <string>

class QLabel;
class QStatusBar;

namespace ombrel {

/// The lock states the keyboard LEDs show.
struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

/// Reads the lock LEDs of every keyboard from sysfs (ledsDir/NAME::capslock/brightness and the
/// like); a lock counts as on when any keyboard shows it. Without LEDs all read as off.
LockKeys ReadLockKeys(const std::string& ledsDir = "/sys/class/leds");

/// The Caps Lock, Num Lock and Scroll Lock panes of the status bar ("SH", "NUM", "SC"): the
/// text is shown in full while the lock is on and greyed while it is off.
class LockKeyPanes : public QObject {
    Q_OBJECT
public:
    LockKeyPanes(QStatusBar* statusBar, std::string ledsDir = "/sys/class/leds");

    /// Reads the LEDs again (CMainFrame calls this on its 500 ms timer; the panes themselves
    /// after a lock key).
    void Refresh();
    QLabel* Caps() const { return m_caps; }
    QLabel* Num() const { return m_num; }
    QLabel* Scroll() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string m_ledsDir;
    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
};

} // namespace ombrel
