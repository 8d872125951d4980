#include "CMainFrame.h"

#include "CHotkeyBar.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "UiText.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "platform/SettingsFileCopy.h"
#include "platform/SettingsPath.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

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
{
    setObjectName(QStringLiteral("mainFrame"));
    m_settings.settingsPath = m_settingsPath;
    m_settings.programDirectory = ProgramDirectory();

    m_doc = new COmbrelDoc(this);
    m_view = new COmbrelView(m_displayOptions, *this, fontSize, this);
    m_view->setObjectName(QStringLiteral("terminalView"));
    m_doc->SetView(m_view);
    connect(m_doc, &COmbrelDoc::titleChanged, this, &CMainFrame::UpdateTitle);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    m_hotkeyBar = new CHotkeyBar(central);
    layout->addWidget(m_hotkeyBar);
    setCentralWidget(central);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    if (!LoadSettings())
        m_hotkeyBar->hide();
    Action(ID_VIEW_HOTKEY_BAR)->setChecked(m_hotkeyBar->isVisibleTo(this));

    m_serial.SetHost(this);
    // The notifier runs on the reader threads: it only posts.
    ReceivedBlockQueue::Instance().SetNotifier(
        [this](int lParam) { QCoreApplication::postEvent(this, new ChannelDataEvent(lParam)); });

    m_clockTimer = startTimer(30000);
    m_mainTimer = startTimer(500);
    setAcceptDrops(true);
    UpdateTitle();
    UpdateCommandStates();
    UpdateStatusPanes();
    resize(800, 600);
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
    if (!m_view)
        return 0;
    m_view->ProcessNextReceivedBlock();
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
    QStyle* st = style();
    auto on = [this](QAction* a, auto slot) { connect(a, &QAction::triggered, this, slot); };

    on(AddAction(ID_FILE_NEW, tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)), &CMainFrame::OnFileNew);
    on(AddAction(ID_FILE_OPEN, tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)), &CMainFrame::OnFileOpen);
    on(AddAction(ID_FILE_SAVE, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)), &CMainFrame::OnFileSave);
    on(AddAction(ID_FILE_SAVE_AS, tr("Save &As...")), &CMainFrame::OnFileSaveAs);
    on(AddAction(ID_SAVE_AS_TEXT, tr("Save as te&xt file...")), &CMainFrame::OnSaveAsText);
    on(AddAction(ID_LOAD_SETTINGS, tr("&Load settings...")), &CMainFrame::OnLoadSettings);
    on(AddAction(ID_SAVE_SETTINGS, tr("Sa&ve settings...")), &CMainFrame::OnSaveSettings);
    on(AddAction(ID_FILE_PRINT, tr("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)), &CMainFrame::OnFilePrint);
    on(AddAction(ID_FILE_PRINT_PREVIEW, tr("Print pre&view")), &CMainFrame::OnFilePrintPreview);
    on(AddAction(ID_FILE_PRINT_SETUP, tr("P&rint setup...")), &CMainFrame::OnFilePrintSetup);
    on(AddAction(ID_APP_EXIT, tr("E&xit")), &CMainFrame::close);
    on(AddAction(ID_EDIT_COPY, tr("&Copy")), [this] { m_view->Copy(); });

    on(AddAction(ID_TERMINAL_START, tr("&Start"), {}, true), &CMainFrame::OnTerminalStart);
    on(AddAction(ID_TERMINAL_STOP, tr("S&top"), {}, true), &CMainFrame::OnTerminalStop);

    auto toggle = [this](int id, const QString& text, bool& flag) {
        QAction* a = AddAction(id, text, {}, true);
        a->setChecked(flag);
        connect(a, &QAction::toggled, this, [&flag](bool checked) { flag = checked; });
    };
    toggle(ID_AUTO_SCROLL, tr("&Auto-scroll"), m_displayOptions.autoScroll);
    toggle(ID_LOCAL_ECHO, tr("&Local echo"), m_localEcho);
    toggle(ID_CLEAR_INPUT, tr("&Clear input"), m_clearInput);
    toggle(ID_TIMESTAMPS, tr("&Timestamp in each line"), m_displayOptions.timestamps);
    toggle(ID_MINIMIZE_IN_TRAY, tr("&Minimize in System Tray"), m_settings.MinimizeInTray);
    QAction* hex = AddAction(ID_HEX_MODE, tr("&Hex mode (In/Output)"), {}, true);
    connect(hex, &QAction::toggled, this, [this](bool checked) {
        m_displayOptions.hexMode = checked;
        m_view->ClearDisplay();
    });

    QAction* toolbar = AddAction(ID_VIEW_TOOLBAR, tr("&Toolbar"), {}, true);
    toolbar->setChecked(true);
    QAction* statusbar = AddAction(ID_VIEW_STATUS_BAR, tr("&Status bar"), {}, true);
    statusbar->setChecked(true);
    connect(statusbar, &QAction::toggled, this, [this](bool v) { statusBar()->setVisible(v); });
    QAction* keybar = AddAction(ID_VIEW_HOTKEY_BAR, tr("&Hotkey bar"), {}, true);
    connect(keybar, &QAction::toggled, this, [this](bool v) { m_hotkeyBar->setVisible(v); });

    on(AddAction(ID_APP_ABOUT, tr("&About Ombrel...")), &CMainFrame::OnAbout);

    Action(ID_FILE_NEW)->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    Action(ID_FILE_OPEN)->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    Action(ID_FILE_SAVE)->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    Action(ID_TERMINAL_START)->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    Action(ID_TERMINAL_STOP)->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    Action(ID_APP_ABOUT)->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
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
    edit->addAction(Action(ID_EDIT_COPY));

    QMenu* terminal = menuBar()->addMenu(tr("&Terminal"));
    terminal->addAction(Action(ID_TERMINAL_START));
    terminal->addAction(Action(ID_TERMINAL_STOP));

    QMenu* settings = menuBar()->addMenu(tr("&Settings"));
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
    for (int id : { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE })
        m_toolBar->addAction(Action(id));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action(ID_TERMINAL_START));
    m_toolBar->addAction(Action(ID_TERMINAL_STOP));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action(ID_APP_ABOUT));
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
    if (QAction* tray = Action(ID_MINIMIZE_IN_TRAY))
        tray->setChecked(m_settings.MinimizeInTray);
    UpdateStatusPanes();
    return useKeyBar;
}

void CMainFrame::UpdateCommandStates()
{
    Action(ID_TERMINAL_START)->setChecked(m_running);
    Action(ID_TERMINAL_STOP)->setChecked(!m_running);
    Action(ID_LOAD_SETTINGS)->setEnabled(!m_running);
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
    m_store.WriteWindowState(m_hotkeyBar->isVisibleTo(this), m_settings.MinimizeInTray);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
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
}

} // namespace ombrel
