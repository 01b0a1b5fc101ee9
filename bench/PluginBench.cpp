// The plug-in host's two hot paths: a callback from a plug-in and a plug-in command.
#include <benchmark/benchmark.h>

#include <cstring>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginTables.h"

namespace {

void BM_Callback91(benchmark::State& state) {
    EngineBlock block;
    for (auto _ : state) {
        // Cleared in each pass so that no call sees the previous one's leftovers; the clearing is
        // timed too.
        std::memset(&block, 0, sizeof block);
        DispatchExternCall(-91, &block);
        benchmark::DoNotOptimize(block.fError);
    }
}
BENCHMARK(BM_Callback91);

// Does next to nothing, leaving the host's own calling cost to dominate.
void CountingEntry(int32_t, void*, intptr_t*, intptr_t* result) {
    if (result) ++*result;
}

// Clears the tables first, so Tick is the only routine registered when the loop calls number 1,
// and again afterwards.
void BM_PluginCommand(benchmark::State& state) {
    ClearPluginTables();
    // The literal is split because B and e are hex digits and would otherwise join the \x05
    // escape.
    PluginEntry entry = MakePluginEntry(reinterpret_cast<const uint8_t*>("\x05"
                                                                         "Bench"),
                                        15001);
    entry.fBundle = 1;
    entry.fEntryPoint = CountingEntry;
    const int16_t plugin = AddPlugin(entry);
    AddExternalRoutine(reinterpret_cast<const uint8_t*>("\x04"
                                                        "Tick"),
                       plugin);
    intptr_t result = 0;
    for (auto _ : state)
        CallPluginCommand(1, nullptr, 0, &result, true);
    benchmark::DoNotOptimize(result);
    ClearPluginTables();
}
BENCHMARK(BM_PluginCommand);

} // namespace
