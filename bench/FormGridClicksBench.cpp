// A running list box's view over 10^5 rows of a long-integer column with a boolean selection:
// a Shift-click on the last row with the cursor on row 1, selecting every row (the first click
// re-made between rounds, untimed). Measured, not asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "DrawingBenchSupport.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VIndexedList.h"
#include "ui/VClic.h"

namespace {

// Times a single call, CellClicked with Shift down on the last row. ClicksFixture makes a process
// record current, stores a number array and a boolean array in it as process variables, and binds
// the view's column and its selection to them by name. The benchmark then alternates a plain click
// with the extending one and checks the outcome after the last round. The fixture has to live as
// long as the loop, because it owns both the record and the view.
constexpr int32_t kRows = 100000;
// A Pascal string, length byte 3 first. The literal is split because a \x escape swallows every
// hex digit after it, and the c of "col" is one; the s of "sel" is not.
constexpr uint8_t kColumn[32] = "\x03"
                                "col";
constexpr uint8_t kSelection[32] = "\x03sel";

class BenchFormGridView : public VFormGridView {
public:
    BenchFormGridView() : VFormGridView(nullptr, nullptr) {}
    void SetSelection(VGridVarData* selection) { selectionVariable = selection; }
};

VGridVarData* Bound(const uint8_t* name) {
    auto* d = new VGridVarData();
    d->BindVariable(name, kVariableScopeProcess);
    return d;
}

struct ClicksFixture {
    ClicksFixture() {
        StartDrawingBenchOnce();
        InitApplicationTextGlobals();
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        ValueCell column{}, selection{};
        InitEmptyLongArray(column);
        InitEmptyBooleanArray(selection);
        // The arrays grow in step, so both end with kRows elements: the numbers 1 to 100000, and a
        // selection that starts all false.
        for (int32_t i = 1; i <= kRows; ++i) {
            AppendNumberArrayElement(column, i);
            AppendBooleanArrayElement(selection, false);
        }
        SetVariable(nullptr, kVariableScopeProcess, kColumn, &column);
        SetVariable(nullptr, kVariableScopeProcess, kSelection, &selection);
        view = std::make_unique<BenchFormGridView>();
        view->AppendColumns(1, false);
        auto* record = new VGridColumn(120);
        record->SetHeader(new VGridHeader(record, nullptr));
        record->SetDataSource(Bound(kColumn));
        view->GetColumnRecords()->SetItem(record, 1);
        view->SetSelection(Bound(kSelection));
        view->SetRowCount(kRows, false);
    }
    ~ClicksFixture() {
        // The view goes first, while the record its variables were bound under is still current
        // and filled.
        view.reset();
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    taskuser process;
    taskuser* saved = nullptr;
    std::unique_ptr<BenchFormGridView> view;
};

void BM_FormGridShiftClickOverEvery100000Rows(benchmark::State& state) {
    ClicksFixture f;
    if (f.view->GetSelectionSize() != kRows || f.view->GetRowCount() != kRows) {
        state.SkipWithError("the view was not made");
        return;
    }
    VClic first;
    first.SetShiftKey(false);
    first.SetCommandKey(false);
    first.SetOptionKey(false);
    first.SetControlKey(false);
    VClic extend(first);
    extend.SetShiftKey(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the cursor back on row 1, so each timed click extends over the whole range, 1 to
        // 100000.
        f.view->CellClicked(nullptr, 1, 1, first);
        state.ResumeTiming();
        f.view->CellClicked(nullptr, 1, kRows, extend);
    }
    // Looks at the state the last round left: the Shift-click must have kept the cursor on row 1
    // and reached the last row.
    if (f.view->GetCursorRow() != 1 || !f.view->IsRowSelectedInArray(kRows))
        state.SkipWithError("the rows were not selected from the cursor row");
    // Counts rows, not clicks, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FormGridShiftClickOverEvery100000Rows)->Unit(benchmark::kMillisecond);

} // namespace
