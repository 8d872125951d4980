#pragma once

#include <memory>

#include "ScriptEngine.h"

namespace ombrel {

/// The JavaScript engine (ProgIDs "JavaScript" and "JScript") on QJSEngine. Needs a
/// QCoreApplication and must be used on the thread that created it.
///
/// Script text is Windows-1252 bytes. Handlers are `function OmbScript::OnStart()` (rewritten to a
/// plain declaration before evaluation, line numbers unchanged) or `function OmbScript_OnStart()`.
/// A watchdog interrupts global code or a handler that runs longer than the time limit (default
/// 10 s of script time; calls into host objects do not count) and reports it as an error.
std::unique_ptr<ScriptEngine> CreateJsEngine();

} // namespace ombrel
