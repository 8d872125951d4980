// Objects, dynamic code, the host dialogs and the named constants.
#include "BuiltinHelpers.h"
#include "Dictionary.h"
#include "HostObject.h"
#include "RegExp.h"
#include "platform/AsciiText.h"

#include <cctype>
#include <chrono>
#include <filesystem>

namespace ombrel::vbs {

using namespace builtin;

namespace {

// The two built-in ProgIDs are matched first and without regard to case, so the host hook is not
// asked for them. The hook receives the ProgID as the script spelled it. The optional second
// argument is accepted but not read.
bool CreateObject(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string progId;
    if (!Str(in, a, 0, progId))
        return false;
    const std::string id = AsciiLower(progId);
    if (id == "scripting.dictionary") {
        auto dictionary = std::make_shared<Dictionary>();
        // Track must come before the move on the next line, which leaves the local pointer empty.
        in.Track(dictionary);
        r = Value::Obj(std::move(dictionary));
        return true;
    }
    if (id == "vbscript.regexp") {
        r = Value::Obj(std::make_shared<RegExpObject>());
        return true;
    }
    // The hook is optional, and a null result from it means that the host has no such object; both
    // cases end in the error below. The time spent in the hook is excluded even when it yields
    // nothing.
    if (in.Hooks().createObject) {
        const auto started = std::chrono::steady_clock::now();
        auto host = in.Hooks().createObject(progId);
        in.ExcludeHostTime(std::chrono::steady_clock::now() - started);
        if (host) {
            r = Value::Obj(std::make_shared<HostObject>(std::move(host)));
            return true;
        }
    }
    return in.Raise(err::CannotCreateObject,
        std::string(ErrorDescription(err::CannotCreateObject)) + ": '" + progId + "'");
}

bool GetObject(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // GetObject(, "ProgID") behaves like CreateObject. A path would need the program that
    // serves its kind of document, which this platform has no register of: a missing file
    // says so, an existing one cannot be bound to an object.
    const bool hasPath = !a.empty() && a[0].type == VType::String && !a[0].s.empty();
    // An omitted first argument still takes its place in the list, so the form with only a ProgID
    // arrives with two entries. An empty path text counts as no path.
    if (!hasPath && a.size() == 2 && a[1].type == VType::String) {
        // CreateObject reads its ProgID at index 0, so the second argument is repacked into a list
        // of its own.
        std::vector<Value> one { a[1] };
        return CreateObject(in, one, r);
    }
    if (hasPath) {
        // The overload with an error code does not throw on a file system failure; it returns
        // false, so a path that cannot be examined is reported like a missing one.
        std::error_code error;
        if (!std::filesystem::exists(a[0].s.str(), error))
            return in.Raise(err::AutomationNameNotFound);
    }
    // Reached by an existing path and by calls that supply neither a path nor a ProgID as text.
    return in.Raise(err::CannotCreateObject);
}

/// What GetRef returns: calling its default member calls the procedure.
class ProcedureRef : public Object {
public:
    // Keeps a reference to the declaration, not a copy, so the declaration must outlive each
    // script variable that still holds this object.
    explicit ProcedureRef(const ProcedureDecl& proc)
        : m_proc(proc)
    { }
    std::string TypeName() const override { return "Object"; }
    // An empty name means the default member, the only one there is. Assignments through Let or
    // Set are refused with the same error as a named member, and what remains is passed to the
    // procedure with the caller's argument list.
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override
    {
        if (!name.empty() || kind == InvokeKind::Let || kind == InvokeKind::Set)
            return in.Raise(err::NoSuchMember);
        return in.CallProcedure(m_proc, nullptr, args, result);
    }

private:
    const ProcedureDecl& m_proc;
};

// The name is lowered before the lookup, so GetRef("MyProc") and GetRef("myproc") find the same
// procedure. An unknown name fails here, not later when the reference is called.
bool GetRef(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string name;
    if (!Str(in, a, 0, name))
        return false;
    const ProcedureDecl* proc = in.FindProcedure(AsciiLower(name));
    if (!proc)
        return in.Raise(err::InvalidCall);
    r = Value::Obj(std::make_shared<ProcedureRef>(*proc));
    return true;
}

// Gives the same kind of object as CreateObject("VBScript.RegExp"), without the ProgID lookup.
bool NewRegExp(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Obj(std::make_shared<RegExpObject>());
    return true;
}

// The text is evaluated for its value, which becomes the result; Execute and ExecuteGlobal below
// run text as statements and return an empty Value.
bool Eval(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string code;
    if (!Str(in, a, 0, code))
        return false;
    return in.EvalText(code, r);
}

bool Execute(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string code;
    if (!Str(in, a, 0, code))
        return false;
    r = Value();
    // The flag is the only difference between Execute and ExecuteGlobal: false here, true there.
    return in.ExecuteText(code, false);
}

bool ExecuteGlobal(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string code;
    if (!Str(in, a, 0, code))
        return false;
    r = Value();
    return in.ExecuteText(code, true);
}

// The object comes from the interpreter and is not created here, so the script works with the
// error state the interpreter holds.
bool ErrFn(Interpreter& in, std::vector<Value>&, Value& r)
{
    r = Value::Obj(in.ErrHandle());
    return true;
}

// Arguments beyond the title are accepted by the registration but not read.
bool MsgBox(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string prompt, title;
    std::int32_t buttons = 0;
    if (!Str(in, a, 0, prompt))
        return false;
    if (Present(a, 1) && !Lng(in, a, 1, buttons))
        return false;
    if (Present(a, 2) && !Str(in, a, 2, title))
        return false;
    // The clock starts after the arguments are converted, so only the wait for the dialog is taken
    // off the script's time.
    const auto started = std::chrono::steady_clock::now();
    // Without a hook the answer is 1, the value of vbOK, so a script carries on as if the user had
    // confirmed.
    r = Value::Int(in.Hooks().msgBox ? in.Hooks().msgBox(prompt, buttons, title) : 1);
    in.ExcludeHostTime(
        std::chrono::steady_clock::now() - started); // the user's time is not the script's
    return true;
}

// Works like MsgBox, with text as the result: a host without the hook gives an empty string, not
// the default text. The arguments after the default are accepted but not read.
bool InputBox(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string prompt, title, def;
    if (!Str(in, a, 0, prompt))
        return false;
    if (Present(a, 1) && !Str(in, a, 1, title))
        return false;
    if (Present(a, 2) && !Str(in, a, 2, def))
        return false;
    const auto started = std::chrono::steady_clock::now();
    r = Value::Str(in.Hooks().inputBox ? in.Hooks().inputBox(prompt, title, def) : std::string());
    in.ExcludeHostTime(std::chrono::steady_clock::now() - started);
    return true;
}

bool ScriptEngine(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Str("VBScript");
    return true;
}

// This function and the next two report one version in pieces, 5.8 build 1, so they should change
// together.
bool EngineMajor(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Long(5);
    return true;
}
bool EngineMinor(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Long(8);
    return true;
}
bool EngineBuild(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Long(1);
    return true;
}

// 0x0409 is 1033, the Windows identifier for US English.
bool GetLocale(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Long(0x0409);
    return true;
}

// The argument is ignored. VBScript's SetLocale returns the locale that was active before, and
// with a single locale that is the same value GetLocale gives.
bool SetLocale(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value::Long(0x0409); // one locale only: the English formats
    return true;
}

} // namespace

// Keys are in lower case, as are the constants below. GetObject may be called with no arguments
// and so checks the list itself; handlers with a minimum of 1 read index 0 directly.
void RegisterObjectBuiltins(std::unordered_map<std::string, Builtin>& t)
{
    Add(t, "createobject", CreateObject, 1, 2);
    Add(t, "getobject", GetObject, 0, 2);
    Add(t, "__newregexp", NewRegExp, 0, 0);
    Add(t, "getref", GetRef, 1, 1);
    Add(t, "eval", Eval, 1, 1);
    Add(t, "execute", Execute, 1, 1);
    Add(t, "executeglobal", ExecuteGlobal, 1, 1);
    Add(t, "err", ErrFn, 0, 0);
    Add(t, "msgbox", MsgBox, 1, 5);
    Add(t, "inputbox", InputBox, 1, 7);
    Add(t, "scriptengine", ScriptEngine, 0, 0);
    Add(t, "scriptenginemajorversion", EngineMajor, 0, 0);
    Add(t, "scriptengineminorversion", EngineMinor, 0, 0);
    Add(t, "scriptenginebuildversion", EngineBuild, 0, 0);
    Add(t, "getlocale", GetLocale, 0, 0);
    Add(t, "setlocale", SetLocale, 0, 1);
}

void RegisterConstants(std::unordered_map<std::string, Value>& c)
{
    c["vbcrlf"] = Value::Str("\r\n");
    c["vbnewline"] = Value::Str("\r\n");
    c["vbcr"] = Value::Str("\r");
    c["vblf"] = Value::Str("\n");
    c["vbtab"] = Value::Str("\t");
    c["vbformfeed"] = Value::Str("\f");
    c["vbverticaltab"] = Value::Str("\v");
    // Built with an explicit length of 1, because a literal holding only a null character would be
    // read as an empty C string.
    c["vbnullchar"] = Value::Str(std::string(1, '\0'));
    c["vbnullstring"] = Value::Str("");
    // True is -1, all bits set, so that the bitwise Not of True is 0, which is False.
    c["vbtrue"] = Value::Int(-1);
    c["vbfalse"] = Value::Int(0);
    // The same -2 that FormatCommon uses for a flag left at its default.
    c["vbusedefault"] = Value::Int(-2);
    c["vbbinarycompare"] = Value::Int(0);
    c["vbtextcompare"] = Value::Int(1);
    c["vbobjecterror"] = Value::Long(-2147221504);
    // This is 80040000 hex read as a signed 32-bit number; scripts add their own error numbers to
    // it.
    const char* days[] = { "vbsunday", "vbmonday", "vbtuesday", "vbwednesday", "vbthursday",
        "vbfriday", "vbsaturday" };
    // The order of the array sets the numbering, Sunday 1 to Saturday 7. Zero stays free for
    // vbUseSystemDayOfWeek.
    for (int k = 0; k < 7; ++k)
        c[days[k]] = Value::Int(k + 1);
    c["vbusesystemdayofweek"] = Value::Int(0);
    c["vbfirstjan1"] = Value::Int(1);
    c["vbfirstfourdays"] = Value::Int(2);
    c["vbfirstfullweek"] = Value::Int(3);
    c["vbgeneraldate"] = Value::Int(0);
    c["vblongdate"] = Value::Int(1);
    c["vbshortdate"] = Value::Int(2);
    c["vblongtime"] = Value::Int(3);
    c["vbshorttime"] = Value::Int(4);
    // These are the codes VarType reports. vbArray is a flag added to the element code: an array
    // of Variants is 8192 + 12 = 8204.
    const std::pair<const char*, int> types[] = { { "vbempty", 0 }, { "vbnull", 1 },
        { "vbinteger", 2 }, { "vblong", 3 }, { "vbsingle", 4 }, { "vbdouble", 5 },
        { "vbcurrency", 6 }, { "vbdate", 7 }, { "vbstring", 8 }, { "vbobject", 9 },
        { "vberror", 10 }, { "vbboolean", 11 }, { "vbvariant", 12 }, { "vbdataobject", 13 },
        { "vbdecimal", 14 }, { "vbbyte", 17 }, { "vbarray", 8192 } };
    for (const auto& [name, n] : types)
        c[name] = Value::Int(n);
    // Buttons, icon, default button and modality take separate ranges so that a script can add
    // them: vbYesNo + vbQuestion + vbDefaultButton2 is 4 + 32 + 256 = 292. The entries from vbOK
    // to vbNo are answers, not styles, so their values may repeat those of button sets.
    const std::pair<const char*, int> box[] = { { "vbokonly", 0 }, { "vbokcancel", 1 },
        { "vbabortretryignore", 2 }, { "vbyesnocancel", 3 }, { "vbyesno", 4 },
        { "vbretrycancel", 5 }, { "vbcritical", 16 }, { "vbquestion", 32 }, { "vbexclamation", 48 },
        { "vbinformation", 64 }, { "vbdefaultbutton1", 0 }, { "vbdefaultbutton2", 256 },
        { "vbdefaultbutton3", 512 }, { "vbdefaultbutton4", 768 }, { "vbapplicationmodal", 0 },
        { "vbsystemmodal", 4096 }, { "vbok", 1 }, { "vbcancel", 2 }, { "vbabort", 3 },
        { "vbretry", 4 }, { "vbignore", 5 }, { "vbyes", 6 }, { "vbno", 7 } };
    for (const auto& [name, n] : box)
        c[name] = Value::Int(n);
    c["vbmsgboxhelpbutton"] = Value::Int(16384);
    // From here the flags exceed 32767, the Integer limit, and have to be Long; 16384 above still
    // fits.
    c["vbmsgboxsetforeground"] = Value::Long(65536);
    c["vbmsgboxright"] = Value::Long(524288);
    c["vbmsgboxrtlreading"] = Value::Long(1048576);
    c["vbusesystem"] = Value::Int(0);
    c["vbdatabasecompare"] = Value::Int(2);
    // Red is in the low byte, as Rgb builds it: vbBlue is 0xFF0000 and equals RGB(0, 0, 255). All
    // are Long, even black, so the subtype matches what RGB returns.
    const std::pair<const char*, int> colours[] = { { "vbblack", 0 }, { "vbred", 0xFF },
        { "vbgreen", 0xFF00 }, { "vbyellow", 0xFFFF }, { "vbblue", 0xFF0000 },
        { "vbmagenta", 0xFF00FF }, { "vbcyan", 0xFFFF00 }, { "vbwhite", 0xFFFFFF } };
    for (const auto& [name, n] : colours)
        c[name] = Value::Long(n);
}

} // namespace ombrel::vbs
