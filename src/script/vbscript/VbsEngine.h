#pragma once

#include "Interpreter.h"
#include "script/ScriptEngine.h"

#include <memory>

namespace ombrel::vbs {

/// The VBScript engine behind the script engine contract. Event handlers are global Subs
/// named Item_Event (Sub OmbScript_OnStringData(s)); the methods of a named item added with
/// global members are callable as plain names and as Item.Method.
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
    template <typename F>
    bool Guarded(F&& body);

    std::unique_ptr<Interpreter> m_interp;
    IScriptErrorSink* m_sink = nullptr;
    bool m_closed = false;
};

} // namespace ombrel::vbs

namespace ombrel {
/// Creates the engine registered under the ProgID "VBScript".
std::unique_ptr<ScriptEngine> CreateVbsEngine();
}
