#pragma once

#include <QIcon>
#include <QPixmap>

namespace ombrel {

/// The 32 x 32 image of a toolbar button, by command number (CommandIds.h); CMainFrame's menus
/// show the same image beside the command. A null icon for a command without a button.
QIcon ToolbarIcon(int commandId);

/// The small delete button beside the connection name of the settings dialog.
QIcon DeleteSetIcon();

/// The images beside the send and receive indicators of the input bar.
enum class IndicatorImage { Send, Receive };
QPixmap IndicatorPixmap(IndicatorImage which);

/// The notification-area icon while the window is hidden there; also the program icon.
QIcon TrayIcon();

/// 16 x 16 marks of the repeat list: a text entry or a hex entry.
QPixmap RepeatListImage(bool hex);

} // namespace ombrel
