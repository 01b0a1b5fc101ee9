// The plug-in API library's cost per call: the library is linked in as a plug-in links it and
// hand-shaken with the host's real dispatcher, so each call crosses the library, the callback and
// the selector's handler (or, for array elements, only the library).
#include <benchmark/benchmark.h>

#include <kzmac/MacMemory.h>

#include <KzPluginAPI.h>

#include <cstring>

#include "LibraryState.h"
#include "pluginhost/DispatchExternCall.h"

// The library calls the plug-in's dispatcher for every message; the benchmarks need none.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace {

void BM_PluginApiGetKzVersion(benchmark::State& state) {
    kzpa::HandShakeWith(DispatchExternCall);
    for (auto _ : state)
        benchmark::DoNotOptimize(PA_GetKzVersion());
}
BENCHMARK(BM_PluginApiGetKzVersion);

void BM_PluginApiNewAndDisposeHandle(benchmark::State& state) {
    kzpa::HandShakeWith(DispatchExternCall);
    for (auto _ : state) {
        PA_Handle h = PA_NewHandle(64);
        benchmark::DoNotOptimize(h);
        PA_DisposeHandle(h);
    }
}
BENCHMARK(BM_PluginApiNewAndDisposeHandle);

// A walk over the elements of a longint array: each element read is held to the data handle's
// size, as the shared memory manager knows it.
constexpr int32_t kElements = 1000000;

void BM_PluginLongintArrayWalk(benchmark::State& state) {
    Handle data = NewHandleClear(static_cast<Size>(sizeof(int32_t)) * (kElements + 1));
    for (int32_t i = 0; i <= kElements; ++i)
        std::memcpy(*data + sizeof(int32_t) * static_cast<size_t>(i), &i, sizeof i);
    PA_Variable array;
    std::memset(&array, 0, sizeof array);
    array.fType = eVK_ArrayLongint;
    array.uValue.fArray.fNbElements = kElements;
    array.uValue.fArray.fData = reinterpret_cast<PA_Handle>(data);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i <= kElements; ++i)
            sum += PA_GetLongintInArray(array, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kElements + 1));
    // Seconds per element, shown with its prefix ("25n": 25 ns).
    state.counters["seconds_per_element"] = benchmark::Counter(
        static_cast<double>(kElements + 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DisposeHandle(data);
}
BENCHMARK(BM_PluginLongintArrayWalk)->Unit(benchmark::kMillisecond);

} // namespace
