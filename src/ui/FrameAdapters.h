#pragma once

#include "app/ITerminalUi.h"
#include "gateways/knxmbus/IKnxMbusHost.h"
#include "gateways/varion/IVarionHost.h"

#include <memory>
#include <string>

namespace ombrel {

class CMainFrame;
class CWaitConnectDlg;

/// The terminal session's view of the window.
class FrameTerminalUi : public ITerminalUi {
public:
    explicit FrameTerminalUi(CMainFrame& frame);
    ~FrameTerminalUi() override;

    void PrepareStart() override;
    void RunningChanged(bool running) override;
    void StatusChanged() override;
    bool HasDisplay() const override;
    void ShowBlock(std::string_view bytes) override;
    void EndReceivedRun() override;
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
    std::unique_ptr<CWaitConnectDlg> m_serverWait; ///< the wait for a network peer, while it shows
};

/// The bus ASCII gateway tool's view of the terminal.
class FrameVarionHost : public IVarionHost {
public:
    explicit FrameVarionHost(CMainFrame& frame)
        : m_frame(frame)
    { }
    ConnectionKind ChannelKind() const override;
    bool IsTerminalRunning() const override;
    int Write(const std::string& bytes) override;
    void EchoSent(const std::string& bytes) override;
    void StartSendProgress(int chunks) override;
    void WaitKeepingUiPainted(int milliseconds) override;
    std::string SettingsFilePath() const override;

private:
    CMainFrame& m_frame;
};

/// The KNX M-Bus gateway tool's view of the terminal.
class FrameKnxHost : public knxmbus::IKnxMbusHost {
public:
    explicit FrameKnxHost(CMainFrame& frame)
        : m_frame(frame)
    { }
    ConnectionKind ChannelKind() const override;
    bool IsTerminalRunning() const override;
    int WriteSerial(const std::string& bytes) override;
    void DisplayText(const std::string& bytes, int colour, bool received) override;
    IUserPrompt& Prompt() override;

private:
    CMainFrame& m_frame;
};

} // namespace ombrel
