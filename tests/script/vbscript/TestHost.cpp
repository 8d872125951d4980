/*
 * Answers the calls a script makes on its host object and records them in public members that a
 * test reads afterwards. Names are lowered before comparison because VBScript ignores case. Invoke
 * resets the result, then picks the branch for the name and returns false with the error filled in
 * when the call fails. HasMethod keeps a separate list of the same names, so a new method has to
 * be added in both places.
 */
#include "TestHost.h"

#include "script/vbscript/Value.h"

#include <cctype>
#include <cstdio>

namespace ombrel::vbs::test {

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // tolower is undefined for negative values, so the character goes through unsigned char first.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string ToText(const ScriptValue& v)
{
    switch (v.type) {
    case ScriptValue::Type::Empty:
        return "";
    case ScriptValue::Type::Null:
        return "Null";
    case ScriptValue::Type::Bool:
        return v.boolValue ? "True" : "False";
    case ScriptValue::Type::Int:
        return std::to_string(v.intValue);
    case ScriptValue::Type::Double:
        return FormatDouble(v.doubleValue);
    case ScriptValue::Type::String:
        return v.stringValue;
    case ScriptValue::Type::Array:
        return "<array>";
    case ScriptValue::Type::Object:
        // An object value may hold no object; that is VBScript's Nothing.
        return v.objectValue ? "<object>" : "Nothing";
    }
    return "";
}

bool RecorderObject::HasMethod(std::string_view name) const
{
    // Entries must be in lower case, since only the name passed in is lowered.
    static const char* const names[] = { "print", "display", "senddata", "sendbytedata", "debugstr",
        "startscripttimer", "stopscripttimer", "cleardisplay", "value", "fail" };
    const std::string n = Lower(name);
    for (const char* m : names)
        if (n == m)
            return true;
    return false;
}

bool RecorderObject::Invoke(std::string_view name, const std::vector<ScriptValue>& args,
    ScriptValue& result, ScriptError& error)
{
    const std::string n = Lower(name);
    result = ScriptValue::Empty();
    if (n == "print" || n == "display" || n == "senddata" || n == "debugstr") {
        // The count is checked before anything is recorded, so a refused call leaves no trace.
        if (args.size() != 1) {
            error.errorNumber = 450;
            error.description = "Wrong number of arguments or invalid property assignment";
            return false;
        }
        // "debugstr" passes the same checks, but no branch below stores its text.
        const std::string text = ToText(args[0]);
        if (n == "print")
            lines.push_back(text);
        else if (n == "display")
            displayed.push_back(text);
        else if (n == "senddata")
            sent.push_back(text), result = ScriptValue::FromInt(0);
        return true;
    }
    if (n == "sendbytedata") {
        // A call without arguments is recorded as 0.
        sentBytes.push_back(args.empty() ? 0 : args[0].intValue);
        result = ScriptValue::FromInt(0);
        return true;
    }
    if (n == "startscripttimer") {
        ++timerStarts;
        // Read before the flag is set: the first start returns True, a second one without a stop
        // returns False. timerStarts counts both.
        result = ScriptValue::FromBool(!timerRunning);
        timerRunning = true;
        return true;
    }
    if (n == "stopscripttimer") {
        timerRunning = false;
        return true;
    }
    if (n == "cleardisplay") {
        displayed.clear();
        return true;
    }
    if (n == "value") {
        result = ScriptValue::FromString(property);
        return true;
    }
    if (n == "fail") {
        error.errorNumber = 5;
        error.description = "host refused";
        return false;
    }
    error.errorNumber = 438;
    return false;
}

bool RecorderObject::SetProperty(std::string_view name, const ScriptValue& value)
{
    if (Lower(name) != "value")
        return false;
    // Stored as text, so a number set here is read back through "value" as a string.
    property = ToText(value);
    return true;
}

} // namespace ombrel::vbs::test
