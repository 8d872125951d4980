#pragma once

#include "CommandIds.h"
#include "QtUserPrompt.h"
#include "app/SettingsRecord.h"
#include "app/SettingsStore.h"
#include "charmap/CharMapper.h"
#include "display/core/TextDisplay.h"
#include "platform/ProfileFile.h"

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

class QAction;
class QDialog;
class QSystemTrayIcon;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;

namespace ombrel {

class CModemLinePane;

class CFileTransfer;
class COmbScript;
class FrameSendHost;
class FrameTerminalUi;
class FrameDocuments;
class FrameXmodem;
class FramePlot;
class FrameTray;
class RecentFilesMenu;
class FrameVarionHost;
class FrameKnxHost;
class TerminalSession;
namespace knxmbus {
class CKnxMbusGatewayDlg;
}
class CHotkeys;
class CInputBar;
class CInputLine;
class COmbrelDoc;
class COmbrelView;
class CHotkeyBar;
class LockKeyPanes;

/// The main window: menus, toolbar, status bar, hotkey bar and the terminal view around the
/// settings record and the terminal session (which runs the terminal mode).
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(std::string settingsPath, int fontSize, QWidget* parent = nullptr);
    /// The font size the settings dialog stored; it takes effect at the next start.
    int StoredFontSize() const { return m_fontSize; }
    ~CMainFrame() override;

    COmbrelView* View() const { return m_view; }
    CInputBar* InputBar() const { return m_inputBar; }
    CInputLine& Input() { return *m_input; }
    CHotkeys& Hotkeys() { return *m_hotkeys; }
    CFileTransfer& Files() { return *m_files; }
    FrameXmodem& Xmodem() { return *m_xmodem; }
    const CharMapper& Mapper() const { return m_mapper; }
    COmbScript* Script() const;
    TerminalSession& Session() { return *m_session; }

    COmbrelDoc* Document() const { return m_doc; }
    SettingsRecord& Settings() { return m_settings; }
    const SettingsRecord& Settings() const { return m_settings; }
    DisplayOptions& Options() { return m_displayOptions; }
    bool IsRunning() const;

    /// The action of a command number (menus, toolbar and accelerators share it).
    QAction* Action(int id) const;
    void RunCommand(int id);

    /// Replaces the message boxes and beeps (tests).
    void SetPrompt(IUserPrompt* prompt) { m_prompt.Replace(prompt); }
    /// The message boxes of the logic layers: while one is open, script events wait.
    IUserPrompt& Prompt();

    /// The printer that Print, Preview and Print setup share (made when first used).
    QPrinter& Printer();

    /// Opens a document and records it in the recently-used list.
    bool OpenDocumentFile(const QString& path, QString* error = nullptr);

    /// Life-cycle notes on stderr (--verbose).
    void SetVerbose(bool verbose);

    bool LoadSettings();
    void OnTerminalStart();
    void OnTerminalStop();

    /// SIGTERM and its kin: the program ends as by the close box, also from inside a wait, a
    /// server wait or a message box, with the closing writes of the settings file.
    void RequestExit();

    /// The terminal mode started or stopped (or a Start failed): commands and inputs follow.
    void OnRunningChanged(bool running);
    void UpdateStatusPanes();
    /// The set, the connection, whether it runs (or is lost) and the document.
    void UpdateTitle();
    CModemLinePane* ModemPane() const { return m_modemPane; }
    FramePlot& Plot() { return *m_plot; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void EnableInputControls(bool enable);
    void CloseModalWindows();
    void OnMainTimer();
    void OnHotkeyConfig();
    void OnCharMapping();
    void OnRepeatInput();
    void OnVarionTool();
    void OnPortSettings();
    void OnRepeatList();
    void OnKnxMbusTool();
    void OnShowFromTray();
    void OnCloseFromTray();

    void CreateActions();
    void CreateStatusBar();
    QAction* AddAction(
        int id, const QString& text, const QKeySequence& shortcut = {}, bool checkable = false);
    void UpdateCommandStates();
    /// What reads the settings record follows its values (display options, line end, panes).
    void FollowSettings();
    void OnDestroy();

    std::string m_settingsPath;
    ProfileFile m_profile;
    SettingsStore m_store;
    SettingsRecord m_settings;
    DisplayOptions m_displayOptions;
    CharMapper m_mapper; ///< rebuilt whenever the table changes
    SwitchablePrompt m_prompt; ///< handed to the logic layers, so that SetPrompt reaches them too

    COmbrelDoc* m_doc = nullptr;
    COmbrelView* m_view = nullptr;
    CHotkeyBar* m_hotkeyBar = nullptr;
    CInputBar* m_inputBar = nullptr;
    std::unique_ptr<FrameTerminalUi> m_terminalUi;
    std::unique_ptr<TerminalSession> m_session;
    std::unique_ptr<FrameSendHost> m_sendHost;
    std::unique_ptr<CInputLine> m_input;
    std::unique_ptr<CHotkeys> m_hotkeys;
    std::unique_ptr<CFileTransfer> m_files;
    std::unique_ptr<FrameVarionHost> m_varionHost;
    QToolBar* m_toolBar = nullptr;
    std::unique_ptr<FrameTray> m_tray;
    std::unique_ptr<FramePlot> m_plot;
    std::unique_ptr<FrameDocuments> m_documents;
    QLabel* m_datePane = nullptr;
    QLabel* m_timePane = nullptr;
    QLabel* m_portPane = nullptr;
    CModemLinePane* m_modemPane = nullptr; ///< connection state, modem lines, DTR/RTS, BREAK
    LockKeyPanes* m_lockPanes = nullptr;
    std::map<int, QAction*> m_actions;
    std::array<std::string, 12> m_hotkeyCaptions;

    std::unique_ptr<FrameKnxHost> m_knxHost;
    std::unique_ptr<FrameXmodem> m_xmodem;

    int m_fontSize;
    bool m_destroyed = false;
    int m_mainTimer = 0; // 500 ms: indicators and send progress
    int m_clockTimer = 0; // 30 s: date and time panes
};

} // namespace ombrel
