// The grid: the geometry of 10^5 rows (columns) of which 10^3 have records of their own, on an
// axis alone and through a cell view (GetColumnLeft, GetRowAt, GetVisibleCells), and AddTo and
// SubtractFrom on a selection of 100 disjoint ranges (a 10 x 10 pattern of 2 x 2 blocks one cell
// apart), a selection over 10^4 rows replaced and redrawn, and a 10^5-row, 20-column cell
// view in a window scrolled by pages and by the wheel. Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/Events.h>

#include <memory>

#include "DrawingBenchSupport.h"
#include "grid/CellGeometry.h"
#include "grid/VCell.h"
#include "grid/VCellRange.h"
#include "grid/VCellRecords.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "ui/VClic.h"
#include "ui/VWindow.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kRowRecords = 1000;

// Every 100th line has a record: alternately 35 pixels and hidden. Rows 20 pixels high by
// default, columns 80 wide.
struct LineGeometry {
    explicit LineGeometry(bool rows) : list((StartDrawingBenchOnce(), kCellIndexLimit)) {
        for (int32_t i = 1; i <= kRowRecords; ++i) {
            VObject* record = nullptr;
            if (rows) {
                auto* row = new VCellRow(i % 2 ? 35 : kCellSizeDefault);
                if (i % 2 == 0) row->SetVisible(false);
                record = row;
            } else {
                auto* column = new VCellColumn(i % 2 ? 35 : kCellSizeDefault);
                if (i % 2 == 0) column->SetVisible(false);
                record = column;
            }
            list.SetItem(record, i * (kRows / kRowRecords));
        }
        axis.records = &list;
        axis.rows = rows;
        axis.count = axis.visibleCount = kRows;
        axis.defaultSize = rows ? 20 : 80;
    }
    ~LineGeometry() { list.DeleteAll(false); }
    VIndexedList list;
    CellAxis axis;
};

// The left edge of columns spread over 10^5 columns with 10^3 records.
void BM_CellColumnLeftOverHundredThousandColumns(benchmark::State& state) {
    LineGeometry g(false);
    int32_t column = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StartOf(g.axis, column, true));
        column = column % kRows + 7919;
    }
}
BENCHMARK(BM_CellColumnLeftOverHundredThousandColumns);

// The top of rows spread over the whole count.
void BM_CellRowTopOverHundredThousandRows(benchmark::State& state) {
    LineGeometry g(true);
    int32_t row = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StartOf(g.axis, row, true));
        row = row % kRows + 7919;
    }
}
BENCHMARK(BM_CellRowTopOverHundredThousandRows);

// The row at positions spread over the whole extent.
void BM_CellRowAtOverHundredThousandRows(benchmark::State& state) {
    LineGeometry g(true);
    const int32_t extent = EndOf(g.axis, kRows, true);
    int32_t y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LineAt(g.axis, y, true));
        y = (y + 104729) % extent;
    }
}
BENCHMARK(BM_CellRowAtOverHundredThousandRows);

// The rows a 400-pixel view shows, scrolled anywhere.
void BM_CellVisibleRowsOverHundredThousandRows(benchmark::State& state) {
    LineGeometry g(true);
    const int32_t extent = EndOf(g.axis, kRows, true);
    int32_t y = 0;
    for (auto _ : state) {
        int32_t first = 0, last = 0;
        VisibleLines(g.axis, y, 400, first, last);
        benchmark::DoNotOptimize(first + last);
        y = (y + 104729) % extent;
    }
}
BENCHMARK(BM_CellVisibleRowsOverHundredThousandRows);

// A cell view of 10^5 rows (or columns) of which every 100th has its own size.
VCellView* MakeCellView(bool manyRows) {
    StartDrawingBenchOnce();
    auto* view = new VCellView(nullptr, true, true, false, false, manyRows ? 10 : kRows,
                               manyRows ? kRows : 10, false, false, false);
    view->SetSize(600, 400, false);
    view->BeginLayoutBatch();
    for (int32_t i = 1; i <= kRowRecords; ++i) {
        const int32_t line = i * (kRows / kRowRecords);
        if (manyRows)
            view->SetRowHeight(i % 2 ? 35 : 10, line, false);
        else
            view->SetColumnWidth(i % 2 ? 35 : 10, line, false);
    }
    view->EndLayoutBatch();
    view->UpdateRowLayout(false);
    view->UpdateColumnLayout(false);
    return view;
}

void BM_CellViewGetColumnLeft(benchmark::State& state) {
    VCellView* view = MakeCellView(false);
    int32_t column = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->GetColumnLeft(column, true));
        column = column % kRows + 7919;
    }
    delete view;
}
BENCHMARK(BM_CellViewGetColumnLeft);

void BM_CellViewGetRowAt(benchmark::State& state) {
    VCellView* view = MakeCellView(true);
    const int32_t extent = view->GetRowBottom(kRows, true);
    int32_t y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->GetRowAt(y, true));
        y = (y + 104729) % extent;
    }
    delete view;
}
BENCHMARK(BM_CellViewGetRowAt);

void BM_CellViewGetVisibleCells(benchmark::State& state) {
    VCellView* view = MakeCellView(true);
    VCellScrolledView* content = VCellView::ContentViewOf(view->GetPane(1, 1));
    const int32_t extent = view->GetRowBottom(kRows, true);
    int32_t y = 0;
    for (auto _ : state) {
        if (content) content->SetScrollV(y, false, 0);
        VCellRange range;
        view->GetVisibleCells(content, range);
        benchmark::DoNotOptimize(range.bottom);
        y = (y + 104729) % extent;
    }
    delete view;
}
BENCHMARK(BM_CellViewGetVisibleCells);

void FillSelection(VCellRangeList& list) {
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 0; c < 10; ++c)
            AppendCellRange(list, VCellRange(c * 3 + 1, r * 3 + 1, c * 3 + 2, r * 3 + 2));
}

// Each step works on a fresh copy of the selection, made outside the timing.
template <typename Step> void RunOnSelection(benchmark::State& state, Step step) {
    StartDrawingBenchOnce();
    for (auto _ : state) {
        state.PauseTiming();
        VCellRangeList list;
        FillSelection(list);
        state.ResumeTiming();
        step(list);
        benchmark::DoNotOptimize(list.GetCount());
        state.PauseTiming();
        list.DeleteAll(false);
        state.ResumeTiming();
    }
}

// A band over the third row of blocks: it overlaps ten blocks and joins them.
void BM_CellRangeAddToHundredRanges(benchmark::State& state) {
    RunOnSelection(state, [](VCellRangeList& list) { VCellRange(1, 8, 30, 9).AddTo(list); });
}
BENCHMARK(BM_CellRangeAddToHundredRanges);

// A range apart from all: every range is visited, then it is appended.
void BM_CellRangeAddToDisjointOfHundred(benchmark::State& state) {
    RunOnSelection(state, [](VCellRangeList& list) { VCellRange(40, 40, 41, 41).AddTo(list); });
}
BENCHMARK(BM_CellRangeAddToDisjointOfHundred);

// A column band through ten blocks, each cut in two.
void BM_CellRangeSubtractFromHundredRanges(benchmark::State& state) {
    RunOnSelection(state, [](VCellRangeList& list) { VCellRange(2, 1, 4, 30).SubtractFrom(list); });
}
BENCHMARK(BM_CellRangeSubtractFromHundredRanges);

// An open-ended whole column over the selection.
void BM_CellRangeSubtractOpenColumnFromHundred(benchmark::State& state) {
    RunOnSelection(state, [](VCellRangeList& list) {
        VCellRange(5, 1, 5, kCellRangeOpenEnd).SubtractFrom(list);
    });
}
BENCHMARK(BM_CellRangeSubtractOpenColumnFromHundred);

// A window holding a cell view of 10^5 rows and 20 columns, every 100th row 35 pixels high.
struct ScrollScene {
    std::unique_ptr<VWindow> window;
    VCellView* view = nullptr;
    VCellScrolledView* content = nullptr;
};

ScrollScene MakeScrollScene() {
    StartDrawingBenchOnce();
    ScrollScene scene;
    scene.window = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, false, false, false);
    scene.window->SetPosition(0, 40, false);
    scene.window->SetSize(800, 600, false);
    scene.window->SetVisible(true);
    scene.view =
        new VCellView(scene.window.get(), true, true, false, false, 20, kRows, true, true, false);
    scene.view->SetSize(800, 600, false);
    scene.view->BeginLayoutBatch();
    for (int32_t i = 1; i <= kRowRecords; ++i)
        scene.view->SetRowHeight(35, i * (kRows / kRowRecords), false);
    scene.view->EndLayoutBatch();
    scene.view->UpdateRowLayout(false);
    scene.content = VCellView::ContentViewOf(scene.view->GetPane(1, 1));
    return scene;
}

// Page Down through the rows, from the top again at the end.
void BM_CellViewScrolledByPages(benchmark::State& state) {
    ScrollScene scene = MakeScrollScene();
    if (!scene.content) return;
    for (auto _ : state) {
        const int32_t before = scene.content->GetScrollV();
        scene.content->SendMessage(scene.content, kMsgScrollVertical,
                                   MessageParam(scene.content->GetVerticalPageStep(false)));
        if (scene.content->GetScrollV() == before) scene.content->SetScrollV(0, true, 0);
        benchmark::DoNotOptimize(scene.content->GetScrollV());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellViewScrolledByPages);

// Three wheel notches down at a time over the content view, from the top again at the end.
void BM_CellViewScrolledByTheWheel(benchmark::State& state) {
    ScrollScene scene = MakeScrollScene();
    if (!scene.content) return;
    EventRecord e{};
    e.what = kEventKindMouseWheel;
    e.message = static_cast<uint16_t>(-3);
    VClic wheel(e, nullptr);
    for (auto _ : state) {
        const int32_t before = scene.content->GetScrollV();
        wheel.SetPosTo(100, 100);
        scene.content->HandleWheel(wheel);
        if (scene.content->GetScrollV() == before) scene.content->SetScrollV(0, true, 0);
        benchmark::DoNotOptimize(scene.content->GetScrollV());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellViewScrolledByTheWheel);

} // namespace

// A cell view of 10^4 rows and 20 columns in a shown window, its selection shown by inversion.
class SelectingCellView : public VCellView {
public:
    explicit SelectingCellView(VView* parent)
        : VCellView(parent, true, true, false, false, 20, 10000, true, true, false) {
        selectionActive = 1;
        currentCellMode = 1;
    }
};

// A replaced selection over 10^4 rows, redrawn: with argument 0 the whole block moves by one
// cell (a thin band changes), with 1 the upper half gives way to the lower half (every cell
// changes).
void BM_CellViewReplacedSelectionOverTenThousandRows(benchmark::State& state) {
    StartDrawingBenchOnce();
    auto* window = new VWindow(nullptr, kWindowTypeDocument, false, false, false);
    window->SetPosition(40, 40, false);
    window->SetSize(600, 400, false);
    window->SetVisible(true);
    auto* view = new SelectingCellView(window);
    view->SetSize(600, 400, false);
    const bool halves = state.range(0) != 0;
    const VCellRange first = halves ? VCellRange(1, 1, 20, 5000) : VCellRange(1, 1, 20, 10000);
    const VCellRange second = halves ? VCellRange(1, 5001, 20, 10000) : VCellRange(2, 2, 20, 10000);
    view->SelectCells(first, kSelectReplace, 1, 1, false);
    bool flip = false;
    for (auto _ : state) {
        const VCellRange& next = flip ? first : second;
        view->SelectCells(next, kSelectReplace, next.left, next.top, true);
        flip = !flip;
        benchmark::DoNotOptimize(view->GetSelection().GetCount());
    }
    delete window;
}
BENCHMARK(BM_CellViewReplacedSelectionOverTenThousandRows)->Arg(0)->Arg(1);
