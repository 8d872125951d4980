#include "DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace ombrel {

namespace {
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}
} // namespace

void DebugOutput(std::string_view text)
{
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    // On a terminal or in a log, each report is a line of its own, even when its text has no
    // line end (the sink still gets the text unchanged).
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void SetDebugSink(DebugSink sink)
{
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

} // namespace ombrel
