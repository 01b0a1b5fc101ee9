/*
 * Keeps the columns, rows, sizes, selection and header views of a cell view spread over split
 * panes. Sizes and positions are computed on demand from a CellAxis built out of the counts,
 * defaults, zoom and sparse records. A change first updates records, counts and selection, then
 * UpdateColumnLayout or UpdateRowLayout passes the new extent to the panes' content views and
 * moves the frames held by cells. Under auto-fit, a size change is first spread over the following
 * lines, with layoutBatch holding layout back until that is done. Deletions deal with the current
 * cell while its records still exist.
 */
#include "grid/VCellView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "drawing/painters/ScreenPainters.h"
#include "grid/VCellScrolledView.h"
#include "toolbox/core/VShape.h"
#include "ui/VViewSplitter.h"

namespace {

constexpr int kColumnHeaders = 0;
constexpr int kRowHeaders = 1;
constexpr int kColumnFooters = 2;

// Negative sizes become the marker for the default size, and large ones are capped to what int16_t
// holds: 40000 gives 32767, -5 gives kCellSizeDefault.
int16_t ToSize(int32_t size) {
    if (size < 0) return kCellSizeDefault;
    return static_cast<int16_t>(std::min<int32_t>(size, INT16_MAX));
}

int32_t PointX(const VPoint& point) {
    return point.GetX();
}

int32_t PointY(const VPoint& point) {
    return point.GetY();
}

} // namespace

// Builds pane (1, 1) with its content view, then the columns and rows, then the header views. The
// layouts and ShowHeaderViews work on the panes they find, so the pane has to come first. A hook
// called from here runs in this class's version, because C++ does not reach a derived class's
// override during construction.
VCellView::VCellView(VView* parent, bool verticalScrollBar, bool horizontalScrollBar,
                     bool verticalSplitBox, bool horizontalSplitBox, int32_t columns, int32_t rows,
                     bool rowHeaders, bool columnHeaders, bool columnFooters)
    : VPaneSplitter(parent), fRecords(this) {
    SetPaneMargin(kCellPaneMargin);
    SetIncrementalScroll(true);
    // Out of memory the view may stay without its pane or content view, never with one that is
    // nobody's.
    auto* pane = new VSplittedPane(this);
    // An object that its constructor could not enter in the parent's tree has no owner, so it is
    // deleted here. The same kind of test follows for the content view and for the splitter's own
    // list of panes.
    if (pane && !TreeHolds(pane)) {
        delete pane;
        pane = nullptr;
    }
    if (pane) {
        auto* content = new VCellScrolledView(pane, this);
        if (content && !pane->TreeHolds(content)) {
            delete content;
            content = nullptr;
        }
        if (content) pane->SetScrolledView(content, false);
        AddFirstPane(pane, true);
    }
    if (pane && !HoldsPane(pane)) {
        delete pane;
        pane = nullptr;
    }
    if (pane) {
        pane->SetVerticalBar(verticalScrollBar, false);
        pane->SetHorizontalBar(horizontalScrollBar, false);
        pane->SetVerticalSplitArea(verticalSplitBox, false);
        pane->SetHorizontalSplitArea(horizontalSplitBox, false);
    }
    AppendColumns(columns, true);
    AppendRows(rows, true);
    ShowColumnHeaders(columnHeaders, false);
    ShowRowHeaders(rowHeaders, false);
    ShowColumnFooters(columnFooters);
    SetIncrementalScroll(true);
    rowsBeyondCount = 0;
    stretchLastColumn = 0;
    selectionLook = 1;
    highlightFullSelection = 0;
}

VCellView::~VCellView() {
    DisposeRecords();
}

void VCellView::PrepareToDie() {
    DisposeRecords();
}

// Reached from PrepareToDie and from the destructor; a second pass finds the record lists null and
// the selection empty. The records let go of their frames before the base class's PrepareToDie
// runs, so by then no cell points to a frame in the panes.
void VCellView::DisposeRecords() {
    fRecords.DisposeRecords(this);
    selection.DeleteAll(false);
    VPaneSplitter::PrepareToDie();
}

// Geometry.

CellAxis VCellView::ColumnAxis() const {
    // The axis copies the counts, default width and zoom as they are now and goes stale when one
    // of them changes. That is why the geometry functions build one for each call instead of
    // keeping it.
    CellAxis axis;
    axis.records = fRecords.GetColumnRecords();
    axis.rows = false;
    axis.count = columnCount;
    axis.visibleCount = visibleColumnCount;
    axis.defaultSize = defaultColumnWidth;
    axis.zoom = zoom;
    return axis;
}

CellAxis VCellView::RowAxis() const {
    CellAxis axis;
    axis.records = fRecords.GetRowRecords();
    axis.rows = true;
    axis.count = rowCount;
    axis.visibleCount = visibleRowCount;
    axis.defaultSize = defaultRowHeight;
    axis.zoom = zoom;
    // Rows can go on as empty lines past the count; the column axis does not set this field.
    axis.beyondCount = rowsBeyondCount != 0;
    return axis;
}

int32_t VCellView::GetColumnWidth(int32_t column, bool zoomed) const {
    return SizeOf(ColumnAxis(), column, zoomed);
}

int32_t VCellView::GetRowHeight(int32_t row, bool zoomed) const {
    return SizeOf(RowAxis(), row, zoomed);
}

int32_t VCellView::GetColumnLeft(int32_t column, bool zoomed) const {
    return StartOf(ColumnAxis(), column, zoomed);
}

int32_t VCellView::GetColumnRight(int32_t column, bool zoomed) const {
    return EndOf(ColumnAxis(), column, zoomed);
}

int32_t VCellView::GetRowTop(int32_t row, bool zoomed) const {
    return StartOf(RowAxis(), row, zoomed);
}

int32_t VCellView::GetRowBottom(int32_t row, bool zoomed) const {
    return EndOf(RowAxis(), row, zoomed);
}

// 0 stands for no column at x, which the header cursor test relies on.
int32_t VCellView::GetColumnAt(int32_t x, bool zoomed) const {
    return LineAt(ColumnAxis(), x, zoomed);
}

int32_t VCellView::GetRowAt(int32_t y, bool zoomed) const {
    return LineAt(RowAxis(), y, zoomed);
}

// Also called by the records, through ICellRecordsOwner, when SetCellFrame positions a new frame.
// The last two arguments of VRect are a width and a height, not the right and bottom edges.
void VCellView::GetCellRect(int32_t column, int32_t row, VRect& rect, bool zoomed) {
    rect = VRect(GetColumnLeft(column, zoomed), GetRowTop(row, zoomed),
                 GetColumnWidth(column, zoomed), GetRowHeight(row, zoomed));
}

void VCellView::GetVisibleCells(VScrolledView* view, VCellRange& range) const {
    range.Set(0, 0, 0, 0);
    if (!view) return;
    int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    VisibleLines(ColumnAxis(), view->GetScrollH(), view->GetWidth(), firstColumn, lastColumn);
    VisibleLines(RowAxis(), view->GetScrollV(), view->GetHeight(), firstRow, lastRow);
    range.Set(firstColumn, firstRow, lastColumn, lastRow);
}

namespace {

// A record's limits replace the defaults as a pair: a record whose minimum is kCellSizeDefault has
// no minimum, even when the view has a default one. That marker means no limit and is left
// unscaled, since zooming would turn it into a size. A zoomed maximum is capped at
// kDefaultMaxCellSize.
void Limits(const CellAxis& axis, int16_t recordMin, int16_t recordMax, bool hasRecord,
            int16_t defaultMin, int16_t defaultMax, int32_t& min, int32_t& max, bool zoomed) {
    min = hasRecord ? recordMin : defaultMin;
    max = hasRecord ? recordMax : defaultMax;
    if (!zoomed) return;
    if (min != kCellSizeDefault) min = Zoomed(axis, min);
    if (max != kCellSizeDefault) max = std::min(Zoomed(axis, max), int32_t{kDefaultMaxCellSize});
}

} // namespace

// Column 0 or below is not looked up and gets the defaults. The zeros passed without a record go
// unused, as Limits reads the record values just when hasRecord is true.
void VCellView::GetColumnWidthLimits(int32_t column, int32_t& min, int32_t& max,
                                     bool zoomed) const {
    const VCellColumn* record = column > 0 ? fRecords.GetColumnRecord(column) : nullptr;
    Limits(ColumnAxis(), record ? record->minWidth : 0, record ? record->maxWidth : 0,
           record != nullptr, defaultMinColumnWidth, defaultMaxColumnWidth, min, max, zoomed);
}

void VCellView::GetRowHeightLimits(int32_t row, int32_t& min, int32_t& max, bool zoomed) const {
    const VCellRow* record = row > 0 ? fRecords.GetRowRecord(row) : nullptr;
    Limits(RowAxis(), record ? record->minHeight : 0, record ? record->maxHeight : 0,
           record != nullptr, defaultMinRowHeight, defaultMaxRowHeight, min, max, zoomed);
}

int32_t VCellView::GetColumnHeaderHeight(bool zoomed) const {
    return zoomed ? Zoomed(ColumnAxis(), columnHeaderHeight) : columnHeaderHeight;
}

// Without a view there is no scroll position to snap from, so the delta comes back unchanged.
int32_t VCellView::SnapVerticalScroll(VScrolledView* view, int32_t delta) {
    return view ? SnapDelta(RowAxis(), view->GetScrollV(), delta) : delta;
}

int32_t VCellView::SnapHorizontalScroll(VScrolledView* view, int32_t delta) {
    return view ? SnapDelta(ColumnAxis(), view->GetScrollH(), delta) : delta;
}

int16_t VCellView::GetDefaultColumnWidth() {
    return defaultColumnWidth;
}

int16_t VCellView::GetDefaultRowHeight() {
    return defaultRowHeight;
}

// Sizes and visibility.

void VCellView::SetColumnWidth(int32_t width, int32_t column, bool refresh) {
    const int16_t size = ToSize(width);
    // Column 0 stands for the default width, which columns without a record follow. A negative
    // width sets a column back to the default; for the default itself the result is held at no
    // less than 0.
    if (column == 0) {
        defaultColumnWidth = std::max<int16_t>(size, 0);
    } else {
        if (column < 0) return;
        // Measured before the record changes, because AbsorbColumnChange needs the difference.
        const int32_t old = autoFitColumns ? GetColumnWidth(column, false) : 0;
        VIndexedList* list = fRecords.GetColumnRecords();
        if (VCellColumn* record = fRecords.GetColumnRecord(column)) {
            record->width = size;
            // A record that no longer differs from the defaults is destroyed here, so `record`
            // must not be used after this line.
            if (record->IsDefault()) list->DeleteItem(column, false);
        } else {
            // Nothing to store, and no layout to update. A column asked to take the present
            // default width gets no record and so goes on following the default when that changes.
            if (size == kCellSizeDefault || size == defaultColumnWidth || !list) return;
            auto* made = new VCellColumn(size);
            if (!made) return;
            // A non-zero result means the list did not take the record, which is then still owned
            // here.
            if (list->SetItem(made, column) != 0) {
                delete made;
                return;
            }
        }
        // The columns after this one make up for the change; the last column has none after it.
        // Going from 100 to 130 leaves 30 less for the rest.
        if (autoFitColumns && size != old && column < columnCount)
            AbsorbColumnChange(column, old, GetColumnWidth(column, false));
    }
    // While AbsorbColumnChange sets one width after another, layoutBatch is above 0 and the layout
    // waits for the outermost call.
    if (!layoutBatch) UpdateColumnLayout(refresh);
}

// Works as SetColumnWidth does, with row 0 for the default height and AbsorbRowChange to spread
// the difference.
void VCellView::SetRowHeight(int32_t height, int32_t row, bool refresh) {
    const int16_t size = ToSize(height);
    if (row == 0) {
        defaultRowHeight = std::max<int16_t>(size, 0);
    } else {
        if (row < 0) return;
        const int32_t old = autoFitRows ? GetRowHeight(row, false) : 0;
        VIndexedList* list = fRecords.GetRowRecords();
        if (VCellRow* record = fRecords.GetRowRecord(row)) {
            record->height = size;
            if (record->IsDefault()) list->DeleteItem(row, false);
        } else {
            if (size == kCellSizeDefault || size == defaultRowHeight || !list) return;
            auto* made = new VCellRow(size);
            if (!made) return;
            if (list->SetItem(made, row) != 0) {
                delete made;
                return;
            }
        }
        if (autoFitRows && size != old && row < rowCount)
            AbsorbRowChange(row, old, GetRowHeight(row, false));
    }
    if (!layoutBatch) UpdateRowLayout(refresh);
}

// Hiding is stored in a record, made with the default width when there is none. Showing a column
// without a record needs no work, as a missing record means visible; showing one that differs in
// nothing else removes its record.
void VCellView::SetColumnVisible(int32_t column, bool visible, bool refresh) {
    if (column < 1) return;
    const int32_t old = autoFitColumns ? GetColumnWidth(column, false) : 0;
    VIndexedList* list = fRecords.GetColumnRecords();
    if (VCellColumn* record = fRecords.GetColumnRecord(column)) {
        record->SetVisible(visible);
        if (record->IsDefault()) list->DeleteItem(column, false);
    } else {
        if (visible || !list) return;
        auto* made = new VCellColumn(kCellSizeDefault);
        if (!made) return;
        made->SetVisible(false);
        if (list->SetItem(made, column) != 0) {
            delete made;
            return;
        }
    }
    if (autoFitColumns) {
        // A hidden column counts as 0 wide, so hiding one of 80 leaves 80 for the columns after
        // it.
        const int32_t now = visible ? GetColumnWidth(column, false) : 0;
        if (now != old && column < columnCount) AbsorbColumnChange(column, old, now);
    }
    if (!layoutBatch) UpdateColumnLayout(refresh);
}

// Measured against visibleColumnCount, which can differ from columnCount while countsFrozen is
// set.
bool VCellView::IsColumnVisible(int32_t column) const {
    if (column < 1 || column > visibleColumnCount) return false;
    const VCellColumn* record = fRecords.GetColumnRecord(column);
    return !record || record->visible != 0;
}

namespace {

// The widths of lines after k take up D = old - new: each its share of the total T of those
// lines, within its limits, the last line what is left. With T <= 0 no share is computed and
// the last line takes all; nothing goes below 0.
template <typename Size, typename Limits, typename Set, typename Recorded>
void Absorb(int32_t k, int32_t count, int64_t total, int64_t d, Size size, Limits limits, Set set,
            Recorded recorded, const CellAxis& axis) {
    // T stays the same while D shrinks, so the last line takes the remainder. With three lines of
    // 100 and D = 30, T is 300: the first gets 30 * 100 / 300 = 10, the second 20 * 100 / 300 = 6,
    // the last the remaining 14. The sizes end as 110, 106 and 114, which is 330 in all.
    for (int32_t j = k + 1; j <= count && d != 0;) {
        const int32_t w = size(j);
        if (j == count) {
            set(j, ClampToIndexLimit(std::max<int64_t>(0, w + d)));
            return;
        }
        // Keeps the division below from a zero divisor; the jump leads to the branch for the last
        // line.
        if (total <= 0) {
            j = count;
            continue;
        }
        const int64_t s = d * w / total;
        int32_t min = 0, max = 0;
        limits(j, min, max);
        // A line that meets a limit uses up just the part it could take. With w = 40, T = 160 and
        // D = -60 the share is -15, which would give 25; a minimum of 30 sets 30, uses up -10 and
        // leaves -50 for the lines after it.
        if (min != kCellSizeDefault && w + s < min) {
            set(j, min);
            d -= min - w;
        } else if (max != kCellSizeDefault && w + s > max) {
            set(j, max);
            d -= max - w;
        } else {
            set(j, static_cast<int32_t>(std::max<int64_t>(0, w + s)));
            d -= s;
        }
        // Lines without record take no share while theirs rounds to 0: on to the next record.
        if (s == 0 && !recorded(j)) {
            // Lines without a record have the same default size and D has not changed, so their
            // shares would round to 0 as well. Jumping over them ties the work to the number of
            // records instead of the number of lines. With no further record the loop goes to the
            // last line.
            const int32_t next = NextRecordLine(axis, j);
            j = next == 0 || next > count ? count : next;
            continue;
        }
        ++j;
    }
}

} // namespace

// Lowering autoFitColumns from 1 keeps the SetColumnWidth calls made by Absorb from spreading
// their own changes in turn, and raising layoutBatch keeps them from updating the layout. Both are
// put back at the end.
void VCellView::AbsorbColumnChange(int32_t k, int32_t oldWidth, int32_t newWidth) {
    --autoFitColumns;
    ++layoutBatch;
    const CellAxis axis = ColumnAxis();
    // Measured at zoom 1.0 over the whole columnCount, not visibleColumnCount, because the stored
    // widths are unzoomed and columns beyond a frozen count are adjusted too.
    const int64_t total = SpanOf(
        CellAxis{axis.records, false, columnCount, columnCount, axis.defaultSize, 1.0, false},
        k + 1, columnCount, false);
    Absorb(
        k, columnCount, total, int64_t{oldWidth} - newWidth,
        [&](int32_t j) {
            return SizeOf(CellAxis{fRecords.GetColumnRecords(), false, columnCount, columnCount,
                                   defaultColumnWidth, 1.0, false},
                          j, false);
        },
        [&](int32_t j, int32_t& min, int32_t& max) { GetColumnWidthLimits(j, min, max, false); },
        [&](int32_t j, int32_t w) { SetColumnWidth(w, j, false); },
        [&](int32_t j) { return fRecords.GetColumnRecord(j) != nullptr; }, axis);
    --layoutBatch;
    ++autoFitColumns;
}

// The row counterpart of AbsorbColumnChange. The axes for the sharing are built with beyondCount
// false, so empty rows after the count take no part in it.
void VCellView::AbsorbRowChange(int32_t k, int32_t oldHeight, int32_t newHeight) {
    --autoFitRows;
    ++layoutBatch;
    const CellAxis axis = RowAxis();
    const int64_t total =
        SpanOf(CellAxis{axis.records, true, rowCount, rowCount, axis.defaultSize, 1.0, false},
               k + 1, rowCount, false);
    Absorb(
        k, rowCount, total, int64_t{oldHeight} - newHeight,
        [&](int32_t j) {
            return SizeOf(CellAxis{fRecords.GetRowRecords(), true, rowCount, rowCount,
                                   defaultRowHeight, 1.0, false},
                          j, false);
        },
        [&](int32_t j, int32_t& min, int32_t& max) { GetRowHeightLimits(j, min, max, false); },
        [&](int32_t j, int32_t h) { SetRowHeight(h, j, false); },
        [&](int32_t j) { return fRecords.GetRowRecord(j) != nullptr; }, axis);
    --layoutBatch;
    ++autoFitRows;
}

// Counts.

void VCellView::SetColumnCount(int32_t n, bool disposeFrames) {
    // The limit is one short of the open end, so the count plus one, the position for appending,
    // still fits in 32 bits. Going from 10 to 7 deletes 3 columns from column 8; going from 7 to
    // 10 appends 3.
    n = std::clamp<int32_t>(n, 0, kCellRangeLastShifted);
    if (n < columnCount)
        DeleteColumns(n + 1, columnCount - n, disposeFrames, true);
    else if (n > columnCount)
        AppendColumns(n - columnCount, true);
}

// `keepHeaderFrames` matters just when rows go; it has no effect when rows are added.
void VCellView::SetRowCount(int32_t n, bool keepHeaderFrames) {
    n = std::clamp<int32_t>(n, 0, kCellRangeLastShifted);
    if (n < rowCount)
        DeleteRows(n + 1, rowCount - n, keepHeaderFrames, true);
    else if (n > rowCount)
        AppendRows(n - rowCount, true);
}

void VCellView::AppendColumns(int32_t count, bool adjustSelection) {
    InsertColumns(ClampToIndexLimit(int64_t{columnCount} + 1), count, adjustSelection);
}

void VCellView::AppendRows(int32_t count, bool adjustSelection) {
    InsertRows(ClampToIndexLimit(int64_t{rowCount} + 1), count, adjustSelection);
}

// The pointers are copied out of the nodes' storage and tested by dynamic_cast, so an item that is
// not a VSplittedPane is left out. The vector is a snapshot in list order, and SetCellFrameInPanes
// goes by that order when it chooses the pane that gets the original frame.
std::vector<VSplittedPane*> VCellView::Panes() const {
    std::vector<VSplittedPane*> panes;
    for (const VChainNode* node = fPanes.Nodes().FirstNode(); node; node = node->next) {
        VObject* item = nullptr;
        std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
        if (auto* pane = dynamic_cast<VSplittedPane*>(item)) panes.push_back(pane);
    }
    return panes;
}

// Null for no pane and for a scrolled view of another class. The qualified call uses
// VViewScroller's own version, even if a derived class overrides it.
VCellScrolledView* VCellView::ContentViewOf(VSplittedPane* pane) {
    return pane ? dynamic_cast<VCellScrolledView*>(pane->VViewScroller::GetScrolledView())
                : nullptr;
}

// Takes the ranges out, shifts them and adds them back one at a time, because a deletion can empty
// ranges and bring others together. With columns 1-2 and 5-6 selected over the same rows, deleting
// 3-4 turns the second into 3-4, and AddTo merges the two into 1-4.
void VCellView::ShiftSelection(bool insert, bool rows, int32_t first, int32_t count) {
    std::vector<VCellRange*> taken;
    while (!selection.IsEmpty()) {
        if (VCellRange* range = CellRangeOf(selection.GetFirst())) taken.push_back(range);
        // A range leaves the list without being destroyed, as `taken` still holds it; another kind
        // of item is destroyed with its entry.
        selection.DeleteItem(1, !CellRangeOf(selection.GetFirst()) ? false : true);
    }
    for (VCellRange* range : taken) {
        if (insert && rows) range->ShiftForInsertedRows(first, count);
        if (insert && !rows) range->ShiftForInsertedColumns(first, count);
        if (!insert && rows) range->ShiftForDeletedRows(first, count);
        if (!insert && !rows) range->ShiftForDeletedColumns(first, count);
        // AddTo puts copies in the list, so the shifted range itself is deleted afterwards in
        // either case.
        if (!range->IsEmpty()) range->AddTo(selection);
        delete range;
    }
}

void VCellView::InsertColumns(int32_t at, int32_t count, bool adjustSelection) {
    if (count < 1 || at < 1) return;
    // Keeps columnCount from passing kCellRangeLastShifted; at that limit nothing is inserted.
    count = std::min(count, kCellRangeLastShifted - columnCount);
    if (count < 1) return;
    const int32_t first = std::min(at, columnCount + 1);
    VIndexedList* list = fRecords.GetColumnRecords();
    // The record list can refuse, so it comes first and a refusal leaves the count and selection
    // as they were. An append skips it: records already set beyond the count keep their numbers
    // and apply once the count reaches them.
    if (first <= columnCount && list && !list->IsEmpty() && list->InsertRange(first, count) != 0)
        return;
    if (adjustSelection) {
        // Shifted in place, without the rebuilding a deletion needs: an insertion moves or widens
        // ranges but does not empty them or make two of them overlap.
        for (int32_t i = 1; i <= selection.GetCount(); ++i)
            if (VCellRange* range = CellRangeOf(selection.GetItem(i)))
                range->ShiftForInsertedColumns(first, count);
        if (currentColumn >= first) currentColumn += count;
    }
    // When header or footer updates are wanted, the count grows by one at a time and the hooks run
    // at each value in between; otherwise it is raised in one step. A yes to either question
    // brings calls to both hooks.
    if (WantsColumnHeaderUpdates() || WantsColumnFooterUpdates()) {
        for (int32_t i = 0; i < count; ++i) {
            ++columnCount;
            for (VSplittedPane* pane : Panes()) {
                if (auto* header = dynamic_cast<VCellScrolledView*>(pane->GetTopAccessory()))
                    ColumnHeaderViewChanged(header);
                if (auto* footer = dynamic_cast<VCellScrolledView*>(pane->GetBottomAccessory()))
                    ColumnFooterViewChanged(footer);
            }
        }
    } else {
        columnCount += count;
    }
    if (!countsFrozen) visibleColumnCount = columnCount;
    UpdateColumnLayout(true);
}

// Rows are kept in two places: the row records, and the cells inside each column record. Both are
// shifted, or the cells would part from their rows. The row list goes first because it can refuse,
// at which point nothing else has moved.
void VCellView::InsertRows(int32_t at, int32_t count, bool adjustSelection) {
    if (count < 1 || at < 1) return;
    count = std::min(count, kCellRangeLastShifted - rowCount);
    if (count < 1) return;
    const int32_t first = std::min(at, rowCount + 1);
    VIndexedList* list = fRecords.GetRowRecords();
    if (first <= rowCount && list && !list->IsEmpty() && list->InsertRange(first, count) != 0)
        return;
    if (VIndexedList* columns = fRecords.GetColumnRecords()) {
        VIndexedIterator it(columns);
        while (VObject* item = it.Next())
            static_cast<VCellColumn*>(item)->InsertRows(first, count);
    }
    if (adjustSelection) {
        for (int32_t i = 1; i <= selection.GetCount(); ++i)
            if (VCellRange* range = CellRangeOf(selection.GetItem(i)))
                range->ShiftForInsertedRows(first, count);
        if (currentRow >= first) currentRow += count;
    }
    if (WantsRowHeaderUpdates()) {
        for (int32_t i = 0; i < count; ++i) {
            ++rowCount;
            for (VSplittedPane* pane : Panes())
                if (auto* header = dynamic_cast<VCellScrolledView*>(pane->GetLeftAccessory()))
                    RowHeaderViewChanged(header);
        }
    } else {
        rowCount += count;
    }
    if (!countsFrozen) visibleRowCount = rowCount;
    UpdateRowLayout(true);
}

void VCellView::DeleteColumns(int32_t first, int32_t count, bool disposeFrames,
                              bool adjustSelection) {
    if (first > columnCount || first < 1 || count < 1) return;
    // Cuts the count to the columns that exist: with 10 columns, deleting 100 from column 8
    // deletes 3.
    count = std::min(count, columnCount - first + 1);
    // A current cell among the deleted columns goes while its cells are still there.
    if (adjustSelection && currentColumn >= first && int64_t{first} + count - 1 >= currentColumn)
        MoveCurrentCell(0, 0, false, true);
    const int64_t last = int64_t{first} + count - 1;
    if (VIndexedList* list = fRecords.GetColumnRecords(); list && !list->IsEmpty()) {
        // Column numbers are collected first because the loop below can remove a record from the
        // list, which must not happen under a running iterator. The iterator goes upward, so the
        // first number past `last` ends the search.
        std::vector<int32_t> deleted;
        VIndexedIterator it(list);
        while (it.Next()) {
            if (it.GetIndex() > last) break;
            if (it.GetIndex() >= first) deleted.push_back(it.GetIndex());
        }
        for (int32_t column : deleted) {
            VCellColumn* record = fRecords.GetColumnRecord(column);
            if (record && disposeFrames) {
                // The rows are copied out for the same reason: removing a cell's last frame
                // destroys the cell.
                std::vector<int32_t> rows;
                if (VIndexedList* cells = record->GetCells()) {
                    VIndexedIterator cellIt(cells);
                    while (cellIt.Next())
                        rows.push_back(cellIt.GetIndex());
                }
                for (int32_t row : rows)
                    SetCellFrameInPanes(column, row, nullptr, false, true);
            } else if (record) {
                record->ReleaseAllFrames();
            }
            // Looked up again, since removing the last frame may have left the record default and
            // destroyed it.
            if ((record = fRecords.GetColumnRecord(column))) record->DisposeCells(this, column);
        }
        // Records that stay keep their columns: the count changes only with them.
        if (VIndexedList* again = fRecords.GetColumnRecords();
            again && again->DeleteRange(first, count, false) != 0)
            return;
    }
    // A current column inside the deleted part was dealt with above, so one still at or after
    // `first` lies behind it: 9 becomes 6 when columns 4 to 6 go.
    if (adjustSelection && currentColumn >= first) currentColumn -= count;
    columnCount -= count;
    if (adjustSelection) ShiftSelection(false, false, first, count);
    if (!countsFrozen) visibleColumnCount = columnCount;
    UpdateColumnLayout(true);
}

void VCellView::DeleteRows(int32_t first, int32_t count, bool keepHeaderFrames,
                           bool adjustSelection) {
    if (first > rowCount || first < 1 || count < 1) return;
    if (adjustSelection && currentRow >= first) {
        // The end of the deleted part is computed in 64 bits, because the count is not yet cut to
        // the rows that exist. A current row behind it moves up: deleting rows 4 to 6 turns 9 into
        // 6. One inside it is moved away while its cells still exist.
        if (int64_t{first} + count - 1 < currentRow)
            currentRow -= count;
        else
            MoveCurrentCell(0, 0, false, true);
    }
    count = std::min(count, rowCount - first + 1);
    if (VIndexedList* columns = fRecords.GetColumnRecords()) {
        // Columns left default by losing cells are noted here and deleted after the loop, as
        // deleting them inside it would change the list under the iterator.
        std::vector<int32_t> emptied;
        VIndexedIterator it(columns);
        while (VObject* item = it.Next()) {
            auto* record = static_cast<VCellColumn*>(item);
            record->DeleteRows(this, it.GetIndex(), first, count);
            if (record->IsDefault()) emptied.push_back(it.GetIndex());
        }
        for (int32_t column : emptied)
            columns->DeleteItem(column, false);
    }
    if (VIndexedList* rows = fRecords.GetRowRecords(); rows && !rows->IsEmpty()) {
        const int64_t last = int64_t{first} + count - 1;
        if (!keepHeaderFrames) {
            VIndexedIterator it(rows);
            while (VObject* item = it.Next()) {
                if (it.GetIndex() > last) break;
                if (it.GetIndex() >= first) static_cast<VCellRow*>(item)->ReleaseHeaderFrames();
            }
        }
        rows->DeleteRange(first, count, false);
    }
    rowCount -= count;
    if (adjustSelection) ShiftSelection(false, true, first, count);
    if (!countsFrozen) visibleRowCount = rowCount;
    UpdateRowLayout(true);
}

// Layout.

void VCellView::RealignColumnFrames(bool refresh) {
    // Cells hold the frames and column records hold the cells, so going through the records
    // reaches the body, header and footer frames of a column. Just the left edge and the width
    // change; the top and height of body frames are the work of RealignRowFrames.
    VIndexedList* list = fRecords.GetColumnRecords();
    if (!list) return;
    VIndexedIterator it(list);
    while (VObject* item = it.Next()) {
        auto* record = static_cast<VCellColumn*>(item);
        const int32_t left = GetColumnLeft(it.GetIndex(), true);
        const int32_t width = GetColumnWidth(it.GetIndex(), true);
        auto realign = [&](VCell* cell) {
            if (!cell) return;
            for (int32_t i = 1; i <= cell->GetFrames().GetCount(); ++i) {
                auto* frame = static_cast<VFrame*>(cell->GetFrames().GetItem(i));
                int32_t h = 0, v = 0;
                frame->GetPosition(h, v);
                frame->SetPosition(left, v, refresh);
                frame->SetSize(width, frame->GetHeight(), refresh);
            }
        };
        if (VIndexedList* cells = record->GetCells()) {
            VIndexedIterator cellIt(cells);
            while (VObject* cell = cellIt.Next())
                realign(static_cast<VCell*>(cell));
        }
        realign(record->GetHeaderCell());
        realign(record->GetFooterCell());
    }
}

// Sets the top and height and keeps the horizontal values. Body cells are reached through the
// column records, where the inner iterator's index is the row number, and row header cells through
// the row records. Column header and footer cells belong to no row and are not touched.
void VCellView::RealignRowFrames(bool refresh) {
    auto realign = [&](VCell* cell, int32_t row) {
        if (!cell) return;
        const int32_t top = GetRowTop(row, true);
        const int32_t height = GetRowHeight(row, true);
        for (int32_t i = 1; i <= cell->GetFrames().GetCount(); ++i) {
            auto* frame = static_cast<VFrame*>(cell->GetFrames().GetItem(i));
            int32_t h = 0, v = 0;
            frame->GetPosition(h, v);
            frame->SetPosition(h, top, refresh);
            frame->SetSize(frame->GetWidth(), height, refresh);
        }
    };
    if (VIndexedList* columns = fRecords.GetColumnRecords()) {
        VIndexedIterator it(columns);
        while (VObject* item = it.Next()) {
            VIndexedList* cells = static_cast<VCellColumn*>(item)->GetCells();
            if (!cells) continue;
            VIndexedIterator cellIt(cells);
            while (VObject* cell = cellIt.Next())
                realign(static_cast<VCell*>(cell), cellIt.GetIndex());
        }
    }
    if (VIndexedList* rows = fRecords.GetRowRecords()) {
        VIndexedIterator it(rows);
        while (VObject* item = it.Next())
            realign(static_cast<VCellRow*>(item)->GetHeaderCell(), it.GetIndex());
    }
}

void VCellView::UpdateColumnLayout(bool refresh) {
    const CellAxis axis = ColumnAxis();
    int64_t extent = visibleColumnCount > 0 ? GetColumnRight(visibleColumnCount, true) : 0;
    VCellScrolledView* first = ContentViewOf(GetPane(1, 1));
    // With snapping, the extent grows so that the furthest scroll position is the left edge of a
    // column. At zoom 1, five columns of 100 in a view 250 wide have an extent of 500 and would
    // end at 250, inside column 3. Adding 250 - 200, the view less columns 4 and 5, gives 550,
    // which ends at 300, the left of column 4.
    if (snapColumns && first) {
        const int32_t w = first->GetWidth();
        const int32_t k = GetColumnAt(ClampToIndexLimit(extent - w), false);
        if (GetColumnLeft(k, true) != extent - w)
            extent += w - SpanOf(axis, k + 1, visibleColumnCount, true);
    }
    const int32_t width = ClampToIndexLimit(std::max<int64_t>(extent, 0));
    for (VSplittedPane* pane : Panes())
        if (VCellScrolledView* content = ContentViewOf(pane))
            content->SetContentWidth(width, true, refresh);
    RealignColumnFrames(refresh);
    Invalidate(refresh ? kInvalMark : kInvalNothing);
}

void VCellView::UpdateRowLayout(bool refresh) {
    const CellAxis axis = RowAxis();
    int64_t extent = visibleRowCount > 0 ? GetRowBottom(visibleRowCount, true) : 0;
    VCellScrolledView* first = ContentViewOf(GetPane(1, 1));
    // The same adjustment for rows. At zoom 1, ten rows of 20 in a view 90 high go from 200 to
    // 210, so the last position is 120, the top of row 7.
    if (snapRows && first) {
        const int32_t h = first->GetHeight();
        const int32_t k = GetRowAt(ClampToIndexLimit(extent - h), false);
        if (GetRowTop(k, true) != extent - h)
            extent += h - SpanOf(axis, k + 1, visibleRowCount, true);
    }
    const int32_t height = ClampToIndexLimit(std::max<int64_t>(extent, 0));
    for (VSplittedPane* pane : Panes())
        if (VCellScrolledView* content = ContentViewOf(pane))
            content->SetContentHeight(height, true, refresh);
    RealignRowFrames(refresh);
    Invalidate(refresh ? kInvalMark : kInvalNothing);
}

// Header and footer views.

bool VCellView::ShowHeaderViews(int which, bool show) {
    // Column headers are served by the panes of the first row, row headers by those of the first
    // column, and footers by those of the last row.
    std::vector<VSplittedPane*> served;
    for (VSplittedPane* pane : Panes()) {
        const bool serves = which == kColumnHeaders ? pane->GetRow() == 1
                            : which == kRowHeaders  ? pane->GetColumn() == 1
                                                   : pane->GetRow() >= VPaneSplitter::GetRowCount();
        if (serves) served.push_back(pane);
    }
    auto viewOf = [which](VSplittedPane* pane) {
        return which == kColumnHeaders ? pane->GetTopAccessory()
               : which == kRowHeaders  ? pane->GetLeftAccessory()
                                       : pane->GetBottomAccessory();
    };
    if (show) {
        // Every missing view is made before any is placed: out of memory, none stays.
        std::vector<std::pair<VSplittedPane*, VCellScrolledView*>> made;
        bool whole = true;
        for (VSplittedPane* pane : served) {
            if (viewOf(pane)) continue;
            auto* view = new VCellScrolledView(pane, this);
            if (view && !pane->TreeHolds(view)) {
                delete view;
                view = nullptr;
            }
            if (!view) {
                whole = false;
                break;
            }
            made.emplace_back(pane, view);
        }
        // The views made so far are not placed yet, so deleting them undoes the attempt; the false
        // result keeps the caller from changing its shown flag.
        if (!whole) {
            for (auto& [pane, view] : made)
                delete view;
            return false;
        }
        // In each case the hook runs after the view is placed, when GetRole can find it among the
        // pane's accessories.
        for (auto& [pane, view] : made) {
            if (which == kColumnHeaders) {
                view->SetSize(pane->GetWidth(), GetColumnHeaderHeight(true), false);
                pane->SetTopAccessory(view, true);
                ColumnHeaderViewChanged(view);
            } else if (which == kRowHeaders) {
                view->SetSize(Zoomed(ColumnAxis(), rowHeaderWidth), pane->GetHeight(), false);
                pane->SetLeftAccessory(view, true);
                RowHeaderViewChanged(view);
            } else {
                view->SetSize(pane->GetWidth(), columnFooterHeight, false);
                pane->SetBottomAccessory(view, true);
                ColumnFooterViewChanged(view);
            }
        }
    }
    // Hiding keeps the views in their panes, and showing again reuses them, since just the missing
    // ones are made above.
    for (VSplittedPane* pane : served) {
        if (!viewOf(pane)) continue;
        if (which == kColumnHeaders) pane->ShowTopAccessory(show, true);
        if (which == kRowHeaders) pane->ShowLeftAccessory(show, true);
        if (which == kColumnFooters) pane->ShowBottomAccessory(show, true);
    }
    return true;
}

// With `force` the work is done even when the flag already agrees, which gives a header view to
// first-row panes that have none. The flag changes on success alone, so a show that failed can be
// tried again.
void VCellView::ShowColumnHeaders(bool show, bool force) {
    if (show == (columnHeadersShown != 0) && !force) return;
    if (ShowHeaderViews(kColumnHeaders, show)) columnHeadersShown = show;
}

void VCellView::ShowRowHeaders(bool show, bool force) {
    if (show == (rowHeadersShown != 0) && !force) return;
    if (ShowHeaderViews(kRowHeaders, show)) rowHeadersShown = show;
}

void VCellView::ShowColumnFooters(bool show) {
    if (show == (columnFootersShown != 0)) return;
    if (ShowHeaderViews(kColumnFooters, show)) columnFootersShown = show;
}

void VCellView::SetColumnHeaderHeight(int32_t height) {
    columnHeaderHeight = static_cast<int16_t>(std::clamp<int32_t>(height, 0, INT16_MAX));
    for (VSplittedPane* pane : Panes())
        if (VFrame* header = pane->GetTopAccessory())
            header->SetSize(header->GetWidth(), columnHeaderHeight, true);
}

void VCellView::GetPaneMargins(int16_t column, int16_t row, int32_t& left, int32_t& top,
                               int32_t& right, int32_t& bottom) {
    // Starts from the plain margin on the four sides and adds a header or scroll bar just on an
    // outer side. With a margin of 2 and a row header 30 wide, panes of column 1 get a left margin
    // of 32 and the others keep 2.
    left = top = right = bottom = GetPaneMargin();
    if (column == 1 && rowHeadersShown) left += rowHeaderWidth;
    if (row == 1 && columnHeadersShown) top += columnHeaderHeight;
    if (column == VPaneSplitter::GetColumnCount() && HasVerticalScrollBar())
        right += ScrollBarWidth();
    if (row == VPaneSplitter::GetRowCount() && HasHorizontalScrollBar()) bottom += ScrollBarWidth();
}

// Resize hit tests.

int32_t VCellView::GetColumnHeaderCursor(VCellScrolledView*, const VPoint& point) {
    if (!columnsResizable) return 0;
    const int32_t x = PointX(point);
    const int32_t column = GetColumnAt(x, true);
    if (column == 0) return 0;
    // The left edge of a column is also the right edge of the one before, so a point close to it
    // offers to resize; column 1 has none before it. This test comes first, so the last column's
    // left edge still answers when its right edge does not.
    if (column != 1 && int64_t{x} - GetColumnLeft(column, true) <= kResizeSlack)
        return kColumnResizeCursor;
    if (stretchLastColumn && column == visibleColumnCount) return 0;
    if (int64_t{GetColumnRight(column, true)} - x > kResizeSlack) return 0;
    // Under auto-fit the last column has none after it to make up for a change, the same condition
    // SetColumnWidth tests.
    if (column >= columnCount && autoFitColumns) return 0;
    return kColumnResizeCursor;
}

// Same order of tests as for column headers, without the case for a stretched last line.
int32_t VCellView::GetRowHeaderCursor(VCellScrolledView*, const VPoint& point) {
    if (!rowsResizable) return 0;
    const int32_t y = PointY(point);
    const int32_t row = GetRowAt(y, true);
    if (row == 0) return 0;
    if (row != 1 && int64_t{y} - GetRowTop(row, true) <= kResizeSlack) return kRowResizeCursor;
    if (int64_t{GetRowBottom(row, true)} - y > kResizeSlack) return 0;
    if (row >= rowCount && autoFitRows) return 0;
    return kRowResizeCursor;
}

// Records and frames.

VCell* VCellView::NewCell() {
    // The caller owns the cell: the records delete it when the column record does not accept it.
    return new VCell;
}

VCell* VCellView::NewCellKind2() {
    return new VCell;
}

VCell* VCellView::NewCellKind3() {
    return new VCell;
}

VCell* VCellView::NewCellKind4() {
    return new VCell;
}

bool VCellView::SetCellFrame(VView* view, int32_t column, int32_t row, VFrame* frame,
                             bool dispose) {
    return fRecords.SetCellFrame(view, column, row, frame, dispose);
}

void VCellView::SetCellFrameInPanes(int32_t column, int32_t row, VFrame* frame,
                                    bool currentPaneOnly, bool dispose) {
    // When no pane is current, pane (1, 1) stands in for it.
    if (currentPaneOnly) {
        VSplittedPane* pane = GetCurrentPane();
        if (!pane) pane = GetPane(1, 1);
        if (VCellScrolledView* content = ContentViewOf(pane))
            SetCellFrame(content, column, row, frame, dispose);
        return;
    }
    const std::vector<VSplittedPane*> panes = Panes();
    // Made just when there are clones to make, that is for a frame and more than one pane; whether
    // it exists is also the flag given to Clone. It lives until the last pane is served.
    VComputingPainter* measuring = frame && panes.size() > 1 ? new VComputingPainter : nullptr;
    bool firstPane = true;
    for (VSplittedPane* pane : panes) {
        VCellScrolledView* content = ContentViewOf(pane);
        if (!content) continue;
        // One frame cannot sit in two views, so the first pane with a content view gets the
        // original and the later ones get clones. Without a frame, each content view loses the
        // frame it has on the cell, which is how DeleteColumns uses this.
        VFrame* placed = frame;
        if (frame && !firstPane) {
            placed = frame->Clone(content, measuring != nullptr);
            if (!placed) continue;
        }
        // A refused clone has no other owner and is deleted; a refused original stays the
        // caller's.
        if (!SetCellFrame(content, column, row, placed, dispose) && placed != frame) delete placed;
        firstPane = false;
    }
    delete measuring;
}

// The hooks the grid views override.

bool VCellView::WantsColumnHeaderUpdates() {
    // An override that returns true makes InsertColumns raise the count one column at a time and
    // call the changed hooks after each step.
    return false;
}
bool VCellView::WantsRowHeaderUpdates() {
    return false;
}
bool VCellView::WantsColumnFooterUpdates() {
    return false;
}
void VCellView::ColumnHeaderViewChanged(VCellScrolledView*) {}
void VCellView::RowHeaderViewChanged(VCellScrolledView*) {}
void VCellView::ColumnFooterViewChanged(VCellScrolledView*) {}
bool VCellView::FilterCellsClick(VCellScrolledView*, VClic&) {
    return false;
}
bool VCellView::FilterColumnHeaderClick(VCellScrolledView*, VClic&) {
    return false;
}
bool VCellView::FilterRowHeaderClick(VCellScrolledView*, VClic&) {
    return false;
}
bool VCellView::FilterColumnFooterClick(VCellScrolledView*, VClic&) {
    return false;
}
void VCellView::CellClicked(VCellScrolledView*, int32_t, int32_t, VClic&) {}
void VCellView::ColumnHeaderClicked(VCellScrolledView*, int32_t, int32_t, VClic&) {}
void VCellView::RowHeaderClicked(VCellScrolledView*, int32_t, int32_t, VClic&) {}
void VCellView::ColumnFooterClicked(VCellScrolledView*, int32_t, int32_t, VClic&) {}
void VCellView::TrackCellMouse(VCellScrolledView*, const VPoint&) {}
void VCellView::TrackColumnHeaderMouse(VCellScrolledView*, const VPoint&) {}
void VCellView::TrackRowHeaderMouse(VCellScrolledView*, const VPoint&) {}
void VCellView::TrackColumnFooterMouse(VCellScrolledView*, const VPoint&) {}
// 0 is also what the header cursor functions answer when they have no resize cursor to offer.
int32_t VCellView::GetCellCursor(VCellScrolledView*, const VPoint&) {
    return 0;
}
int32_t VCellView::GetColumnFooterCursor(VCellScrolledView*, const VPoint&) {
    return 0;
}
