/*
 * Mirrors the keyboard's lock LEDs in three status bar labels. A refresh scans the LED directory,
 * folds the readings into one flag per lock and enables or disables the matching label. The
 * constructor does the first refresh; after that an application-wide event filter schedules one
 * shortly after a lock key is released, and callers may ask for one at any time. Between refreshes
 * only the directory and the labels are kept.
 */
#include "LockKeyPanes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace ombrel {

namespace {
bool EndsWith(const std::string& s, const char* suffix)
{
    // The length test must come first: for a shorter `s` the subtraction would wrap round and
    // compare() would throw.
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool LedOn(const std::string& path)
{
    // An LED that cannot be opened, for instance because its keyboard was unplugged after the
    // directory was listed, counts as off.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char value[8] = {};
    const ssize_t n = ::read(fd, value, sizeof value - 1);
    ::close(fd);
    // The brightness is decimal text, so the first character decides: "0" is off, "1" or "255" is
    // on. An empty or failed read is off too.
    return n > 0 && value[0] != '0';
}

QLabel* MakePane(QStatusBar* bar, const QString& text, const char* name)
{
    auto* pane = new QLabel(text, bar);
    pane->setObjectName(QLatin1String(name));
    pane->setAlignment(Qt::AlignCenter);
    // Wide enough for the text, so the bar does not move when a lock changes.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 8);
    return pane;
}
} // namespace

LockKeys ReadLockKeys(const std::string& ledsDir)
{
    LockKeys keys;
    // The pointer closes the directory on every way out, and skips closedir when opendir gave
    // null.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(ledsDir.c_str()), ::closedir);
    if (!dir)
        return keys;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // "input3::capslock" selects keys.caps; a name with none of the three endings gives null
        // and is passed over.
        bool* lock = EndsWith(name, "::capslock") ? &keys.caps
            : EndsWith(name, "::numlock")         ? &keys.num
            : EndsWith(name, "::scrolllock")      ? &keys.scroll
                                                  : nullptr;
        // A lock already found on is not read again, so a second keyboard whose LED is dark cannot
        // turn it off.
        if (lock && !*lock)
            *lock = LedOn(ledsDir + "/" + name + "/brightness");
    }
    return keys;
}

LockKeyPanes::LockKeyPanes(QStatusBar* statusBar, std::string ledsDir)
    : QObject(statusBar)
    , m_ledsDir(std::move(ledsDir))
    , m_caps(MakePane(statusBar, tr("SH"), "paneCapsLock"))
    , m_num(MakePane(statusBar, tr("NUM"), "paneNumLock"))
    , m_scroll(MakePane(statusBar, tr("SC"), "paneScrollLock"))
{
    for (QLabel* pane : { m_caps, m_num, m_scroll })
        statusBar->addPermanentWidget(pane);
    // Filtering on the application object catches the key whichever widget has the focus. It must
    // therefore exist before the panes do.
    QCoreApplication::instance()->installEventFilter(this);
    Refresh();
}

void LockKeyPanes::Refresh()
{
    const LockKeys keys = ReadLockKeys(m_ledsDir);
    m_caps->setEnabled(keys.caps);
    m_num->setEnabled(keys.num);
    m_scroll->setEnabled(keys.scroll);
}

bool LockKeyPanes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        // The cast is valid only because the event type was checked first.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The LED follows the key a moment later.
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            QTimer::singleShot(50, this, &LockKeyPanes::Refresh);
    }
    // The base class returns false, so the key event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace ombrel
