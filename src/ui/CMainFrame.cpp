#include "CMainFrame.h"

#include "CHotkeyBar.h"
#include "CInputBar.h"
#include "FrameAdapters.h"
#include "channels/UsbDevices.h"
#include "gateways/knxmbus/ui/CKnxMbusGatewayDlg.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CRepeatListDlg.h"
#include "ui/dialogs/CSettingsDlg.h"
#include "ui/dialogs/CWaitConnectDlg.h"
#include "ui/dialogs/ToolbarIcons.h"
#include "gateways/varion/ui/CVarionConfigDlg.h"
#include "script/COmbScript.h"
#include "send/ui/CHotkeyDlg.h"
#include "charmap/ui/CCharMapDlg.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"
#include "send/CInputLine.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "UiText.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "platform/SettingsPath.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>


namespace ombrel {

namespace {
    /// The channel-data message, posted by the reader threads through the block queue.
    const QEvent::Type kChannelDataEvent = static_cast<QEvent::Type>(QEvent::User + 0x221);

    class ChannelDataEvent : public QEvent {
    public:
        explicit ChannelDataEvent(int lParam)
            : QEvent(kChannelDataEvent)
            , m_lParam(lParam)
        {
        }
        int LParam() const { return m_lParam; }

    private:
        int m_lParam;
    };

} // namespace

CMainFrame::CMainFrame(std::string settingsPath, int fontSize, QWidget* parent)
    : QMainWindow(parent)
    , m_settingsPath(std::move(settingsPath))
    , m_profile(m_settingsPath)
    , m_store(m_profile)
    , m_qtPrompt(this)
    , m_prompt(&m_qtPrompt)
    , m_fontSize(fontSize)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(TrayIcon());
    m_settings.settingsPath = m_settingsPath;
    m_settings.programDirectory = ProgramDirectory();

    m_doc = new COmbrelDoc(this);
    m_view = new COmbrelView(m_displayOptions, *this, fontSize, this);
    m_view->setObjectName(QStringLiteral("terminalView"));
    m_doc->SetView(m_view);
    connect(m_doc, &COmbrelDoc::titleChanged, this, &CMainFrame::UpdateTitle);

    ISendHost& sendHost = *this;
    ITransferUi& transferUi = *this;
    m_input = std::make_unique<CInputLine>(sendHost);
    m_hotkeys = std::make_unique<CHotkeys>(sendHost, *m_input, m_settingsPath);
    m_hotkeys->SetConfigHook([this] { OnHotkeyConfig(); });
    m_files = std::make_unique<CFileTransfer>(sendHost, *m_input, transferUi, m_promptProxy);
    m_scriptHost = std::make_unique<FrameScriptHost>(*this);
    m_varionHost = std::make_unique<FrameVarionHost>(*this);
    m_knxHost = std::make_unique<FrameKnxHost>(*this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    m_hotkeyBar = new CHotkeyBar(central);
    layout->addWidget(m_hotkeyBar);
    setCentralWidget(central);
    connect(m_hotkeyBar, &CHotkeyBar::hotkeyClicked, this, [this](int i) { m_hotkeys->SendHotkey(i); });

    CreateActions();
    CreateMenus();
    CreateToolBar();

    // The input bar is the second band of the top area, under the toolbar.
    m_inputBar = new CInputBar(m_view->DisplayFont(), fontSize, this);
    addToolBarBreak();
    QToolBar* inputBand = addToolBar(tr("Input"));
    inputBand->setObjectName(QStringLiteral("inputBand"));
    inputBand->setMovable(false);
    inputBand->addWidget(m_inputBar);
    connect(m_inputBar->InputLine(), &CInputLineEdit::enterPressed, this,
        [this] { RunCommand(ID_INPUT_ENTER); });
    connect(m_inputBar->HexInput(), &CHexInputCtrl::sendHexInputRequested, this, [this] {
        if (m_running)
            m_input->SendHexInput();
    });
    EnableInputControls(false);

    CreateStatusBar();

    if (!LoadSettings())
        m_hotkeyBar->hide();
    Action(ID_VIEW_HOTKEY_BAR)->setChecked(m_hotkeyBar->isVisibleTo(this));
    ShowInputControls(m_input->HexMode());

    m_serial.SetHost(this);
    m_net.SetHost(this);
    m_usb.SetHost(this);
    // The notifier runs on the reader threads: it only posts. One event stands for every block
    // queued until the frame takes them, so a flood cannot pile up events faster than the UI
    // thread handles them (restart requests always post).
    ReceivedBlockQueue::Instance().SetNotifier([this](int lParam) {
        if (lParam == kChannelDataBlockQueued && m_channelEventPending.exchange(true))
            return;
        QCoreApplication::postEvent(this, new ChannelDataEvent(lParam));
    });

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
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(1040, 700);
}

CMainFrame::~CMainFrame()
{
    OnDestroy();
    ReceivedBlockQueue::Instance().SetNotifier({});
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == kChannelDataEvent) {
        OnChannelMessage(static_cast<ChannelDataEvent*>(event)->LParam());
        return true;
    }
    return QMainWindow::event(event);
}

int CMainFrame::OnChannelMessage(int lParam)
{
    if (lParam == kChannelDataRestartRequest) {
        OnTerminalStop();
        OnTerminalStart();
        return 0;
    }
    m_channelEventPending.store(false);
    if (!m_view)
        return 0;
    m_inputBar->ReceiveIndicator()->setValue(2);
    // Show what is queued, for a few milliseconds at most, so that painting, timers and input get
    // their turn during a flood; what remains is taken by the next event.
    if (m_view->ProcessReceivedBlocks(std::chrono::milliseconds(5))
        && !m_channelEventPending.exchange(true))
        QCoreApplication::postEvent(this, new ChannelDataEvent(kChannelDataBlockQueued));
    return 1;
}

QAction* CMainFrame::Action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::RunCommand(int id)
{
    if (QAction* a = Action(id); a && a->isEnabled())
        a->trigger();
}

QAction* CMainFrame::AddAction(int id, const QString& text, const QKeySequence& shortcut, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setShortcut(shortcut);
    action->setCheckable(checkable);
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateActions()
{
    auto on = [this](QAction* a, auto slot) { connect(a, &QAction::triggered, this, slot); };
    const auto ctrl = [](int key) { return QKeySequence(Qt::CTRL | key); };

    on(AddAction(ID_FILE_NEW, tr("&New"), ctrl(Qt::Key_N)), &CMainFrame::OnFileNew);
    on(AddAction(ID_FILE_OPEN, tr("&Open..."), ctrl(Qt::Key_O)), &CMainFrame::OnFileOpen);
    on(AddAction(ID_FILE_SAVE, tr("&Save"), ctrl(Qt::Key_S)), &CMainFrame::OnFileSave);
    on(AddAction(ID_FILE_SAVE_AS, tr("Save &As...")), &CMainFrame::OnFileSaveAs);
    on(AddAction(ID_SAVE_AS_TEXT, tr("Save as te&xt file...")), &CMainFrame::OnSaveAsText);
    on(AddAction(ID_LOAD_SETTINGS, tr("&Load settings...")), &CMainFrame::OnLoadSettings);
    on(AddAction(ID_SAVE_SETTINGS, tr("Sa&ve settings...")), &CMainFrame::OnSaveSettings);
    on(AddAction(ID_FILE_PRINT, tr("&Print..."), ctrl(Qt::Key_P)), &CMainFrame::OnFilePrint);
    on(AddAction(ID_FILE_PRINT_PREVIEW, tr("Print pre&view")), &CMainFrame::OnFilePrintPreview);
    on(AddAction(ID_FILE_PRINT_SETUP, tr("P&rint setup...")), &CMainFrame::OnFilePrintSetup);
    on(AddAction(ID_APP_EXIT, tr("E&xit")), &CMainFrame::close);
    on(AddAction(ID_EDIT_COPY, tr("&Copy")), [this] {
        if (m_inputBar->HexInput()->hasFocus())
            m_inputBar->HexInput()->OnEditCopy();
        else if (m_inputBar->InputLine()->hasFocus())
            m_inputBar->InputLine()->copy();
        else
            m_view->Copy();
    });

    // The hex input edits its buffer; elsewhere the commands act on the input line or the display.
    on(AddAction(ID_EDIT_CUT, tr("Cu&t")), [this] {
        if (m_inputBar->HexInput()->hasFocus())
            m_inputBar->HexInput()->OnEditCut();
        else if (m_inputBar->InputLine()->hasFocus())
            m_inputBar->InputLine()->cut();
    });
    // A paste into the display goes to the input of the current mode.
    on(AddAction(ID_EDIT_PASTE, tr("&Paste"), QKeySequence(QKeySequence::Paste)), [this] {
        CHexInputCtrl* hex = m_inputBar->HexInput();
        CInputLineEdit* line = m_inputBar->InputLine();
        const bool toHex = hex->hasFocus() || (!line->hasFocus() && m_input->HexMode());
        QWidget* target = toHex ? static_cast<QWidget*>(hex) : line;
        if (!target->isEnabled() || !target->isVisible())
            return;
        target->setFocus();
        if (toHex)
            hex->OnEditPaste();
        else
            line->paste();
    });
    // Empties the display as New does, keeping the document's name and the connection.
    on(AddAction(ID_CLEAR_DISPLAY, tr("Clear &display"), ctrl(Qt::Key_L)), [this] { m_view->ClearDisplay(); });
    on(AddAction(ID_EDIT_CLEAR, tr("C&lear")), [this] {
        if (m_inputBar->HexInput()->hasFocus())
            m_inputBar->HexInput()->OnEditClear();
        else if (m_inputBar->InputLine()->hasFocus())
            m_inputBar->InputLine()->textCursor().removeSelectedText();
    });
    on(AddAction(ID_EDIT_SELECT_ALL, tr("Select &all")), [this] {
        if (m_inputBar->HexInput()->hasFocus())
            m_inputBar->HexInput()->OnEditSelectAll();
        else if (m_inputBar->InputLine()->hasFocus())
            m_inputBar->InputLine()->selectAll();
        else
            m_view->SelectAll();
    });

    on(AddAction(ID_TERMINAL_START, tr("&Start"), {}, true), &CMainFrame::OnTerminalStart);
    on(AddAction(ID_TERMINAL_STOP, tr("S&top"), {}, true), &CMainFrame::OnTerminalStop);
    on(AddAction(ID_INPUT_ENTER, tr("Send")), [this] { m_input->SendInputLine(true); });
    on(AddAction(ID_SEND_INPUT_TEXT, tr("Send &input text")), [this] { m_input->SendInputLine(false); });
    on(AddAction(ID_SEND_FILE, tr("Send &file...")), [this] { m_files->OnSendFile(); });
    on(AddAction(ID_REPEAT_INPUT, tr("&Repeat input text"), ctrl(Qt::Key_W)), &CMainFrame::OnRepeatInput);
    on(AddAction(ID_REPEAT_LIST, tr("Repeat input &list..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)),
        &CMainFrame::OnRepeatList);
    on(AddAction(ID_STEP_BACK, tr("Step &back in the input field"), ctrl(Qt::Key_Up)),
        [this] { m_input->StepHistoryBack(); });
    on(AddAction(ID_STEP_FORWARD, tr("Step f&orwards in the input field"), ctrl(Qt::Key_Down)),
        [this] { m_input->StepHistoryForward(); });
    on(AddAction(ID_PRINTER_SEND_FILE, tr("Send file to &printer...")), [this] { m_files->OnPrinterSendFile(); });
    on(AddAction(ID_PRINTER_RECEIVE_FILE, tr("Receive file from p&rinter...")),
        [this] { m_files->OnPrinterReceiveFile(); });
    for (int i = 0; i < 12; ++i) {
        QAction* key = AddAction(ID_HOTKEY_F1 + i, tr("Hotkey F%1").arg(i + 1), QKeySequence(Qt::Key_F1 + i));
        key->setShortcutContext(Qt::WindowShortcut);
        addAction(key);
        on(key, [this, i] { m_hotkeys->SendHotkey(i); });
    }
    on(AddAction(ID_HOTKEY_CONFIG, tr("&Hotkeys...")), &CMainFrame::OnHotkeyConfig);
    on(AddAction(ID_CHAR_MAPPING, tr("Character ma&pping...")), &CMainFrame::OnCharMapping);
    on(AddAction(ID_PORT_SETTINGS, tr("Communication &port settings...")), &CMainFrame::OnPortSettings);
    on(AddAction(ID_VARION_TOOL, tr("&Varion gateway tool...")), &CMainFrame::OnVarionTool);
    on(AddAction(ID_KNX_MBUS_TOOL, tr("&KNX M-Bus gateway tool...")), &CMainFrame::OnKnxMbusTool);

    auto toggle = [this](int id, const QString& text, bool initial, std::function<void(bool)> apply) {
        QAction* a = AddAction(id, text, {}, true);
        a->setChecked(initial);
        connect(a, &QAction::toggled, this, [apply = std::move(apply)](bool checked) { apply(checked); });
    };
    toggle(ID_AUTO_SCROLL, tr("&Auto-scroll"), true, [this](bool v) { m_displayOptions.autoScroll = v; });
    toggle(ID_LOCAL_ECHO, tr("&Local echo"), true, [this](bool v) { m_input->SetLocalEcho(v); });
    toggle(ID_CLEAR_INPUT, tr("&Clear input"), true, [this](bool v) { m_input->SetClearInput(v); });
    toggle(ID_TIMESTAMPS, tr("&Timestamp in each line"), false, [this](bool v) { m_displayOptions.timestamps = v; });
    toggle(ID_MINIMIZE_IN_TRAY, tr("&Minimize in System Tray"), false, [this](bool v) { m_settings.MinimizeInTray = v; });
    toggle(ID_HEX_MODE, tr("&Hex mode (In/Output)"), false, [this](bool v) {
        if (v != m_input->HexMode())
            m_input->ToggleHexMode();
        m_displayOptions.hexMode = m_input->HexMode();
    });

    QAction* toolbar = AddAction(ID_VIEW_TOOLBAR, tr("&Toolbar"), {}, true);
    toolbar->setChecked(true);
    QAction* statusbar = AddAction(ID_VIEW_STATUS_BAR, tr("&Status bar"), {}, true);
    statusbar->setChecked(true);
    connect(statusbar, &QAction::toggled, this, [this](bool v) { statusBar()->setVisible(v); });
    QAction* keybar = AddAction(ID_VIEW_HOTKEY_BAR, tr("&Hotkey bar"), {}, true);
    connect(keybar, &QAction::toggled, this, [this](bool v) { m_hotkeyBar->setVisible(v); });

    on(AddAction(ID_APP_ABOUT, tr("&About Ombrel...")), &CMainFrame::OnAbout);
    on(AddAction(ID_SHOW_FROM_TRAY, tr("Show Ombrel")), &CMainFrame::OnShowFromTray);
    on(AddAction(ID_CLOSE_FROM_TRAY, tr("Close Ombrel")), &CMainFrame::OnCloseFromTray);
    SetCommandTips();

    // Menus show the toolbar images beside their commands.
    for (auto& [id, action] : m_actions) {
        const QIcon icon = ToolbarIcon(id);
        if (!icon.isNull())
            action->setIcon(icon);
    }
    Action(ID_CLEAR_DISPLAY)->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear-all"),
        style()->standardIcon(QStyle::SP_DialogResetButton)));
}

void CMainFrame::SetCommandTips()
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
        { ID_APP_ABOUT, QT_TR_NOOP("Program information") },
    };
    for (const auto& [id, text] : tips) {
        if (QAction* a = Action(id)) {
            a->setToolTip(tr(text));
            a->setStatusTip(tr(text));
        }
    }
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    for (int id : { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_AS_TEXT })
        file->addAction(Action(id));
    file->addSeparator();
    file->addAction(Action(ID_LOAD_SETTINGS));
    file->addAction(Action(ID_SAVE_SETTINGS));
    file->addSeparator();
    for (int id : { ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP })
        file->addAction(Action(id));
    file->addSeparator();
    m_recentMenu = file->addMenu(tr("Recent &files"));
    file->addSeparator();
    file->addAction(Action(ID_APP_EXIT));
    UpdateRecentFiles();

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    for (int id : { ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL })
        edit->addAction(Action(id));
    edit->addSeparator();
    edit->addAction(Action(ID_CLEAR_DISPLAY));

    QMenu* terminal = menuBar()->addMenu(tr("&Terminal"));
    for (int id : { ID_TERMINAL_START, ID_TERMINAL_STOP })
        terminal->addAction(Action(id));
    terminal->addSeparator();
    for (int id : { ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_REPEAT_INPUT, ID_REPEAT_LIST, ID_STEP_BACK,
             ID_STEP_FORWARD })
        terminal->addAction(Action(id));
    terminal->addSeparator();
    terminal->addAction(Action(ID_PRINTER_SEND_FILE));
    terminal->addAction(Action(ID_PRINTER_RECEIVE_FILE));

    QMenu* settings = menuBar()->addMenu(tr("&Settings"));
    settings->addAction(Action(ID_PORT_SETTINGS));
    settings->addAction(Action(ID_HOTKEY_CONFIG));
    settings->addAction(Action(ID_CHAR_MAPPING));
    settings->addAction(Action(ID_VARION_TOOL));
    settings->addAction(Action(ID_KNX_MBUS_TOOL));
    settings->addSeparator();
    for (int id : { ID_AUTO_SCROLL, ID_LOCAL_ECHO, ID_CLEAR_INPUT, ID_HEX_MODE, ID_TIMESTAMPS,
             ID_MINIMIZE_IN_TRAY })
        settings->addAction(Action(id));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    for (int id : { ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_HOTKEY_BAR })
        view->addAction(Action(id));

    QMenu* help = menuBar()->addMenu(tr("&?"));
    help->addAction(Action(ID_APP_ABOUT));
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setMovable(false);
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
        if (!first)
            m_toolBar->addSeparator();
        first = false;
        for (int id : group) {
            if (QAction* a = Action(id))
                m_toolBar->addAction(a);
        }
    }
    connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, m_toolBar, &QToolBar::setVisible);
}

void CMainFrame::CreateStatusBar()
{
    m_datePane = new QLabel(tr("Date"), this);
    m_timePane = new QLabel(tr("Time"), this);
    m_portPane = new QLabel(tr("Port"), this);
    m_datePane->setObjectName(QStringLiteral("pane102"));
    m_timePane->setObjectName(QStringLiteral("pane103"));
    m_portPane->setObjectName(QStringLiteral("pane104"));
    for (QLabel* pane : { m_datePane, m_timePane, m_portPane })
        statusBar()->addPermanentWidget(pane);
    statusBar()->showMessage(tr("Ready"));
}

bool CMainFrame::LoadSettings()
{
    const bool useKeyBar = m_store.LoadSettings(m_settings, m_hotkeyCaptions);
    m_hotkeyBar->SetCaptions(m_hotkeyCaptions);
    m_displayOptions.useLimit = m_settings.UseLimit;
    m_displayOptions.limit = m_settings.displayLimit;
    m_displayOptions.useLogging = m_settings.UseLogging;
    m_displayOptions.logFile = m_settings.Logfile;
    m_displayOptions.valuesPerRow = m_settings.LineBreakCnt;
    m_mapper = CharMapper(m_settings.charTable);
    m_input->SetCRLFMode(m_settings.CRLFMode);
    m_hotkeys->LoadHotkeySettings();
    if (QAction* tray = Action(ID_MINIMIZE_IN_TRAY))
        tray->setChecked(m_settings.MinimizeInTray);
    UpdateStatusPanes();
    return useKeyBar;
}

void CMainFrame::UpdateCommandStates()
{
    Action(ID_TERMINAL_START)->setChecked(m_running);
    Action(ID_TERMINAL_STOP)->setChecked(!m_running);
    for (int id : { ID_INPUT_ENTER, ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_PRINTER_SEND_FILE,
             ID_PRINTER_RECEIVE_FILE, ID_REPEAT_INPUT, ID_REPEAT_LIST, ID_STEP_BACK, ID_STEP_FORWARD }) {
        if (QAction* a = Action(id))
            a->setEnabled(m_running);
    }
    for (int id : { ID_PORT_SETTINGS, ID_LOAD_SETTINGS }) {
        if (QAction* a = Action(id))
            a->setEnabled(!m_running);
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
    setWindowTitle(m_doc->Title() + QStringLiteral(" - Ombrel"));
}

// --- window events ---------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnDestroy();
    event->accept();
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    OnTerminalStop();
    if (m_mainTimer)
        killTimer(m_mainTimer);
    m_mainTimer = 0;
    StopScriptTimer();
    m_store.WriteWindowState(m_hotkeyBar->isVisibleTo(this), m_settings.MinimizeInTray);
    QSettings(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"))
        .setValue(QStringLiteral("Window/Geometry"), saveGeometry());
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !m_settings.MinimizeInTray)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // without a tray the window stays a normal minimised window
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(TrayIcon(), this);
        m_tray->setToolTip(QStringLiteral("Ombrel"));
        auto* menu = new QMenu(this);
        menu->addAction(Action(ID_SHOW_FROM_TRAY));
        menu->addAction(Action(ID_CLOSE_FROM_TRAY));
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                OnShowFromTray();
        });
    }
    m_tray->show();
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void CMainFrame::OnShowFromTray()
{
    if (m_tray) {
        m_tray->hide();
        m_tray->deleteLater();
        m_tray = nullptr;
    }
    showNormal();
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    activateWindow();
}

void CMainFrame::OnCloseFromTray()
{
    OnShowFromTray();
    close();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            QString error;
            if (!OpenDocumentFile(url.toLocalFile(), &error))
                m_prompt->MessageBox(tr("Cannot open %1: %2").arg(url.toLocalFile(), error),
                    QString(), MsgButtons::Ok, MsgIcon::Error);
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
    else if (m_scriptTimer != 0 && event->timerId() == m_scriptTimer && m_script)
        m_script->OnTimer(m_scriptTimerId);
}

std::uint32_t CMainFrame::StartScriptTimer(std::uint32_t id, std::uint32_t periodMs)
{
    if (m_scriptTimer != 0)
        return 0;
    m_scriptTimer = startTimer(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7FFFFFFF)));
    if (m_scriptTimer == 0)
        return 0;
    m_scriptTimerId = id;
    return id;
}

void CMainFrame::StopScriptTimer()
{
    if (m_scriptTimer != 0)
        killTimer(m_scriptTimer);
    m_scriptTimer = 0;
    m_scriptTimerId = 0;
}

void CMainFrame::OnKnxMbusTool()
{
    knxmbus::CKnxMbusGatewayDlg dialog(*m_knxHost, this);
    m_gatewayDlg = &dialog;
    dialog.exec();
    m_gatewayDlg = nullptr;
}

void CMainFrame::OnPortSettings()
{
    if (m_running)
        return;
    UsbDeviceLister usb = [] {
        std::vector<std::string> paths, names;
        EnumerateUsbDevices(paths, names);
        std::vector<UsbDeviceEntry> entries;
        for (std::size_t i = 0; i < paths.size() && i < names.size(); ++i)
            entries.push_back({ names[i], paths[i] });
        return entries;
    };
    CSettingsDlg dialog(m_store, m_settings, m_fontSize, m_promptProxy, std::move(usb), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_fontSize = dialog.FontSize();
    // The record holds the new values; what reads them follows.
    m_displayOptions.useLimit = m_settings.UseLimit;
    m_displayOptions.limit = m_settings.displayLimit;
    m_displayOptions.useLogging = m_settings.UseLogging;
    m_displayOptions.logFile = m_settings.Logfile;
    m_displayOptions.valuesPerRow = m_settings.LineBreakCnt;
    m_input->SetCRLFMode(m_settings.CRLFMode);
    UpdateStatusPanes();
}

void CMainFrame::OnRepeatList()
{
    std::vector<RepeatListEntry> entries;
    for (const auto& h : m_input->History())
        entries.push_back({ h.text, h.hex });
    CRepeatListDlg dialog(entries, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_input->SetLastSent({ dialog.ChosenText(), dialog.ChosenIsHex() });
    m_input->RecallLastSent();
}

void CMainFrame::OnVarionTool()
{
    CVarionConfigDlg dialog(*m_varionHost, m_promptProxy, this);
    dialog.exec();
}

void CMainFrame::OnMainTimer()
{
    // A received block lights the receive indicator for up to one tick.
    QProgressBar* rx = m_inputBar->ReceiveIndicator();
    if (rx->value() != 0)
        rx->setValue(0);
    int position = 0;
    if (m_running) {
        const CChannelBase* channel = CurrentChannel();
        const bool busy = channel && channel->IsBusy();
        if (m_files->SendProgressTotal() != 0)
            m_files->TickSendProgress();
        QProgressBar* tx = m_inputBar->SendIndicator();
        position = busy ? (tx->value() == 2 ? 1 : 2) : 0;
    }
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
        CHotkeyDlg dialog(m_settingsPath, *m_hotkeys, this);
        dialog.exec();
    }
    // Whatever the result: captions and patterns follow the settings file.
    for (int i = 0; i < 12; ++i)
        m_hotkeyCaptions[static_cast<std::size_t>(i)] = m_hotkeys->Caption(i);
    m_hotkeyBar->SetCaptions(m_hotkeyCaptions);
    m_hotkeys->BuildAutoReplyPatterns();
}

void CMainFrame::OnCharMapping()
{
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
