// Display-direction mapping: the one-pass mapper against the literal 255 passes, and against no
// mapping at all (the text formatter's plain path), in bytes of received data per second.
#include "charmap/CharMapper.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using ombrel::CharMapper;
using ombrel::CharTextTable;

// Compares ways of replacing bytes with display texts on the same input. Run is the shared body:
// its flags choose whether the table is active, which implementation is called and whether a
// timestamp prefix is passed, and the small wrappers fix one combination each. BM_CharMap_Send
// stands apart and times a command line with the direction flag set to true. The random input has
// a fixed seed, so the variants see identical blocks for a given size.
const std::string kPrefix = "\n22.12.2026 03:04:05.006 - ";

std::string ReceivedBlock(std::size_t size)
{
    // Printable text with control characters and a line end every 40 bytes or so.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> printable(0x20, 0x7E);
    std::uniform_int_distribution<int> control(1, 0x1F);
    std::uniform_int_distribution<int> pick(0, 39);
    std::string block;
    for (std::size_t i = 0; i < size; ++i) {
        // Of 40 equally likely picks, 0 gives a line feed, 1 to 3 a control code and 4 to 39 a
        // printable character. The control range 1 to 31 includes 10, so a few more line feeds
        // come from there.
        const int p = pick(rng);
        block.push_back(static_cast<char>(p == 0 ? '\n' : p < 4 ? control(rng) : printable(rng)));
    }
    return block;
}

CharTextTable FortySlots()
{
    CharTextTable table;
    table.SetActive(true);
    for (int v = 1; v < 0x20; ++v)
        table.SetText(static_cast<unsigned char>(v), "<" + std::to_string(v) + ">");
    // Covers 123 to 130, running past ASCII, which is why the value is cast to unsigned char. With
    // codes 1 to 31 above, 39 slots hold text.
    for (int v = 0x7B; v < 0x7B + 8; ++v)
        table.SetText(static_cast<unsigned char>(v), "[" + std::to_string(v) + "]");
    return table;
}

void Run(benchmark::State& state, bool mapped, bool onePass, bool timestamps)
{
    const std::string block = ReceivedBlock(static_cast<std::size_t>(state.range(0)));
    CharTextTable table = mapped ? FortySlots() : CharTextTable {};
    // Set before the mapper is built from the table, so that it is built from the final state.
    table.SetActive(mapped);
    const CharMapper mapper(table);
    // Left empty, it means no timestamp. When set, it only views kPrefix, which lives for the
    // whole program.
    std::optional<std::string_view> prefix;
    if (timestamps)
        prefix = kPrefix;
    for (auto _ : state) {
        // The mapping rewrites the string in place, so each iteration needs a fresh copy; its cost
        // is included in every variant.
        std::string text = block;
        if (onePass)
            benchmark::DoNotOptimize(mapper.Apply(text, false, prefix));
        else
            benchmark::DoNotOptimize(ombrel::ApplyCharMappingByPasses(text, false, prefix, table));
        benchmark::DoNotOptimize(text.data());
    }
    // Counts the input size, not the longer text that mapping produces.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_CharMap_Unmapped_Timestamps(benchmark::State& s)
{
    Run(s, false, true, true);
}
void BM_CharMap_OnePass_Timestamps(benchmark::State& s)
{
    Run(s, true, true, true);
}
void BM_CharMap_Passes_Timestamps(benchmark::State& s)
{
    Run(s, true, false, true);
}
void BM_CharMap_OnePass(benchmark::State& s)
{
    Run(s, true, true, false);
}
void BM_CharMap_Passes(benchmark::State& s)
{
    Run(s, true, false, false);
}

void BM_CharMap_Send(benchmark::State& state)
{
    const CharTextTable table = FortySlots();
    // Twenty repeats of 14 characters make 280 bytes; <13> and <10> are spelt just as FortySlots
    // names those codes.
    std::string line;
    for (int i = 0; i < 20; ++i)
        line += "AT+CMD<13><10>";
    for (auto _ : state) {
        std::string text = line;
        ombrel::ApplyCharMapping(text, true, std::nullopt, table);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

BENCHMARK(BM_CharMap_Unmapped_Timestamps)->Arg(256)->Arg(4096);
BENCHMARK(BM_CharMap_OnePass_Timestamps)->Arg(256)->Arg(4096);
BENCHMARK(BM_CharMap_Passes_Timestamps)->Arg(256)->Arg(4096);
BENCHMARK(BM_CharMap_OnePass)->Arg(256)->Arg(4096);
BENCHMARK(BM_CharMap_Passes)->Arg(256)->Arg(4096);
BENCHMARK(BM_CharMap_Send);

} // namespace
