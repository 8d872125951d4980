/*
 * Keeps the recent documents in the user's settings and builds the menu from them. The stored list
 * is the only copy: Add rewrites it, and Update reads it back and refills the menu. A chosen entry
 * passes its path to the callback.
 */
#include "RecentFilesMenu.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace ombrel {

namespace {
QSettings UserProfile()
{
    return QSettings(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"));
}

constexpr int kRecentFiles = 4;
const QString kKey = QStringLiteral("Recent File List/Files");
} // namespace

RecentFilesMenu::RecentFilesMenu(
    QMenu* menu, std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_open(std::move(open))
{
    Update();
}

void RecentFilesMenu::Update()
{
    m_menu->clear();
    const QStringList files = UserProfile().value(kKey).toStringList();
    for (int i = 0; i < files.size() && i < kRecentFiles; ++i) {
        const QString path = files.at(i);
        // Gives "&1 /tmp/a.txt", with the digit as the access key. The path goes in last, so a
        // "%1" in a file name is not taken for a placeholder.
        QAction* a = m_menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        connect(a, &QAction::triggered, this, [this, path] { m_open(path); });
    }
    m_menu->setEnabled(!files.isEmpty());
}

void RecentFilesMenu::Add(const QString& path)
{
    QSettings profile = UserProfile();
    QStringList files = profile.value(kKey).toStringList();
    // Removing first moves a known path up instead of doubling it: adding c to a, b, c gives c, a,
    // b.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles)
        files.removeLast();
    profile.setValue(kKey, files);
    // Update opens its own QSettings, which sees the new value at once because objects for the
    // same settings share changes within the process.
    Update();
}

} // namespace ombrel
