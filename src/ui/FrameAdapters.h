/*
 * Declares the adapters that let the terminal session and the gateway tools work with the main
 * window through narrow interfaces, without knowing its classes. FrameTerminalUi reaches
 * everything through the frame at the time of each call, while the two gateway hosts are given the
 * session, settings and view directly. All of them keep plain references, so the objects handed to
 * the constructors must outlive the adapter. Forward declarations suffice here because the members
 * are references or a unique_ptr.
 */
#pragma once

#include "app/ITerminalUi.h"
#include "gateways/knxmbus/IKnxMbusHost.h"
#include "gateways/varion/IVarionHost.h"

#include <memory>
#include <string>

namespace ombrel {

class CFileTransfer;
class CMainFrame;
class COmbrelView;
class CWaitConnectDlg;
class TerminalSession;
struct SettingsRecord;

/// The terminal session's view of the window.
class FrameTerminalUi : public ITerminalUi {
public:
    explicit FrameTerminalUi(CMainFrame& frame);
    // Defined in the source file, where CWaitConnectDlg is complete; unique_ptr cannot delete a
    // type that is only forward declared.
    ~FrameTerminalUi() override;

    void PrepareStart() override;
    void RunningChanged(bool running) override;
    void StatusChanged() override;
    bool HasDisplay() const override;
    void ShowBlock(std::string_view bytes) override;
    void ShowBlocks(std::string_view bytes, const std::vector<std::uint32_t>& sizes) override;
    void EndReceivedRun() override;
    void WriteLog() override;
    void ShowReceiveActivity() override;
    void BeginServerWait(int socketType) override;
    void EndServerWait() override;
    bool IsHexMode() const override;
    void DisplayText(const std::string& text, int colour, bool received) override;
    void ClearDisplay() override;
    void ConnectionStateChanged(const std::string& lostText) override;
    void ShowConnectionNote(const std::string& text) override;

private:
    CMainFrame& m_frame;
    // Null except between BeginServerWait and EndServerWait.
    std::unique_ptr<CWaitConnectDlg> m_serverWait; ///< the wait for a network peer, while it shows
};

/// The bus ASCII gateway tool's view of the terminal.
class FrameVarionHost : public IVarionHost {
public:
    FrameVarionHost(TerminalSession& session, const SettingsRecord& settings, COmbrelView& view,
        CFileTransfer& files)
        : m_session(session)
        , m_settings(settings)
        , m_view(view)
        , m_files(files)
    { }
    ConnectionKind ChannelKind() const override;
    bool IsTerminalRunning() const override;
    int Write(const std::string& bytes) override;
    void EchoSent(const std::string& bytes) override;
    void StartSendProgress(int chunks) override;
    void WaitKeepingUiPainted(int milliseconds) override;
    std::string SettingsFilePath() const override;

private:
    TerminalSession& m_session;
    // Read afresh by ChannelKind and SettingsFilePath, so the host follows changes to the record
    // without being told.
    const SettingsRecord& m_settings;
    COmbrelView& m_view;
    CFileTransfer& m_files;
};

/// The KNX M-Bus gateway tool's view of the terminal.
class FrameKnxHost : public knxmbus::IKnxMbusHost {
public:
    FrameKnxHost(TerminalSession& session, const SettingsRecord& settings, COmbrelView& view,
        IUserPrompt& prompt)
        : m_session(session)
        , m_settings(settings)
        , m_view(view)
        , m_prompt(prompt)
    { }
    ConnectionKind ChannelKind() const override;
    bool IsTerminalRunning() const override;
    int WriteSerial(const std::string& bytes) override;
    void DisplayText(const std::string& bytes, int colour, bool received) override;
    // Hands out the prompt given to the constructor; ownership stays with the caller.
    IUserPrompt& Prompt() override { return m_prompt; }

private:
    TerminalSession& m_session;
    const SettingsRecord& m_settings;
    COmbrelView& m_view;
    IUserPrompt& m_prompt;
};

} // namespace ombrel
