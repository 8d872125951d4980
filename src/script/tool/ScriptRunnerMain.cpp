// ombrel-script: runs a connection-set script without the GUI, with the terminal mode running.
// Global code and OnStart, then INPUT (a file, or standard input) as received blocks of at most
// 2048 bytes to OnStringData (OnByteData with --hex), timers firing meanwhile and for --run-for
// seconds after the input ended, then OnStop. Sent bytes go to standard output; displayed text,
// debug text and error reports to standard error. Exit status 0 when the script ran, 1 when it
// failed to parse or start, 2 on a usage error.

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
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"

namespace {

constexpr std::size_t kBlockSize = 2048;

struct Options {
    std::string language;
    bool hex = false;
    double runFor = 0;
    int timeLimitMs = ombrel::kDefaultScriptTimeLimitMs;
    std::string script;
    std::string input;
};

int Usage()
{
    std::fputs(
        "usage: ombrel-script [--language NAME] [--hex] [--run-for SECONDS] [--time-limit MS] "
        "SCRIPT [INPUT]\n",
        stderr);
    return 2;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (ombrel::AsciiLowerChar(s[s.size() - n + i]) != suffix[i])
            return false;
    return true;
}

bool ParseArgs(int argc, char** argv, Options& o)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hex") {
            o.hex = true;
        } else if ((a == "--language" || a == "--run-for" || a == "--time-limit") && i + 1 < argc) {
            const std::string v = argv[++i];
            char* end = nullptr;
            if (a == "--language") {
                o.language = v;
            } else if (a == "--run-for") {
                o.runFor = std::strtod(v.c_str(), &end);
                if (end == v.c_str() || *end || o.runFor < 0 || o.runFor > 2000000)
                    return false;
            } else {
                const long ms = std::strtol(v.c_str(), &end, 10);
                if (end == v.c_str() || *end || ms < 0 || ms > 0x7FFFFFFF)
                    return false;
                o.timeLimitMs = static_cast<int>(ms);
            }
        } else if (a == "--") {
            ++i;
            break;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else {
            break;
        }
    }
    if (i >= argc || argc - i > 2)
        return false;
    o.script = argv[i];
    if (i + 1 < argc)
        o.input = argv[i + 1];
    if (o.language.empty()) {
        if (EndsWith(o.script, ".vbs"))
            o.language = "VBScript";
        else if (EndsWith(o.script, ".js"))
            o.language = "JavaScript";
    }
    return !o.language.empty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!ParseArgs(argc, argv, options))
        return Usage();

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
    if (!ombrel::LoadScriptFile(
            options.script, options.language, host, host, script, options.timeLimitMs)) {
        // A refused script was reported already; an empty file runs nothing at all.
        std::error_code ec;
        if (std::filesystem::file_size(options.script, ec) == 0 || ec)
            std::fprintf(stderr, "ombrel-script: %s: no script to run\n", options.script.c_str());
        return 1;
    }
    host.SetScript(script.get());

    auto finish = [&] {
        host.CloseChannel();
        host.SetScript(nullptr);
        ombrel::UnloadScript(host, script);
        app.quit();
    };

    // The reader thread hands each block to the UI thread, where the script runs.
    std::thread reader([&] {
        std::string block(kBlockSize, '\0');
        for (;;) {
            const ssize_t n = ::read(inputFd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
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
        QMetaObject::invokeMethod(
            &host,
            [&] { QTimer::singleShot(static_cast<int>(options.runFor * 1000), &host, finish); },
            Qt::QueuedConnection);
    });

    app.exec();
    reader.join();
    if (inputFd != STDIN_FILENO)
        ::close(inputFd);
    return 0;
}
