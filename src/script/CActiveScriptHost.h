#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptEngine.h"

namespace ombrel {

class IUserPrompt;

/// The engine-neutral script host: creates an engine from a ProgID, offers it the script object
/// as the named item "OmbScript" (visible, an event source, with global members), feeds it the
/// script text, shows its error reports and releases it again. COmbScript derives from it and is
/// the object the item stands for; this base has no methods of its own.
///
/// Registered ProgIDs (compared without regard to case, as ProgIDs are): "JavaScript" and
/// "JScript", and "VBScript" when the VBScript interpreter is built in.
class CActiveScriptHost : public IScriptObject, private IScriptErrorSink {
public:
    static constexpr std::string_view kItemName = "OmbScript";

    explicit CActiveScriptHost(IUserPrompt& prompt);
    ~CActiveScriptHost() override;
    CActiveScriptHost(const CActiveScriptHost&) = delete;
    CActiveScriptHost& operator=(const CActiveScriptHost&) = delete;

    /// Releases any engine, then creates the one `progId` names and adds the named item.
    /// False, without a message, when the ProgID is not registered.
    [[nodiscard]] bool CreateScriptEngine(std::string_view progId);
    /// Parses the whole script and runs its global code; handlers are connected afterwards.
    /// False at once when no engine is loaded, and when the engine refused the script (after
    /// its error report was shown). The engine stays loaded either way.
    [[nodiscard]] bool RunScriptText(std::string_view text);
    void ReleaseScriptEngine();
    /// Any thread: ends the script code that runs now with an "interrupted" error (the program
    /// is ending); nothing when none runs.
    void Interrupt();
    bool IsEngineLoaded() const { return m_engine != nullptr; }

    /// One of the built-in automation objects (CreateActiveX); null after the messages "bad
    /// progid" (unknown ProgID) or "create failed".
    std::shared_ptr<IScriptObject> CreateAutomationObject(std::string_view progId);

    /// Fires an event of the named item. False when the handler raised an error (already
    /// reported); no engine or no handler does nothing.
    bool FireEvent(std::string_view event, const std::vector<ScriptValue>& args = {});

    /// Longest run of one entry into script code, handed to every engine this host creates;
    /// 0 = unlimited.
    void SetTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    int TimeLimit() const { return m_timeLimitMs; }
    void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

    /// "%s\nSrc: %s\nLine:%d Error:%d Scode:%x" with the description, the source, the line as
    /// the platform's engines count it (from 0, the text being handed over with starting line
    /// 0), the error number (16 bits) and the code in lower-case hexadecimal.
    /// With a script file, a last line "Script: FILE:LINE" (the line counted from 1, as an
    /// editor counts it) tells which file the report is about.
    static std::string FormatErrorReport(
        const ScriptError& error, const std::string& scriptFile = {});
    /// The file the script text came from, named in error reports.
    void SetScriptFile(std::string path) { m_scriptFile = std::move(path); }

    // IScriptObject: the host itself has no methods.
    bool HasMethod(std::string_view name) const override;
    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override;

    /// Error reports shown so far (compile and run-time errors, interruptions).
    int ErrorsReported() const { return m_errorsReported; }

protected:
    IUserPrompt& Prompt() const { return m_prompt; }

private:
    void OnScriptError(const ScriptError& error) override;

    IUserPrompt& m_prompt;
    std::unique_ptr<ScriptEngine> m_engine;
    std::mutex m_engineMutex; ///< the UI thread changes m_engine under it; Interrupt reads it
    std::string m_scriptFile;
    int m_timeLimitMs = 10000;
    std::size_t m_memoryLimit = std::size_t { 512 } << 20;
    int m_errorsReported = 0;
};

/// Makes the engine a ProgID names; null when the ProgID is not registered.
std::unique_ptr<ScriptEngine> CreateEngineForProgId(std::string_view progId);

} // namespace ombrel
