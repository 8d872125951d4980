// Interpreter speed: a mixed script of loops, string building and array work, the same work
// in the JavaScript engine for comparison, and the cost of one OnStringData event.
#include "script/vbscript/VbsEngine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJSEngine>

namespace {

class NullSink : public ombrel::IScriptErrorSink {
public:
    void OnScriptError(const ombrel::ScriptError& e) override { failed = true, last = e.description; }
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

const char* kJsWork = R"js(
var sum = 0, s = "", a = new Array(1000).fill(0);
for (var i = 1; i <= 2000000; i++) sum = sum + i % 7;
for (var i = 1; i <= 100000; i++) { s = s + String.fromCharCode(65 + i % 26); if (s.length > 1000) s = ""; }
for (var j = 1; j <= 200; j++) for (var i = 0; i <= 999; i++) a[i] = a[i] + i * j;
)js";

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
BENCHMARK(BM_VbsMixedScript)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JsMixedScript(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        const QJSValue result = engine.evaluate(QString::fromUtf8(kJsWork));
        if (result.isError())
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_JsMixedScript)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VbsOnStringData2K(benchmark::State& state)
{
    ombrel::vbs::VbsEngine engine;
    NullSink sink;
    engine.SetErrorSink(&sink);
    if (!engine.ParseScriptText("Dim n\nSub OmbScript_OnStringData(szData)\n n = n + Len(szData)\nEnd Sub\n"))
        state.SkipWithError("parse failed");
    const std::vector<ombrel::ScriptValue> args { ombrel::ScriptValue::FromString(std::string(2048, 'x')) };
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.FireEvent("OmbScript", "OnStringData", args));
}
BENCHMARK(BM_VbsOnStringData2K)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the JavaScript engine needs one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
