#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

class IScriptObject;

/// A value crossing the boundary between a script engine and the host. Strings are byte strings
/// (Windows-1252, one byte per character), as the terminal handles them.
struct ScriptValue {
    enum class Type { Empty, Null, Bool, Int, Double, String, Array, Object };

    /// For Int: the subtype an engine with typed variants gives it (VBScript's Long, Byte);
    /// Auto takes the smallest that holds the value.
    enum class IntKind : std::uint8_t { Auto, Long, Byte };

    Type type = Type::Empty;
    IntKind intKind = IntKind::Auto;
    bool boolValue = false;
    std::int32_t intValue = 0;
    double doubleValue = 0.0;
    std::string stringValue;
    std::vector<ScriptValue> arrayValue; ///< one-dimensional, index 0 first
    std::shared_ptr<IScriptObject> objectValue; ///< null with Type::Object is Nothing / null

    static ScriptValue Empty() { return {}; }
    static ScriptValue FromBool(bool b)
    {
        ScriptValue v;
        v.type = Type::Bool;
        v.boolValue = b;
        return v;
    }
    static ScriptValue FromInt(std::int32_t i)
    {
        ScriptValue v;
        v.type = Type::Int;
        v.intValue = i;
        return v;
    }
    static ScriptValue FromLong(std::int32_t i)
    {
        ScriptValue v = FromInt(i);
        v.intKind = IntKind::Long;
        return v;
    }
    static ScriptValue FromByte(std::uint8_t b)
    {
        ScriptValue v = FromInt(b);
        v.intKind = IntKind::Byte;
        return v;
    }
    static ScriptValue FromDouble(double d)
    {
        ScriptValue v;
        v.type = Type::Double;
        v.doubleValue = d;
        return v;
    }
    static ScriptValue FromString(std::string s)
    {
        ScriptValue v;
        v.type = Type::String;
        v.stringValue = std::move(s);
        return v;
    }
    static ScriptValue FromArray(std::vector<ScriptValue> a)
    {
        ScriptValue v;
        v.type = Type::Array;
        v.arrayValue = std::move(a);
        return v;
    }
    static ScriptValue FromObject(std::shared_ptr<IScriptObject> o)
    {
        ScriptValue v;
        v.type = Type::Object;
        v.objectValue = std::move(o);
        return v;
    }
};

/// An error as the engines report it; shown as "%s\nSrc: %s\nLine:%d Error:%d Scode:%x".
struct ScriptError {
    std::string description;
    std::string source;
    int line = 0; ///< 1-based; 0 when unknown
    int errorNumber = 0; ///< the engine's error number (e.g. 13 type mismatch)
    std::uint32_t scode = 0; ///< HRESULT-style code, e.g. 0x800A000D
};

/// An automation object that scripts can call: the "OmbScript" item, or an object made by
/// CreateActiveX. Names are matched without regard to letter case.
class IScriptObject {
public:
    virtual ~IScriptObject() = default;
    virtual bool HasMethod(std::string_view name) const = 0;
    /// Calls a method (or reads a property when args is empty and the name is a property).
    /// Returns false with `error` filled when the call fails (unknown name, bad arguments).
    virtual bool Invoke(std::string_view name, const std::vector<ScriptValue>& args,
        ScriptValue& result, ScriptError& error)
        = 0;
    /// Writes a property; false when the object has no such property.
    virtual bool SetProperty(std::string_view /*name*/, const ScriptValue& /*value*/)
    {
        return false;
    }
    /// The method names, for engines that must create global functions for a named item added
    /// with global members ahead of time (JavaScript). Empty when not known.
    virtual std::vector<std::string> MethodNames() const { return {}; }
    /// The elements a For Each over the object visits; false when it is no collection.
    virtual bool Enumerate(std::vector<ScriptValue>& /*items*/) { return false; }
};

/// Receives every error an engine raises: while parsing, while running global code, and later
/// in event handlers.
class IScriptErrorSink {
public:
    virtual ~IScriptErrorSink() = default;
    virtual void OnScriptError(const ScriptError& error) = 0;
};

/// The contract both script engines (JavaScript on QJSEngine, our VBScript interpreter) implement.
class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    virtual void SetErrorSink(IScriptErrorSink* sink) = 0;

    /// Makes `object` reachable as `name`; with `globalMembers` its methods are also callable as
    /// global functions. Call before ParseScriptText.
    virtual void AddNamedItem(
        const std::string& name, std::shared_ptr<IScriptObject> object, bool globalMembers)
        = 0;

    /// Parses `code` and runs its global code. False (after reporting to the sink) on a syntax
    /// error or a run-time error in the global code.
    virtual bool ParseScriptText(std::string_view code) = 0;

    /// True when the script defines a handler for `event` of the named item
    /// (VBScript: Sub Item_Event; JavaScript: function Item::Event or function Item_Event).
    virtual bool HasEventHandler(std::string_view item, std::string_view event) const = 0;

    /// Calls the handler of `event` with `args`; a missing handler does nothing and returns true.
    /// False (after reporting to the sink) when the handler raised an error.
    virtual bool FireEvent(
        std::string_view item, std::string_view event, const std::vector<ScriptValue>& args)
        = 0;

    /// Releases the script: no handler runs after this.
    virtual void Close() = 0;

    /// Longest time one entry into script code (global code, one handler) may run before the
    /// engine interrupts it and reports an error; 0 = no limit. Time spent in calls to host
    /// objects does not count. Engines that cannot interrupt ignore it.
    virtual void SetTimeLimit(int /*milliseconds*/) { }
    /// Ends running script code as soon as the engine can, with an "interrupted" error (the
    /// program is ending while a handler still runs). Safe from any thread; engines that cannot
    /// interrupt ignore it.
    virtual void Interrupt() { }
    /// Most memory the script's values may hold, in bytes; 0 = no limit. Beyond it the
    /// script ends with an "Out of memory" error. Engines that cannot count ignore it.
    virtual void SetMemoryLimit(std::size_t /*bytes*/) { }
};

} // namespace ombrel
