// The costs of finding variables by name (a cache hit, and a binary search over 10,000
// variables that the cache does not serve) and of reading and writing array elements.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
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

} // namespace
