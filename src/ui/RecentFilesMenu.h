#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

namespace ombrel {

/// The recently-used documents in the per-user profile and the menu that offers them.
class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    /// `open` opens a chosen document (and reports its failure).
    RecentFilesMenu(
        QMenu* menu, std::function<void(const QString& path)> open, QObject* parent = nullptr);

    /// Puts the path first in the list and the menu.
    void Add(const QString& path);
    /// The menu follows the stored list.
    void Update();

private:
    QMenu* m_menu;
    std::function<void(const QString&)> m_open;
};

} // namespace ombrel
