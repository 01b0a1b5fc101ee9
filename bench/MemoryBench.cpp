// Handle churn and block fill: the paths that strings, lists and streams hit most.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <vector>

#include "toolbox/core/VMemoryMgr.h"

namespace {

void BM_HandleNewDispose(benchmark::State& state) {
    const Size size = static_cast<Size>(state.range(0));
    for (auto _ : state) {
        Handle h = NewHandle(size);
        benchmark::DoNotOptimize(h);
        DisposeHandle(h);
    }
}
BENCHMARK(BM_HandleNewDispose)->Arg(16)->Arg(256)->Arg(8192);

// A growing handle among live neighbours, as a list appending items does.
void BM_HandleGrowByAppend(benchmark::State& state) {
    std::vector<Handle> neighbours;
    for (int i = 0; i < 64; ++i)
        neighbours.push_back(NewHandle(48));
    for (auto _ : state) {
        Handle h = NewHandle(0);
        for (Size n = 16; n <= 16 * 256; n += 16)
            SetHandleSize(h, n);
        DisposeHandle(h);
    }
    for (Handle h : neighbours)
        DisposeHandle(h);
}
BENCHMARK(BM_HandleGrowByAppend);

void BM_Fill(benchmark::State& state) {
    VMemoryMgr_Mac mgr;
    std::vector<char> buf(static_cast<size_t>(state.range(0)) + 3);
    for (auto _ : state) {
        mgr.Fill(buf.data() + 1, static_cast<int32_t>(state.range(0)), 0x5A);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Fill)->Arg(64)->Arg(4096);

} // namespace
