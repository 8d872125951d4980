#include "VbsEngine.h"

#include <cctype>

namespace ombrel::vbs {

namespace {

std::string HandlerName(std::string_view item, std::string_view event)
{
    std::string name;
    name.reserve(item.size() + event.size() + 1);
    for (char c : item)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name += '_';
    for (char c : event)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

VbsEngine::VbsEngine()
    : m_interp(std::make_unique<Interpreter>())
{
}

VbsEngine::~VbsEngine()
{
    Close();
}

void VbsEngine::AddNamedItem(const std::string& name, std::shared_ptr<IScriptObject> object,
    bool globalMembers)
{
    if (!m_closed)
        m_interp->AddNamedItem(name, std::move(object), globalMembers);
}

void VbsEngine::Report(const RuntimeError& error)
{
    if (!m_sink)
        return;
    ScriptError e;
    e.description = error.description;
    e.source = error.source;
    e.line = error.line;
    e.errorNumber = error.number;
    // Numbers raised from vbObjectError upwards are already full HRESULTs.
    e.scode = (error.number < 0 || error.number > 0xFFFF)
        ? static_cast<std::uint32_t>(error.number)
        : 0x800A0000u | static_cast<std::uint32_t>(error.number);
    m_sink->OnScriptError(e);
}

bool VbsEngine::ParseScriptText(std::string_view code)
{
    if (m_closed)
        return false;
    if (!m_interp->RunText(code)) {
        Report(m_interp->LastError());
        return false;
    }
    return true;
}

bool VbsEngine::HasEventHandler(std::string_view item, std::string_view event) const
{
    return !m_closed && m_interp->HasProcedure(HandlerName(item, event));
}

bool VbsEngine::FireEvent(std::string_view item, std::string_view event,
    const std::vector<ScriptValue>& args)
{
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
    if (!m_interp->CallGlobal(name, values, ignored)) {
        Report(m_interp->LastError());
        return false;
    }
    return true;
}

void VbsEngine::Close()
{
    if (m_closed)
        return;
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
