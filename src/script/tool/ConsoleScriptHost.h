#pragma once

#include <cstdio>
#include <map>
#include <memory>

#include <QObject>

#include "platform/UserPrompt.h"
#include "script/IScriptHost.h"

class QTimer;

namespace ombrel {

class COmbScript;

/// The terminal of the command-line script runner: what the script sends goes to standard
/// output, what it displays (and every message box) to standard error; timers are Qt timers.
class ConsoleScriptHost : public QObject, public IScriptHost, public IUserPrompt {
    Q_OBJECT
public:
    ConsoleScriptHost(bool hexMode, std::FILE* sendOut, std::FILE* displayOut);
    ~ConsoleScriptHost() override;

    /// The script whose OnTimer the timers call; may be null.
    void SetScript(COmbScript* script) { m_script = script; }
    /// After this, sends are dropped, as on a closed channel.
    void CloseChannel() { m_channelOpen = false; }

    bool IsTerminalRunning() const override { return true; }
    bool IsHexMode() const override { return m_hexMode; }
    std::string ApplySendMapping(const std::string& text) override { return text; }
    void SendInputContent(const std::string& content) override;
    void DisplayText(const std::string& text, int colour, bool received) override;
    void ClearDisplay() override { }
    void Beep(std::int32_t frequency, std::uint32_t durationMs) override;
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs) override;
    void KillTimer(std::uint32_t id) override;
    void WaitAfterStop(int) override { }

    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    void Beep() override { }

private:
    bool m_hexMode;
    std::FILE* m_sendOut;
    std::FILE* m_displayOut;
    bool m_channelOpen = true;
    COmbScript* m_script = nullptr;
    std::map<std::uint32_t, std::unique_ptr<QTimer>> m_timers;
};

} // namespace ombrel
