// Hex display formatting of received blocks, in bytes of received data per second.
#include "display/hex/HexDisplayFormatter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times hex formatting of a synthetic block whose bytes step by 37 modulo 256. As 37 is odd, 256
// consecutive bytes take every value once. One formatter serves all iterations, so any state it
// keeps carries over.
void BM_HexDisplay_Received(benchmark::State& state)
{
    std::vector<std::uint8_t> block(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 37);
    ombrel::HexDisplayFormatter formatter;
    for (auto _ : state) {
        auto runs = formatter.Format(block.data(), block.size(), true, 16);
        benchmark::DoNotOptimize(runs.hex.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_HexDisplay_Received)->Arg(64)->Arg(4096);

} // namespace
