// The array-variable data source: GetCell over every element of a 10^5-element real array, a
// new value per cell as a list box's drawing asks for them. Measured, not asserted.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/VGridData.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VValue.h"

namespace {

constexpr int32_t kElements = 100000;
constexpr uint8_t kName[32] = "\x05reals";

// A process of its own holding the real array as a process variable.
struct RealArrayFixture {
    RealArrayFixture() {
        InitApplicationTextGlobals();
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        ValueCell cell{};
        InitEmptyRealArray(cell);
        for (int32_t i = 1; i <= kElements; ++i)
            AppendRealArrayElement(cell, i * 0.5);
        SetVariable(nullptr, kVariableScopeProcess, kName, &cell);
        data.BindVariable(kName, kVariableScopeProcess);
        data.Refresh();
    }
    ~RealArrayFixture() {
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    taskuser process;
    taskuser* saved = nullptr;
    VGridVarData data;
};

void BM_GridVarDataGetCell100000Reals(benchmark::State& state) {
    RealArrayFixture f;
    if (f.data.GetRowCount() != kElements) {
        state.SkipWithError("the array was not made");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (int32_t row = 1; row <= kElements; ++row) {
            std::unique_ptr<VValue> v(f.data.GetCell(row));
            sum += v->GetReal(kCurrentElement);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_GridVarDataGetCell100000Reals)->Unit(benchmark::kMillisecond);

} // namespace
