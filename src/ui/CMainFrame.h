#pragma once

#include "CommandIds.h"
#include "QtUserPrompt.h"
#include "app/SettingsRecord.h"
#include "app/SettingsStore.h"
#include "channels/IChannelHost.h"
#include "channels/NetChannel.h"
#include "channels/SerialChannel.h"
#include "channels/UsbChannel.h"
#include "charmap/CharMapper.h"
#include "display/core/DisplayHooks.h"
#include "display/core/TextDisplay.h"
#include "platform/ProfileFile.h"
#include "send/ISendHost.h"
#include "send/ITransferUi.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <map>
#include <memory>

class QAction;
class QDialog;
class QSystemTrayIcon;
class QLabel;
class QMenu;
class QToolBar;

namespace ombrel {

class CFileTransfer;
class COmbScript;
class FrameScriptHost;
class FrameVarionHost;
class FrameKnxHost;
class CWaitConnectDlg;
namespace knxmbus {
    class CKnxMbusGatewayDlg;
}
class CHotkeys;
class CInputBar;
class CInputLine;
class COmbrelDoc;
class COmbrelView;
class CHotkeyBar;

/// The main window: menus, toolbar, status bar, hotkey bar and the terminal view around the
/// settings record and the terminal mode.
class CMainFrame : public QMainWindow,
                   private IDisplayHooks,
                   private IChannelHost,
                   private ISendHost,
                   private ITransferUi {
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
    const CharMapper& Mapper() const { return m_mapper; }
    COmbScript* Script() const { return m_script.get(); }

    /// Writes to the channel of the current connection kind; the chunks queued (0 when closed).
    int WriteToChannel(const std::string& bytes) { return Write(bytes); }
    /// Writes to the serial channel whatever the connection kind (the gateway tool's lines).
    int WriteSerial(const std::string& bytes);
    void SetInputLineText(const std::string& text) { SetInputText(text, CaretPlace::End); }
    /// Timer 5556 of the script object: refused (0) while one runs, else the id.
    std::uint32_t StartScriptTimer(std::uint32_t id, std::uint32_t periodMs);
    void StopScriptTimer();
    COmbrelDoc* Document() const { return m_doc; }
    SettingsRecord& Settings() { return m_settings; }
    DisplayOptions& Options() { return m_displayOptions; }
    bool IsRunning() const { return m_running; }

    /// The action of a command number (menus, toolbar and accelerators share it).
    QAction* Action(int id) const;
    void RunCommand(int id);

    /// Replaces the message boxes and beeps (tests).
    void SetPrompt(IUserPrompt* prompt) { m_prompt = prompt ? prompt : &m_qtPrompt; }
    IUserPrompt& Prompt() { return m_promptProxy; }

    /// Opens a document and records it in the recently-used list.
    bool OpenDocumentFile(const QString& path, QString* error = nullptr);

    /// Life-cycle notes on stderr (--verbose).
    void SetVerbose(bool verbose) { m_verbose = verbose; }

    bool LoadSettings();
    void OnTerminalStart();
    void OnTerminalStop();

    /// WM_CHANNEL_DATA: lParam 1 restarts the terminal mode, anything else shows one block.
    int OnChannelMessage(int lParam);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // IDisplayHooks: forward to whatever is attached.
    bool PrinterReceiveActive() const override;
    void ReceivePrinterData(std::string_view bytes) override;
    bool HasGatewayReceiver() const override;
    void ProcessGatewayText(std::string_view bytes) override;
    bool HasScriptObject() const override;
    void FireOnStringData(const std::string& text) override;
    void FireOnByteData(std::string_view bytes) override;
    bool AutoReplyArmed() const override;
    void MatchAutoReply(std::string_view bytes) override;
    bool MappingActive() const override;
    std::string_view MappingText(std::uint8_t value) const override;
    bool ApplyDisplayMapping(std::string& text, const std::string* timestampPrefix) override;

    // IChannelHost: messages and questions of the channels, shown on the UI thread.
    void ShowWriteFailure(const std::string& text, std::function<void()> done) override;
    void AskContinue(const std::string& text, std::function<void(bool yes)> answer) override;
    void ShowMessage(const std::string& text) override;
    void BeginServerWait(int socketType) override;
    void ProcessServerWaitEvents() override;
    void EndServerWait() override;
    void SetPeerAddress(const std::string& address) override;

    // ISendHost: the send paths reach the channel, the display and the input bar.
    int Write(const std::string& bytes) override;
    bool HasActiveView() const override { return m_view != nullptr; }
    void DisplayText(const std::string& bytes, int colour, bool received) override;
    void DisplayFormChanged(bool hexMode) override;
    bool IsTerminalRunning() const override { return m_running; }
    std::string GetInputText() const override;
    void SetInputText(const std::string& text, CaretPlace caret) override;
    std::string GetHexData() const override;
    void SetHexData(const std::string& bytes) override;
    void FocusInput(bool hexControl) override;
    void ShowInputControls(bool hexMode) override;
    void SetSendIndicator(int position) override;
    SendCharMapping GetSendMapping() const override;

    // ITransferUi: the file dialogs and the send progress.
    std::optional<std::string> AskOpenFileName(const QString& title, const QString& filter) override;
    std::optional<std::string> AskSaveFileName(const QString& title, const QString& filter,
        const std::string& proposal) override;
    std::optional<std::string> AskPrinterFileName(const std::string& name) override;
    void ShowSendProgress(int range) override;
    void SetSendProgress(int position, const std::string& percentText) override;
    void HideSendProgress() override;
    bool IsChannelBusy() const override;
    int GetChunksWritten() const override;
    void Beep() override;
    void PostPrinterFileDone(bool crcOk) override;

    /// The channel of the current connection kind.
    CChannelBase* CurrentChannel();
    const CChannelBase* CurrentChannel() const;
    void EnableInputControls(bool enable);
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
    void SetCommandTips();

    /// Opens the channel of the connection kind and starts its threads; false after the failure
    /// was reported (or silently for a cancelled server wait).
    bool OpenChannel();
    void ReportStartFailure(const QString& message, const std::string& reason);

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* AddAction(int id, const QString& text, const QKeySequence& shortcut = {},
        bool checkable = false);
    void UpdateCommandStates();
    void UpdateStatusPanes();
    void UpdateTitle();
    void UpdateRecentFiles();
    void AddRecentFile(const QString& path);

    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnSaveAsText();
    void OnLoadSettings();
    void OnSaveSettings();
    void OnAbout();
    void OnDestroy();

    /// Initial directory and file name for the export dialogs: the settings file's directory
    /// and its name with the given extension.
    QString SettingsSiblingPath(const QString& extension) const;

    std::string m_settingsPath;
    ProfileFile m_profile;
    SettingsStore m_store;
    SettingsRecord m_settings;
    DisplayOptions m_displayOptions;
    CharMapper m_mapper; ///< rebuilt whenever the table changes
    QtUserPrompt m_qtPrompt;
    IUserPrompt* m_prompt;
    /// Handed to the logic layers so that SetPrompt reaches them too.
    class PromptProxy : public IUserPrompt {
    public:
        explicit PromptProxy(CMainFrame& frame)
            : m_frame(frame)
        {
        }
        MsgResult MessageBox(const QString& text, const QString& caption, MsgButtons buttons,
            MsgIcon icon) override
        {
            return m_frame.m_prompt->MessageBox(text, caption, buttons, icon);
        }
        void Beep() override { m_frame.m_prompt->Beep(); }

    private:
        CMainFrame& m_frame;
    } m_promptProxy { *this };

    COmbrelDoc* m_doc = nullptr;
    COmbrelView* m_view = nullptr;
    CHotkeyBar* m_hotkeyBar = nullptr;
    CInputBar* m_inputBar = nullptr;
    std::unique_ptr<CInputLine> m_input;
    std::unique_ptr<CHotkeys> m_hotkeys;
    std::unique_ptr<CFileTransfer> m_files;
    std::unique_ptr<FrameScriptHost> m_scriptHost;
    std::unique_ptr<FrameVarionHost> m_varionHost;
    std::unique_ptr<COmbScript> m_script;
    int m_scriptTimer = 0; ///< Qt's id of timer 5556, 0 = none
    std::uint32_t m_scriptTimerId = 0;
    QToolBar* m_toolBar = nullptr;
    QSystemTrayIcon* m_tray = nullptr; ///< exists between a minimise to the tray and the restore
    QMenu* m_recentMenu = nullptr;
    QLabel* m_datePane = nullptr;
    QLabel* m_timePane = nullptr;
    QLabel* m_portPane = nullptr;
    std::map<int, QAction*> m_actions;
    std::array<std::string, 12> m_hotkeyCaptions;

    CSerialChannel m_serial;
    CNetChannel m_net;
    CUsbChannel m_usb;
    std::unique_ptr<CWaitConnectDlg> m_serverWait; ///< the wait for a network peer, while it shows
    std::unique_ptr<FrameKnxHost> m_knxHost;
    knxmbus::CKnxMbusGatewayDlg* m_gatewayDlg = nullptr; ///< the open gateway tool, listening

    int m_fontSize;
    std::string m_inputRaw; ///< the bytes last put into the input line by the program
    QString m_inputRawShown; ///< how the edit shows them
    bool m_inputRawValid = false;
    std::atomic<bool> m_channelEventPending { false }; ///< a channel-data event is on its way
    bool m_running = false;
    bool m_verbose = false;
    bool m_destroyed = false;
    int m_mainTimer = 0; // 500 ms: indicators and send progress
    int m_clockTimer = 0; // 30 s: date and time panes
};

} // namespace ombrel
