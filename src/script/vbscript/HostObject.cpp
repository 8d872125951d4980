/*
 * Carries calls across the border between script and host in both directions. HostObject lets a
 * script use a host object: arguments go through ToHost, the result through FromHost, and a host
 * failure becomes a RuntimeError. ScriptObjectForHost does the reverse and first checks that the
 * interpreter still exists, since the host may keep the object longer than the interpreter lives.
 */
#include "HostObject.h"
#include "platform/AsciiText.h"

#include "Interpreter.h"

#include <cctype>
#include <chrono>

namespace ombrel::vbs {

bool HostObject::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
        if (args.size() != 1)
            return in.Raise(err::WrongArgumentCount);
        ScriptValue v;
        if (!in.ToHost(args.back(), v))
            return in.Raise(err::TypeMismatch);
        const auto started = std::chrono::steady_clock::now();
        const bool set = m_host->SetProperty(name, v);
        // Time spent in the host is taken off the script's account, and this happens before the
        // outcome is checked, so failed calls are excluded too.
        in.ExcludeHostTime(std::chrono::steady_clock::now() - started);
        if (!set)
            return in.Raise(err::NoSuchMember,
                std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
        return true;
    }
    // An empty name means the default member and goes to the host without the check.
    if (!name.empty() && !m_host->HasMethod(name))
        return in.Raise(err::NoSuchMember,
            std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
    // All arguments are converted before the host is called, so one that cannot be converted stops
    // the call before it has any effect.
    std::vector<ScriptValue> hostArgs(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!in.ToHost(args[k], hostArgs[k]))
            return in.Raise(err::TypeMismatch);
    }
    ScriptValue out;
    ScriptError error;
    const auto started = std::chrono::steady_clock::now();
    const bool ok = m_host->Invoke(name, hostArgs, out, error);
    in.ExcludeHostTime(std::chrono::steady_clock::now() - started);
    if (!ok) {
        RuntimeError e;
        // A host that fails without giving a number is reported as 438, NoSuchMember.
        e.number = error.errorNumber != 0 ? error.errorNumber : 438;
        e.description = !error.description.empty() ? error.description : ErrorDescription(e.number);
        e.source = !error.source.empty() ? error.source : kRuntimeSource;
        return in.RaiseFrom(e);
    }
    result = Interpreter::FromHost(out);
    return true;
}

ScriptObjectForHost::ScriptObjectForHost(Interpreter& in, std::shared_ptr<Object> object)
    : m_in(&in)
    , m_alive(in.AliveToken())
    , m_object(std::move(object))
{ }

bool ScriptObjectForHost::HasMethod(std::string_view) const
{
    // Says yes to every name while the interpreter lives; an unknown member shows up only as an
    // error from Invoke.
    return m_alive && *m_alive;
}

bool HostObject::Enumerate(Interpreter& in, std::vector<Value>& items)
{
    std::vector<ScriptValue> hostItems;
    if (!m_host || !m_host->Enumerate(hostItems))
        return in.Raise(err::NotACollection);
    items.reserve(hostItems.size());
    for (const ScriptValue& v : hostItems)
        items.push_back(Interpreter::FromHost(v));
    return true;
}

bool ScriptObjectForHost::Invoke(std::string_view name, const std::vector<ScriptValue>& args,
    ScriptValue& result, ScriptError& error)
{
    // The order matters: m_in is a plain pointer that may outlive its target, so the shared token
    // must be tested before m_in is used.
    if (!m_alive || !*m_alive || !m_in->IsAlive()) {
        error.errorNumber = 424;
        error.description = ErrorDescription(err::ObjectRequired);
        return false;
    }
    std::vector<Value> values;
    for (const ScriptValue& a : args)
        values.push_back(Interpreter::FromHost(a));
    Value out;
    // Names are folded because script objects such as Dictionary compare them with lower-case
    // literals.
    if (!m_object->Invoke(*m_in, AsciiLower(name), values, InvokeKind::Get, out)) {
        const RuntimeError& e = m_in->LastError();
        error.errorNumber = e.number;
        error.description = e.description;
        error.source = e.source;
        error.line = e.line;
        // Rebuilds the full code from the low 16 bits: 438 gives 0x800A01B6.
        error.scode = 0x800A0000u | static_cast<std::uint32_t>(e.number & 0xFFFF);
        return false;
    }
    return m_in->ToHost(out, result);
}

bool ScriptObjectForHost::SetProperty(std::string_view name, const ScriptValue& value)
{
    if (!m_alive || !*m_alive || !m_in->IsAlive())
        return false;
    // The new value is the only argument, which is where a Let expects it: last in the list.
    std::vector<Value> values { Interpreter::FromHost(value) };
    Value ignored;
    return m_object->Invoke(*m_in, AsciiLower(name), values, InvokeKind::Let, ignored);
}

} // namespace ombrel::vbs
