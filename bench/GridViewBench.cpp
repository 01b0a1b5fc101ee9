// The list-box view over 10^5 rows in 3 long-integer columns with a boolean selection: a header
// click's sort (scrambled rows each time, the selection moving along), selecting every row
// (then none, so that each call changes every row), and a running list box following its
// arrays after they grew; and a list box of 200 columns read back from its stored settings.
// Measured, not asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "DrawingBenchSupport.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridView.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VIndexedList.h"
#include "toolbox/core/VStream.h"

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
    d->SetDataKind(1);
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
            view->VCellView::InsertColumns(c, 1, false);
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
    // Every column gets fresh scrambled values, rows of them.
    void Fill(uint32_t seed, int32_t rows = kRows) {
        for (int32_t c = 0; c < kColumns; ++c) {
            ValueCell cell{};
            InitEmptyLongArray(cell);
            for (int32_t i = 1; i <= rows; ++i)
                AppendNumberArrayElement(cell, Scrambled(i, c, seed));
            // The variable takes the new elements; the ones it held go.
            ValueCell old{};
            const bool had = GetVariable(nullptr, kVariableScopeProcess, kNames[c], &old);
            SetVariable(nullptr, kVariableScopeProcess, kNames[c], &cell);
            if (had) DisposeValue(old);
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

// The running list box over the same arrays: its columns grow by a tenth, and the view follows
// them (the row count, and the selection grown with false elements).
void BM_FormGridViewSynchronizeRowsAfterAGrow(benchmark::State& state) {
    GridViewFixture f;
    VFormGridView view(nullptr, nullptr);
    for (int32_t c = 1; c <= kColumns; ++c) {
        view.VCellView::InsertColumns(c, 1, false);
        auto* column = new VGridColumn(120);
        column->SetHeader(new VGridHeader(column, nullptr));
        column->SetDataSource(Bound(kNames[c - 1]));
        view.GetColumnRecords()->SetItem(column, c);
    }
    view.BindSelectionVariable(kSelection, kVariableScopeProcess);
    view.RenameSelectionVariable(kSelection, sizeof kSelection);
    constexpr int32_t kGrown = kRows + kRows / 10;
    for (auto _ : state) {
        state.PauseTiming();
        f.Fill(1, kRows);
        (void)view.SynchronizeRows();
        f.Fill(2, kGrown);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view.SynchronizeRows());
    }
    if (view.GetRowCount() != kGrown || view.GetSelectionSize() != kGrown)
        state.SkipWithError("the view did not follow its arrays");
    state.SetItemsProcessed(state.iterations() * kGrown);
}
BENCHMARK(BM_FormGridViewSynchronizeRowsAfterAGrow)->Unit(benchmark::kMillisecond);

// The stored settings of a list box of 200 columns (each with its header, font and format) read
// into a new view.
void BM_GridViewLoad200ColumnsFromItsSettings(benchmark::State& state) {
    StartDrawingBenchOnce();
    InitApplicationTextGlobals();
    constexpr int32_t kColumnsRead = 200;
    Handle settings = nullptr;
    {
        BenchGridView source;
        source.InsertColumns(1, kColumnsRead, false);
        VHandleStream out(&settings);
        out.OpenWriting();
        const int32_t saved = source.SaveToStream(&out, 0);
        out.CloseWriting(true);
        if (saved != 0 || !settings) {
            state.SkipWithError("the settings were not written");
            if (settings) DisposeHandle(settings);
            return;
        }
    }
    bool whole = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<BenchGridView>();
        state.ResumeTiming();
        VHandleStream in(&settings);
        in.OpenReading();
        benchmark::DoNotOptimize(view->LoadFromStream(&in, 0));
        in.CloseReading();
        state.PauseTiming();
        whole = whole && view->GetColumnCount() == kColumnsRead;
        view.reset();
        state.ResumeTiming();
    }
    DisposeHandle(settings);
    if (!whole) state.SkipWithError("the view did not get its columns back");
    state.SetItemsProcessed(state.iterations() * kColumnsRead);
}
BENCHMARK(BM_GridViewLoad200ColumnsFromItsSettings)->Unit(benchmark::kMicrosecond);

} // namespace
