// Lexes, parses and runs arbitrary text with a step limit: nothing may crash or hang.
#include "script/vbscript/VbsEngine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Script errors are normal for random text, so they are dropped and do not end the run.
class Sink : public ombrel::IScriptErrorSink {
public:
    void OnScriptError(const ombrel::ScriptError&) override { }
};

// Accepts any method name of exactly seven characters and hands back the first argument, or 0
// without one, so that script calls into the host return values of varying type.
class Host : public ombrel::IScriptObject {
public:
    bool HasMethod(std::string_view name) const override { return name.size() == 7; }
    bool Invoke(std::string_view, const std::vector<ombrel::ScriptValue>& args,
        ombrel::ScriptValue& result, ombrel::ScriptError&) override
    {
        result = args.empty() ? ombrel::ScriptValue::FromInt(0) : args[0];
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Sink sink;
    ombrel::vbs::VbsEngine engine;
    engine.SetErrorSink(&sink);
    // The limits are set before any text is parsed, since a short script can loop or recurse
    // without end.
    engine.SetStepLimit(10000);
    engine.SetMaxCallDepth(64);
    engine.SetTimeLimit(2000);
    engine.SetMemoryLimits(
        64 << 10, 1 << 14); // keeps the sanitizer's memory within the fuzzer's limit
    engine.AddNamedItem("OmbScript", std::make_shared<Host>(), true);
    // Events are fired only into a script that parsed. The object name must be the one registered
    // above.
    if (engine.ParseScriptText(text)) {
        engine.FireEvent("OmbScript", "OnStart", {});
        engine.FireEvent(
            "OmbScript", "OnStringData", { ombrel::ScriptValue::FromString("abc\r\n") });
    }
    return 0;
}
