#pragma once

#include "Object.h"
#include "script/ScriptEngine.h"

#include <memory>

namespace ombrel::vbs {

/// An object of the application (the "OmbScript" item, objects from CreateObject) seen from
/// the script: members are forwarded by name, values converted at the boundary.
class HostObject : public Object {
public:
    explicit HostObject(std::shared_ptr<IScriptObject> host)
        : m_host(std::move(host))
    { }

    std::string TypeName() const override { return "Object"; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;
    bool Enumerate(Interpreter& in, std::vector<Value>& items) override;
    const std::shared_ptr<IScriptObject>& Host() const { return m_host; }

private:
    std::shared_ptr<IScriptObject> m_host;
};

/// The reverse: a script object handed to the application (only members by name).
class ScriptObjectForHost : public IScriptObject {
public:
    ScriptObjectForHost(Interpreter& in, std::shared_ptr<Object> object);
    bool HasMethod(std::string_view name) const override;
    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override;
    bool SetProperty(std::string_view name, const ScriptValue& value) override;
    const std::shared_ptr<Object>& Inner() const { return m_object; }

private:
    Interpreter* m_in;
    std::shared_ptr<bool> m_alive;
    std::shared_ptr<Object> m_object;
};

} // namespace ombrel::vbs
