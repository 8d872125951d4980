/*
 * Builds a script engine from a ProgID, ties it to this object and the user prompt, and carries
 * script text, events and errors between them. CreateScriptEngine sets up the error sink, limits,
 * hooks and named item on a local engine and stores it in m_engine last, so RunScriptText and
 * FireEvent meet only a finished one. Errors come back through OnScriptError, which formats and
 * shows them. Changes of m_engine happen under m_engineMutex because Interrupt may come from
 * another thread; the other methods read it without the lock and belong on the UI thread.
 */
#include "CActiveScriptHost.h"

#include <cstdio>

#include <QCoreApplication>

#include "BuiltinObjects.h"
#include "Cp1252.h"
#include "JsEngine.h"
#include "platform/AsciiText.h"
#include "platform/UserPrompt.h"

#include "script/vbscript/VbsEngine.h"

namespace ombrel {

namespace {

bool SameProgId(std::string_view a, std::string_view b)
{
    return AsciiEqualNoCase(a, b);
}

// Fixed English texts in both languages; the German catalogue repeats them unchanged.
QString FixedText(const char* text)
{
    return QCoreApplication::translate("CActiveScriptHost", text);
}

} // namespace

std::unique_ptr<ScriptEngine> CreateEngineForProgId(std::string_view progId)
{
    if (SameProgId(progId, "JavaScript") || SameProgId(progId, "JScript"))
        return CreateJsEngine();
    if (SameProgId(progId, "VBScript"))
        return CreateVbsEngine();
    return nullptr;
}

CActiveScriptHost::CActiveScriptHost(IUserPrompt& prompt)
    : m_prompt(prompt)
{ }

CActiveScriptHost::~CActiveScriptHost()
{
    ReleaseScriptEngine();
}

bool CActiveScriptHost::CreateScriptEngine(std::string_view progId)
{
    // The old engine goes before the ProgID is looked up, so a call with an unknown ProgID leaves
    // the host with no engine at all.
    ReleaseScriptEngine();
    std::unique_ptr<ScriptEngine> engine = CreateEngineForProgId(progId);
    if (!engine)
        return false;
    engine->SetErrorSink(this);
    // Both limits are handed over here once; a later SetTimeLimit or SetMemoryLimit changes only
    // the members and so counts from the next engine on.
    engine->SetTimeLimit(m_timeLimitMs);
    engine->SetMemoryLimit(m_memoryLimit);
    if (auto* vbs = dynamic_cast<vbs::VbsEngine*>(engine.get())) {
        // CreateObject reaches the same built-in objects as CreateActiveX; MsgBox the user.
        vbs::InterpreterHooks hooks;
        hooks.createObject = [](const std::string& id) {
            bool known = false;
            return CreateBuiltinObject(id, known);
        };
        hooks.msgBox = [this](const std::string& text, int buttons, const std::string& title) {
            // The low four bits choose the buttons, the next four the icon: 36 is 0x24, so kind 4
            // shows Yes/No and icon 32 the question mark. Kinds without a case here get a single
            // OK button.
            const int kind = buttons & 0x0F;
            const MsgButtons shown = kind == 1 ? MsgButtons::OkCancel
                : kind == 3                    ? MsgButtons::YesNoCancel
                : kind == 4                    ? MsgButtons::YesNo
                                               : MsgButtons::Ok;
            const int icon = buttons & 0xF0;
            const MsgIcon symbol = icon == 16 ? MsgIcon::Error
                : icon == 32                  ? MsgIcon::Question
                : icon == 48                  ? MsgIcon::Warning
                : icon == 64                  ? MsgIcon::Information
                                              : MsgIcon::None;
            // The numbers returned are VBScript's own vbOK, vbCancel, vbYes and vbNo, which
            // scripts compare against.
            switch (m_prompt.MessageBox(DecodeCp1252(text), DecodeCp1252(title), shown, symbol)) {
            case MsgResult::Ok:
                return 1;
            case MsgResult::Cancel:
                return 2;
            case MsgResult::Yes:
                return 6;
            case MsgResult::No:
                return 7;
            }
            return 1;
        };
        vbs->SetHooks(std::move(hooks));
    }
    // The item is this object itself; the engine never outlives it (ReleaseScriptEngine runs in
    // the destructor), so the pointer it gets does not own.
    std::shared_ptr<IScriptObject> self(std::shared_ptr<IScriptObject>(), this);
    engine->AddNamedItem(std::string(kItemName), self, true);
    // The lock covers only the hand-over. An Interrupt that comes during the set-up above finds no
    // engine and does nothing.
    std::lock_guard lock(m_engineMutex);
    m_engine = std::move(engine);
    return true;
}

bool CActiveScriptHost::RunScriptText(std::string_view text)
{
    if (!m_engine)
        return false;
    return m_engine->ParseScriptText(text);
}

void CActiveScriptHost::ReleaseScriptEngine()
{
    if (!m_engine)
        return;
    // Close first: a handler must not run while the engine is being taken apart.
    std::unique_ptr<ScriptEngine> engine;
    {
        // Only the move is locked. Close then runs with m_engine already null, so an event fired
        // meanwhile does nothing, and an Interrupt neither blocks on the mutex nor reaches the
        // closing engine.
        std::lock_guard lock(m_engineMutex);
        engine = std::move(m_engine);
    }
    engine->Close();
    engine.reset();
}

void CActiveScriptHost::Interrupt()
{
    // Holding the lock during the call keeps the engine alive, since ReleaseScriptEngine cannot
    // take it out and destroy it until this returns.
    std::lock_guard lock(m_engineMutex);
    if (m_engine)
        m_engine->Interrupt();
}

bool CActiveScriptHost::FireEvent(std::string_view event, const std::vector<ScriptValue>& args)
{
    if (!m_engine)
        return true;
    return m_engine->FireEvent(kItemName, event, args);
}

std::shared_ptr<IScriptObject> CActiveScriptHost::CreateAutomationObject(std::string_view progId)
{
    bool known = false;
    std::shared_ptr<IScriptObject> object = CreateBuiltinObject(progId, known);
    if (!known) {
        m_prompt.MessageBox(FixedText("bad progid"), QString(), MsgButtons::Ok, MsgIcon::None);
        return nullptr;
    }
    if (!object)
        m_prompt.MessageBox(FixedText("create failed"), QString(), MsgButtons::Ok, MsgIcon::None);
    return object;
}

std::string CActiveScriptHost::FormatErrorReport(
    const ScriptError& error, const std::string& scriptFile)
{
    const int line = error.line > 0 ? error.line - 1 : 0;
    char numbers[96];
    // The cast to 16 bits keeps the low word, so an error number holding 0x800A01B6 prints as 438.
    std::snprintf(numbers, sizeof numbers, "\nLine:%d Error:%d Scode:%x", line,
        static_cast<int>(static_cast<std::uint16_t>(error.errorNumber)),
        static_cast<unsigned>(error.scode));
    std::string report = error.description + "\nSrc: " + error.source + numbers;
    if (!scriptFile.empty()) {
        report += "\nScript: " + scriptFile;
        if (error.line > 0)
            report += ":" + std::to_string(error.line);
    }
    return report;
}

void CActiveScriptHost::OnScriptError(const ScriptError& error)
{
    ++m_errorsReported;
    m_prompt.MessageBox(DecodeCp1252(FormatErrorReport(error, m_scriptFile)), QString(),
        MsgButtons::Ok, MsgIcon::None);
}

bool CActiveScriptHost::HasMethod(std::string_view) const
{
    return false;
}

bool CActiveScriptHost::Invoke(
    std::string_view, const std::vector<ScriptValue>&, ScriptValue&, ScriptError& error)
{
    // COmbScript::Invoke falls back to this for names missing from its table. 438 is the low word
    // of the scode (0x1B6).
    error.description = "Object doesn't support this property or method";
    error.scode = 0x800A01B6;
    error.errorNumber = 438;
    return false;
}

} // namespace ombrel
