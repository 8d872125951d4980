/*
 * Runs a script file from start to stop: the text is read whole, given to a COmbScript, and that
 * object is later torn down. The loading functions all end in RunScript, which creates the object
 * if needed, runs the global code and then fires OnStart. The caller's `script` pointer carries
 * the state: it is null after a refused script, and UnloadScript does nothing with a null one.
 */
#include "ScriptLoader.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "COmbScript.h"
#include "IScriptHost.h"
#include "platform/ProfileFile.h"
#include "platform/UserPrompt.h"

namespace ombrel {

namespace {

constexpr std::size_t kProfileBuffer = 255;
constexpr int kWaitAfterStopMs = 1000;

QString FixedText(const char* text)
{
    return QCoreApplication::translate("CActiveScriptHost", text);
}

enum class ReadResult { NoScript, Text };

/// Opens and reads the file; NoScript when it cannot be opened, is empty or is no regular
/// file (a FIFO would block the UI thread).
ReadResult ReadScriptFile(const std::string& path, std::string& text, IUserPrompt& prompt)
{
    // O_NONBLOCK lets opening a FIFO that has no writer return at once, so that the S_ISREG test
    // can turn it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::NoScript;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return ReadResult::NoScript;
    }
    const auto length = static_cast<std::size_t>(info.st_size);
    text.clear();
    try {
        text.resize(length);
        std::size_t filled = 0;
        // One read may deliver less than asked, so the loop goes on from `filled`. An early end of
        // file or an error other than EINTR ends it, and the text is then cut to the bytes read.
        while (filled < length) {
            const ssize_t n = ::read(fd, text.data() + filled, length - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        // The whole file goes to the engine, NUL bytes included: it refuses them at their
        // line instead of running the script cut short.
        text.resize(filled);
    } catch (const std::bad_alloc&) {
        text.clear();
        text.shrink_to_fit();
        prompt.MessageBox(FixedText("Not enough memory for reading file!"), QString(),
            MsgButtons::Ok, MsgIcon::None);
    }
    ::close(fd);
    return ReadResult::Text;
}

bool RunScript(const std::string& path, const std::string& language, IScriptHost& host,
    IUserPrompt& prompt, std::unique_ptr<COmbScript>& script, int timeLimitMs, int memoryLimitMb)
{
    if (language.empty())
        return false;
    std::string text;
    if (ReadScriptFile(path, text, prompt) == ReadResult::NoScript)
        return false;
    // An object already in `script` keeps its engine and limits; the language and both limits
    // count only when a new one is made.
    if (!script) {
        script = std::make_unique<COmbScript>(host, prompt);
        script->SetTimeLimit(timeLimitMs);
        // Megabytes to bytes: 512 becomes 536870912. A negative setting is raised to 0 first,
        // because converted to an unsigned size it would become a huge limit.
        script->SetMemoryLimit(static_cast<std::size_t>(std::max(memoryLimitMb, 0)) << 20);
        // A failed engine makes RunScriptText fail below.
        (void)script->CreateScriptEngine(language);
    }
    script->SetScriptFile(path);
    if (!script->RunScriptText(text)) {
        prompt.MessageBox(
            FixedText("Error parsing script code!"), QString(), MsgButtons::Ok, MsgIcon::None);
        script.reset();
        return false;
    }
    // Only now has the global code run without error, so the script's handlers are defined.
    script->FireOnStart();
    return true;
}

} // namespace

void LoadScript(const ProfileFile& settings, IScriptHost& host, IUserPrompt& prompt,
    std::unique_ptr<COmbScript>& script)
{
    const std::string setName = settings.GetString("Com", "Sets", "", kProfileBuffer);
    const std::string language = settings.GetString("Com", "ScriptLanguage", "", kProfileBuffer);
    const int limit = settings.GetInt("Com", "ScriptTimeLimit", kDefaultScriptTimeLimitMs);
    const int memory = settings.GetInt("Com", "ScriptMemoryLimit", kDefaultScriptMemoryLimitMb);
    LoadScript(setName, language, host, prompt, script, limit, memory);
}

void LoadScript(const std::string& setName, const std::string& language, IScriptHost& host,
    IUserPrompt& prompt, std::unique_ptr<COmbScript>& script, int timeLimitMs, int memoryLimitMb)
{
    // No directory part: relative to the working directory, which the program never changes.
    RunScript(setName + ".ombs", language, host, prompt, script, timeLimitMs, memoryLimitMb);
}

bool LoadScriptFile(const std::string& path, const std::string& language, IScriptHost& host,
    IUserPrompt& prompt, std::unique_ptr<COmbScript>& script, int timeLimitMs, int memoryLimitMb)
{
    return RunScript(path, language, host, prompt, script, timeLimitMs, memoryLimitMb);
}

void UnloadScript(IScriptHost& host, std::unique_ptr<COmbScript>& script)
{
    if (!script)
        return;
    // The timer stops before OnStop fires, and the object is destroyed only after the wait, so it
    // still exists while the host waits.
    script->KillScriptTimer();
    script->FireOnStop();
    host.WaitAfterStop(kWaitAfterStopMs);
    script.reset();
}

} // namespace ombrel
