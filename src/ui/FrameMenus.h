#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace ombrel {

/// The action of a command number.
using ActionLookup = std::function<QAction*(int id)>;

/// Tooltip and status-bar prompt of each command that has one.
void SetCommandTips(const ActionLookup& action);
/// The menu bar's menus; returns the (empty) recent-files menu.
QMenu* BuildMenus(QMenuBar& bar, const ActionLookup& action);
/// The toolbar with its groups; the toolbar command shows and hides it.
QToolBar* BuildToolBar(QMainWindow& window, const ActionLookup& action);

} // namespace ombrel
