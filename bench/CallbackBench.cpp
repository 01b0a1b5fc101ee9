// The plug-in callback's cost: the handle service asked through the dispatcher, beside the same
// work done directly, and a call that only crosses the dispatcher's common steps.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstring>

#include "pluginhost/DispatchExternCall.h"

namespace {

EngineBlock Cleared() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

void BM_CallbackHandleNewSizeDispose(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        EngineBlock block = Cleared();
        block.fParam1 = 1; // new
        block.fParam2 = size;
        DispatchExternCall(-434, &block);
        block.fParam1 = 4; // size
        DispatchExternCall(-434, &block);
        benchmark::DoNotOptimize(block.fParam2);
        block.fParam1 = 2; // dispose
        DispatchExternCall(-434, &block);
    }
}
BENCHMARK(BM_CallbackHandleNewSizeDispose)->Arg(16)->Arg(8192);

void BM_DirectHandleNewSizeDispose(benchmark::State& state) {
    const Size size = static_cast<Size>(state.range(0));
    for (auto _ : state) {
        Handle h = NewHandle(size);
        benchmark::DoNotOptimize(GetHandleSize(h));
        DisposeHandle(h);
    }
}
BENCHMARK(BM_DirectHandleNewSizeDispose)->Arg(16)->Arg(8192);

// A positive selector also converts the real both ways.
void BM_CallbackCurrentProcess(benchmark::State& state) {
    const int32_t selector = state.range(0) ? 91 : -91;
    for (auto _ : state) {
        EngineBlock block = Cleared();
        DispatchExternCall(selector, &block);
        benchmark::DoNotOptimize(block.fParam1);
    }
}
BENCHMARK(BM_CallbackCurrentProcess)->Arg(0)->Arg(1);

} // namespace
