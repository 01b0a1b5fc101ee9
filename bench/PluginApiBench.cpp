// The plug-in API library's cost per call: the library is linked in as a plug-in links it and
// hand-shaken with the host's real dispatcher, so each call crosses the library, the callback and
// the selector's handler.
#include <benchmark/benchmark.h>

#include <KzPluginAPI.h>

#include <cstring>

#include "pluginhost/DispatchExternCall.h"

extern "C" void KazenPack(int32_t selector, void* parameters, intptr_t* data, intptr_t* result);

// The library calls the plug-in's dispatcher for every message; the benchmarks need none.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace {

// Gives the library the dispatcher as its callback, as the host's hand-shake does.
void HandShakeWithDispatcher() {
    static bool done = false;
    if (done) return;
    uint8_t block[16 + sizeof(void*)] = {};
    EngineProcPtr callback = DispatchExternCall;
    std::memcpy(block + 12, &callback, sizeof callback);
    intptr_t data = 0, result = 0;
    KazenPack(-1, block, &data, &result);
    done = true;
}

void BM_PluginApiGetKzVersion(benchmark::State& state) {
    HandShakeWithDispatcher();
    for (auto _ : state)
        benchmark::DoNotOptimize(PA_GetKzVersion());
}
BENCHMARK(BM_PluginApiGetKzVersion);

void BM_PluginApiNewAndDisposeHandle(benchmark::State& state) {
    HandShakeWithDispatcher();
    for (auto _ : state) {
        PA_Handle h = PA_NewHandle(64);
        benchmark::DoNotOptimize(h);
        PA_DisposeHandle(h);
    }
}
BENCHMARK(BM_PluginApiNewAndDisposeHandle);

} // namespace
