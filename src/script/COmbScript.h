#pragma once

#include <atomic>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CActiveScriptHost.h"

namespace ombrel {

class IScriptHost;

/// The "OmbScript" object a script sees: ten methods to send, display, beep, time, download and
/// create objects, callable as OmbScript.Name(...) and as global functions, and six events
/// (OnStart, OnStop, OnStringData, OnByteData, OnFunctionKey, OnScriptTimer). One instance per
/// terminal-mode run with a script; see IScriptHost.h for where SessionScript fires the events.
///
/// String arguments arrive as Windows-1252 text ending at their first NUL; numbers, booleans
/// and numeric strings are coerced as the automation types are. Terminal conditions (not
/// running, no view, a failed download) never raise errors into the script.
class COmbScript final : public CActiveScriptHost {
public:
    static constexpr std::uint32_t SCRIPT_TIMER_ID = 5556;

    COmbScript(IScriptHost& host, IUserPrompt& prompt);
    ~COmbScript() override;

    // The methods, as the script calls them.
    std::shared_ptr<IScriptObject> CreateActiveX(std::string_view progId);
    void Display(const std::string& message);
    std::int16_t SendData(const std::string& data);
    void DebugStr(const std::string& text);
    void Beep(std::int32_t frequency, std::int32_t durationMs);
    bool StartScriptTimer(std::int32_t intervalMs);
    void StopScriptTimer();
    void ClearDisplay();
    /// Runs the download on a thread of its own while the UI thread waits with the window
    /// painting; it ends within the script time limit (or lTimeout when longer), at 64 MB, and
    /// at once when the program closes or Interrupt is called.
    std::string LoadWebfile(const std::string& url, std::int32_t timeoutMs);
    /// Ends the running script code and a running download (any thread).
    void Interrupt();
    std::int16_t SendByteData(std::int32_t data);
    /// The terminal behind the script (the modem-line and BREAK methods go straight to it).
    IScriptHost& Host() { return m_host; }

    /// The common send step of SendData (hex = false) and SendByteData (hex = true).
    void ScriptSendText(const std::string& text, bool hex);
    /// Stops the script timer if it runs (StopScriptTimer, UnloadScript, destruction).
    void KillScriptTimer();
    bool IsScriptTimerRunning() const { return m_scriptTimerId != 0; }

    // Events; each returns false when the handler raised an error (already reported).
    bool FireOnStart();
    bool FireOnStop();
    /// The block as received; the text handed to the script ends at its first NUL.
    bool FireOnStringData(std::string_view block);
    /// A count and an array of the bytes; an empty block fires nothing.
    bool FireOnByteData(const std::uint8_t* bytes, std::size_t count);
    bool FireOnFunctionKey(int key);
    /// A tick of the host's timer: fires OnScriptTimer when `timerId` is the script timer.
    bool OnTimer(std::uint32_t timerId);

    // IScriptObject
    bool HasMethod(std::string_view name) const override;
    std::vector<std::string> MethodNames() const override;
    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override;

private:
    IScriptHost& m_host;
    std::uint32_t m_scriptTimerId = 0;
    std::atomic<bool> m_abortDownload { false };
};

} // namespace ombrel
