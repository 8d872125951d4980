#pragma once

#include "script/ScriptEngine.h"

#include <string>
#include <vector>

namespace ombrel::vbs::test {

/// Stands in for the "OmbScript" item: records what scripts print, display and send.
class RecorderObject : public IScriptObject {
public:
    bool HasMethod(std::string_view name) const override;
    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override;
    bool SetProperty(std::string_view name, const ScriptValue& value) override;

    std::vector<std::string> lines; ///< Print output, one entry per call
    std::vector<std::string> displayed;
    std::vector<std::string> sent;
    std::vector<int> sentBytes;
    int timerStarts = 0;
    bool timerRunning = false;
    std::string property;
};

/// Collects reported errors.
class ErrorRecorder : public IScriptErrorSink {
public:
    void OnScriptError(const ScriptError& error) override { errors.push_back(error); }
    std::vector<ScriptError> errors;
};

std::string ToText(const ScriptValue& v);

} // namespace ombrel::vbs::test
