// The menus, the toolbar and the command tips over the frame's actions.
#include "FrameMenus.h"

#include "CommandIds.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <initializer_list>
#include <utility>

namespace ombrel {

namespace {
// Clears the status bar when the watched widget is left or hidden. It holds the bar by reference,
// so the bar must live as long as the filter can still receive events.
class TipClearer : public QObject {
public:
    TipClearer(QStatusBar& bar, QObject* parent)
        : QObject(parent)
        , m_bar(bar)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Leave covers the pointer moving off a bar or menu; Hide covers a menu closed by a key or
        // a click, where the pointer need not leave.
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            m_bar.clearMessage();
        // The base class answers false, so the event still reaches the widget; returning true
        // would swallow it.
        return QObject::eventFilter(watched, event);
    }

private:
    QStatusBar& m_bar;
};

// The texts belong to the main window's translations.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ombrel::CMainFrame", text);
}
} // namespace

// The table holds every command of the toolbar and the two XMODEM commands. Commands not listed
// keep the tips they have. Call it once the actions exist and the translators are installed,
// because the texts are translated here and not looked up again later.
void SetCommandTips(const ActionLookup& Action)
{
    // Tooltip and status-bar prompt of each command.
    const std::pair<int, const char*> tips[] = {
        { ID_FILE_NEW, QT_TR_NOOP("Clear the display") },
        { ID_FILE_OPEN, QT_TR_NOOP("Open a saved display") },
        { ID_FILE_SAVE, QT_TR_NOOP("Save the display") },
        { ID_PORT_SETTINGS, QT_TR_NOOP("Communication port settings") },
        { ID_TERMINAL_START, QT_TR_NOOP("Start the terminal mode") },
        { ID_TERMINAL_STOP, QT_TR_NOOP("Stop the terminal mode") },
        { ID_SEND_FILE, QT_TR_NOOP("Send a file") },
        { ID_SEND_INPUT_TEXT, QT_TR_NOOP("Send the input text without line break") },
        { ID_REPEAT_INPUT, QT_TR_NOOP("Repeat the last input text") },
        { ID_STEP_BACK, QT_TR_NOOP("Step back in the input field") },
        { ID_STEP_FORWARD, QT_TR_NOOP("Step forwards in the input field") },
        { ID_EDIT_COPY, QT_TR_NOOP("Copy the selection") },
        { ID_CLEAR_DISPLAY, QT_TR_NOOP("Empty the display, keeping the connection") },
        { ID_FILE_PRINT, QT_TR_NOOP("Print the display") },
        { ID_CLEAR_INPUT, QT_TR_NOOP("Clear the input after sending") },
        { ID_AUTO_SCROLL, QT_TR_NOOP("Follow the newest data") },
        { ID_LOCAL_ECHO, QT_TR_NOOP("Show sent data in the display") },
        { ID_HEX_MODE, QT_TR_NOOP("Hex mode for input and display") },
        { ID_PRINTER_SEND_FILE, QT_TR_NOOP("Send a file to the printer") },
        { ID_PRINTER_RECEIVE_FILE, QT_TR_NOOP("Receive a file from the printer") },
        { ID_XMODEM_SEND, QT_TR_NOOP("Send files with XMODEM or YMODEM") },
        { ID_XMODEM_RECEIVE, QT_TR_NOOP("Receive files with XMODEM or YMODEM") },
        { ID_APP_ABOUT, QT_TR_NOOP("Program information") },
    };
    // QT_TR_NOOP leaves each text in English and only marks it for extraction; Tr does the
    // translation at this point.
    for (const auto& [id, text] : tips) {
        // A command without an action is skipped, so the table may name more than the lookup
        // knows.
        if (QAction* a = Action(id)) {
            a->setToolTip(Tr(text));
            a->setStatusTip(Tr(text));
        }
    }
}

// Puts the frame's existing actions into the menus and creates none. A command found in both menu
// and toolbar is one QAction, so its enabled and checked states agree in both places. Unlike the
// toolbar, the menus add the lookup's result unchecked, so the lookup must know every id used
// here.
QMenu* BuildMenus(QMenuBar& bar, const ActionLookup& Action)
{
    QMenu* file = bar.addMenu(Tr("&File"));
    for (int id : { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_AS_TEXT })
        file->addAction(Action(id));
    file->addSeparator();
    file->addAction(Action(ID_LOAD_SETTINGS));
    file->addAction(Action(ID_SAVE_SETTINGS));
    file->addSeparator();
    for (int id : { ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP })
        file->addAction(Action(id));
    file->addSeparator();
    // Created without entries and returned at the end, so that the caller can fill it. The File
    // menu owns it; the caller must not delete it.
    QMenu* recent = file->addMenu(Tr("Recent &files"));
    file->addSeparator();
    file->addAction(Action(ID_APP_EXIT));

    QMenu* edit = bar.addMenu(Tr("&Edit"));
    for (int id : { ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL })
        edit->addAction(Action(id));
    edit->addSeparator();
    for (int id : { ID_EDIT_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS })
        edit->addAction(Action(id));
    edit->addSeparator();
    edit->addAction(Action(ID_CLEAR_DISPLAY));

    QMenu* terminal = bar.addMenu(Tr("&Terminal"));
    for (int id : { ID_TERMINAL_START, ID_TERMINAL_STOP })
        terminal->addAction(Action(id));
    terminal->addSeparator();
    for (int id : { ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_REPEAT_INPUT, ID_REPEAT_LIST, ID_STEP_BACK,
             ID_STEP_FORWARD })
        terminal->addAction(Action(id));
    terminal->addSeparator();
    terminal->addAction(Action(ID_PRINTER_SEND_FILE));
    terminal->addAction(Action(ID_PRINTER_RECEIVE_FILE));
    terminal->addSeparator();
    terminal->addAction(Action(ID_XMODEM_SEND));
    terminal->addAction(Action(ID_XMODEM_RECEIVE));
    terminal->addSeparator();
    for (int id : { ID_LINE_DTR, ID_LINE_RTS, ID_SEND_BREAK })
        terminal->addAction(Action(id));

    QMenu* settings = bar.addMenu(Tr("&Settings"));
    settings->addAction(Action(ID_PORT_SETTINGS));
    settings->addAction(Action(ID_HOTKEY_CONFIG));
    settings->addAction(Action(ID_CHAR_MAPPING));
    settings->addAction(Action(ID_VARION_TOOL));
    settings->addAction(Action(ID_KNX_MBUS_TOOL));
    settings->addSeparator();
    for (int id : { ID_AUTO_SCROLL, ID_LOCAL_ECHO, ID_CLEAR_INPUT, ID_HEX_MODE, ID_TIMESTAMPS,
             ID_MINIMIZE_IN_TRAY })
        settings->addAction(Action(id));

    QMenu* view = bar.addMenu(Tr("&View"));
    for (int id : { ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_HOTKEY_BAR, ID_VIEW_PLOT })
        view->addAction(Action(id));
    view->addSeparator();
    for (int id : { ID_VIEW_CHARSET_UTF8, ID_VIEW_CHARSET_1252, ID_VIEW_ANSI })
        view->addAction(Action(id));

    QMenu* help = bar.addMenu(Tr("&?"));
    help->addAction(Action(ID_APP_ABOUT));
    // The other menus need no handle, since their entries are fixed and the bar owns them.
    return recent;
}

void ClearTipsOnLeave(QWidget& widget, QStatusBar& statusBar)
{
    // The widget is the filter's parent, so the filter is deleted with it and nobody has to keep
    // the pointer. Each call adds another filter, so one call per widget is enough.
    widget.installEventFilter(new TipClearer(statusBar, &widget));
}

// The window owns the returned toolbar. Toolbar commands come from the same lookup as the menus,
// so the actions must exist before this call.
QToolBar* BuildToolBar(QMainWindow& window, const ActionLookup& Action)
{
    QToolBar* toolBar = window.addToolBar(Tr("Toolbar"));
    // QMainWindow saves and restores its layout by object name. Changing this one would make saved
    // layouts lose the toolbar's place and visibility.
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setMovable(false);
    // Each inner list is one block of buttons, and the order here is the order on screen.
    const std::initializer_list<int> groups[] = {
        { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE },
        { ID_PORT_SETTINGS },
        { ID_TERMINAL_START, ID_TERMINAL_STOP },
        { ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_REPEAT_INPUT, ID_STEP_BACK, ID_STEP_FORWARD },
        { ID_EDIT_COPY, ID_CLEAR_DISPLAY, ID_FILE_PRINT },
        { ID_CLEAR_INPUT, ID_AUTO_SCROLL, ID_LOCAL_ECHO, ID_HEX_MODE },
        { ID_PRINTER_SEND_FILE, ID_PRINTER_RECEIVE_FILE },
        { ID_APP_ABOUT },
    };
    bool first = true;
    for (const auto& group : groups) {
        // A separator goes before each group but the first, so the eight groups get seven
        // separators and none stands at the edge.
        if (!first)
            toolBar->addSeparator();
        first = false;
        for (int id : group) {
            // An id without an action leaves out its button; the separator of its group is still
            // drawn.
            if (QAction* a = Action(id))
                toolBar->addAction(a);
        }
    }
    // The toolbar reacts to later changes of the action only. A check state set before this line
    // emits nothing here, so the toolbar's first visibility has to be set separately. This lookup
    // must not give null.
    QObject::connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, toolBar, &QToolBar::setVisible);
    return toolBar;
}

} // namespace ombrel
