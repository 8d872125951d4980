/*
 * Builds the main window and joins the terminal session to the display, the inputs, the hotkeys,
 * the file transfers, the plot and the gateway tools. Commands are QActions kept by number in
 * m_actions, so the state UpdateCommandStates gives an action holds wherever that action is shown
 * or triggered. Settings go from the store into m_settings, and FollowSettings carries them on to
 * the display options, the input line mode, the plot and the status panes. OnRunningChanged brings
 * inputs, commands and title in line with the session. A close during a busy step is put off;
 * OnDestroy stops the terminal and saves the window's state once.
 */
#include "CMainFrame.h"

#include "CHotkeyBar.h"
#include "CInputBar.h"
#include "CModemLinePane.h"
#include "FrameAdapters.h"
#include "FrameDocuments.h"
#include "FrameMenus.h"
#include "FramePlot.h"
#include "FrameSendHost.h"
#include "FrameTray.h"
#include "FrameXmodem.h"
#include "LockKeyPanes.h"
#include "RecentFilesMenu.h"
#include "UiText.h"
#include "app/StatusTexts.h"
#include "app/TerminalSession.h"
#include "channels/ReceivedBlockQueue.h"
#include "channels/UsbDevices.h"
#include "charmap/ui/CCharMapDlg.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "gateways/knxmbus/ui/CKnxMbusGatewayDlg.h"
#include "gateways/varion/ui/CVarionConfigDlg.h"
#include "platform/SettingsPath.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"
#include "send/CInputLine.h"
#include "send/ui/CHotkeyDlg.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CRepeatListDlg.h"
#include "ui/dialogs/CSettingsDlg.h"
#include "ui/dialogs/ToolbarIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <tuple>

namespace ombrel {

// The order of the steps matters, as later objects are given references to earlier ones and
// LoadSettings reaches into nearly all of them. The profile is built from m_settingsPath, not from
// the parameter, which has been moved from by then; this needs m_settingsPath declared before
// m_profile in the class.
CMainFrame::CMainFrame(std::string settingsPath, int fontSize, QWidget* parent)
    : QMainWindow(parent)
    , m_settingsPath(std::move(settingsPath))
    , m_profile(m_settingsPath)
    , m_store(m_profile)
    , m_prompt(this)
    , m_fontSize(fontSize)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(TrayIcon());
    m_settings.settingsPath = m_settingsPath;
    m_settings.programDirectory = ProgramDirectory();

    // Must exist before the session, which is handed a reference to it in the next statement.
    m_terminalUi = std::make_unique<FrameTerminalUi>(*this);
    m_session = std::make_unique<TerminalSession>(
        m_settings, m_profile, m_mapper, m_prompt, *m_terminalUi, ReceivedBlockQueue::Instance());
    m_doc = new COmbrelDoc(this);
    m_view = new COmbrelView(m_displayOptions, m_mapper, fontSize, this);
    m_view->setObjectName(QStringLiteral("terminalView"));
    // The log is given up after one failure; say so once, after the pass that met it.
    m_view->Formatter().Log().SetFailureHook([this](const std::string& fileName,
                                                 const std::string& reason) {
        // Both texts are converted to QStrings here because the deferred lambda below captures by
        // value; the references passed to the hook need not outlive this call.
        const QString name = QString::fromLocal8Bit(fileName.c_str());
        const QString why = QString::fromLocal8Bit(reason.c_str());
        statusBar()->showMessage(
            tr("Logging is off: the log file [%1] cannot be written").arg(name));
        // A zero timer fires when control is back in the event loop, so the message box does not
        // open its own loop inside the formatter's write. With `this` as context the call is
        // dropped if the frame is destroyed first.
        QTimer::singleShot(0, this, [this, name, why] {
            Prompt().Beep();
            Prompt().MessageBox(
                tr("The log file [%1] cannot be written (%2). Logging is off until the settings "
                   "change.")
                    .arg(name, why),
                QString(), MsgButtons::Ok, MsgIcon::Warning);
        });
    });
    m_doc->SetView(m_view);
    connect(m_doc, &COmbrelDoc::titleChanged, this, &CMainFrame::UpdateTitle);
    m_documents = std::make_unique<FrameDocuments>(*this, *m_doc, *m_view, Prompt(), m_settingsPath,
        m_settings.programDirectory, [this] { LoadSettings(); });

    // From here each object takes references to those before it: the input needs the send host,
    // the hotkeys need the input, and the file transfer needs all but the hotkeys. Keep this
    // order.
    m_sendHost = std::make_unique<FrameSendHost>(*this);
    m_input = std::make_unique<CInputLine>(*m_session, *m_sendHost);
    m_hotkeys = std::make_unique<CHotkeys>(*m_sendHost, *m_input, m_settingsPath);
    m_hotkeys->SetConfigHook([this] { OnHotkeyConfig(); });
    m_files
        = std::make_unique<CFileTransfer>(*m_session, *m_sendHost, *m_input, *m_sendHost, Prompt());
    // Closes the circle: the session was made before its send paths and receives them as raw
    // pointers. The frame keeps the ownership.
    m_session->AttachSendPaths(m_hotkeys.get(), m_files.get(), m_input.get());
    m_varionHost = std::make_unique<FrameVarionHost>(*m_session, m_settings, *m_view, *m_files);
    m_knxHost = std::make_unique<FrameKnxHost>(*m_session, m_settings, *m_view, Prompt());
    // The note callback looks up m_terminalUi when it is called, and the frame owns both objects.
    m_xmodem = std::make_unique<FrameXmodem>(*this, *m_session,
        [this](const std::string& note) { m_terminalUi->DisplayText(note, 0, false); });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    m_hotkeyBar = new CHotkeyBar(central);
    layout->addWidget(m_hotkeyBar);
    setCentralWidget(central);
    // The bar sends the index 0 to 11, so F1 arrives as 0.
    connect(
        m_hotkeyBar, &CHotkeyBar::hotkeyClicked, this, [this](int i) { m_hotkeys->SendHotkey(i); });

    // Comes before CreateActions, which enters the plot's show action into the command table.
    m_plot = std::make_unique<FramePlot>(*this, m_session->Plot(), m_store, m_settings);
    CreateActions();
    const ActionLookup action = [this](int id) { return Action(id); };
    m_documents->SetRecentFiles(new RecentFilesMenu(
        BuildMenus(*menuBar(), action),
        [this](const QString& path) { m_documents->OpenReportingFailure(path); }, this));
    m_toolBar = BuildToolBar(*this, action);

    // The input bar is the second band of the top area, under the toolbar.
    m_inputBar = new CInputBar(m_view->DisplayFont(), fontSize, this);
    // The break starts a new row; without it the input band would sit beside the toolbar.
    addToolBarBreak();
    QToolBar* inputBand = addToolBar(tr("Input"));
    // QMainWindow's saveState and restoreState tell toolbars apart by object name, so changing
    // this one loses the band's stored place.
    inputBand->setObjectName(QStringLiteral("inputBand"));
    inputBand->setMovable(false);
    inputBand->addWidget(m_inputBar);
    // Enter goes through the Send command, so it does nothing while that action is disabled, that
    // is, while the terminal is stopped.
    connect(m_inputBar->InputLine(), &CInputLineEdit::enterPressed, this,
        [this] { RunCommand(ID_INPUT_ENTER); });
    connect(
        m_inputBar->HexInput(), &CHexInputCtrl::pasteRefused, this, [this](const QString& text) {
            Prompt().MessageBox(text, {}, MsgButtons::Ok, MsgIcon::Information);
        });
    // This signal bypasses the command table and its enabled state, hence the check for a running
    // terminal here.
    connect(m_inputBar->HexInput(), &CHexInputCtrl::sendHexInputRequested, this, [this] {
        if (IsRunning())
            m_input->SendHexInput();
    });
    // The inputs stay disabled until OnRunningChanged reports a start.
    EnableInputControls(false);

    CreateStatusBar();
    ClearTipsOnLeave(*m_toolBar, *statusBar());
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        ClearTipsOnLeave(*menu, *statusBar());

    // Docks and bars come back where the user left them (the per-user profile, like the
    // geometry); the settings loaded next decide what is shown.
    m_plot->RestoreLayout(QSettings(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"))
                              .value(QStringLiteral("Window/State"))
                              .toByteArray());
    // The bars start shown, as the Toolbar command starts checked.
    m_toolBar->show();
    // Shown explicitly because the restored layout could have left the band hidden, and no command
    // in this class brings it back.
    inputBand->show();
    // Needs the actions, the input bar, the hotkey bar and the plot, as LoadSettings and
    // FollowSettings use them without checking most for null. The result says whether the hotkey
    // bar is wanted.
    if (!LoadSettings())
        m_hotkeyBar->hide();
    // isVisibleTo asks whether the bar would show if the frame did. The frame itself is not on
    // screen yet, so isVisible would answer false here.
    Action(ID_VIEW_HOTKEY_BAR)->setChecked(m_hotkeyBar->isVisibleTo(this));
    m_sendHost->ShowInputControls(m_input->HexMode());

    // The clock timer renews the status panes each 30 seconds; the main timer ticks twice a second
    // for the lock keys and the indicators. timerEvent tells them apart by these ids.
    m_clockTimer = startTimer(30000);
    m_mainTimer = startTimer(500);
    setAcceptDrops(true);
    UpdateTitle();
    UpdateCommandStates();
    UpdateStatusPanes();
    // The window comes back as the user left it (the per-user profile, not the settings file).
    const QByteArray geometry = QSettings(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"))
                                    .value(QStringLiteral("Window/Geometry"))
                                    .toByteArray();
    // The default size serves a first run as well as stored data that Qt cannot restore.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(1040, 700);
}

// Covers a frame destroyed without an accepted close. After a normal close the m_destroyed flag
// turns this call into nothing.
CMainFrame::~CMainFrame()
{
    OnDestroy();
}

QPrinter& CMainFrame::Printer()
{
    return m_documents->Printer();
}

// Goes through the session rather than m_prompt, so it must not be called before m_session is
// created.
IUserPrompt& CMainFrame::Prompt()
{
    return m_session->Prompt();
}

bool CMainFrame::OpenDocumentFile(const QString& path, QString* error)
{
    return m_documents->Open(path, error);
}

COmbScript* CMainFrame::Script() const
{
    return m_session->Script();
}
bool CMainFrame::IsRunning() const
{
    return m_session->IsRunning();
}
void CMainFrame::SetVerbose(bool verbose)
{
    m_session->SetVerbose(verbose);
}
void CMainFrame::OnTerminalStart()
{
    m_session->Start();
}
void CMainFrame::OnTerminalStop()
{
    m_session->Stop();
}

// A running XMODEM transfer is told first that the terminal has stopped; the inputs, the commands
// and the title follow the new state after that.
void CMainFrame::OnRunningChanged(bool running)
{
    if (!running)
        m_xmodem->TerminalStopped();
    // Enabling or disabling the inputs also empties the input line. Without this comparison a
    // repeated report of the same state would wipe what the user has typed.
    if (m_inputBar->InputLine()->isEnabled() != running)
        EnableInputControls(running);
    UpdateCommandStates();
    UpdateTitle();
    // The focus comes last, since a disabled widget cannot take it.
    if (running)
        m_sendHost->FocusInput(m_input->HexMode());
}

// Gives null for a number that has not been entered in the table. Callers that dereference the
// result directly rely on CreateActions having run.
QAction* CMainFrame::Action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Triggers the action as a menu click would, so both take the same path. An unknown or disabled
// command is silently ignored.
void CMainFrame::RunCommand(int id)
{
    if (QAction* a = Action(id); a && a->isEnabled())
        a->trigger();
}

// The frame is the action's Qt parent and deletes it; m_actions only refers to it. Numbers must be
// unique, because a second action with the same number would replace the first in the table.
QAction* CMainFrame::AddAction(
    int id, const QString& text, const QKeySequence& shortcut, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setShortcut(shortcut);
    action->setCheckable(checkable);
    m_actions[id] = action;
    return action;
}

// The handlers capture `this` and look up members when they run, so they may name objects made
// later, such as the input bar. What is used directly in this body, m_plot above all, has to exist
// already.
void CMainFrame::CreateActions()
{
    // `triggered` fires on a user's click, a shortcut or trigger(), but not on setChecked.
    // Commands wired here therefore do not run when code merely updates a check mark.
    auto on = [this](QAction* a, auto slot) { connect(a, &QAction::triggered, this, slot); };
    const auto ctrl = [](int key) { return QKeySequence(Qt::CTRL | key); };

    on(AddAction(ID_FILE_NEW, tr("&New"), ctrl(Qt::Key_N)), [this] { m_documents->OnFileNew(); });
    on(AddAction(ID_FILE_OPEN, tr("&Open..."), ctrl(Qt::Key_O)),
        [this] { m_documents->OnFileOpen(); });
    on(AddAction(ID_FILE_SAVE, tr("&Save"), ctrl(Qt::Key_S)),
        [this] { m_documents->OnFileSave(); });
    on(AddAction(ID_FILE_SAVE_AS, tr("Save &As...")), [this] { m_documents->OnFileSaveAs(); });
    on(AddAction(ID_SAVE_AS_TEXT, tr("Save as te&xt file...")),
        [this] { m_documents->OnSaveAsText(); });
    on(AddAction(ID_LOAD_SETTINGS, tr("&Load settings...")),
        [this] { m_documents->OnLoadSettings(); });
    on(AddAction(ID_SAVE_SETTINGS, tr("Sa&ve settings...")),
        [this] { m_documents->OnSaveSettings(); });
    on(AddAction(ID_FILE_PRINT, tr("&Print..."), ctrl(Qt::Key_P)),
        [this] { m_documents->OnFilePrint(); });
    on(AddAction(ID_FILE_PRINT_PREVIEW, tr("Print pre&view")),
        [this] { m_documents->OnFilePrintPreview(); });
    on(AddAction(ID_FILE_PRINT_SETUP, tr("P&rint setup...")),
        [this] { m_documents->OnFilePrintSetup(); });
    on(AddAction(ID_APP_EXIT, tr("E&xit")), &CMainFrame::close);
    // The edit commands act on the input that has the focus, else on the display.
    // The standard keys show in the menu; each input that has its own meaning for them (the
    // input line, a text field) keeps it, as it takes the key before the window does.
    for (const auto& [id, text, keys] :
        { std::tuple { ID_EDIT_COPY, tr("&Copy"), QKeySequence(QKeySequence::Copy) },
            std::tuple { ID_EDIT_CUT, tr("Cu&t"), QKeySequence(QKeySequence::Cut) },
            std::tuple { ID_EDIT_CLEAR, tr("C&lear"), QKeySequence() },
            std::tuple {
                ID_EDIT_SELECT_ALL, tr("Select &all"), QKeySequence(QKeySequence::SelectAll) } }) {
        // The init capture `id = id` makes a plain variable of the structured binding, which a
        // lambda could not capture portably before C++20.
        on(AddAction(id, text, keys), [this, id = id] {
            // True means one of the inputs had the focus and the command was meant for it, even if
            // there was nothing to copy or cut.
            if (m_inputBar->EditFocusedInput(id))
                return;
            // The display only takes Copy and Select all; Cut and Clear fall through without
            // effect there.
            if (id == ID_EDIT_COPY)
                m_view->Copy();
            else if (id == ID_EDIT_SELECT_ALL)
                m_view->SelectAll();
        });
    }
    // A paste into the display goes to the input of the current mode.
    on(AddAction(ID_EDIT_PASTE, tr("&Paste"), QKeySequence(QKeySequence::Paste)),
        [this] { m_inputBar->Paste(m_input->HexMode()); });
    on(AddAction(ID_EDIT_FIND, tr("&Find..."), QKeySequence(QKeySequence::Find)),
        [this] { m_view->OpenFindBar(); });
    on(AddAction(ID_FIND_NEXT, tr("Find &next"), ctrl(Qt::Key_G)),
        [this] { m_view->FindNext(false); });
    on(AddAction(
           ID_FIND_PREVIOUS, tr("Find pre&vious"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)),
        [this] { m_view->FindNext(true); });
    // Empties the display as New does, keeping the document's name and the connection.
    on(AddAction(ID_CLEAR_DISPLAY, tr("Clear &display"), ctrl(Qt::Key_L)),
        [this] { m_view->ClearDisplay(); });

    // F1 to F12 are the hotkeys: Start and Stop take keys of their own.
    on(AddAction(ID_TERMINAL_START, tr("&Start"), ctrl(Qt::Key_T), true),
        &CMainFrame::OnTerminalStart);
    on(AddAction(
           ID_TERMINAL_STOP, tr("S&top"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), true),
        &CMainFrame::OnTerminalStop);
    on(AddAction(ID_INPUT_ENTER, tr("Send")), [this] { m_input->SendInputLine(true); });
    on(AddAction(ID_SEND_INPUT_TEXT, tr("Send &input text")),
        [this] { m_input->SendInputLine(false); });
    on(AddAction(ID_SEND_FILE, tr("Send &file...")), [this] { m_files->OnSendFile(); });
    on(AddAction(ID_REPEAT_INPUT, tr("&Repeat input text"), ctrl(Qt::Key_W)),
        &CMainFrame::OnRepeatInput);
    on(AddAction(ID_REPEAT_LIST, tr("Repeat input &list..."),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)),
        &CMainFrame::OnRepeatList);
    on(AddAction(ID_STEP_BACK, tr("Step &back in the input field"), ctrl(Qt::Key_Up)),
        [this] { m_input->StepHistoryBack(); });
    on(AddAction(ID_STEP_FORWARD, tr("Step f&orwards in the input field"), ctrl(Qt::Key_Down)),
        [this] { m_input->StepHistoryForward(); });
    on(AddAction(ID_PRINTER_SEND_FILE, tr("Send file to &printer...")),
        [this] { m_files->OnPrinterSendFile(); });
    on(AddAction(ID_PRINTER_RECEIVE_FILE, tr("Receive file from p&rinter...")),
        [this] { m_files->OnPrinterReceiveFile(); });
    on(AddAction(ID_XMODEM_SEND, tr("Send file with &XMODEM/YMODEM…")),
        [this] { m_xmodem->OnSend(); });
    on(AddAction(ID_XMODEM_RECEIVE, tr("Receive file with X&MODEM/YMODEM…")),
        [this] { m_xmodem->OnReceive(); });
    // Relies on twelve consecutive command numbers from ID_HOTKEY_F1 and on Qt's consecutive key
    // codes: i = 11 gives Qt::Key_F12, the label "Hotkey F12" and SendHotkey(11).
    for (int i = 0; i < 12; ++i) {
        QAction* key = AddAction(
            ID_HOTKEY_F1 + i, tr("Hotkey F%1").arg(i + 1), QKeySequence(Qt::Key_F1 + i));
        key->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget. Adding it to the frame makes
        // the key work without a menu entry.
        addAction(key);
        on(key, [this, i] { m_hotkeys->SendHotkey(i); });
    }
    // Each entry of the Settings menu has a letter of its own, or the letter only moves to the
    // next entry with it ("&Hex mode" has the H, "Communication &port settings" the P).
    on(AddAction(ID_HOTKEY_CONFIG, tr("Hotke&ys...")), &CMainFrame::OnHotkeyConfig);
    on(AddAction(ID_CHAR_MAPPING, tr("Cha&racter mapping...")), &CMainFrame::OnCharMapping);
    on(AddAction(ID_PORT_SETTINGS, tr("Communication &port settings...")),
        &CMainFrame::OnPortSettings);
    on(AddAction(ID_VARION_TOOL, tr("&Varion gateway tool...")), &CMainFrame::OnVarionTool);
    on(AddAction(ID_KNX_MBUS_TOOL, tr("&KNX M-Bus gateway tool...")), &CMainFrame::OnKnxMbusTool);

    // The initial state is set before the connection, so `apply` does not run for it. The value
    // given here therefore has to match what the target starts with.
    auto toggle
        = [this](int id, const QString& text, bool initial, std::function<void(bool)> apply) {
              QAction* a = AddAction(id, text, {}, true);
              a->setChecked(initial);
              // `toggled` also fires on setChecked, so a check mark changed from code, as
              // LoadSettings does for the tray option, is applied like a click.
              connect(a, &QAction::toggled, this,
                  [apply = std::move(apply)](bool checked) { apply(checked); });
          };
    toggle(ID_AUTO_SCROLL, tr("&Auto-scroll"), true,
        [this](bool v) { m_displayOptions.autoScroll = v; });
    toggle(ID_LOCAL_ECHO, tr("&Local echo"), true, [this](bool v) { m_input->SetLocalEcho(v); });
    toggle(ID_CLEAR_INPUT, tr("&Clear input"), true, [this](bool v) { m_input->SetClearInput(v); });
    toggle(ID_TIMESTAMPS, tr("&Timestamp in each line"), false,
        [this](bool v) { m_displayOptions.timestamps = v; });
    toggle(ID_MINIMIZE_IN_TRAY, tr("&Minimize in System Tray"), false,
        [this](bool v) { m_settings.MinimizeInTray = v; });
    toggle(ID_HEX_MODE, tr("&Hex mode (In/Output)"), false, [this](bool v) {
        // ToggleHexMode can only flip, so it is called just when the input's mode differs from the
        // check mark; with both already in hex mode it would switch back to text. The display then
        // copies the mode the input really has.
        if (v != m_input->HexMode())
            m_input->ToggleHexMode();
        m_displayOptions.hexMode = m_input->HexMode();
    });

    QAction* toolbar = AddAction(ID_VIEW_TOOLBAR, tr("&Toolbar"), {}, true);
    toolbar->setChecked(true);
    QAction* statusbar = AddAction(ID_VIEW_STATUS_BAR, tr("&Status bar"), {}, true);
    statusbar->setChecked(true);
    connect(statusbar, &QAction::toggled, this, [this](bool v) { statusBar()->setVisible(v); });
    // Left unchecked here; the constructor sets the check mark from the bar once the settings are
    // loaded.
    QAction* keybar = AddAction(ID_VIEW_HOTKEY_BAR, tr("&Hotkey bar"), {}, true);
    connect(keybar, &QAction::toggled, this, [this](bool v) { m_hotkeyBar->setVisible(v); });

    // How received bytes are shown, stored with the active set.
    auto* charsets = new QActionGroup(this);
    QAction* ansi = AddAction(ID_VIEW_ANSI, tr("&ANSI colours"), {}, true);
    // The group is exclusive by default, so checking one character set unchecks the other.
    for (const auto& [id, text] : { std::pair { ID_VIEW_CHARSET_UTF8, tr("Character set &UTF-8") },
             { ID_VIEW_CHARSET_1252, tr("Character set &Windows-1252") } })
        charsets->addAction(AddAction(id, text, {}, true));
    auto storeDecoding = [this] {
        // One check mark is enough to decide: in the exclusive group, Windows-1252 unchecked means
        // UTF-8.
        const bool cp1252 = Action(ID_VIEW_CHARSET_1252)->isChecked();
        m_store.WriteDisplayDecoding(
            DisplayCharsetName(cp1252 ? DisplayCharset::Windows1252 : DisplayCharset::Utf8),
            Action(ID_VIEW_ANSI)->isChecked(), m_settings);
        FollowSettings();
    };
    // `triggered` and not `toggled`: FollowSettings sets these same check marks, and with
    // `toggled` each load would write the settings back and call FollowSettings again from within
    // itself.
    for (QAction* a : { ansi, Action(ID_VIEW_CHARSET_UTF8), Action(ID_VIEW_CHARSET_1252) })
        connect(a, &QAction::triggered, this, storeDecoding);

    // The line's switches and BREAK live with the status bar's line indicators.
    m_modemPane = new CModemLinePane([this] { return m_session->ModemLines(); }, this);
    // These actions are made by the pane and the plot. Entering them in the table lets Action, the
    // tips and the icon loop below treat them like the frame's own.
    m_actions[ID_LINE_DTR] = m_modemPane->DtrAction();
    m_actions[ID_LINE_RTS] = m_modemPane->RtsAction();
    m_actions[ID_SEND_BREAK] = m_modemPane->BreakAction();
    m_actions[ID_VIEW_PLOT] = m_plot->ShowAction();
    m_plot->ShowAction()->setObjectName(QStringLiteral("cmd%1").arg(ID_VIEW_PLOT));

    on(AddAction(ID_APP_ABOUT, tr("&About Ombrel...")), [this] { m_documents->OnAbout(); });
    on(AddAction(ID_SHOW_FROM_TRAY, tr("Show Ombrel")), &CMainFrame::OnShowFromTray);
    on(AddAction(ID_CLOSE_FROM_TRAY, tr("Close Ombrel")), &CMainFrame::OnCloseFromTray);
    // Runs once the table is filled, as the tips are set through the lookup by number.
    SetCommandTips([this](int id) { return Action(id); });
    m_tray
        = std::make_unique<FrameTray>(*this, Action(ID_SHOW_FROM_TRAY), Action(ID_CLOSE_FROM_TRAY));

    // Menus show the toolbar images beside their commands.
    for (auto& [id, action] : m_actions) {
        // Commands without a toolbar image give a null icon and keep whatever icon they had.
        const QIcon icon = ToolbarIcon(id);
        if (!icon.isNull())
            action->setIcon(icon);
    }
    // After the loop, so that this icon wins over one set there. The style's reset icon steps in
    // where the desktop theme has no "edit-clear-all".
    Action(ID_CLEAR_DISPLAY)
        ->setIcon(QIcon::fromTheme(
            QStringLiteral("edit-clear-all"), style()->standardIcon(QStyle::SP_DialogResetButton)));
}

void CMainFrame::CreateStatusBar()
{
    m_datePane = new QLabel(tr("Date"), this);
    m_timePane = new QLabel(tr("Time"), this);
    m_portPane = new QLabel(tr("Port"), this);
    m_datePane->setObjectName(QStringLiteral("pane102"));
    m_timePane->setObjectName(QStringLiteral("pane103"));
    m_portPane->setObjectName(QStringLiteral("pane104"));
    // CreateActions made this pane, so it has to run before CreateStatusBar.
    statusBar()->addPermanentWidget(m_modemPane);
    m_lockPanes = new LockKeyPanes(statusBar());
    for (QLabel* pane : { m_datePane, m_timePane, m_portPane })
        statusBar()->addPermanentWidget(pane);
    statusBar()->showMessage(tr("Ready"));
}

// Reads the settings and hands them to the parts that follow them. The result is not success or
// failure but whether the hotkey bar is to be shown.
bool CMainFrame::LoadSettings()
{
    const bool useKeyBar = m_store.LoadSettings(m_settings, m_hotkeyCaptions);
    m_hotkeyBar->SetCaptions(m_hotkeyCaptions);
    // Assigned into the existing object, because the session and the view were given m_mapper
    // itself when they were built.
    m_mapper = CharMapper(m_settings.charTable);
    m_hotkeys->LoadHotkeySettings();
    // If this changes the check mark, its handler writes the same value back into m_settings,
    // which does no harm.
    if (QAction* tray = Action(ID_MINIMIZE_IN_TRAY))
        tray->setChecked(m_settings.MinimizeInTray);
    FollowSettings();
    return useKeyBar;
}

// Carries m_settings over to the parts that keep values of their own. Call it after changing
// m_settings; it can run again at any time after the constructor has built the actions, the input
// and the plot.
void CMainFrame::FollowSettings()
{
    m_displayOptions.useLimit = m_settings.UseLimit;
    m_displayOptions.limit = m_settings.displayLimit;
    m_displayOptions.useLogging = m_settings.UseLogging;
    m_displayOptions.logFile = m_settings.Logfile;
    // New settings: a log given up before is tried again.
    if (!m_view->Formatter().Log().FailedName().empty()) {
        m_view->Formatter().Log().Reset();
        statusBar()->showMessage(tr("Ready"));
    }
    m_displayOptions.valuesPerRow = m_settings.LineBreakCnt;
    m_displayOptions.ansi = m_settings.Ansi;
    const DisplayCharset charset = ParseDisplayCharset(m_settings.Charset);
    m_view->SetCharset(charset);
    Action(ID_VIEW_ANSI)->setChecked(m_settings.Ansi);
    Action(charset == DisplayCharset::Windows1252 ? ID_VIEW_CHARSET_1252 : ID_VIEW_CHARSET_UTF8)
        ->setChecked(true);
    m_input->SetCRLFMode(m_settings.CRLFMode);
    m_plot->FollowSettings();
    UpdateStatusPanes();
    UpdateTitle();
}

void CMainFrame::UpdateCommandStates()
{
    const bool running = IsRunning();
    // Start and Stop work as a pair of lamps: a running terminal shows Start checked and Stop
    // unchecked, a stopped one the reverse.
    Action(ID_TERMINAL_START)->setChecked(running);
    Action(ID_TERMINAL_STOP)->setChecked(!running);
    // These commands need a running terminal, whatever the kind of connection.
    for (int id : { ID_INPUT_ENTER, ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_PRINTER_SEND_FILE,
             ID_PRINTER_RECEIVE_FILE, ID_REPEAT_INPUT, ID_REPEAT_LIST, ID_STEP_BACK,
             ID_STEP_FORWARD }) {
        if (QAction* a = Action(id))
            a->setEnabled(running);
    }
    // The reverse case: the connection's settings may change only while the terminal is stopped.
    for (int id : { ID_PORT_SETTINGS, ID_LOAD_SETTINGS }) {
        if (QAction* a = Action(id))
            a->setEnabled(!running);
    }
    // The block protocols need a byte stream: serial, network or remote serial, not USB.
    const bool stream = running && KindOfUseSerial(m_settings.UseSerial) != ConnectionKind::Usb;
    // On a running USB connection these two stay disabled although Send file is enabled.
    for (int id : { ID_XMODEM_SEND, ID_XMODEM_RECEIVE }) {
        if (QAction* a = Action(id))
            a->setEnabled(stream);
    }
}

void CMainFrame::UpdateStatusPanes()
{
    m_datePane->setText(QString::fromStdString(DatePaneText()));
    m_timePane->setText(QString::fromStdString(TimePaneText()));
    m_portPane->setText(FromBytes(PortPaneText(m_settings)));
}

void CMainFrame::UpdateTitle()
{
    // "Lab — /dev/ttyUSB0 115200 8N1 — running — capture.omb - Ombrel": the set, what it
    // connects to and whether it runs, then the document.
    QStringList parts;
    const std::string set = m_store.ActiveSetName();
    // An empty name is left out altogether, so the title does not begin with a stray dash.
    if (!set.empty())
        parts << FromBytes(set);
    // A lost connection is asked for only while the terminal runs; a stopped one reads "stopped"
    // either way. Without a set name the title is summary, state and document joined by dashes,
    // then " - Ombrel".
    parts << FromBytes(ConnectionSummary(m_settings))
          << (!IsRunning()                           ? tr("stopped")
                     : m_session->IsConnectionLost() ? tr("connection lost")
                                                     : tr("running"))
          << m_doc->Title();
    setWindowTitle(parts.join(QStringLiteral(" \u2014 ")) + QStringLiteral(" - Ombrel"));
}

// --- window events ---------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_session->IsBusy()) {
        // A wait, a script handler or a message box is on the stack: it ends at once, and the
        // window closes after it has returned.
        event->ignore();
        // Only the first attempt queues the later close(). Further clicks while the step is still
        // on the stack just close the modal windows again.
        if (!m_session->IsClosing()) {
            m_session->BeginClosing();
            m_session->RunWhenIdle([this] { close(); });
        }
        // Closing a modal window ends its nested event loop, which lets the waiting step return
        // and the session become idle.
        CloseModalWindows();
        return;
    }
    OnDestroy();
    event->accept();
}

// Ends the program without asking. If the session is busy, closeEvent refuses the close() and
// OnDestroy is left to the destructor.
void CMainFrame::RequestExit()
{
    m_session->BeginClosing();
    CloseModalWindows();
    close();
    // exit, not quit: quit would ask the windows first, and a busy frame keeps its window until
    // the step on the stack has returned.
    QCoreApplication::exit(0);
}

void CMainFrame::CloseModalWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The frame is passed over, so this cannot start a close of the main window. Modeless
        // windows stay open.
        if (window != this && window->isModal() && window->isVisible())
            window->close();
    }
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    // Set before the steps below, so a second call that arrives while the terminal is stopping
    // returns at once.
    m_destroyed = true;
    OnTerminalStop();
    if (m_mainTimer)
        killTimer(m_mainTimer);
    // Zero is no valid timer id, so the field now marks the timer as gone.
    m_mainTimer = 0;
    m_session->StopScriptTimer();
    // Stores whether the bar itself is switched on; isVisible would say no if the frame is already
    // hidden.
    m_store.WriteWindowState(m_hotkeyBar->isVisibleTo(this), m_settings.MinimizeInTray);
    QSettings profile(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"));
    // The constructor reads both keys back under the same names, so change them there as well.
    profile.setValue(QStringLiteral("Window/Geometry"), saveGeometry());
    profile.setValue(QStringLiteral("Window/State"), saveState());
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The base class handles the change first. The frame goes to the tray only on a change of
    // window state that leaves it minimized, and only if the setting asks for it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_settings.MinimizeInTray)
        m_tray->HideInTray();
}

void CMainFrame::OnShowFromTray()
{
    m_tray->Restore();
}

void CMainFrame::OnCloseFromTray()
{
    OnShowFromTray();
    close();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Takes any URL at this stage; whether one is a local file is decided on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only the first local file is opened: a web link followed by two files opens the first of
        // the two, and a drop of links alone does nothing.
        if (url.isLocalFile()) {
            m_documents->OpenReportingFailure(url.toLocalFile());
            break;
        }
    }
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_clockTimer)
        UpdateStatusPanes();
    else if (event->timerId() == m_mainTimer)
        OnMainTimer();
}

void CMainFrame::OnKnxMbusTool()
{
    knxmbus::CKnxMbusGatewayDlg dialog(*m_knxHost, this);
    // The receiver refers to the dialog on this stack frame. It is in place before exec(), whose
    // nested event loop lets bytes arrive while the dialog is open.
    m_session->SetGatewayReceiver([&dialog](std::string_view bytes) {
        dialog.ProcessGatewayText(bytes.data(), bytes.size());
    });
    dialog.exec();
    // Must come before the dialog goes out of scope, or the next received block would be passed to
    // a destroyed object.
    m_session->SetGatewayReceiver({});
}

void CMainFrame::OnPortSettings()
{
    // The menu action is disabled while running, but this slot can also be called without it.
    if (IsRunning())
        return;
    // Passed as a function, so the devices are listed when the dialog asks for them and not when
    // it is built.
    UsbDeviceLister usb = [] {
        std::vector<std::string> paths, names;
        EnumerateUsbDevices(paths, names);
        std::vector<UsbDeviceEntry> entries;
        // Paths and names are matched by index. The shorter list sets the limit, so three paths
        // with two names give two entries.
        for (std::size_t i = 0; i < paths.size() && i < names.size(); ++i)
            entries.push_back({ names[i], paths[i] });
        return entries;
    };
    CSettingsDlg dialog(m_store, m_settings, m_fontSize, Prompt(), std::move(usb), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept so that the dialog opens with this size next time; the view is not changed here.
    m_fontSize = dialog.FontSize();
    FollowSettings();
}

void CMainFrame::OnRepeatList()
{
    std::vector<RepeatListEntry> entries;
    for (const auto& h : m_input->History())
        entries.push_back({ h.text, h.hex });
    CRepeatListDlg dialog(entries, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen entry becomes the last sent one and is then recalled, the same step that Repeat
    // input text uses. Cancelling leaves the last sent entry as it was.
    m_input->SetLastSent({ dialog.ChosenText(), dialog.ChosenIsHex() });
    m_input->RecallLastSent();
}

void CMainFrame::OnVarionTool()
{
    CVarionConfigDlg dialog(*m_varionHost, Prompt(), this);
    dialog.exec();
}

void CMainFrame::OnMainTimer()
{
    m_lockPanes->Refresh();
    // A received block lights the receive indicator for up to one tick.
    QProgressBar* rx = m_inputBar->ReceiveIndicator();
    if (rx->value() != 0)
        rx->setValue(0);
    int position = 0;
    if (IsRunning()) {
        const bool busy = m_session->IsChannelBusy();
        // A total of zero means no file is being sent, so there is no progress to advance.
        if (m_files->SendProgressTotal() != 0)
            m_files->TickSendProgress();
        QProgressBar* tx = m_inputBar->SendIndicator();
        // While the channel is busy the indicator swings between its two upper steps so that it
        // seems to move: from 0 it goes to 2, then 1, then 2 again. Idle or stopped gives 0.
        position = busy ? (tx->value() == 2 ? 1 : 2) : 0;
    }
    // Sets the bar only on a change, which spares a needless update on each idle tick.
    if (m_inputBar->SendIndicator()->value() != position)
        m_inputBar->SendIndicator()->setValue(position);
}

void CMainFrame::OnRepeatInput()
{
    // With Shift held the repeat list opens instead (Shift+Ctrl+W reaches here as well).
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        OnRepeatList();
        return;
    }
    m_input->RecallLastSent();
}

void CMainFrame::OnHotkeyConfig()
{
    {
        // The inner block destroys the dialog before the captions are read below.
        CHotkeyDlg dialog(m_settingsPath, *m_hotkeys, this);
        dialog.exec();
    }
    // Whatever the result: captions and patterns follow the settings file.
    for (int i = 0; i < 12; ++i)
        m_hotkeyCaptions[static_cast<std::size_t>(i)] = m_hotkeys->Caption(i);
    // The frame's copy of the captions is renewed together with the bar, just as LoadSettings does
    // it.
    m_hotkeyBar->SetCaptions(m_hotkeyCaptions);
    m_hotkeys->BuildAutoReplyPatterns();
}

void CMainFrame::OnCharMapping()
{
    // The mapper is rebuilt from the table only when the dialog is accepted; otherwise the old
    // mapping stays in use.
    CCharMapDlg dialog(m_settings.charTable, m_profile, this);
    if (dialog.exec() == QDialog::Accepted)
        m_mapper = CharMapper(m_settings.charTable);
    // Whatever the result: the auto-reply patterns depend on the mapping.
    m_hotkeys->BuildAutoReplyPatterns();
}

void CMainFrame::EnableInputControls(bool enable)
{
    m_inputBar->EnableInputControls(enable);
}

} // namespace ombrel
