// The cost of finding a project method and a plug-in routine by name over 2000 of each, through
// the sorted name indexes and by scanning (the method indexes dropped), the first routine lookup
// (which builds the routine index) and the lookup of an encoded routine reference.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/MethodLookup.h"
#include "language/PluginTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int kCount = 2000;

// 7919 shares no factor with 10000, so the 2000 numbers are all different and come in scattered
// order: 0 gives Method_0000_a, 1 gives Method_7919_b, 2 gives Method_5838_c. The final letter
// cycles through the alphabet.
std::string NameOf(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Method_%04d_%c", (i * 7919) % 10000, 'a' + i % 26);
    return name;
}

// The length goes into one byte, so the text may have at most 255 characters; no terminator is
// written.
void ToPascal(const std::string& text, Str255 out) {
    out[0] = static_cast<uint8_t>(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

// Records of 44 bytes: the Pascal name at offset 0 and a big-endian number, 1000 upwards, at
// offset 32. A name takes 14 bytes with its length byte, well short of that number. The caller
// disposes of the handle.
Handle MakeMethodList() {
    Handle list = NewHandleClear(kCount * 44);
    for (int i = 0; i < kCount; ++i) {
        uint8_t* record = reinterpret_cast<uint8_t*>(*list) + 44 * i;
        ToPascal(NameOf(i), record);
        Store16BE(record + 32, static_cast<uint16_t>(1000 + i));
    }
    return list;
}

class BenchTables final : public ILanguagePluginTables {
public:
    int16_t CountPlugins() override { return 1; }
    bool GetPlugin(int16_t plugin, PluginTableEntry* out) override {
        if (plugin != 1) return false;
        *out = PluginTableEntry{15000, -1, 0};
        return true;
    }
    int16_t CountRoutines() override { return kCount; }
    // Routine numbers start at 1 while NameOf counts from 0, so routine 1 is Method_0000_a. A
    // number outside 1 to 2000 answers false and leaves both outputs untouched.
    bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin) override {
        if (routine < 1 || routine > kCount) return false;
        ToPascal(NameOf(routine - 1), name);
        *plugin = 1;
        return true;
    }
};

void MethodLookup(benchmark::State& state, bool indexed) {
    InitApplicationTextGlobals();
    Handle list = MakeMethodList();
    SetProjectMethodList(list, kCount);
    BuildMethodNameIndex(indexed);
    std::vector<std::vector<uint8_t>> names;
    // Every seventh name gives 286 search keys, built before the timed loop so that formatting
    // them is not measured. Each is kept as its length byte plus its text.
    for (int i = 0; i < kCount; i += 7) {
        Str255 p;
        ToPascal(NameOf(i), p);
        names.emplace_back(p, p + p[0] + 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FindProjectMethodByName(list, kCount, names[i++ % names.size()].data(), true));
    }
    state.SetItemsProcessed(state.iterations());
    // The list is withdrawn before its handle is disposed of, so the lookup tables do not go on
    // naming a freed block.
    SetProjectMethodList(nullptr, 0);
    DisposeHandle(list);
}

// With firstLookup every lookup is a first one: it builds the routine index, then searches it.
void RoutineLookup(benchmark::State& state, bool firstLookup) {
    InitApplicationTextGlobals();
    BenchTables tables;
    SetLanguagePluginTables(&tables);
    std::vector<std::vector<uint8_t>> names;
    for (int i = 0; i < kCount; i += 7) {
        Str255 p;
        ToPascal(NameOf(i), p);
        names.emplace_back(p, p + p[0] + 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResolveExternalRoutine(names[i++ % names.size()].data(), false));
        if (firstLookup) {
            // Dropping the index is kept off the clock; the next timed lookup then has to build it
            // again.
            state.PauseTiming();
            ReleaseRoutineNameIndex();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The tables object lives on this function's stack and must be unregistered before it goes.
    SetLanguagePluginTables(nullptr);
}

void BM_MethodByNameIndexed(benchmark::State& state) {
    MethodLookup(state, true);
}
void BM_MethodByNameScanned(benchmark::State& state) {
    MethodLookup(state, false);
}
void BM_RoutineByNameIndexed(benchmark::State& state) {
    RoutineLookup(state, false);
}
void BM_RoutineByNameFirstLookup(benchmark::State& state) {
    RoutineLookup(state, true);
}
void BM_EncodedRoutine(benchmark::State& state) {
    InitApplicationTextGlobals();
    BenchTables tables;
    SetLanguagePluginTables(&tables);
    // Length 5 covers the byte 2, a two-byte plug-in number and a two-byte routine number. The
    // 15000 stored next has to match the one BenchTables reports.
    Str255 name = {5, 2};
    Store16BE(name + 2, 15000);
    int i = 0;
    for (auto _ : state) {
        // Only the routine number changes between lookups, running from 1 to 2000 and then back to
        // 1.
        Store16BE(name + 4, static_cast<uint16_t>(1 + i++ % kCount));
        benchmark::DoNotOptimize(ResolveExternalRoutine(name, false));
    }
    state.SetItemsProcessed(state.iterations());
    SetLanguagePluginTables(nullptr);
}

BENCHMARK(BM_MethodByNameIndexed);
BENCHMARK(BM_MethodByNameScanned);
BENCHMARK(BM_RoutineByNameIndexed);
BENCHMARK(BM_RoutineByNameFirstLookup);
BENCHMARK(BM_EncodedRoutine);

} // namespace
