// The grid view's column set and geometry: inserting and deleting columns with their headers,
// the stretch of the last visible column over the free width, the corner gadget, the wheel,
// scrolling a column or a row into view, the zones of a header press, moving a row through
// every bound array and the search for the next editable cell.
#include "grid/VGridView.h"

#include <algorithm>

#include "grid/GridDefaults.h"
#include "grid/GridVariables.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridColumnTrackers.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridHeader.h"
#include "language/LanguageArrays.h"
#include "toolbox/core/VTypedArrays.h"
#include "ui/VClic.h"
#include "ui/VViewSplitter.h"

namespace {

// Grows or shrinks a mark array to count elements, the new ones false.
void ResizeMarks(VArrayBoolean* marks, int32_t count) {
    // The loop starts after the old count and ends at the count read back from the array, so a
    // shrink writes nothing and a growth that fell short of count is not written past its end.
    if (!marks) return;
    const int32_t old = marks->GetCount();
    marks->SetCount(count, false);
    for (int32_t i = old + 1; i <= marks->GetCount(); ++i)
        marks->FromBoolean(false, i);
}

// Without a pane of its own the caller gets the current pane, and failing that the one at 1, 1.
VCellScrolledView* ContentOf(VPaneSplitter& splitter, VSplittedPane* pane) {
    if (!pane) pane = splitter.GetCurrentPane();
    if (!pane) pane = splitter.GetPane(1, 1);
    return VCellView::ContentViewOf(pane);
}

// The element of a long-integer array a row array reference names, when it holds one.
bool ReadRowArrayElement(const VGridVarData& reference, int32_t row, int32_t* value) {
    // The kind and the index are checked before the element is read; on false *value stays as the
    // caller set it.
    const GridVariableRead r = ReadGridVariable(reference.GetReference(), reference.GetScope());
    if (r.cell.fType != ValueKind::kArrayLongint || !ArrayHoldsIndex(r.cell, row)) return false;
    *value = GetNumberArrayElement(r.cell, row);
    return true;
}

// The element is changed in the record just read, and WriteGridVariable puts that record back.
// Reading afresh here matters to MoveRow, which has deleted and inserted rows since its own read.
void WriteRowArrayElement(const VGridVarData& reference, int32_t row, int32_t value) {
    GridVariableRead r = ReadGridVariable(reference.GetReference(), reference.GetScope());
    if (r.cell.fType != ValueKind::kArrayLongint || !ArrayHoldsIndex(r.cell, row)) return;
    if (SetNumberArrayElement(r.cell, row, value))
        WriteGridVariable(reference.GetReference(), reference.GetScope(), r.cell);
}

} // namespace

// --- inserting and deleting columns ---

void VGridView::InsertColumns(int32_t at, int32_t count, bool) {
    if (count < 1 || at < 1) return;
    // The total may not pass kCellRangeLastShifted, so a request is cut to the room left and ends
    // here when there is none.
    count = std::min(count, kCellRangeLastShifted - columnCount);
    if (count < 1) return;
    // stretchedColumn is an index. It has to be resolved before columns shift, or the remembered
    // width would go to another column.
    RestoreStretch();
    // A position past the end appends: with 5 columns, at = 9 gives first = 6. The list needs a
    // gap opened only when first lies among the existing columns.
    const int32_t first = std::min(at, columnCount + 1);
    VIndexedList* list = GetColumnRecords();
    if (!list) return;
    if (first <= columnCount && !list->IsEmpty() && list->InsertRange(first, count) != 0) return;
    columnCount += count;
    visibleColumnCount += count;
    // The edited cell and the cell control follow their columns to the right.
    if (editColumn >= first) editColumn += count;
    // Inserting 2 columns at 2 takes a cell control in column 3 to column 5.
    if (controlColumn >= first) controlColumn += count;
    const VGridFont* headerFont = DefaultHeaderFont();
    for (int32_t k = count; k >= 1; --k) {
        // A column that cannot be made, or whose header cannot, leaves its slot empty.
        auto* column = new VGridColumn(kCellSizeDefault);
        if (!column) continue;
        auto* header = new VGridHeader(column, nullptr);
        if (!header) {
            delete column;
            continue;
        }
        if (auto* font = new VGridFont) {
            // The merge brings every attribute of the default header font, so the alignment is
            // reset to 0 after it, not before.
            if (headerFont) font->Merge(*headerFont, kGridFontAll);
            font->SetAlignment(0);
            header->font = font;
        }
        column->SetHeader(header);
        // A non-zero result means the list did not take the record, so the column is still owned
        // here and is deleted.
        if (list->SetItem(column, first + k - 1) != 0) delete column;
    }
    ResizeMarks(headerMarks, columnCount);
    ResizeMarks(columnMarks, columnCount);
    UpdateColumnLayout(true);
}

void VGridView::DeleteColumns(int32_t first, int32_t count, bool disposeFrames,
                              bool adjustSelection) {
    // Only a first outside the columns or a count below 1 is refused; a count running past the
    // last column is cut further down.
    if (first < 1 || count < 1 || first > columnCount) return;
    if (editColumn != 0 && editRow != 0) {
        // count is not yet cut here, so the end of the range is computed in 64 bits. An edited
        // cell inside the range is closed while its column still exists.
        if (editColumn >= first && int64_t{editColumn} <= int64_t{first} + count - 1) {
            (void)CloseEditing(true);
        } else if (int64_t{editColumn} > int64_t{first} + count - 1) {
            // Deleting columns 2 and 3 takes an edited column 5 to 3. An edited column beyond the
            // range also shows that the range ends within the columns, so the uncut count is the
            // true one.
            editColumn -= count;
        }
    }
    RestoreStretch();
    count = std::min(count, columnCount - first + 1);
    // The cell view removes the frames, disposes the cells with the header cell, and drops the
    // records, each column deleting what it owns with itself.
    VCellView::DeleteColumns(first, count, disposeFrames, adjustSelection);
    visibleColumnCount = columnCount;
    ResizeMarks(headerMarks, columnCount);
    ResizeMarks(columnMarks, columnCount);
    UpdateColumnLayout(true);
}

// --- layout ---

void VGridView::RestoreStretch() {
    // The two fields are copied and cleared before any layout call, so a nested RestoreStretch
    // finds nothing left to undo. -1 stands for no stretched column.
    const int32_t column = stretchedColumn;
    const int16_t width = stretchedColumnWidth;
    stretchedColumn = -1;
    stretchedColumnWidth = -1;
    if (column < 1 || column > columnCount || width == -1) return;
    BeginLayoutBatch();
    VCellView::SetColumnWidth(width, column, false);
    EndLayoutBatch();
    // The base class's layout is called on purpose: this class's own UpdateColumnLayout would
    // stretch the last column again.
    VCellView::UpdateColumnLayout(false);
}

// The stretch is undone first and then worked out anew from the column's own width; otherwise a
// stretched column could not get narrower with the view. Take a last column starting at 380 and 80
// wide: content 500 wide leaves 120 free, so it becomes 120 and 80 is remembered. At 420 only 40
// are free, and it goes back to 80.
void VGridView::UpdateColumnLayout(bool refresh) {
    const int32_t last = LastVisibleColumn();
    RestoreStretch();
    if (last > 0) {
        VCellScrolledView* content = ContentOf(*this, nullptr);
        const int64_t free =
            content ? int64_t{content->GetWidth()} - GetColumnLeft(last, false) : 0;
        const int32_t width = GetColumnWidth(last, false);
        if (width < free) {
            BeginLayoutBatch();
            VCellView::SetColumnWidth(static_cast<int32_t>(std::min<int64_t>(free, INT16_MAX)),
                                      last, false);
            EndLayoutBatch();
            stretchedColumn = last;
            stretchedColumnWidth = static_cast<int16_t>(width);
        }
    }
    VCellView::UpdateColumnLayout(refresh);
}

void VGridView::SetSize(int32_t width, int32_t height, bool redraw) {
    // The base class resizes first, because the layout reads the content width that results.
    VCellView::SetSize(width, height, redraw);
    UpdateColumnLayout(false);
}

void VGridView::LayoutAndUpdateCorner() {
    UpdateColumnLayout(true);
    UpdateCorner();
}

void VGridView::UpdateCorner() {
    VSplittedPane* pane = GetCurrentPane();
    if (!pane) return;
    VFrame* corner = pane->GetTopRightBox();
    if (!corner) return;
    // The corner box shows only where a header row and a vertical scroll bar meet. It keeps its
    // width and takes the height of the header row.
    const bool shown = AreColumnHeadersShown() && HasVerticalScrollBar();
    if (shown) corner->SetSize(corner->GetWidth(), GetColumnHeaderHeight(false), false);
    pane->ShowTopRightBox(shown, true);
}

// --- the wheel ---

void VGridView::HandleWheel(VClic& click) {
    // Shift turns the wheel sideways, and the wheel is ignored when the scroll bar of that
    // direction is missing.
    const bool horizontal = click.IsShiftKey();
    if (horizontal ? !HasHorizontalScrollBar() : !HasVerticalScrollBar()) return;
    VSplittedPane* pane = GetCurrentPane();
    if (!pane) pane = GetPane(1, 1);
    if (!pane) return;
    int32_t h = 0, v = 0;
    pane->GetPosition(h, v);
    // The click is moved by the pane's position for the call and moved back afterwards, so the
    // caller finds its coordinates unchanged.
    click.SetPosBy(-h, -v);
    pane->HandleWheel(click);
    click.SetPosBy(h, v);
}

// --- scrolling into view ---

namespace {

// The least scroll that brings the span [start, end) into the view at position, size long; a
// span longer than the view is aligned on its start.
int64_t AmountIntoView(int64_t start, int64_t end, int64_t position, int64_t size) {
    // With position 100 and size 200 the view shows 100 to 300. Span 280 to 340 gives 40; span 150
    // to 400 would need 100, which pushes its start out, so it gives 50; span 60 to 90 gives -40.
    // A span already in view gives 0.
    if (end > position + size) {
        const int64_t amount = end - (position + size);
        return start < position + amount ? start - position : amount;
    }
    return start < position ? start - position : 0;
}

} // namespace

void VGridView::ScrollColumnIntoView(VSplittedPane* pane, int32_t column, bool redraw) {
    if (!pane || !HoldsPane(pane) || !HasColumn(column)) return;
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    // The edges are summed in 64 bits and the amount is clamped only when handed to ScrollBy. An
    // amount of 0 causes no scroll at all.
    const int64_t amount =
        AmountIntoView(GetColumnLeft(column, false), GetColumnRight(column, false),
                       content->GetScrollH(), content->GetWidth());
    if (amount != 0)
        ScrollBy(static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)), 0,
                 pane->GetRow(), pane->GetColumn(), redraw);
}

// Returns 0 when there is no selection variable, when it does not hold a Boolean array, or when no
// element is true. The search stops at the shorter of the row count and the array.
int32_t VGridView::FirstSelectedRow() const {
    if (!selectionVariable) return 0;
    const GridVariableRead r =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    if (r.cell.fType != ValueKind::kArrayBoolean) return 0;
    const int32_t last = std::min(rowCount, GetArraySize(r.cell));
    for (int32_t row = 1; row <= last; ++row)
        if (GetBooleanArrayElement(r.cell, row)) return row;
    return 0;
}

void VGridView::ScrollRowIntoView(VSplittedPane* pane, int32_t row, bool toTop, bool redraw) {
    if (!pane || !HoldsPane(pane)) return;
    // Row -1 asks for the first selected row.
    if (row == -1) row = FirstSelectedRow();
    if (!HasRow(row)) return;
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    const int64_t top = GetRowTop(row, false), bottom = GetRowBottom(row, false);
    const int64_t position = content->GetScrollV();
    int64_t amount = 0;
    if (toTop) {
        // Unlike the other branch, this one scrolls even when the row is already in view, to bring
        // it to the top.
        amount = top - position;
        // Whole rows of the default height; a height below 1 takes the amount as it is.
        const int64_t step = GetDefaultRowHeight();
        // Rounding down keeps the row from being scrolled past the top: a row 105 below the
        // position with a step of 20 scrolls by 100 and ends 5 below it. Scrolling back up is
        // exact.
        if (amount > 0 && step >= 1) amount = amount / step * step;
    } else {
        amount = AmountIntoView(top, bottom, position, content->GetHeight());
    }
    if (amount != 0)
        ScrollBy(0, static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)),
                 pane->GetRow(), pane->GetColumn(), redraw);
}

// --- header presses ---

int32_t VGridView::ChooseResizeColumn(int32_t x, bool resizableOnly) const {
    // A press just right of a boundary resizes the column before it, and one just left of a
    // boundary the column it falls in. If the slack were 3 and column 3 ran from 200 to 280, then
    // 202 would pick column 2, 278 column 3, and 240 none.
    const int32_t i = GetColumnAt(x, true);
    if (i == 0) return 0;
    auto admitted = [&](int32_t column) {
        const VGridColumn* c = GetColumn(column);
        return c && (!resizableOnly || c->resizable != 0);
    };
    if (i < 2 || int64_t{x} - GetColumnLeft(i, true) > kResizeSlack) {
        const int64_t fromRight = int64_t{GetColumnRight(i, true)} - x;
        if (fromRight < 0 || fromRight > kResizeSlack) return 0;
        return admitted(i) ? i : 0;
    }
    // At the boundary with the columns before: the nearest one that shows.
    for (int32_t j = i - 1; j >= 1; --j)
        if (admitted(j) && VCellView::IsColumnVisible(j)) return j;
    return 0;
}

bool VGridView::TrackColumnResize(VClic& click, const VPoint& point, bool resizableOnly,
                                  int32_t* column) {
    // Editing is closed before the column is chosen, so the choice is made on the columns as
    // closing leaves them. This happens even when no resize follows.
    if (editColumn != 0 && editRow != 0) (void)CloseEditing(true);
    GainFocus();
    if (!columnsResizable) return false;
    const int32_t chosen = ChooseResizeColumn(point.GetX(), resizableOnly);
    if (chosen == 0) return false;
    VClic local;
    if (VFrame* frame = ColumnTrackerFrame(this, click, point, local))
        if (auto* sizer =
                new VGridColumnSizer(this, frame, local, GetColumnRecord(chosen), chosen)) {
            sizer->DoDrag();
            delete sizer;
        }
    // A press on a boundary counts as handled, and its column is reported, even when no tracker
    // frame could be had.
    if (column) *column = chosen;
    return true;
}

bool VGridView::TrackColumnMove(VClic& click, const VPoint& point, int32_t column, int32_t locked,
                                int32_t* target) {
    if (target) *target = 0;
    // Columns 1 to locked stay where they are and cannot be dragged.
    if (column <= locked) return false;
    VClic local;
    VFrame* frame = ColumnTrackerFrame(this, click, point, local);
    auto* dragger = frame ? new VGridColumnDragger(frame, local, this, column, locked) : nullptr;
    if (!dragger) return false;
    dragger->DoDrag();
    // Everything the target depends on is read from the dragger before it is deleted.
    const bool moved = dragger->HasMoved();
    const VScrolledView* scroll = dragger->GetAutoScrollView();
    if (target)
        *target =
            ColumnMoveTarget(column, locked, dragger->GetMousePosition(), dragger->GetLowerLimit(),
                             dragger->GetUpperLimit(), scroll ? scroll->GetScrollH() : 0);
    delete dragger;
    // The floating header stays on screen until the header row is drawn again.
    if (moved) frame->Invalidate(kInvalMark);
    return moved;
}

int32_t VGridView::ColumnMoveTarget(int32_t column, int32_t locked, int32_t drop,
                                    int32_t lowerLimit, int32_t upperLimit, int32_t scroll) const {
    // Both limits are exclusive: a drop on or beyond either one moves nothing.
    if (column <= locked || drop <= lowerLimit || drop >= upperLimit) return 0;
    const int64_t d = int64_t{drop} + scroll;
    if (d < 0 || d > INT32_MAX) return 0;
    const int32_t k = GetColumnAt(static_cast<int32_t>(d), false);
    if (k == 0) return 0;
    int64_t target = k;
    // A drop in the right half of a column means the place after it. Until the adjustment below,
    // target counts places with the dragged column still in its own.
    if (d > GetColumnLeft(k, false) + GetColumnWidth(k, false) / 2) ++target;
    // The places just before and just after the dragged column are where it already stands. Past
    // it, taking the column out shifts the rest left: column 2 dropped on the right half of column
    // 4 gives 5, then 4.
    if (target == column || target == int64_t{column} + 1) return 0;
    if (target > column) --target;
    return target <= locked ? 0 : static_cast<int32_t>(target);
}

// --- rows ---

void VGridView::MoveRow(int32_t from, int32_t to) {
    if (from == to || !HasRow(from) || !HasRow(to)) return;
    for (int32_t i = 1; i <= columnCount; ++i) {
        VGridColumn* column = GetColumn(i);
        VGridData* source = column ? column->GetDataSource() : nullptr;
        if (!source) continue;
        // The value is fetched before the row is deleted, and the copy is deleted here once
        // stored. Deleting before inserting makes the row land on to in either direction: moving
        // row 2 to 4 in A B C D gives A C D, then A C D B.
        VValue* value = source->GetCell(from);
        source->DeleteRows(from, 1);
        source->InsertRows(to, 1);
        source->SetCell(to, value);
        delete value;
    }
    for (VGridVarData* reference : {rowStyleVariable, rowTextColorVariable, rowBackColorVariable}) {
        if (!reference) continue;
        int32_t kept = 0;
        // The element has to be read before its row goes. When it could not be read, the rows
        // still shift but nothing is written into the new one.
        const bool remembered = ReadRowArrayElement(*reference, from, &kept);
        reference->DeleteRows(from, 1);
        reference->InsertRows(to, 1);
        if (remembered) WriteRowArrayElement(*reference, to, kept);
    }
    SetCurrentRowEverywhere(to);
}

// Sets the same current row in the selection array, the column sources and the row arrays,
// skipping those that are not bound.
void VGridView::SetCurrentRowEverywhere(int32_t row) {
    if (selectionVariable) selectionVariable->SetCurrentRow(row, false);
    for (int32_t i = 1; i <= columnCount; ++i)
        if (VGridColumn* column = GetColumn(i))
            if (VGridData* source = column->GetDataSource()) source->SetCurrentRow(row, false);
    for (VGridVarData* reference : {rowStyleVariable, rowTextColorVariable, rowBackColorVariable})
        if (reference) reference->SetCurrentRow(row, false);
}

bool VGridView::NextEditableCell(int32_t column, int32_t row, bool backColumns, bool backRows,
                                 int32_t* outColumn, int32_t* outRow) {
    // The outputs are set to -1 first, so a start cell outside the grid leaves no stale answer
    // behind.
    if (outColumn) *outColumn = -1;
    if (outRow) *outRow = -1;
    if (!HasColumn(column) || !HasRow(row)) return false;
    const int32_t step = backRows ? -1 : 1;
    int64_t r = row;
    int32_t k = column;
    for (;;) {
        // Columns and rows have separate directions: the row changes only when the column wraps
        // round an end.
        k += backColumns ? -1 : 1;
        if (k > columnCount) {
            k = 1;
            r += step;
        } else if (k < 1) {
            k = columnCount;
            r += step;
        }
        // Coming back to the start column ends the search after one lap, even if no column is
        // editable. With only column 2 of 3 editable, going forward from row 5 passes column 3,
        // wraps to column 1 of row 6 and stops at column 2 of row 6.
        if (k == column || IsColumnEditable(k)) break;
    }
    // Leaving the last row continues at the first, and going backwards from the first continues at
    // the last.
    if (r < 1 || r > rowCount) r = backRows ? rowCount : 1;
    if (outColumn) *outColumn = k;
    if (outRow) *outRow = static_cast<int32_t>(r);
    return true;
}
