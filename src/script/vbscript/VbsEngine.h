#pragma once

#include "Interpreter.h"
#include "script/ScriptEngine.h"

#include <memory>

namespace ombrel::vbs {

/// The VBScript engine behind the script engine contract. Event handlers are global Subs
/// named Item_Event (Sub OmbScript_OnStringData(s)); the methods of a named item added with
/// global members are callable as plain names and as Item.Method.
///
/// How the script host uses it (the ProgID "VBScript" maps to CreateVbsEngine()):
///  1. SetErrorSink, then AddNamedItem("OmbScript", scriptObject, true);
///  2. optionally SetHooks: createObject for CreateObject/GetObject (return null for an unknown
///     ProgID: the script gets error 429), msgBox and inputBox for the dialogs;
///  3. ParseScriptText(whole file text) runs the global code; false means an error was reported
///     and the host shows "Error parsing script code!";
///  4. FireEvent("OmbScript", "OnStart"/"OnStop"/"OnStringData"/"OnByteData"/
///     "OnFunctionKey"/"OnScriptTimer", args) from the UI thread; OnByteData takes
///     (Int count, Array of Int bytes);
///  5. Close() before the object goes. Close() may be called from inside a handler (the code
///     still running stops at its next statement, silently); destroying the engine from
///     inside one of its own calls is not allowed.
/// Runaway scripts: SetTimeLimit (10 s by default, host calls not counted) interrupts an entry
/// with "Script interrupted: it ran longer than N ms" (scode 0x80004004), which On Error Resume
/// Next cannot catch; SetStepLimit bounds the statements of one entry (0, the default, means no
/// bound); recursion ends with error 28 at depth 1000 or when about 3 MB of machine stack are
/// in use.
/// Values reach the host as ScriptValue: Integer/Long/Byte as Int, Boolean as Bool,
/// Double/Single/Currency as Double, dates as their display text. A host method that takes a
/// string formats a Double with FormatDouble (Value.h) to match the language's own text.
/// All of it runs on the calling thread; the engine is not thread-safe.
class VbsEngine : public ScriptEngine {
public:
    VbsEngine();
    ~VbsEngine() override;

    void SetErrorSink(IScriptErrorSink* sink) override { m_sink = sink; }
    void AddNamedItem(const std::string& name, std::shared_ptr<IScriptObject> object,
        bool globalMembers) override;
    bool ParseScriptText(std::string_view code) override;
    bool HasEventHandler(std::string_view item, std::string_view event) const override;
    bool FireEvent(std::string_view item, std::string_view event,
        const std::vector<ScriptValue>& args) override;
    void Close() override;
    /// 10 s unless the host says otherwise, as for the JavaScript engine.
    void SetTimeLimit(int milliseconds) override { m_interp->SetTimeLimit(milliseconds); }
    void Interrupt() override { m_interp->RequestInterrupt(); }
    /// 512 MB unless the host says otherwise.
    void SetMemoryLimit(std::size_t bytes) override { m_interp->SetMemoryCeiling(bytes); }

    /// CreateObject, MsgBox and InputBox go through these.
    void SetHooks(InterpreterHooks hooks) { m_interp->SetHooks(std::move(hooks)); }
    /// Guards against runaway scripts: statements per entry (0 = unlimited) and call depth.
    void SetStepLimit(std::uint64_t steps) { m_interp->SetStepLimit(steps); }
    void SetMaxCallDepth(int depth) { m_interp->SetMaxCallDepth(depth); }
    void SetMemoryLimits(std::size_t maxStringLength, std::size_t maxArrayElements)
    {
        m_interp->SetMemoryLimits(maxStringLength, maxArrayElements);
    }

private:
    void Report(const RuntimeError& error);
    /// Runs `body`; an allocation failure or another library exception becomes a script error.
    template <typename F> bool Guarded(F&& body);

    std::unique_ptr<Interpreter> m_interp;
    IScriptErrorSink* m_sink = nullptr;
    bool m_closed = false;
};

} // namespace ombrel::vbs

namespace ombrel {
/// Creates the engine registered under the ProgID "VBScript".
std::unique_ptr<ScriptEngine> CreateVbsEngine();
} // namespace ombrel
