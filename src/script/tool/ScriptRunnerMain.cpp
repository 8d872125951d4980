// ombrel-script: runs a connection-set script without the GUI, with the terminal mode running.
// Global code and OnStart, then INPUT (a file, or standard input) as received blocks of at most
// 2048 bytes to OnStringData (OnByteData with --hex), timers firing meanwhile and for --run-for
// seconds after the input ended, then OnStop. Sent bytes go to standard output; displayed text,
// debug text and error reports to standard error. Exit status 0 when the script ran without an
// error report, 1 when it failed to load or reported any error, 2 on a usage error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "ConsoleScriptHost.h"
#include "platform/AsciiText.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsPath.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"

namespace {

constexpr std::size_t kBlockSize = 2048;

constexpr const char* kHelp = R"(usage: ombrel-script [OPTION]... SCRIPT [INPUT]

Runs an Ombrel connection-set script (VBScript or JavaScript) without the window, as if
the terminal mode were running: the global code and OnStart run first, then INPUT (a file,
or standard input when INPUT is missing or "-") arrives in blocks of at most 2048 bytes as
received data (OnStringData, or OnByteData with --hex), script timers fire meanwhile, and
OnStop runs when the input has ended and --run-for has passed.

Options:
  --language NAME     the script language: VBScript, JavaScript (or JScript). Without it
                      the language comes from the file name: *.vbs is VBScript, *.js is
                      JavaScript, and NAME.ombs takes the language of the connection set
                      NAME in the settings file ($OMBREL_INI, else Ombrel.INI as Ombrel
                      finds it).
  --hex               the terminal runs in hex mode: input goes to OnByteData.
  --run-for SECONDS   keep running (timers keep firing) this long after the input ended;
                      default 0.
  --time-limit MS     the longest a script call may run before it is interrupted;
                      default 10000, 0 for no limit.
  --memory-limit MB   the most memory the script's values may take before it ends
                      with "Out of memory"; default 512, 0 for no limit.
  -h, --help          show this text and exit.

Output:
  standard output     the bytes the script sends (SendData, SendByteData, ...), exactly.
  standard error      what the script displays (Display, DebugStr), message boxes and
                      error reports.

Exit status:
  0  the script ran and reported no error
  1  the script could not be read or compiled, or an error was reported while it ran
     (in the global code or in any handler, an interrupted call included)
  2  wrong use: an unknown option or language, a missing file name, an unreadable INPUT
)";

// What ParseArgs takes from the command line. An empty `language` means that it must still be
// found from the script name; an empty `input` or "-" stands for standard input.
struct Options {
    std::string language;
    bool hex = false;
    double runFor = 0;
    int timeLimitMs = ombrel::kDefaultScriptTimeLimitMs;
    int memoryLimitMb = ombrel::kDefaultScriptMemoryLimitMb;
    std::string script;
    std::string input;
};

enum class ParseResult { Run, Help, UsageError };

int UsageError(const std::string& message)
{
    if (!message.empty())
        std::fprintf(stderr, "ombrel-script: %s\n", message.c_str());
    std::fputs("usage: ombrel-script [--language NAME] [--hex] [--run-for SECONDS] "
               "[--time-limit MS] [--memory-limit MB] SCRIPT [INPUT]\n"
               "Try 'ombrel-script --help' for more information.\n",
        stderr);
    return 2;
}

// Lower-cases only the end of `s`, so "A.VBS" matches ".vbs"; `suffix` itself must be given in
// lower case.
bool EndsWith(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && ombrel::AsciiLower(s.substr(s.size() - n)) == suffix;
}

/// The language names the engines know, in the spelling the settings file uses.
bool KnownLanguage(const std::string& name)
{
    const std::string lower = ombrel::AsciiLower(name);
    return lower == "vbscript" || lower == "javascript" || lower == "jscript";
}

/// The language of the connection set named by NAME.ombs, from the settings file.
std::string SetLanguage(const std::string& scriptPath, std::string& settingsPath)
{
    const std::string file = std::filesystem::path(scriptPath).filename().string();
    // The 5 is the length of ".ombs", which ParseArgs has checked before the call; a shorter name
    // would make the subtraction wrap around. "sets/Relay.ombs" leads to the section "SETS_Relay".
    const std::string setName = file.substr(0, file.size() - 5);
    // Handed back even on failure, because the caller names this path in its error message.
    settingsPath = ombrel::SettingsFilePath();
    if (::access(settingsPath.c_str(), R_OK) != 0)
        return {};
    const ombrel::ProfileFile settings(settingsPath);
    return settings.GetString("SETS_" + setName, "Com_ScriptLanguage", "");
}

// Reads the options from left to right up to the first argument that is none, then takes SCRIPT
// and an optional INPUT and settles the language. Options after the script name are not seen as
// such: in "a.js --hex" the second word is the INPUT file. --help ends the parsing at once, so
// later mistakes go unreported, while an earlier one wins.
ParseResult ParseArgs(int argc, char** argv, Options& o, std::string& message)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return ParseResult::Help;
        if (a == "--hex") {
            o.hex = true;
        } else if (a == "--language" || a == "--run-for" || a == "--time-limit"
            || a == "--memory-limit") {
            if (i + 1 >= argc) {
                message = "option " + a + " needs a value";
                return ParseResult::UsageError;
            }
            const std::string v = argv[++i];
            char* end = nullptr;
            if (a == "--language") {
                o.language = v;
            } else if (a == "--run-for") {
                o.runFor = std::strtod(v.c_str(), &end);
                // Fails when no number was read or anything follows it, as in "5s". The upper
                // bound keeps the later conversion to milliseconds within an int: 2000000 s are
                // 2000000000 ms, below 2147483647.
                if (end == v.c_str() || *end || o.runFor < 0 || o.runFor > 2000000) {
                    message = "--run-for takes seconds from 0 to 2000000, not \"" + v + "\"";
                    return ParseResult::UsageError;
                }
            } else if (a == "--memory-limit") {
                const long mb = std::strtol(v.c_str(), &end, 10);
                // Checked while still a long, so that a value above the int range is refused
                // rather than cut by the cast; 0 passes and means no limit.
                if (end == v.c_str() || *end || mb < 0 || mb > 0x7FFFFFFF) {
                    message = "--memory-limit takes megabytes (0 or more), not \"" + v + "\"";
                    return ParseResult::UsageError;
                }
                o.memoryLimitMb = static_cast<int>(mb);
            } else {
                const long ms = std::strtol(v.c_str(), &end, 10);
                if (end == v.c_str() || *end || ms < 0 || ms > 0x7FFFFFFF) {
                    message = "--time-limit takes milliseconds (0 or more), not \"" + v + "\"";
                    return ParseResult::UsageError;
                }
                o.timeLimitMs = static_cast<int>(ms);
            }
        } else if (a == "--") {
            // Steps over "--" itself, so that a script name may begin with a dash.
            ++i;
            break;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            message = "unknown option " + a;
            return ParseResult::UsageError;
        } else {
            break;
        }
    }
    if (i >= argc) {
        message = "no script file named";
        return ParseResult::UsageError;
    }
    if (argc - i > 2) {
        message = "more than one input file named";
        return ParseResult::UsageError;
    }
    o.script = argv[i];
    if (i + 1 < argc)
        o.input = argv[i + 1];
    // An explicit --language wins over the file name; an empty value counts as not given.
    if (o.language.empty()) {
        if (EndsWith(o.script, ".vbs")) {
            o.language = "VBScript";
        } else if (EndsWith(o.script, ".js")) {
            o.language = "JavaScript";
        } else if (EndsWith(o.script, ".ombs")) {
            std::string settingsPath;
            o.language = SetLanguage(o.script, settingsPath);
            if (o.language.empty()) {
                message = "the settings file " + settingsPath
                    + " names no script language for "
                      "the set of "
                    + o.script + "; name it with --language VBScript or --language JavaScript";
                return ParseResult::UsageError;
            }
        } else {
            message = "the language of " + o.script
                + " is not known from its name (*.vbs, *.js, "
                  "NAME.ombs); name it with --language VBScript or --language JavaScript";
            return ParseResult::UsageError;
        }
    }
    if (!KnownLanguage(o.language)) {
        message = "unknown script language \"" + o.language
            + "\" (known: VBScript, JavaScript, JScript)";
        return ParseResult::UsageError;
    }
    return ParseResult::Run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    std::string message;
    switch (ParseArgs(argc, argv, options, message)) {
    case ParseResult::Help:
        std::fputs(kHelp, stdout);
        return 0;
    case ParseResult::UsageError:
        return UsageError(message);
    case ParseResult::Run:
        break;
    }

    // INPUT is opened before any script code runs, so a wrong name ends with status 2 and no
    // effects of the script.
    int inputFd = STDIN_FILENO;
    if (!options.input.empty() && options.input != "-") {
        inputFd = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) {
            std::fprintf(
                stderr, "ombrel-script: %s: %s\n", options.input.c_str(), std::strerror(errno));
            return 2;
        }
    }
    if (::access(options.script.c_str(), R_OK) != 0) {
        std::fprintf(
            stderr, "ombrel-script: %s: %s\n", options.script.c_str(), std::strerror(errno));
        return 1;
    }

    ombrel::ConsoleScriptHost host(options.hex, stdout, stderr);
    std::unique_ptr<ombrel::COmbScript> script;
    // The host serves as both IScriptHost and IUserPrompt. The global code and OnStart run inside
    // this call, before main starts the event loop, so the timers they set fire later, when
    // SetScript has named the object to call.
    if (!ombrel::LoadScriptFile(options.script, options.language, host, host, script,
            options.timeLimitMs, options.memoryLimitMb)) {
        // A refused script was reported already; an empty file runs nothing at all.
        std::error_code ec;
        // file_size sets ec for a path such as a directory, so that case gets the message too; a
        // script with content that was refused adds no second report.
        if (std::filesystem::file_size(options.script, ec) == 0 || ec)
            std::fprintf(stderr, "ombrel-script: %s: no script to run\n", options.script.c_str());
        return 1;
    }
    host.SetScript(script.get());

    int errors = 0;
    // Ends the run on the main thread. Closing the channel first drops what OnStop sends, and
    // clearing the host's pointer keeps timers from calling an object about to go. The steps of
    // UnloadScript are spelt out here because the error count must be read between OnStop and the
    // destruction.
    auto finish = [&] {
        host.CloseChannel();
        host.SetScript(nullptr);
        // OnStop's errors count too: read them before the script object goes.
        if (script) {
            script->KillScriptTimer();
            script->FireOnStop();
            errors = script->ErrorsReported();
            script.reset();
        }
        app.quit();
    };

    // The reader thread hands each block to the UI thread, where the script runs.
    std::thread reader([&] {
        // A read may block for long on a terminal or pipe; in a thread of its own it leaves the
        // event loop free for timers.
        std::string block(kBlockSize, '\0');
        for (;;) {
            const ssize_t n = ::read(inputFd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // Copied per block, because the reader fills `block` again while the queued call may
            // still be waiting.
            std::string bytes(block.data(), static_cast<std::size_t>(n));
            QMetaObject::invokeMethod(
                &host,
                [&, bytes = std::move(bytes)] {
                    if (!script)
                        return;
                    if (options.hex)
                        script->FireOnByteData(
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                    else
                        script->FireOnStringData(bytes);
                },
                Qt::QueuedConnection);
        }
        // Queued calls run in the order they were posted, so the countdown starts after the last
        // block has been handled. 1.5 s become 1500 ms; with 0, finish runs as soon as the event
        // loop gets to it.
        QMetaObject::invokeMethod(
            &host,
            [&] { QTimer::singleShot(static_cast<int>(options.runFor * 1000), &host, finish); },
            Qt::QueuedConnection);
    });

    // Runs the queued blocks and the timers until finish calls quit. As finish is started by the
    // reader's last call, the join below does not wait for more input, and the locals captured by
    // reference outlive the thread.
    app.exec();
    reader.join();
    if (inputFd != STDIN_FILENO)
        ::close(inputFd);
    return errors == 0 ? 0 : 1;
}
