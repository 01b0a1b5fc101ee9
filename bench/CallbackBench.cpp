// The plug-in callback's cost: the handle service asked through the dispatcher, beside the same
// work done directly, a call that only crosses the dispatcher's common steps, and a token
// handle of a long line swapped between byte orders.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/TokenHandles.h"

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

// A token handle of this host whose line holds `tokens` tokens, by turns a command, a field with
// a path of two, a date constant and a variable.
Handle LongTokenHandle(int32_t tokens) {
    const std::vector<std::vector<uint8_t>> kinds = {{1, 0, 0, 5},
                                                     {3, 0, 0, 2, 0, 1, 0, 2, 0, 7, 0, 9},
                                                     {2, 0, 4, 0, 0, 31, 0, 12, 0x07, 0xD0},
                                                     {9, 0, 3, 'a', 'b', 'c'}};
    std::vector<uint8_t> line(16, 0);
    for (int32_t i = 0; i < tokens; ++i) {
        const auto& t = kinds[static_cast<size_t>(i) % kinds.size()];
        line.insert(line.end(), t.begin(), t.end());
    }
    const size_t used = line.size() - 16;
    line[2] = static_cast<uint8_t>(used >> 8);
    line[3] = static_cast<uint8_t>(used);
    line.insert(line.end(), 4, 0);
    Handle h = NewHandleClear(static_cast<Size>(kTokenHeaderSize + line.size()));
    const uint32_t header[3] = {kTokenHeaderMark, kTokenWriterVersion, kTokenHeaderTag};
    std::memcpy(*h, header, sizeof header);
    std::memcpy(*h + kTokenHeaderSize, line.data(), line.size());
    return h;
}

// Each call swaps the handle into the other order; the next swaps it back.
void BM_CallbackByteSwapTokens(benchmark::State& state) {
    Handle tokens = LongTokenHandle(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        EngineBlock block = Cleared();
        block.fHandle = tokens;
        DispatchExternCall(-162, &block);
        benchmark::DoNotOptimize(block.fError);
    }
    DisposeHandle(tokens);
}
BENCHMARK(BM_CallbackByteSwapTokens)->Arg(1000);

} // namespace
