/*
 * Checks the JavaScript engine through its ScriptEngine interface, and the source rewriting that
 * makes "A::B" handler names valid JavaScript. The fixture registers a recording object as the
 * named item OmbScript, so a script's calls end up in a list the tests read, and errors end up in
 * a recording sink. Tests first parse a script, which runs its global code, and then fire events
 * at the handlers it declared. Beyond calls and value conversion, they pin down how the engine
 * survives runaway scripts: deep recursion, endless loops, excessive memory use and abandoned host
 * objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <QCoreApplication>
#include <QEvent>

#include "script/JsEngine.h"
#include "script/JsSourceRewrite.h"

namespace ombrel {
namespace {

// Compares names without regard to case. The four-iterator form of std::equal also returns false
// for different lengths, and the casts are needed because std::tolower is undefined for negative
// char values.
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

/// Records every call; "Fail" raises an error, "Echo" returns its first argument.
class RecordingObject : public IScriptObject {
public:
    struct Call {
        std::string name;
        std::vector<ScriptValue> args;
    };
    std::vector<Call> calls;
    // What Note returns to the script; a test that computes Note('c') + 1 therefore expects 8.
    ScriptValue returnValue = ScriptValue::FromInt(7);
    // Weak pointers, so that this record does not itself keep the created objects alive. The
    // release test counts which of them have expired.
    std::vector<std::weak_ptr<IScriptObject>> made;

    // Version is left out on purpose of the check below: it is answered by Invoke alone and so
    // acts as a property, not a method.
    bool HasMethod(std::string_view name) const override
    {
        for (const char* m : { "Note", "Fail", "Echo", "Make" })
            if (SameName(name, m))
                return true;
        return false;
    }
    std::vector<std::string> MethodNames() const override
    {
        return { "Note", "Fail", "Echo", "Make" };
    }
    // False has two meanings here: with error filled in, the call was made and failed; with error
    // untouched, the name is unknown.
    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override
    {
        // Answered before the call is recorded, so reading Version adds no entry to calls. Tests
        // that index calls from the end depend on this.
        if (SameName(name, "Version")) {
            result = ScriptValue::FromString("1.0");
            return true;
        }
        if (!HasMethod(name))
            return false;
        // Recorded before the outcome is decided, so a failing call is listed as well. The name is
        // kept in the spelling the caller used.
        calls.push_back({ std::string(name), args });
        if (SameName(name, "Fail")) {
            error.description = "host refused";
            error.scode = 0x800A01C2;
            return false;
        }
        if (SameName(name, "Echo"))
            result = args.empty() ? ScriptValue::Empty() : args[0];
        else if (SameName(name, "Make")) {
            // The child records its own calls; what a script does with it does not appear in the
            // parent's list.
            auto child = std::make_shared<RecordingObject>();
            made.push_back(child);
            result = ScriptValue::FromObject(child);
        } else
            result = returnValue;
        return true;
    }
};

class ErrorRecorder : public IScriptErrorSink {
public:
    std::vector<ScriptError> errors;
    // Stores a copy, so tests can inspect the error after the engine has returned.
    void OnScriptError(const ScriptError& e) override { errors.push_back(e); }
};

class JsEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = CreateJsEngine();
        engine->SetErrorSink(&sink);
        // The final true makes the object's methods callable without the OmbScript prefix as well.
        engine->AddNamedItem("OmbScript", item, true);
    }
    // Searches backwards for the latest Note with an argument and returns its string field; an
    // empty string means there was none. Scripts wrap numbers in String() because a numeric
    // argument would not be found in that field. The name must be spelled exactly "Note".
    std::string LastNote() const
    {
        for (auto it = item->calls.rbegin(); it != item->calls.rend(); ++it)
            if (it->name == "Note" && !it->args.empty())
                return it->args[0].stringValue;
        return {};
    }
    std::shared_ptr<RecordingObject> item = std::make_shared<RecordingObject>();
    // The engine holds a plain pointer to this sink. Being declared before engine, it is destroyed
    // after it.
    ErrorRecorder sink;
    std::unique_ptr<ScriptEngine> engine;
};

TEST_F(JsEngineTest, NamedItemMethodsAreAlsoGlobal)
{
    ASSERT_TRUE(engine->ParseScriptText(
        "OmbScript.Note('a'); Note('b'); var r = Note('c') + 1; Note(String(r));"));
    ASSERT_EQ(item->calls.size(), 4u);
    EXPECT_EQ(item->calls[0].args[0].stringValue, "a");
    EXPECT_EQ(item->calls[1].args[0].stringValue, "b");
    EXPECT_EQ(LastNote(), "8");
    EXPECT_TRUE(sink.errors.empty());
}

// The third handler has blanks around "::" and before the parentheses, which must not matter. An
// event without a handler also returns true: the result says that no error occurred, not that
// something ran.
TEST_F(JsEngineTest, BothHandlerSpellingsReceiveEvents)
{
    ASSERT_TRUE(
        engine->ParseScriptText("function OmbScript::OnStart() { Note('start'); }\n"
                                "function OmbScript_OnStringData(s) { Note('data:' + s); }\n"
                                "function OmbScript :: OnStop ( ) { Note('stop'); }\n"));
    EXPECT_TRUE(engine->HasEventHandler("OmbScript", "OnStart"));
    EXPECT_TRUE(engine->HasEventHandler("OmbScript", "OnStringData"));
    EXPECT_FALSE(engine->HasEventHandler("OmbScript", "OnScriptTimer"));
    EXPECT_TRUE(engine->FireEvent("OmbScript", "OnStart", {}));
    EXPECT_EQ(LastNote(), "start");
    EXPECT_TRUE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("PING") }));
    EXPECT_EQ(LastNote(), "data:PING");
    EXPECT_TRUE(engine->FireEvent("OmbScript", "OnStop", {}));
    EXPECT_EQ(LastNote(), "stop");
    EXPECT_TRUE(engine->FireEvent("OmbScript", "OnScriptTimer", {})); // no handler: nothing
}

TEST_F(JsEngineTest, BytesCrossAsWindows1252OneCharEach)
{
    ASSERT_TRUE(engine->ParseScriptText(
        "function OmbScript_OnStringData(s) { Note(s.length + ':' + s.charCodeAt(0) + ':' + "
        "s.charCodeAt(1) + ':' + s.charCodeAt(2)); Echo(s); }\n"
        "Note('\\u20ac\\u00ff\\u0081\\u4e00');\n"));
    // Euro sign, y-diaeresis, an undefined slot kept as its byte, and a character outside
    // the code page that becomes '?'.
    EXPECT_EQ(LastNote(), std::string("\x80\xff\x81?"));
    // The way in: 0x80 arrives as character 8364, the euro sign. The explicit length keeps the NUL
    // in the middle, and Echo must return the same three bytes.
    const std::string bytes("\x80\x00\xfe", 3);
    ASSERT_TRUE(engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString(bytes) }));
    EXPECT_EQ(LastNote(), "3:8364:0:254");
    EXPECT_EQ(item->calls.back().args[0].stringValue, bytes);
}

// Covers the type a script value takes on the host side. 3000000000 lies above 2147483647, the
// largest 32-bit integer, and so arrives as a Double, whereas 5 is an Int. Echo() without
// arguments gives an empty list, not a single empty value.
TEST_F(JsEngineTest, ValuesConvertBothWays)
{
    ASSERT_TRUE(engine->ParseScriptText(
        "Echo(5); Echo(2.5); Echo(true); Echo(null); Echo(); Echo([1, 'x']); Echo(3000000000);\n"
        "var o = Make(); o.Note('inner'); Note(typeof o + ':' + (o.Version));\n"
        "Note(String(Echo(o) === undefined));\n"
        "function OmbScript_OnByteData(n, data) { Note(n + ':' + data.length + ':' + data[0] + ':' "
        "+ new VBArray(data).toArray()[1]); }\n"));
    const auto& c = item->calls;
    ASSERT_GE(c.size(), 7u);
    EXPECT_EQ(c[0].args[0].type, ScriptValue::Type::Int);
    EXPECT_EQ(c[0].args[0].intValue, 5);
    EXPECT_EQ(c[1].args[0].type, ScriptValue::Type::Double);
    EXPECT_EQ(c[2].args[0].type, ScriptValue::Type::Bool);
    EXPECT_EQ(c[3].args[0].type, ScriptValue::Type::Null);
    EXPECT_TRUE(c[4].args.empty());
    ASSERT_EQ(c[5].args[0].type, ScriptValue::Type::Array);
    EXPECT_EQ(c[5].args[0].arrayValue[1].stringValue, "x");
    EXPECT_EQ(c[6].args[0].type, ScriptValue::Type::Double);
    EXPECT_EQ(LastNote(), "false");
    // Counted from the end, the calls are Note(String(...)), Echo(o) and this Note. The inner
    // o.Note went to the child's own list and reading o.Version is not recorded.
    EXPECT_EQ(c[c.size() - 3].args[0].stringValue, "object:1.0");
    // A host object handed back arrives as that object again.
    EXPECT_EQ(c[c.size() - 2].args[0].type, ScriptValue::Type::Object);
    EXPECT_NE(c[c.size() - 2].args[0].objectValue, nullptr);

    // The handler reads the array in both styles, by index as data[0] and through VBArray as in
    // older scripts, and both must work on the same argument.
    std::vector<ScriptValue> bytes = { ScriptValue::FromInt(0x41), ScriptValue::FromInt(0xFF) };
    ASSERT_TRUE(engine->FireEvent(
        "OmbScript", "OnByteData", { ScriptValue::FromInt(2), ScriptValue::FromArray(bytes) }));
    EXPECT_EQ(LastNote(), "2:2:65:255");
}

// Lines count from 1 here, unlike in the prompt text shown to the user. The host-error case
// expects the exact scode that Fail sets, so the host's code must pass through the engine
// unchanged.
TEST_F(JsEngineTest, ErrorsCarryTheirLine)
{
    struct Case {
        const char* name;
        const char* code;
        int line;
        const char* source;
        std::uint32_t scode;
    };
    const Case cases[] = {
        { "syntax", "var a = 1;\n\nvar b = ;\n", 3, "JavaScript compilation error", 0x800A03EA },
        { "undefined-name", "var a = 1;\nfoo();\n", 2, "JavaScript runtime error", 0x800A1391 },
        { "thrown-string", "\n\nthrow 'boom';\n", 3, "JavaScript runtime error", 0x800A139E },
        { "host-error", "Note(1);\nFail();\n", 2, "JavaScript runtime error", 0x800A01C2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine and recorder per case, so no error or global from an earlier case can
        // affect the count.
        auto e = CreateJsEngine();
        ErrorRecorder errors;
        e->SetErrorSink(&errors);
        e->AddNamedItem("OmbScript", std::make_shared<RecordingObject>(), true);
        EXPECT_FALSE(e->ParseScriptText(c.code));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].line, c.line);
        EXPECT_EQ(errors.errors[0].source, c.source);
        EXPECT_EQ(errors.errors[0].scode, c.scode);
        EXPECT_FALSE(errors.errors[0].description.empty());
    }
}

TEST_F(JsEngineTest, ErrorInHandlerIsReportedAndScriptStaysUsable)
{
    ASSERT_TRUE(engine->ParseScriptText("function OmbScript::OnStringData(s) {\n"
                                        "  if (s == 'bad')\n"
                                        "    undefinedThing.x = 1;\n"
                                        "  Note(s);\n"
                                        "}\n"
                                        "function OmbScript_OnStart() { return deep(0); }\n"
                                        "function deep(n) { return deep(n + 1) + 1; }\n"));
    // The handler fails on the third source line, before its Note. FireEvent returns false and the
    // error goes to the sink once.
    EXPECT_FALSE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("bad") }));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].line, 3);
    // OnStart recurses without end. This must come back as an ordinary script error that mentions
    // the stack, after which the same engine still handles the next event.
    EXPECT_FALSE(engine->FireEvent("OmbScript", "OnStart", {}));
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_NE(sink.errors[1].description.find("stack"), std::string::npos);
    EXPECT_TRUE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("good") }));
    EXPECT_EQ(LastNote(), "good");
}

// In most of these cases the recursion happens inside built-in operations, not in script
// functions: turning 200000 nested arrays into text descends one level per array, sorting needs
// that text to compare, and reading p.x passes through 60000 proxies. Each must end in a catchable
// RangeError and not take the process down.
TEST_F(JsEngineTest, DeepStructuresFailWithRangeErrorInsteadOfOverflowingTheStack)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        { "array-to-string", "var a = []; for (var i = 0; i < 200000; i++) a = [a]; String(a);" },
        { "array-join", "var a = []; for (var i = 0; i < 200000; i++) a = [a]; a.join(',');" },
        { "array-locale",
            "var a = []; for (var i = 0; i < 200000; i++) a = [a]; a.toLocaleString();" },
        { "array-sort", "var a = []; for (var i = 0; i < 200000; i++) a = [a]; [a, a].sort();" },
        { "proxy-chain", "var p = {}; for (var i = 0; i < 60000; i++) p = new Proxy(p, {}); p.x;" },
        { "recursion", "(function r() { r(); })();" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = CreateJsEngine();
        ErrorRecorder errors;
        e->SetErrorSink(&errors);
        EXPECT_FALSE(e->ParseScriptText(c.code));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].description.find("RangeError"), std::string::npos)
            << errors.errors[0].description;
    }
}

// The counterpart to the depth test: normal use of the same built-ins must give standard results.
// The get trap reads this.tag, so it works only if the handler is passed as this. In the joined
// array only the outer level uses ';', giving "1;2,3".
TEST_F(JsEngineTest, ProxiesAndArraysKeepTheirBehaviour)
{
    ASSERT_TRUE(engine->ParseScriptText(
        "var h = { tag: 'b', get: function (t, n) { return n === this.tag ? 2 : t[n]; } };\n"
        "var p = new Proxy({ a: 1 }, h);\n"
        "Note([p.a, p.b, 'a' in p, Object.keys(p).join('|')].join(','));\n"
        "Note(String(new Proxy(function (x) { return x * 2; }, {})(21)));\n"
        "var r = Proxy.revocable({}, {}); r.proxy.z = 5; var z = r.proxy.z; r.revoke();\n"
        "var revoked = false; try { r.proxy.z; } catch (e) { revoked = e instanceof TypeError; }\n"
        "var needsNew = false; try { Proxy({}, {}); } catch (e) { needsNew = e instanceof "
        "TypeError; }\n"
        "Note([z, revoked, needsNew, [1, [2, [3]]].join(';'), String([1, [2]]), [3, 1, "
        "2].sort()].join(' '));\n"));
    ASSERT_EQ(item->calls.size(), 3u);
    EXPECT_EQ(item->calls[0].args[0].stringValue, "1,2,true,a");
    EXPECT_EQ(item->calls[1].args[0].stringValue, "42");
    EXPECT_EQ(item->calls[2].args[0].stringValue, "5 true true 1;2,3 1,2 1,2,3");
}

TEST_F(JsEngineTest, WatchdogInterruptsEndlessHandler)
{
    // The limit is in milliseconds, as the error text checked below shows.
    engine->SetTimeLimit(200);
    ASSERT_TRUE(engine->ParseScriptText(
        "function OmbScript_OnStringData(s) {\n"
        "  if (s == 'loop') { for (;;) { try { Note('x'); } catch (e) {} } }\n"
        "  Note('ok ' + s);\n"
        "}\n"));
    EXPECT_FALSE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("loop") }));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].description.find("200 ms"), std::string::npos);
    // 0x80004004 is the standard HRESULT E_ABORT, which sets a timeout apart from an ordinary
    // script error.
    EXPECT_EQ(sink.errors[0].scode, 0x80004004u);
    // The next event runs normally.
    EXPECT_TRUE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("after") }));
    EXPECT_EQ(LastNote(), "ok after");
}

TEST_F(JsEngineTest, MemoryCeilingEndsTheHandlerAlsoWithoutTimeLimit)
{
    // Zero switches the time limit off, so only the memory ceiling of 64 MB can end these
    // handlers.
    engine->SetTimeLimit(0);
    engine->SetMemoryLimit(64u << 20);
    // A fill of a huge array (one built-in call) and a loop that keeps growing a list.
    ASSERT_TRUE(engine->ParseScriptText(
        "function OmbScript_OnStringData(s) {\n"
        "  if (s == 'fill') new Array(1e9).fill(0);\n"
        "  if (s == 'grow') { var a = []; for (;;) a.push('item ' + a.length); }\n"
        "  Note('ok ' + s + ' ' + [1, 2, 3, 4].fill(0, 1, -1).join());\n"
        "}\n"));
    for (const char* what : { "fill", "grow" }) {
        // Emptied in each round, so that exactly one error per handler can be asserted.
        sink.errors.clear();
        EXPECT_FALSE(
            engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString(what) }));
        ASSERT_EQ(sink.errors.size(), 1u) << what;
        EXPECT_EQ(sink.errors[0].description, "Out of memory");
        EXPECT_EQ(sink.errors[0].errorNumber, 7);
        // The low 16 bits of the scode repeat the error number, here 7.
        EXPECT_EQ(sink.errors[0].scode, 0x800A0007u);
    }
    // What the ended handlers built is gone: the next event runs.
    EXPECT_TRUE(
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("after") }));
    // fill(0, 1, -1) replaces index 1 up to but not including the last element, so 1,2,3,4 becomes
    // 1,0,0,4: a small fill must keep its normal range rules.
    EXPECT_EQ(LastNote(), "ok after 1,0,0,4");
}

TEST_F(JsEngineTest, MemoryCeilingCountsWhatTheScriptKeepsNotTheRestOfTheProgram)
{
    engine->SetTimeLimit(0);
    engine->SetMemoryLimit(64u << 20);
    // Each event keeps a few MB more; the program itself grows by 128 MB in between.
    ASSERT_TRUE(engine->ParseScriptText(
        "var kept = [];\n"
        "function OmbScript_OnStringData(s) {\n"
        "  var block = []; for (var i = 0; i < 50000; i++) block.push('x' + i);\n"
        "  kept.push(block); Note('kept ' + kept.length);\n"
        "}\n"));
    // Twice the ceiling, and filled with ones so the memory is really touched. A limit measured on
    // the whole process would already fail the first event.
    std::vector<char> program(128u << 20, 1);
    EXPECT_TRUE(engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("") }))
        << (sink.errors.empty() ? "" : sink.errors[0].description);
    int events = 1;
    // Stops at the first error, with the failing event included in the count. The bound of 40
    // keeps the test finite should the ceiling never be hit.
    while (sink.errors.empty() && events < 40)
        engine->FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("") }), ++events;
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].errorNumber, 7);
    // More than three events shows that the program's own 128 MB are not charged to the script;
    // fewer than 40 shows that blocks kept from earlier events are.
    EXPECT_GT(events, 3) << events;
    EXPECT_LT(events, 40);
    EXPECT_EQ(program[12345], 1);
}

// Script code can also run outside the handler body: in toString, when a thrown object is turned
// into an error text, and in a getter, when the engine looks up the handler. Both loop forever
// here and must hit the time limit. Parsing still succeeds, as neither has been called by then.
TEST_F(JsEngineTest, WatchdogAlsoGuardsThrownObjectsAndHandlerLookup)
{
    engine->SetTimeLimit(200);
    ASSERT_TRUE(engine->ParseScriptText(
        "function OmbScript_OnStart() { throw { toString: function () { for (;;) {} } }; }\n"
        "Object.defineProperty(this, 'OmbScript_OnStop', { get: function () { for (;;) {} } "
        "});\n"));
    EXPECT_FALSE(engine->FireEvent("OmbScript", "OnStart", {}));
    EXPECT_FALSE(engine->FireEvent("OmbScript", "OnStop", {}));
    ASSERT_EQ(sink.errors.size(), 2u);
    for (const ScriptError& e : sink.errors)
        EXPECT_EQ(e.scode, 0x80004004u) << e.description;
}

TEST_F(JsEngineTest, UnreachableHostObjectsAreReleased)
{
    // A script that creates an object per received block must not grow without end.
    ASSERT_TRUE(
        engine->ParseScriptText("var kept = Make();\n"
                                "for (var i = 0; i < 20000; i++) { var o = Make(); o.Note(i); }\n"
                                "if (typeof gc === 'function') gc();\n"));
    // Objects released with deleteLater are normally deleted by an event loop, which this test
    // does not run, so the pending deletions are carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto alive = std::count_if(item->made.begin(), item->made.end(),
        [](const std::weak_ptr<IScriptObject>& w) { return !w.expired(); });
    EXPECT_GE(alive, 1);
    // A loose bound, since the moment of garbage collection is not fixed: of the 20001 objects
    // made, fewer than half may still be alive.
    EXPECT_LT(alive, 10000);
    ASSERT_TRUE(engine->ParseScriptText("kept.Note('still here');"));
    // The first object made is the one held in the script's variable kept, so collection must have
    // spared it.
    EXPECT_FALSE(item->made[0].expired());
}

// After Close an event behaves as if no handler existed: nothing runs, and the result is true
// because no error occurred.
TEST_F(JsEngineTest, ClosedEngineRunsNothing)
{
    ASSERT_TRUE(engine->ParseScriptText("function OmbScript_OnStop() { Note('stop'); }"));
    engine->Close();
    EXPECT_FALSE(engine->HasEventHandler("OmbScript", "OnStop"));
    EXPECT_TRUE(engine->FireEvent("OmbScript", "OnStop", {}));
    EXPECT_TRUE(item->calls.empty());
}

// The rewrite keeps the text length and the line breaks, so error positions still match the
// source: "::" turns into the equally long "$$", and blanks or newlines around it move behind the
// name. Strings, comments, regular expressions and templates stay untouched.
TEST(JsSourceRewriteTest, RewritesOnlyHandlerDeclarations)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // The two slash cases oppose each other. In /'/ the quote must not open a string, or the
    // declaration after it would be missed; in a / 2 the slash must not open a regular expression,
    // or everything up to the next slash would be skipped.
    const Case cases[] = {
        { "plain", "function OmbScript::OnStart() {}", "function OmbScript$$OnStart() {}" },
        { "blanks-move-behind", "function  A :: B(x)", "function  A$$B  (x)" },
        { "line-break-kept", "function A::\nB()", "function A$$B\n()" },
        { "in-string", "var s = 'function A::B()';", "var s = 'function A::B()';" },
        { "in-comment", "// function A::B()\n/* function A::B() */",
            "// function A::B()\n/* function A::B() */" },
        { "in-regex", "var r = /'/; function A::B(){}", "var r = /'/; function A$$B(){}" },
        { "division-is-not-regex", "x = a / 2; function A::B(){} y = 1 / 3;",
            "x = a / 2; function A$$B(){} y = 1 / 3;" },
        { "template", "`function A::B()` + function A::C(){}",
            "`function A::B()` + function A$$C(){}" },
        { "not-a-handler", "functionA::B; function x() {}", "functionA::B; function x() {}" },
        { "unterminated", "'abc", "'abc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RewriteJsEventHandlers(c.in), c.out);
    }
}

} // namespace
} // namespace ombrel
