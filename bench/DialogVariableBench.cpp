// The cost of a dialog's scalar variable calls: 10,000 reads and 10,000 writes of a long by
// name, each switching the process to the dialog's variables and back, over a dialog table of
// 100 variables. Measured, not asserted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

constexpr int kCalls = 10000;
constexpr int kVariables = 100;

// A process of its own with a dialog of 100 long variables.
struct DialogFixture {
    DialogFixture() {
        InitApplicationTextGlobals();
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        record = DialKzNewDialog(true);
        for (int i = 0; i < kVariables; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "vNumber%03d", i);
            names.emplace_back(name);
            DialKzSetLong(record, name, i);
        }
    }
    ~DialogFixture() {
        DialKzCloseDialog(record, false);
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    taskuser process;
    taskuser* saved = nullptr;
    DialKzRecord* record = nullptr;
    std::vector<std::string> names;
};

void BM_DialKzGetLong10000(benchmark::State& state) {
    DialogFixture f;
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            sum += DialKzGetLong(f.record, f.names[size_t(i % kVariables)].c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DialKzGetLong10000)->Unit(benchmark::kMillisecond);

void BM_DialKzSetLong10000(benchmark::State& state) {
    DialogFixture f;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            DialKzSetLong(f.record, f.names[size_t(i % kVariables)].c_str(), i);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DialKzSetLong10000)->Unit(benchmark::kMillisecond);

} // namespace
