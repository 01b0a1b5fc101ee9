// The runtime list box over 10^5 rows in a text, a long-integer and a boolean column with a
// boolean selection: one screen of cells drawn into an offscreen painter, a page scrolled and
// drawn, and the best width of the text column measured over every row. Measured, not
// asserted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "DrawingBenchSupport.h"
#include "drawing/painters/ScreenPainters.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

// Each benchmark builds a ListBoxFixture outside its timed loop: process variables filled with
// arrays, a grid whose columns read them by name, and an offscreen painter of the view's size. The
// fixture puts its own process record in place of the current one for as long as it lives, so two
// fixtures have to be destroyed in the reverse order of their making. Ready must be true before
// anything is drawn, since DrawScreen uses the content view and the painter without testing them.
constexpr int32_t kRows = 100000;
constexpr int32_t kColumns = 3;
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
// Each name starts with its length byte, 5. The literals are split after it because a hex escape
// takes every hex digit that follows, and the b would otherwise become part of the number.
constexpr uint8_t kNames[kColumns][32] = {"\x05"
                                          "bName",
                                          "\x05"
                                          "bAge_",
                                          "\x05"
                                          "bDone"};
constexpr uint8_t kSelection[32] = "\x04bSel";

// The data source is bound by name in the process scope, so the variables have to be those of the
// current process record. The object comes from new, and the fixture hands it straight to a
// column.
VGridVarData* Bound(const uint8_t* name) {
    auto* d = new VGridVarData();
    d->BindVariable(name, kVariableScopeProcess);
    return d;
}

struct ListBoxFixture {
    ListBoxFixture() {
        StartDrawingBenchOnce();
        InitApplicationTextGlobals();
        // The defaults last for the whole program, so a later fixture finds the font and skips
        // this.
        if (!DefaultColumnFont()) InitGridDefaults();
        // The record gets its variables before it is made current, and the previous record is kept
        // for the destructor to put back.
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        ValueCell names{}, ages{}, done{}, selection{};
        InitEmptyTextArray(names);
        InitEmptyLongArray(ages);
        InitEmptyBooleanArray(done);
        InitEmptyBooleanArray(selection);
        for (int32_t i = 1; i <= kRows; ++i) {
            // A length byte of 6, then "Row" and the last three digits of the row with the units
            // first: row 123 gives "Row321", and so does row 1123. All rows have six characters,
            // with 1,000 different texts.
            const uint8_t text[] = {6,
                                    'R',
                                    'o',
                                    'w',
                                    uint8_t('0' + i % 10),
                                    uint8_t('0' + i / 10 % 10),
                                    uint8_t('0' + i / 100 % 10)};
            AppendTextArrayElement(names, text);
            AppendNumberArrayElement(ages, i * 7 % 1000);
            AppendBooleanArrayElement(done, i % 2 == 0);
            AppendBooleanArrayElement(selection, i % 5 == 0);
        }
        SetVariable(nullptr, kVariableScopeProcess, kNames[0], &names);
        SetVariable(nullptr, kVariableScopeProcess, kNames[1], &ages);
        SetVariable(nullptr, kVariableScopeProcess, kNames[2], &done);
        SetVariable(nullptr, kVariableScopeProcess, kSelection, &selection);
        view = std::make_unique<VFormGridView>(nullptr, nullptr);
        view->SetSize(kWidth, kHeight, false);
        view->InsertColumns(1, kColumns, false);
        // Columns count from 1 and kNames from 0. Three columns of 120 take 360 of the view's 400
        // pixels, so all of them fit on the screen.
        for (int32_t c = 1; c <= kColumns; ++c)
            if (VGridColumn* column = view->GetColumn(c)) {
                column->SetDataSource(Bound(kNames[c - 1]));
                view->SetColumnWidth(c, 120);
            }
        view->BindSelectionVariable(kSelection, kVariableScopeProcess);
        view->RenameSelectionVariable(kSelection, 32);
        // Comes after the columns have their data sources. Ready then checks that the grid really
        // has kRows rows.
        view->SynchronizeRows();
        painter = std::make_unique<VOffscreenPainter>(kWidth, kHeight, 32);
    }
    // The painter and the view go first, while the variables that the columns are bound to still
    // exist and their record is current. Only then is the earlier record put back and the
    // variables released.
    ~ListBoxFixture() {
        painter.reset();
        view.reset();
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    bool Ready() { return view->GetRowCount() == kRows && painter->GetWorld() && Content(); }
    VCellScrolledView* Content() { return VCellView::ContentViewOf(view->GetPane(1, 1)); }
    // The cells the content view shows, as the drawing loop hands them over.
    void DrawScreen() {
        // Cell positions are those of the whole content, so the scroll offset is subtracted to
        // place them in the painter: a row whose top is at 3000 is drawn at 100 when the view is
        // scrolled by 2900. The visible range includes its last row and column.
        VCellScrolledView* content = Content();
        VCellRange range;
        view->GetVisibleCells(content, range);
        for (int32_t r = range.top; r <= range.bottom; ++r)
            for (int32_t c = range.left; c <= range.right; ++c)
                view->DrawCell(*painter, nullptr, view->GetPane(1, 1), c, r,
                               view->GetColumnLeft(c, true) - content->GetScrollH(),
                               view->GetRowTop(r, true) - content->GetScrollV(),
                               view->GetColumnWidth(c, true), view->GetRowHeight(r, true), true, 1,
                               true);
    }
    taskuser process;
    taskuser* saved = nullptr;
    std::unique_ptr<VFormGridView> view;
    std::unique_ptr<VOffscreenPainter> painter;
};

void BM_ListBoxDrawOneScreenOf100000Rows(benchmark::State& state) {
    ListBoxFixture f;
    if (!f.Ready()) {
        state.SkipWithError("the list box was not made");
        return;
    }
    for (auto _ : state)
        f.DrawScreen();
}
BENCHMARK(BM_ListBoxDrawOneScreenOf100000Rows)->Unit(benchmark::kMicrosecond);

void BM_ListBoxScrollAPageAndDraw(benchmark::State& state) {
    ListBoxFixture f;
    if (!f.Ready()) {
        state.SkipWithError("the list box was not made");
        return;
    }
    VCellScrolledView* content = f.Content();
    // The test in the loop looks two pages ahead, because the coming scroll moves one page and the
    // screen drawn then needs another. With a page of 300 and a content height of 30,000, it goes
    // back to the top from 29,400.
    const int32_t page = content->GetHeight();
    for (auto _ : state) {
        // Back to the top once the end is near, outside the measure.
        if (content->GetScrollV() + 2 * page >= content->GetContentHeight()) {
            state.PauseTiming();
            f.view->ScrollBy(0, -content->GetScrollV(), 1, 1, false);
            state.ResumeTiming();
        }
        f.view->ScrollBy(0, page, 1, 1, false);
        // Drawn after the scroll, so the visible range is worked out again for the new page.
        f.DrawScreen();
    }
}
BENCHMARK(BM_ListBoxScrollAPageAndDraw)->Unit(benchmark::kMicrosecond);

void BM_ListBoxMeasureATextColumnOf100000Rows(benchmark::State& state) {
    ListBoxFixture f;
    if (!f.Ready()) {
        state.SkipWithError("the list box was not made");
        return;
    }
    int32_t width = 0, height = 0;
    for (auto _ : state) {
        // Column 1 holds the texts. The row count given below turns the time into rows measured
        // per second.
        f.view->MeasureColumn(1, &width, &height);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBoxMeasureATextColumnOf100000Rows)->Unit(benchmark::kMillisecond);

} // namespace
