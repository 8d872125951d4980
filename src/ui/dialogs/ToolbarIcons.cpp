/*
 * Turns a command number or a choice between two images into a picture compiled into the program.
 * The functions that return an icon or pixmap build its path through ImagePath, which registers
 * the Qt resources before it returns the first path, so callers need no set-up call. The command
 * numbers go through a lookup first, and a number without an image leaves before a path is built.
 */
#include "ToolbarIcons.h"

#include <QString>

#include "ui/CommandIds.h"

// The images are compiled into this static library; the initialiser must be named from
// outside any namespace, and calling it once keeps the linker from dropping it.
static void InitToolbarResources()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace ombrel {

namespace {

QString ImagePath(const char* name)
{
    // The static local runs the lambda on the first call only, and C++ guards that initialisation
    // against concurrent first calls.
    static const bool initialised = [] {
        InitToolbarResources();
        return true;
    }();
    (void)initialised;
    return QStringLiteral(":/icons/toolbar/") + QLatin1String(name) + QStringLiteral(".png");
}

// Gives the bare file name, without folder or extension: ID_FILE_NEW gives "new", which ImagePath
// makes into ":/icons/toolbar/new.png". Null means that the command has no image.
const char* ToolbarImageName(int commandId)
{
    switch (commandId) {
    case ID_FILE_NEW:
        return "new";
    case ID_FILE_OPEN:
        return "open";
    case ID_FILE_SAVE:
        return "save";
    case ID_PORT_SETTINGS:
        return "port_settings";
    case ID_TERMINAL_START:
        return "start";
    case ID_TERMINAL_STOP:
        return "stop";
    case ID_SEND_FILE:
        return "send_file";
    case ID_SEND_INPUT_TEXT:
        return "send_text";
    case ID_REPEAT_INPUT:
        return "repeat_input";
    case ID_STEP_BACK:
        return "step_back";
    case ID_STEP_FORWARD:
        return "step_forward";
    case ID_EDIT_COPY:
        return "copy";
    case ID_FILE_PRINT:
        return "print";
    case ID_CLEAR_INPUT:
        return "clear_input";
    case ID_AUTO_SCROLL:
        return "auto_scroll";
    case ID_LOCAL_ECHO:
        return "local_echo";
    case ID_HEX_MODE:
        return "hex_mode";
    case ID_PRINTER_SEND_FILE:
        return "printer_send";
    case ID_PRINTER_RECEIVE_FILE:
        return "printer_receive";
    case ID_APP_ABOUT:
        return "about";
    default:
        return nullptr;
    }
}

} // namespace

QIcon ToolbarIcon(int commandId)
{
    const char* name = ToolbarImageName(commandId);
    return name ? QIcon(ImagePath(name)) : QIcon();
}

QIcon DeleteSetIcon()
{
    return QIcon(ImagePath("delete_set"));
}

QPixmap IndicatorPixmap(IndicatorImage which)
{
    return QPixmap(
        ImagePath(which == IndicatorImage::Send ? "indicator_send" : "indicator_receive"));
}

QIcon TrayIcon()
{
    return QIcon(ImagePath("tray"));
}

QPixmap RepeatListImage(bool hex)
{
    return QPixmap(ImagePath(hex ? "repeat_hex" : "repeat_text"));
}

} // namespace ombrel
