// The list-box view over 10^5 rows in 3 long-integer columns with a boolean selection: a header
// click's sort (scrambled rows each time, the selection moving along) and selecting every row
// (then none, so that each call changes every row). Measured, not asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "DrawingBenchSupport.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridView.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VIndexedList.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kColumns = 3;
constexpr uint8_t kNames[kColumns][32] = {"\x02"
                                          "c1",
                                          "\x02"
                                          "c2",
                                          "\x02"
                                          "c3"};
constexpr uint8_t kSelection[32] = "\x03sel";

class BenchGridView : public VGridView {
public:
    BenchGridView() : VGridView(nullptr, nullptr) {}
    void SetSelection(VGridVarData* selection) { selectionVariable = selection; }
};

VGridVarData* Bound(const uint8_t* name) {
    auto* d = new VGridVarData();
    d->BindVariable(name, kVariableScopeProcess);
    return d;
}

// Column c's element i: a scramble of the rows that differs per fill.
int32_t Scrambled(int32_t i, int32_t c, uint32_t seed) {
    return int32_t((uint32_t(i) * 2654435761u + seed + uint32_t(c) * 40503u) % 1000003u);
}

// A process of its own holding the columns' arrays and the selection as process variables.
struct GridViewFixture {
    GridViewFixture() {
        StartDrawingBenchOnce();
        InitApplicationTextGlobals();
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        Fill(0);
        ValueCell selection{};
        InitEmptyBooleanArray(selection);
        for (int32_t i = 1; i <= kRows; ++i)
            AppendBooleanArrayElement(selection, i % 3 == 0);
        SetVariable(nullptr, kVariableScopeProcess, kSelection, &selection);
        view = std::make_unique<BenchGridView>();
        for (int32_t c = 1; c <= kColumns; ++c) {
            view->AppendColumns(1, false);
            auto* column = new VGridColumn(120);
            column->SetHeader(new VGridHeader(column, nullptr));
            column->SetDataSource(Bound(kNames[c - 1]));
            view->GetColumnRecords()->SetItem(column, c);
        }
        view->SetSelection(Bound(kSelection));
    }
    ~GridViewFixture() {
        view.reset();
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    // Every column gets fresh scrambled values.
    void Fill(uint32_t seed) {
        for (int32_t c = 0; c < kColumns; ++c) {
            ValueCell cell{};
            InitEmptyLongArray(cell);
            for (int32_t i = 1; i <= kRows; ++i)
                AppendNumberArrayElement(cell, Scrambled(i, c, seed));
            SetVariable(nullptr, kVariableScopeProcess, kNames[c], &cell);
        }
    }
    bool Ready() { return view->GetSelectionSize() == kRows && view->GetColumnCount() == kColumns; }
    taskuser process;
    taskuser* saved = nullptr;
    std::unique_ptr<BenchGridView> view;
};

void BM_GridViewSortByHeader100000RowsIn3Columns(benchmark::State& state) {
    GridViewFixture f;
    if (!f.Ready()) {
        state.SkipWithError("the view was not made");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.Fill(seed++);
        state.ResumeTiming();
        f.view->SortByHeader(1, -1);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridViewSortByHeader100000RowsIn3Columns)->Unit(benchmark::kMillisecond);

void BM_GridViewSelectEvery100000Rows(benchmark::State& state) {
    GridViewFixture f;
    if (!f.Ready()) {
        state.SkipWithError("the view was not made");
        return;
    }
    bool changed = false;
    int16_t mode = kSelectAdd;
    for (auto _ : state) {
        f.view->SelectRows(0, kRows, mode, &changed, false);
        benchmark::DoNotOptimize(changed);
        mode = mode == kSelectAdd ? kSelectRemove : kSelectAdd;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridViewSelectEvery100000Rows)->Unit(benchmark::kMicrosecond);

} // namespace
