// The costs of finding variables by name (a cache hit, and a binary search over 10,000
// variables that the cache does not serve) and of reading and writing array elements.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestLineEvaluator.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenTexts.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"

namespace {

constexpr int kVariables = 10000;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < kVariables; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%cvar%05d", 'a' + (i * 7) % 26, i);
        names.push_back(std::string(1, static_cast<char>(std::string(name).size())) + name);
    }
    return names;
}

VKzVariables* FilledTable(const std::vector<std::string>& names) {
    InitApplicationTextGlobals();
    auto* table = new VKzVariables;
    for (size_t i = 0; i < names.size(); ++i) {
        ValueCell v{};
        v.fType = ValueKind::kLongint;
        v.uValue.fLongint = static_cast<int32_t>(i);
        FindOrCreateVariable(*table, reinterpret_cast<const uint8_t*>(names[i].data()), &v);
    }
    return table;
}

void BM_LookupCacheHit(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    VKzVariables* table = FilledTable(names);
    const auto* name = reinterpret_cast<const uint8_t*>(names[kVariables / 2].data());
    for (auto _ : state)
        benchmark::DoNotOptimize(FindVariable(*table, name));
    table->Release();
}
BENCHMARK(BM_LookupCacheHit);

void BM_LookupBinarySearch(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    VKzVariables* table = FilledTable(names);
    size_t i = 0;
    for (auto _ : state) {
        // Each name differs from the last found: the cache never serves it.
        const auto* name = reinterpret_cast<const uint8_t*>(names[(i * 7919) % kVariables].data());
        benchmark::DoNotOptimize(FindVariable(*table, name));
        ++i;
    }
    table->Release();
}
BENCHMARK(BM_LookupBinarySearch);

void BM_ElementRead(benchmark::State& state) {
    ValueCell array{};
    ResizeArrayValue(array, ValueKind::kLongint, 1000, true, 0, false);
    int32_t i = 0;
    for (auto _ : state) {
        ValueCell out{};
        GetArrayElement(array, i % 1000 + 1, -1, false, &out);
        benchmark::DoNotOptimize(out.uValue.fLongint);
        ++i;
    }
    DisposeValue(array);
}
BENCHMARK(BM_ElementRead);

void BM_ElementWrite(benchmark::State& state) {
    ValueCell array{};
    ResizeArrayValue(array, ValueKind::kLongint, 1000, true, 0, false);
    ValueCell value{};
    value.fType = ValueKind::kLongint;
    int32_t i = 0;
    for (auto _ : state) {
        value.uValue.fLongint = i;
        benchmark::DoNotOptimize(SetArrayElementAt(array, i % 1000 + 1, -1, value));
        ++i;
    }
    DisposeValue(array);
}
BENCHMARK(BM_ElementWrite);

void BM_TextElementWrite(benchmark::State& state) {
    ValueCell array{};
    ResizeArrayValue(array, ValueKind::kText, 1000, true, 0, false);
    ValueCell value{};
    const uint8_t text[] = "\x0Bhello world";
    ValueParamToText(text, value);
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SetArrayElementAt(array, i % 1000 + 1, -1, value));
        ++i;
    }
    DisposeValue(value);
    DisposeValue(array);
}
BENCHMARK(BM_TextElementWrite);

// The application's resources (the flow keywords' texts) on top of the chain while a bench runs.
class AppResources {
public:
    AppResources() {
        fFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ReloadTokenTexts();
    }
    ~AppResources() {
        if (fFile > 0) CloseResFile(fFile);
    }

private:
    short fFile = -1;
};

constexpr int32_t kForPasses = 1000000;

// A For loop of a million passes over local variables, through the tests' line evaluator: the
// cost of the interpreter's loop, its End for step and one statement per pass.
void BM_ForLoopMillionPasses(benchmark::State& state) {
    AppResources resources;
    InitApplicationTextGlobals();
    kztest::TestLineEvaluator evaluator;
    Handle lines = kztest::MethodLinesOf(
        nullptr, {"$n:=0", "For ($i;1;" + std::to_string(kForPasses) + ")", "$n:=$n+1", "End for"});
    // Outside any process a yield would run a whole scheduler pass, event wait included: the
    // bench measures the loop without the switches.
    const bool keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;
    for (auto _ : state) {
        gLanguageRuntimeError = 0;
        RunMethodLinesWithContext(lines, -4, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                                  nullptr, 1);
    }
    Scheduler().noSwitch = keptNoSwitch;
    kztest::DisposeMethodLines(lines);
    if (gLanguageRuntimeError != 0) state.SkipWithError("the loop failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kForPasses);
}
BENCHMARK(BM_ForLoopMillionPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
