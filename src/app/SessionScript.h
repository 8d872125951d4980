#pragma once

#include "script/IScriptHost.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

class BusyScheduler;
class CHotkeys;
class CInputLine;
class COmbScript;
class CharMapper;
class IModemLines;
class ITerminalUi;
class IUserPrompt;
class ProfileFile;
class TerminalSession;

/// The running set's script: loads it at Start and unloads it at Stop, fires its events as busy
/// steps of the scheduler (what comes meanwhile waits), runs its timer and answers its calls into
/// the terminal (IScriptHost).
class SessionScript : public QObject, public IScriptHost {
    Q_OBJECT
public:
    SessionScript(TerminalSession& session, ITerminalUi& ui, BusyScheduler& scheduler,
        IUserPrompt& prompt, const CharMapper& mapper);
    ~SessionScript() override;

    /// Where the script's SendData and SendByteData go (the input bar's send logic); without it
    /// they send nothing.
    void SetInput(CInputLine* input) { m_input = input; }
    /// Start: runs the set's script when it has one, and lets the hotkeys reach it.
    void Load(const ProfileFile& profile, CHotkeys* hotkeys);
    /// Stop: the timer ends, OnStop, the wait after it, the object goes.
    void Unload(CHotkeys* hotkeys);

    [[nodiscard]] COmbScript* Object() const { return m_script.get(); }
    /// A received block for OnStringData (text form, up to its first NUL) or OnByteData.
    void FireDataEvent(std::string_view bytes, bool hexForm);
    void StopTimer();
    /// Any thread: ends the script code that runs now; nothing when no script object exists.
    void Interrupt();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void FireTimer();

    // IScriptHost
    bool IsTerminalRunning() const override;
    bool IsHexMode() const override;
    std::string ApplySendMapping(const std::string& text) override;
    void SendInputContent(const std::string& content) override;
    void DisplayText(const std::string& text, int colour, bool received) override;
    void ClearDisplay() override;
    void Beep(std::int32_t frequency, std::uint32_t durationMs) override;
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs) override;
    void KillTimer(std::uint32_t id) override;
    void WaitAfterStop(int milliseconds) override;
    void WaitUntil(const std::function<bool()>& finished) override;
    void ScriptObjectMade(COmbScript& script) override;
    void ScriptObjectGone(COmbScript& script) override;
    int GetModemLines() override;
    bool SetModemLine(bool dtr, bool on) override;
    bool SendBreak(int milliseconds) override;
    void PlotValue(const std::string& series, double value) override;

    TerminalSession& m_session;
    ITerminalUi& m_ui;
    BusyScheduler& m_scheduler;
    IUserPrompt& m_prompt;
    const CharMapper& m_mapper;
    CInputLine* m_input = nullptr;
    std::unique_ptr<COmbScript> m_script;
    int m_timer = 0; ///< Qt's id of the script timer (5556), 0 = none
    std::uint32_t m_timerId = 0;
    bool m_tickDeferred = false; ///< a tick waits behind a busy step
    std::mutex m_liveMutex; ///< guards m_live against Interrupt's thread
    COmbScript* m_live = nullptr;
};

} // namespace ombrel
