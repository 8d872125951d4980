// The text formatter on the receive road: TextDisplay::DisplayText in text mode, with and without
// timestamps, the display mapping and the log file (on tmpfs), for serial-sized (64 bytes) and
// network-sized (2048 bytes) blocks; and the cost of one block after 0, 50 and 100 MB were
// already shown, which must not grow with what the display holds; and the longest single append
// while the display grows without a limit.
#include "charmap/CharMapper.h"
#include "charmap/CharTextTable.h"
#include "display/core/DisplayDocument.h"
#include "display/core/TextDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace ombrel;

/// The frame's mapper, with (optionally) a typical table: a few control characters shown by
/// name, CR and LF left alone.
CharMapper BenchMapper(bool mapping)
{
    CharTextTable table;
    if (mapping) {
        table.SetText(0x02, "<STX>");
        table.SetText(0x03, "<ETX>");
        table.SetText(0x06, "<ACK>");
        table.SetText(0x15, "<NAK>");
        table.SetText(0x1B, "<ESC>");
        table.SetActive(true);
    }
    return CharMapper(table);
}

/// Text lines of 20 to 99 characters ending in CR LF, with an STX/ETX frame now and then.
std::string Lines(std::size_t size)
{
    std::string out;
    out.reserve(size + 128);
    unsigned line = 0;
    while (out.size() < size) {
        if (line % 7 == 0)
            out.push_back('\x02');
        const unsigned len = 20 + (line * 37) % 80;
        for (unsigned i = 0; i < len; ++i)
            out.push_back(static_cast<char>(' ' + (line + i) % 95));
        if (line % 7 == 0)
            out.push_back('\x03');
        out += "\r\n";
        ++line;
    }
    out.resize(size);
    return out;
}

/// kPass: the calls are grouped as one pass of the receive hand-off groups them (256 blocks), so
/// the log file is written once per group.
enum Flags : int { kTimestamps = 1, kMapping = 2, kLogging = 4, kPass = 8 };

/// One formatter with its document, options and mapper, as the view holds them.
struct Formatter {
    explicit Formatter(int flags)
        : mapper(BenchMapper((flags & kMapping) != 0))
    {
        options.timestamps = (flags & kTimestamps) != 0;
        options.useLogging = (flags & kLogging) != 0;
        if (options.useLogging) {
            char path[] = "/dev/shm/ombrel_display_bench_XXXXXX";
            const int fd = ::mkstemp(path);
            if (fd >= 0)
                ::close(fd);
            options.logFile = path;
        }
        display = std::make_unique<TextDisplay>(document, options, mapper);
    }
    ~Formatter()
    {
        if (!options.logFile.empty())
            ::unlink(options.logFile.c_str());
    }
    /// Keeps the log on tmpfs small; called between timed stretches.
    void TruncateLog() const
    {
        if (!options.logFile.empty()) [[maybe_unused]]
            const int rc = ::truncate(options.logFile.c_str(), 0);
    }

    DisplayDocument document;
    DisplayOptions options;
    CharMapper mapper;
    std::unique_ptr<TextDisplay> display;
};

/// Shows `blocks` through the formatter as if they had been received.
void Feed(Formatter& f, const std::string& data, std::size_t blockSize, std::size_t bytes)
{
    for (std::size_t done = 0; done < bytes; done += blockSize) {
        const std::size_t at = done % (data.size() - blockSize);
        f.display->DisplayText(std::string_view(data).substr(at, blockSize), true, 1);
    }
}

/// range(0): block size; range(1): flags; range(2): MB already shown before timing starts.
void BM_DisplayText(benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t>(state.range(0));
    const int flags = static_cast<int>(state.range(1));
    const auto prefillMb = static_cast<std::size_t>(state.range(2));
    const std::string data = Lines(1 << 20);
    Formatter f(flags);
    if (prefillMb > 0) {
        // Fill without the log file: only the display's size matters here.
        const bool logging = f.options.useLogging;
        f.options.useLogging = false;
        Feed(f, data, 2048, prefillMb << 20);
        f.options.useLogging = logging;
    }
    std::size_t at = 0;
    std::int64_t count = 0;
    const bool pass = (flags & kPass) != 0;
    if (pass)
        f.display->Log().BeginBatch();
    for (auto _ : state) {
        f.display->DisplayText(std::string_view(data).substr(at, blockSize), true, 1);
        at += blockSize;
        if (at + blockSize > data.size())
            at = 0;
        if (pass && (count & 0xFF) == 0xFF) {
            f.display->Log().EndBatch();
            f.display->Log().BeginBatch();
        }
        if ((++count & 0x3FFF) == 0 && f.options.useLogging) {
            state.PauseTiming();
            f.TruncateLog();
            state.ResumeTiming();
        }
    }
    if (pass)
        f.display->Log().EndBatch();
    state.SetBytesProcessed(count * static_cast<std::int64_t>(blockSize));
    state.counters["doc_MB"] = static_cast<double>(f.document.Length()) / (1 << 20);
    state.SetLabel(std::string(flags & kTimestamps ? "timestamps " : "")
        + (flags & kMapping ? "mapping " : "") + (flags & kLogging ? "log " : "")
        + (flags & kPass ? "in passes " : "")
        + (prefillMb ? "after " + std::to_string(prefillMb) + " MB" : ""));
}

void Modes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "block", "flags", "prefillMB" });
    for (const int block : { 64, 2048 })
        for (int flags = 0; flags < 8; ++flags)
            b->Args({ block, flags, 0 });
}
BENCHMARK(BM_DisplayText)->Apply(Modes);

/// Cost per 64-byte block over a long session: plain, with the log in passes of the hand-off,
/// and with log and timestamps in passes.
void LongRun(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "block", "flags", "prefillMB" });
    for (const int flags : { 0, kLogging | kPass, kTimestamps | kLogging | kPass })
        for (const int prefill : { 0, 100, 200 })
            b->Args({ 64, flags, prefill });
}
BENCHMARK(BM_DisplayText)->Name("BM_DisplayTextLongRun")->Apply(LongRun);

/// The longest single append while the display grows to range(0) MB without a limit: each time
/// the store outgrows its capacity the whole text is copied once, on the UI thread.
void BM_DocumentLongestAppend(benchmark::State& state)
{
    const std::string data = Lines(1 << 20);
    const std::size_t target = static_cast<std::size_t>(state.range(0)) << 20;
    double longestMs = 0;
    std::size_t longestAt = 0;
    for (auto _ : state) {
        DisplayDocument document;
        for (std::size_t done = 0; done < target; done += 2048) {
            const auto t0 = std::chrono::steady_clock::now();
            document.Append(std::string_view(data).substr(done % (data.size() - 2048), 2048), 0xFF);
            const double ms
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count();
            if (ms > longestMs) {
                longestMs = ms;
                longestAt = done;
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * target));
    state.counters["longest_append_ms"] = longestMs;
    state.counters["at_MB"] = static_cast<double>(longestAt) / (1 << 20);
}
BENCHMARK(BM_DocumentLongestAppend)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
