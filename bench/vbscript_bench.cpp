// Interpreter speed: a mixed script of loops, string building and array work, the same work
// in the JavaScript engine for comparison, and the cost of one OnStringData event.
#include "script/vbscript/VbsEngine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJSEngine>

namespace {

// Keeps the description of the latest script error, which the benchmarks hand to SkipWithError so
// that a broken script is reported as an error and not as a fast time.
class NullSink : public ombrel::IScriptErrorSink {
public:
    void OnScriptError(const ombrel::ScriptError& e) override
    {
        failed = true, last = e.description;
    }
    bool failed = false;
    std::string last;
};

// About 10^7 simple operations in all.
const char* kVbsWork = R"vbs(
Dim i, j, sum, s, a(999)
For i = 1 To 2000000
    sum = sum + i Mod 7
Next
For i = 1 To 100000
    s = s & Chr(65 + i Mod 26)
    If Len(s) > 1000 Then s = ""
Next
For j = 1 To 200
    For i = 0 To 999
        a(i) = a(i) + i * j
    Next
Next
)vbs";

// Loop counts match the VBScript text. The array has 1000 elements because a(999) counts from 0 to
// 999 inclusive. It is filled with 0 since undefined plus a number is NaN here, while an Empty
// VBScript element adds as 0.
const char* kJsWork = R"js(
var sum = 0, s = "", a = new Array(1000).fill(0);
for (var i = 1; i <= 2000000; i++) sum = sum + i % 7;
for (var i = 1; i <= 100000; i++) { s = s + String.fromCharCode(65 + i % 26); if (s.length > 1000) s = ""; }
for (var j = 1; j <= 200; j++) for (var i = 0; i <= 999; i++) a[i] = a[i] + i * j;
)js";

// ParseScriptText also runs the top-level statements, so one iteration times building the engine,
// parsing and running. A new engine each time means no variables carry over from the iteration
// before.
void BM_VbsMixedScript(benchmark::State& state)
{
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        const bool ok = engine.ParseScriptText(kVbsWork);
        if (!ok)
            state.SkipWithError(sink.last.c_str());
    }
}
// The count is fixed at three; otherwise the library would choose it from its minimum running
// time.
BENCHMARK(BM_VbsMixedScript)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JsMixedScript(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        // evaluate throws no C++ exception: a script error comes back as the result value, so it
        // has to be tested.
        const QJSValue result = engine.evaluate(QString::fromUtf8(kJsWork));
        if (result.isError())
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_JsMixedScript)->Unit(benchmark::kMillisecond)->Iterations(3);

// The compute pair: 1e6 calls, 1e6 Dictionary reads and writes, 1e6 loop turns.
const char* kVbsCompute = R"vbs(
Function Add(a, b)
    Add = a + b
End Function
Dim i, s, d, k
For i = 1 To 1000000
    s = Add(s, i)
Next
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 1000000
    k = i Mod 1000
    d(k) = d(k) + 1
Next
For i = 1 To 1000000
    s = s + i Mod 7
Next
)vbs";

// i % 1000 gives 1000 keys, each raised 1000 times. The "|| 0" covers the first read of a key,
// where get returns undefined; the VBScript Dictionary yields Empty there, which adds as 0.
const char* kJsCompute = R"js(
function add(a, b) { return a + b; }
var s = 0, d = new Map(), k;
for (var i = 1; i <= 1000000; i++) s = add(s, i);
for (var i = 1; i <= 1000000; i++) { k = i % 1000; d.set(k, (d.get(k) || 0) + 1); }
for (var i = 1; i <= 1000000; i++) s = s + i % 7;
)js";

void BM_VbsCompute(benchmark::State& state)
{
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        if (!engine.ParseScriptText(kVbsCompute))
            state.SkipWithError(sink.last.c_str());
    }
}
BENCHMARK(BM_VbsCompute)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JsCompute(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        if (engine.evaluate(QString::fromUtf8(kJsCompute)).isError())
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_JsCompute)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the variables local to a function, where the JavaScript engine compiles best.
void BM_JsComputeInFunction(benchmark::State& state)
{
    // Top-level var names become properties of the global object, while inside this function they
    // are true locals. The text is joined before the loop, so that work is not timed.
    const QString code = QStringLiteral("(function () {") + QString::fromUtf8(kJsCompute)
        + QStringLiteral("})();");
    for (auto _ : state) {
        QJSEngine engine;
        if (engine.evaluate(code).isError())
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_JsComputeInFunction)->Unit(benchmark::kMillisecond)->Iterations(3);

// Collecting text with t = t & x: the time per append must not grow with the text.
void BM_VbsAppend(benchmark::State& state)
{
    const std::string code = "Dim t, i\nFor i = 1 To " + std::to_string(state.range(0))
        + "\n t = t & \"0123456789\"\nNext\n";
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        if (!engine.ParseScriptText(code))
            state.SkipWithError(sink.last.c_str());
    }
    // Counts appends, so the three sizes can be compared by items per second. That rate stays
    // about level if an append costs the same at any length; 2000000 appends build a text of 20
    // million characters.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VbsAppend)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Assigning an array nested 100 deep, and writing into the copy: one level is copied.
void BM_VbsDeepArrayAssign(benchmark::State& state)
{
    // b is assigned from a again on every turn, so each write to b(0) meets a fresh copy and must
    // leave a as it was.
    const char* code = "Dim a, b, i\na = Array(0)\nFor i = 1 To 100 : a = Array(a) : Next\n"
                       "For i = 1 To 100000\n b = a\n b(0) = i\nNext\n";
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        if (!engine.ParseScriptText(code))
            state.SkipWithError(sink.last.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_VbsDeepArrayAssign)->Unit(benchmark::kMillisecond);

// 20 000 calls each of Len, Mid and InStr on a text of range(0) characters: built-ins read
// their string arguments in place, so 400 000 characters should cost about what 40 do.
void BM_VbsLongStringArguments(benchmark::State& state)
{
    const std::string code = "Dim t, i, n\nt = String(" + std::to_string(state.range(0) - 1)
        + ", \"a\") & \"b\"\nFor i = 1 To 20000\n n = n + Len(t) + Len(Mid(t, 5, 3))"
          " + InStr(t, \"a\")\nNext\n";
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        if (!engine.ParseScriptText(code))
            state.SkipWithError(sink.last.c_str());
    }
}
BENCHMARK(BM_VbsLongStringArguments)->Arg(40)->Arg(400000)->Unit(benchmark::kMillisecond);

// 1e6 calls of a small function, side by side with the same in JavaScript.
const char* kVbsCalls = "Function Add(a, b)\n Add = a + b\nEnd Function\nDim i, s\n"
                        "For i = 1 To 1000000\n s = Add(s, i)\nNext\n";
const char* kJsCalls = "function add(a, b) { return a + b; }\nvar s = 0;\n"
                       "for (var i = 1; i <= 1000000; i++) s = add(s, i);\n";

void BM_VbsFunctionCalls(benchmark::State& state)
{
    for (auto _ : state) {
        ombrel::vbs::VbsEngine engine;
        NullSink sink;
        engine.SetErrorSink(&sink);
        if (!engine.ParseScriptText(kVbsCalls))
            state.SkipWithError(sink.last.c_str());
    }
}
BENCHMARK(BM_VbsFunctionCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JsFunctionCalls(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        if (engine.evaluate(QString::fromUtf8(kJsCalls)).isError())
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_JsFunctionCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

// Unlike the script benchmarks, this one keeps a single engine for all iterations and builds the
// arguments beforehand, so only the event call is timed. The handler's name is the object name, an
// underscore and the event name; n keeps growing by 2048 per call.
void BM_VbsOnStringData2K(benchmark::State& state)
{
    ombrel::vbs::VbsEngine engine;
    NullSink sink;
    engine.SetErrorSink(&sink);
    if (!engine.ParseScriptText(
            "Dim n\nSub OmbScript_OnStringData(szData)\n n = n + Len(szData)\nEnd Sub\n"))
        state.SkipWithError("parse failed");
    const std::vector<ombrel::ScriptValue> args { ombrel::ScriptValue::FromString(
        std::string(2048, 'x')) };
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.FireEvent("OmbScript", "OnStringData", args));
}
BENCHMARK(BM_VbsOnStringData2K)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the JavaScript engine needs one
    // Reads the --benchmark_ options, such as a filter, so it must run before the benchmarks do.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
