#pragma once

#include "gateways/knxmbus/IKnxMbusHost.h"
#include "gateways/varion/IVarionHost.h"
#include "script/IScriptHost.h"

namespace ombrel {

class CMainFrame;

/// The script object's view of the terminal.
class FrameScriptHost : public IScriptHost {
public:
    explicit FrameScriptHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }
    bool IsTerminalRunning() const override;
    bool IsHexMode() const override;
    std::string ApplySendMapping(const std::string& text) override;
    void SetHexInputData(const std::vector<std::uint8_t>& bytes) override;
    void SetInputLineText(const std::string& text) override;
    void SendInputLine() override;
    void DisplayText(const std::string& text, int colour, bool received) override;
    void ClearDisplay() override;
    void Beep(std::int32_t frequency, std::uint32_t durationMs) override;
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs) override;
    void KillTimer(std::uint32_t id) override;
    void WaitAfterStop(int milliseconds) override;

private:
    CMainFrame& m_frame;
};

/// The bus ASCII gateway tool's view of the terminal.
class FrameVarionHost : public IVarionHost {
public:
    explicit FrameVarionHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }
    int ConnectionKind() const override;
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
    {
    }
    int ChannelKind() const override;
    bool IsTerminalRunning() const override;
    int WriteSerial(const std::string& bytes) override;
    void DisplayText(const std::string& bytes, int colour, bool received) override;
    IUserPrompt& Prompt() override;

private:
    CMainFrame& m_frame;
};

/// Waits on the UI thread while windows keep painting; user input waits until afterwards.
void WaitKeepingUiPainted(int milliseconds);

} // namespace ombrel
