#pragma once

#include <memory>
#include <string>

namespace ombrel {

class COmbScript;
class IScriptHost;
class IUserPrompt;
class ProfileFile;

/// The longest time one entry into script code may run before the engine interrupts it
/// ("Com"/"ScriptTimeLimit" in milliseconds; 0 switches the guard off).
inline constexpr int kDefaultScriptTimeLimitMs = 10000;
/// The most memory a script's values may take ("Com"/"ScriptMemoryLimit" in MB; 0 = none).
inline constexpr int kDefaultScriptMemoryLimitMb = 512;

/// The script step of Start. Reads "Com"/"Sets" and "Com"/"ScriptLanguage" (254 characters each)
/// and runs "<set name>.ombs" from the current directory with that language, then fires OnStart.
/// A missing or empty file or an empty language leaves `script` empty without a message; a
/// script the engine refuses shows its error report and then "Error parsing script code!".
void LoadScript(const ProfileFile& settings, IScriptHost& host, IUserPrompt& prompt,
    std::unique_ptr<COmbScript>& script);

/// The same with the values given: used by the command above and by the script runner.
void LoadScript(const std::string& setName, const std::string& language, IScriptHost& host,
    IUserPrompt& prompt, std::unique_ptr<COmbScript>& script,
    int timeLimitMs = kDefaultScriptTimeLimitMs, int memoryLimitMb = kDefaultScriptMemoryLimitMb);

/// Runs `path` directly (no set name); otherwise as LoadScript. True when the script runs.
bool LoadScriptFile(const std::string& path, const std::string& language, IScriptHost& host,
    IUserPrompt& prompt, std::unique_ptr<COmbScript>& script,
    int timeLimitMs = kDefaultScriptTimeLimitMs, int memoryLimitMb = kDefaultScriptMemoryLimitMb);

/// The script step of Stop (only with a script): stop the script timer, fire OnStop, wait 1000 ms
/// through the host, destroy the object.
void UnloadScript(IScriptHost& host, std::unique_ptr<COmbScript>& script);

} // namespace ombrel
