#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

namespace ombrel {

/// The action of a command number.
using ActionLookup = std::function<QAction*(int id)>;

/// Tooltip and status-bar prompt of each command that has one.
void SetCommandTips(const ActionLookup& action);
/// The menu bar's menus; returns the (empty) recent-files menu.
QMenu* BuildMenus(QMenuBar& bar, const ActionLookup& action);
/// The toolbar with its groups; the toolbar command shows and hides it.
QToolBar* BuildToolBar(QMainWindow& window, const ActionLookup& action);
/// A command's tip in the status bar goes when the pointer leaves the bar or menu that showed
/// it, or the menu closes, rather than staying until another one comes.
void ClearTipsOnLeave(QWidget& widget, QStatusBar& statusBar);

} // namespace ombrel
