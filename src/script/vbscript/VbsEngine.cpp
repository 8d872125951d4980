/*
 * Connects the host to the interpreter: it runs script text, calls event handlers and passes
 * failures to the sink. Both ways into the script run inside Guarded, which turns an error or a
 * C++ exception into one report and a false result. Once Close has set m_closed, texts are
 * refused, events do nothing and errors are no longer reported.
 */
#include "VbsEngine.h"
#include "platform/AsciiText.h"

#include <cctype>
#include <exception>
#include <new>

namespace ombrel::vbs {

namespace {

// Item "Button" and event "Click" give "button_click", the lower-case form in which procedures are
// looked up.
std::string HandlerName(std::string_view item, std::string_view event)
{
    std::string name;
    name.reserve(item.size() + event.size() + 1);
    for (char c : item)
        name += static_cast<char>(AsciiLowerChar(c));
    name += '_';
    for (char c : event)
        name += static_cast<char>(AsciiLowerChar(c));
    return name;
}

} // namespace

VbsEngine::VbsEngine()
    : m_interp(std::make_unique<Interpreter>())
{
    m_interp->SetTimeLimit(10000);
}

VbsEngine::~VbsEngine()
{
    Close();
}

void VbsEngine::AddNamedItem(
    const std::string& name, std::shared_ptr<IScriptObject> object, bool globalMembers)
{
    if (!m_closed)
        m_interp->AddNamedItem(name, std::move(object), globalMembers);
}

void VbsEngine::Report(const RuntimeError& error)
{
    // A handler that closed the engine (the terminal stopped under it) ends silently.
    if (!m_sink || m_closed)
        return;
    ScriptError e;
    e.description = error.description;
    e.source = error.source;
    e.line = error.line;
    // The script's own number is kept beside the scode. Error 13 gets the scode 0x800A000D, while
    // vbObjectError + 1 is taken over bit for bit as 0x80040001.
    e.errorNumber = error.number;
    // Numbers raised from vbObjectError upwards are already full HRESULTs.
    if (error.scode != 0)
        e.scode = error.scode;
    else if (error.number < 0 || error.number > 0xFFFF)
        e.scode = static_cast<std::uint32_t>(error.number);
    else
        e.scode = 0x800A0000u | static_cast<std::uint32_t>(error.number);
    m_sink->OnScriptError(e);
}

template <typename F> bool VbsEngine::Guarded(F&& body)
{
    // Taken before the body runs, so that after an exception the interpreter can be brought back
    // to this depth, also when the call is nested in a running script.
    const std::size_t frames = m_interp->FrameCount();
    RuntimeError failure;
    try {
        if (body())
            return true;
        failure = m_interp->LastError();
    } catch (const std::bad_alloc&) {
        m_interp->RecoverFrames(frames);
        failure.number = 7;
    } catch (const std::exception&) {
        m_interp->RecoverFrames(frames);
        failure.number = 51;
    }
    // An exception leaves only a number, so the text, source and line are filled in here; errors
    // that carry a description keep theirs.
    if (failure.description.empty()) {
        failure.description = ErrorDescription(failure.number);
        failure.source = kRuntimeSource;
        failure.line = m_interp->CurrentLine();
    }
    Report(failure);
    return false;
}

bool VbsEngine::ParseScriptText(std::string_view code)
{
    if (m_closed)
        return false;
    return Guarded([&] { return m_interp->RunText(code); });
}

bool VbsEngine::HasEventHandler(std::string_view item, std::string_view event) const
{
    return !m_closed && m_interp->HasProcedure(HandlerName(item, event));
}

bool VbsEngine::FireEvent(
    std::string_view item, std::string_view event, const std::vector<ScriptValue>& args)
{
    // An event without a handler, or after closing, counts as success; false means that the
    // handler failed.
    if (m_closed)
        return true;
    const std::string name = HandlerName(item, event);
    if (!m_interp->HasProcedure(name))
        return true;
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ScriptValue& a : args)
        values.push_back(Interpreter::FromHost(a));
    Value ignored;
    return Guarded([&] { return m_interp->CallGlobal(name, values, ignored); });
}

// Also called by the destructor, so exceptions from the terminators must not escape. The globals
// go first, while the engine still counts as open, and a later call does nothing.
void VbsEngine::Close()
{
    if (m_closed)
        return;
    try {
        m_interp->ReleaseGlobals();
    } catch (const std::exception&) {
        // A terminator that ran out of memory: the script ends all the same.
    }
    m_closed = true;
    m_interp->Shutdown();
}

} // namespace ombrel::vbs

namespace ombrel {

std::unique_ptr<ScriptEngine> CreateVbsEngine()
{
    return std::make_unique<vbs::VbsEngine>();
}

} // namespace ombrel
