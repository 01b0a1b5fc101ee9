// The selection and the current cell of a cell view: the changes, what each one redraws, and
// the queries. In look 1 selection and focus are shown by inversion, so every change list
// holds exactly the cells whose state changes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "drawing/painters/VPainter.h"
#include "grid/GridMath.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "toolbox/core/VRegion.h"
#include "ui/VViewSplitter.h"

namespace {

// A range list that destroys its ranges when it goes.
struct OwnedRanges {
    // The list owns its ranges. The change lists of this file live in such structs, so an early
    // return or a break still frees them.
    VCellRangeList list;
    OwnedRanges() = default;
    // Copying is ruled out because exactly one list may own and free a given range.
    OwnedRanges(const OwnedRanges&) = delete;
    OwnedRanges& operator=(const OwnedRanges&) = delete;
    // The argument false frees the ranges together with the entries. RemoveFromSelection passes
    // true where the ranges must outlive the list.
    ~OwnedRanges() { list.DeleteAll(false); }
};

// Appends to what `to` already holds. SelectRanges relies on this to join the dropped cells to the
// newly selected ones.
void CopyRanges(const VCellRangeList& from, VCellRangeList& to) {
    for (VCellRange* range : CellRangesOf(from))
        AppendCellRange(to, *range);
}

// Cells are numbered from 1: edges before 1 are cut, and a range that ends before 1 is empty.
VCellRange Sanitized(const VCellRange& range) {
    // Only the near edges are raised: columns -2 to 3 and rows 0 to 5 become columns 1 to 3 and
    // rows 1 to 5. The far edges are kept, so an open end stays open.
    VCellRange out(std::max(range.left, 1), std::max(range.top, 1), range.right, range.bottom);
    // A range that ends before cell 1 turns into 0, 0, 0, 0, which the callers recognise with
    // IsEmpty and then leave the selection's ranges alone.
    if (range.right < 1 || range.bottom < 1 || out.IsEmpty()) out.Set(0, 0, 0, 0);
    return out;
}

bool IsOpenAtBottom(const VCellRange& range) {
    return range.bottom == kCellRangeOpenEnd;
}

bool IsOpenAtRight(const VCellRange& range) {
    return range.right == kCellRangeOpenEnd;
}

// The whole columns a range touches, as a column header shows them. SelectCells builds it from
// ranges that are open at the bottom.
VCellRange ColumnSpan(const VCellRange& range) {
    return VCellRange(range.left, 1, range.right, kCellRangeOpenEnd);
}

VCellRange RowSpan(const VCellRange& range) {
    return VCellRange(1, range.top, kCellRangeOpenEnd, range.bottom);
}

// The scroll target of one axis for the least movement.
int64_t LeastTarget(int64_t start, int64_t end, int64_t visible, int64_t size) {
    // A start before the visible part wins over the end, so a cell that sticks out on both sides
    // is shown from its start.
    if (start < visible) return start;
    // With 200 visible from 100, a cell from 300 to 360 gives min(300, 160) = 160, which just
    // uncovers its end. A cell from 150 to 400 is too large to fit and gives min(150, 200) = 150,
    // its start.
    if (end > visible + size) return std::min(start, end - size);
    return visible;
}

// Halves towards negative infinity, where plain division goes towards zero: 3 gives 1 and -3 gives
// -2, not -1. Negative values occur when a cell is larger than the view it is centred in.
int64_t FloorHalf(int64_t value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

} // namespace

void VCellView::SetCurrentCell(int32_t column, int32_t row) {
    currentColumn = column;
    currentRow = row;
}

bool VCellView::IsCurrentCell(int32_t column, int32_t row) const {
    return column == currentColumn && row == currentRow;
}

// The pair -1, -1 asks for a choice: a current cell that is still selected stays, otherwise the
// range corner nearest the origin is taken. Other pairs that are not negative are stored as given,
// and 0, 0 means no current cell. Callers change the selection first, because the choice reads it.
void VCellView::ChooseCurrentCell(int32_t column, int32_t row) {
    int32_t c = column, r = row;
    if (column == -1 && row == -1) {
        if (currentColumn > 0 && currentRow > 0 && IsCellSelected(currentColumn, currentRow))
            return;
        // These values remain when the selection is empty, so the view ends up without a current
        // cell.
        c = r = 0;
        int64_t best = INT64_MAX;
        for (const VCellRange* range : CellRangesOf(selection)) {
            // The sum is taken in 64 bits so that two large numbers cannot overflow. Ranges
            // starting at column 3, row 2 and at column 1, row 5 give 5 and 6, so the first wins;
            // on a tie the earlier range is kept.
            const int64_t sum = int64_t{range->left} + range->top;
            if (sum < best) {
                best = sum;
                c = range->left;
                r = range->top;
            }
        }
    } else if (column < 0 || row < 0) {
        // No cell has a negative number: the view is left without a current cell.
        c = r = 0;
    }
    if (!IsCurrentCell(c, r)) SetCurrentCell(c, r);
}

// Subtracts the selected ranges one after another from a copy of the asked range; once nothing is
// left it is covered. Several ranges can cover it together: columns 1 to 2 and 3 to 4 of a row
// cover columns 1 to 4. An empty range counts as not selected.
bool VCellView::IsRangeSelected(const VCellRange& range) const {
    if (range.IsEmpty()) return false;
    OwnedRanges rest;
    if (!AppendCellRange(rest.list, range)) return false;
    for (const VCellRange* e : CellRangesOf(selection)) {
        e->SubtractFrom(rest.list);
        if (rest.list.IsEmpty()) return true;
    }
    return false;
}

bool VCellView::IsCellSelected(int32_t column, int32_t row) const {
    return IsRangeSelected(VCellRange(column, row, column, row));
}

// The column is asked for up to the open end, so a closed range that stops at the last row does
// not make the column count as selected.
bool VCellView::IsColumnSelected(int32_t column) const {
    return IsRangeSelected(VCellRange(column, 1, column, kCellRangeOpenEnd));
}

bool VCellView::IsRowSelected(int32_t row) const {
    return IsRangeSelected(VCellRange(1, row, kCellRangeOpenEnd, row));
}

// Brings the selection back within the current counts. With 5 columns, a range over columns 4 to 9
// is cut to 4 to 5, and one that starts at column 6 is removed.
void VCellView::ClipSelection() {
    for (VCellRange* range : CellRangesOf(selection)) {
        if (range->left > columnCount || range->top > rowCount) {
            // The range is freed here, hence the continue: the lines below would otherwise use it
            // after its end.
            selection.DeleteItemByValue(range, false);
            continue;
        }
        // An open end is a marker for everything from here on, not a column number, so it is not
        // cut to the count.
        if (!IsOpenAtRight(*range) && range->right > columnCount) range->right = columnCount;
        if (!IsOpenAtBottom(*range) && range->bottom > rowCount) range->bottom = rowCount;
    }
}

// With redrawing, the parts of the range that are not yet selected are collected before the range
// is added, since afterwards they could no longer be told apart. Without redrawing, or while the
// selection is inactive, only the state changes.
void VCellView::AddToSelection(const VCellRange& range, int32_t column, int32_t row, bool redraw) {
    const VCellRange n = Sanitized(range);
    if (!redraw || !selectionActive) {
        if (!n.IsEmpty()) n.AddTo(selection);
        ChooseCurrentCell(column, row);
        ClipSelection();
        return;
    }
    // The old position is kept so that the redraw can take the focus from it. Setting it equal to
    // the new one, as the first branch does, tells RedrawSelectionChanges that no focus moved.
    int32_t oldColumn = currentColumn, oldRow = currentRow;
    if (!currentCellMode || IsCurrentCell(column, row)) {
        ChooseCurrentCell(column, row);
        // No focus change is shown.
        oldColumn = currentColumn;
        oldRow = currentRow;
    } else {
        ChooseCurrentCell(column, row);
    }
    // Starts as the whole new range and loses whatever is selected already. With rows 1 to 3
    // selected, adding rows 2 to 5 leaves rows 4 to 5; inverting row 2 or 3 again would make it
    // look unselected.
    OwnedRanges changes;
    if (!n.IsEmpty()) {
        AppendCellRange(changes.list, n);
        for (const VCellRange* e : CellRangesOf(selection)) {
            // One selected range that holds all of the new one means that no cell changes, so the
            // rest of the list need not be looked at.
            if (e->Contains(n)) {
                changes.list.DeleteAll(false);
                break;
            }
            if (n.Contains(*e))
                e->SubtractFrom(changes.list);
            else if (!e->IsDisjoint(n))
                e->Intersection(n).SubtractFrom(changes.list);
        }
        if (selection.IsEmpty())
            AppendCellRange(selection, n);
        else
            n.AddTo(selection);
    }
    // A moved focus needs drawing even when the added range was selected before.
    if (!IsCurrentCell(oldColumn, oldRow) || !changes.list.IsEmpty())
        RedrawSelectionChanges(changes.list, oldColumn, oldRow, currentColumn, currentRow);
    // Clipping comes after the redraw, so the change list is worked out against the ranges as they
    // stood before.
    ClipSelection();
}

void VCellView::RemoveFromSelection(const VCellRange& range, int32_t column, int32_t row,
                                    bool redraw) {
    // An empty result skips the subtraction, but the current cell is still chosen below.
    const VCellRange n = Sanitized(range);
    if (redraw && selectionActive) {
        // The changed cells are the overlaps of the range with the selected ranges. They have to
        // be collected before the subtraction, which removes them from the selection.
        OwnedRanges changes;
        if (!n.IsEmpty())
            for (const VCellRange* e : CellRangesOf(selection))
                if (!e->IsDisjoint(n)) AppendCellRange(changes.list, e->Intersection(n));
        if (!n.IsEmpty()) n.SubtractFrom(selection);
        const int32_t oldColumn = currentColumn, oldRow = currentRow;
        ChooseCurrentCell(column, row);
        // Without currentCellMode no focus is shown, so a move of the current cell alone causes no
        // drawing. The new position is then passed as the old one too.
        const bool focusMoved = currentCellMode && !IsCurrentCell(oldColumn, oldRow);
        if (focusMoved || !changes.list.IsEmpty())
            RedrawSelectionChanges(changes.list, focusMoved ? oldColumn : currentColumn,
                                   focusMoved ? oldRow : currentRow, currentColumn, currentRow);
    } else {
        if (!n.IsEmpty()) n.SubtractFrom(selection);
        // The current cell follows the call as it does with redrawing.
        ChooseCurrentCell(column, row);
    }
    if (selection.GetCount() > 1) {
        // Pieces that the subtraction left side by side merge when added back one by one.
        std::vector<VCellRange*> taken = CellRangesOf(selection);
        // The argument true empties the list but leaves the ranges alive. `taken` holds the
        // pointers, and each range is deleted once it has been added back.
        selection.DeleteAll(true);
        for (VCellRange* piece : taken) {
            piece->AddTo(selection);
            delete piece;
        }
    }
    ClipSelection();
}

void VCellView::SelectCells(const VCellRange& range, int16_t mode, int32_t column, int32_t row,
                            bool redraw) {
    // An unknown mode changes nothing, not even the current cell.
    if (mode != kSelectReplace && mode != kSelectAdd && mode != kSelectRemove) return;
    const VCellRange n = Sanitized(range);
    VSplittedPane* first = GetPane(1, 1);
    const bool columnHeaders = first && columnHeadersShown && first->GetTopAccessory();
    const bool rowHeaders = first && rowHeadersShown && first->GetLeftAccessory();
    // `a` collects the columns and `b` the rows whose header highlight may change. Both are worked
    // out before the selection changes, because the old state is read from it, and drawn at the
    // very end, when the new state holds.
    OwnedRanges a, b;
    if (redraw && highlightFullSelection && (columnHeaders || rowHeaders) && !n.IsEmpty()) {
        // Adding and removing touch just the headers of the given range, so its whole span is
        // redrawn without comparing it with the old selection.
        if (mode != kSelectReplace) {
            if (IsOpenAtBottom(n)) ColumnSpan(n).AddTo(a.list);
            if (IsOpenAtRight(n)) RowSpan(n).AddTo(b.list);
        } else {
            const std::vector<VCellRange*> old = CellRangesOf(selection);
            for (const VCellRange* e : old) {
                if (IsOpenAtBottom(*e)) ColumnSpan(*e).AddTo(a.list);
                if (IsOpenAtRight(*e)) RowSpan(*e).AddTo(b.list);
            }
            // For a replacement, `a` keeps the old spans without the new one, and `a2` takes the
            // new span without the old ones. Going from whole columns 2 to 4 to whole columns 4 to
            // 6 leaves 2 to 3 in `a` and 5 to 6 in `a2`; column 4 stays highlighted and is not
            // redrawn.
            OwnedRanges a2, b2;
            if (IsOpenAtBottom(n)) {
                ColumnSpan(n).SubtractFrom(a.list);
                AppendCellRange(a2.list, ColumnSpan(n));
            }
            if (IsOpenAtRight(n)) {
                RowSpan(n).SubtractFrom(b.list);
                AppendCellRange(b2.list, RowSpan(n));
            }
            for (const VCellRange* e : old) {
                if (IsOpenAtBottom(*e)) ColumnSpan(*e).SubtractFrom(a2.list);
                if (IsOpenAtRight(*e)) RowSpan(*e).SubtractFrom(b2.list);
            }
            for (VCellRange* piece : CellRangesOf(a2.list))
                piece->AddTo(a.list);
            for (VCellRange* piece : CellRangesOf(b2.list))
                piece->AddTo(b.list);
        }
    }

    if (mode == kSelectAdd) {
        AddToSelection(n, column, row, redraw);
    } else if (mode == kSelectRemove) {
        RemoveFromSelection(n, column, row, redraw);
    } else if (redraw && selectionActive && !selection.IsEmpty()) {
        // The change list is the symmetric difference: old cells outside the new range, then new
        // cells that were not selected. Replacing rows 1 to 4 by rows 3 to 6 redraws rows 1 to 2
        // and 5 to 6.
        OwnedRanges changes;
        CopyRanges(selection, changes.list);
        if (!n.IsEmpty()) n.SubtractFrom(changes.list);
        OwnedRanges added;
        if (!n.IsEmpty()) AppendCellRange(added.list, n);
        for (const VCellRange* e : CellRangesOf(selection))
            e->SubtractFrom(added.list);
        CopyRanges(added.list, changes.list);
        // From here on the old selection is gone; both differences above had to be finished first.
        selection.DeleteAll(false);
        if (!n.IsEmpty()) AppendCellRange(selection, n);
        int32_t oldColumn = currentColumn, oldRow = currentRow;
        // Has to be decided before ChooseCurrentCell, since afterwards the test would compare the
        // cell with itself.
        const bool showFocus = currentCellMode && !IsCurrentCell(column, row);
        ChooseCurrentCell(column, row);
        if (!showFocus) {
            oldColumn = currentColumn;
            oldRow = currentRow;
        }
        if (!IsCurrentCell(oldColumn, oldRow) || !changes.list.IsEmpty())
            RedrawSelectionChanges(changes.list, oldColumn, oldRow, currentColumn, currentRow);
        ClipSelection();
    } else {
        // Reached without redrawing, while inactive, or when nothing was selected. No old cell has
        // to be redrawn then, so an addition to the emptied list does the rest.
        selection.DeleteAll(false);
        AddToSelection(n, column, row, redraw);
    }

    if (!a.list.IsEmpty() && columnHeaders)
        RedrawHeaderRanges(a.list, kRedrawColumnHeaderViews, kRedrawAllPanes);
    if (!b.list.IsEmpty() && rowHeaders)
        RedrawHeaderRanges(b.list, kRedrawRowHeaderViews, kRedrawAllPanes);
}

void VCellView::SelectRanges(VCellRangeList& ranges, int16_t mode, int32_t column, int32_t row,
                             bool redraw) {
    // `before` is the selection to compare with, and `given` is a private copy of the ranges to
    // apply.
    OwnedRanges before, given;
    const int32_t oldColumn = currentColumn, oldRow = currentRow;
    if (redraw) CopyRanges(selection, before.list);
    // The list may be the selection itself, which the changes below empty, merge and free.
    CopyRanges(ranges, given.list);
    // Any mode other than replace and remove adds to the selection as it is.
    if (mode == kSelectReplace) selection.DeleteAll(false);
    for (const VCellRange* range : CellRangesOf(given.list)) {
        if (mode == kSelectRemove)
            RemoveFromSelection(*range, column, row, false);
        else
            AddToSelection(*range, column, row, false);
    }
    // Needed for an empty list, where the loop makes no call that would choose the current cell.
    ChooseCurrentCell(column, row);
    if (!redraw) return;
    // The ranges were applied without redrawing, so one comparison of the selection before and
    // after gives a single redraw. A cell that one range changed and a later one changed back does
    // not appear in it.
    OwnedRanges changes, dropped;
    CopyRanges(selection, changes.list);
    for (const VCellRange* e : CellRangesOf(before.list))
        e->SubtractFrom(changes.list);
    CopyRanges(before.list, dropped.list);
    for (const VCellRange* e : CellRangesOf(selection))
        e->SubtractFrom(dropped.list);
    CopyRanges(dropped.list, changes.list);
    RedrawSelectionChanges(changes.list, oldColumn, oldRow, currentColumn, currentRow);
}

// Moving to a selected cell, or to 0, 0 for none, keeps the selection and shifts only the focus. A
// move to any other cell makes that cell the whole selection. Scrolling is asked for even when the
// cell was current already.
void VCellView::MoveCurrentCell(int32_t column, int32_t row, bool scroll, bool redraw) {
    if (!IsCurrentCell(column, row)) {
        if (currentColumn > 0 && currentRow > 0) PruneCell(currentColumn, currentRow);
        if ((column == 0 && row == 0) || IsCellSelected(column, row)) {
            if (redraw)
                MoveFocus(column, row);
            else
                ChooseCurrentCell(column, row);
        } else {
            SelectCells(VCellRange(column, row, column, row), kSelectReplace, column, row, redraw);
        }
    }
    if (scroll) ScrollToCurrentCell(kScrollLeast, false, redraw);
}

namespace {

// Offsets the painter from the cell view's coordinates to the view's content and clips it to
// the view; EndViewDrawing puts both back.
void BeginViewDrawing(VPainter& painter, VFrame& cellView, VCellScrolledView& view) {
    int32_t vh = 0, vv = 0, ch = 0, cv = 0;
    view.GetWindowOrigin(&vh, &vv);
    cellView.GetWindowOrigin(&ch, &cv);
    painter.PushClip(false);
    VRegion clip;
    view.GetClipRegion(clip);
    painter.ClipToRegion(&clip, false);
    // With the view at 40 and the cell view at 10 in the window, and the content scrolled by 100,
    // the offset is 40 - 10 - 100 = -70. The clip is set before the offset, so the offset does not
    // shift it.
    painter.PushOffset(Clamp32(int64_t{vh} - ch - view.GetScrollH()),
                       Clamp32(int64_t{vv} - cv - view.GetScrollV()));
}

// Undoes BeginViewDrawing in reverse order.
void EndViewDrawing(VPainter& painter) {
    painter.PopOffset();
    painter.PopClip();
}

} // namespace

// Moves the current cell without changing the selected ranges, and draws in one pane: the current
// one, or the first if there is none. The current cell is set even where nothing can be drawn.
void VCellView::MoveFocus(int32_t column, int32_t row) {
    if (!selectionActive || !currentCellMode) {
        ChooseCurrentCell(column, row);
        return;
    }
    const int32_t oldColumn = currentColumn, oldRow = currentRow;
    ChooseCurrentCell(column, row);
    if (IsCurrentCell(oldColumn, oldRow)) return;
    VSplittedPane* pane = GetCurrentPane();
    if (!pane) pane = GetPane(1, 1);
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    VRect oldRect, newRect;
    GetFocusRect(content, oldColumn, oldRow, oldRect, true);
    GetFocusRect(content, currentColumn, currentRow, newRect, true);
    // Neither cell has a focus rectangle in this view, so no painter is fetched. From GetPainter
    // on, every path has to reach ReleasePainter.
    if (oldRect.IsEmpty() && newRect.IsEmpty()) return;
    VPainter* painter = GetPainter();
    if (!painter) return;
    BeginViewDrawing(*painter, *this, *content);
    // Look 2 repaints the two cells with their contents. Otherwise the frame is drawn once at the
    // old cell and once at the new one; under inversion the first drawing takes the old frame
    // away.
    if (selectionLook == 2) {
        OwnedRanges cells;
        if (oldColumn > 0 && oldRow > 0)
            VCellRange(oldColumn, oldRow, oldColumn, oldRow).AddTo(cells.list);
        if (currentColumn > 0 && currentRow > 0)
            VCellRange(currentColumn, currentRow, currentColumn, currentRow).AddTo(cells.list);
        content->DrawRanges(*painter, cells.list, nullptr);
    } else {
        if (!oldRect.IsEmpty()) DrawFocusFrame(*painter, oldColumn, oldRow, oldRect);
        if (!newRect.IsEmpty()) DrawFocusFrame(*painter, currentColumn, currentRow, newRect);
    }
    EndViewDrawing(*painter);
    ReleasePainter();
}

// Draws a change that has already been made: the callers update the selection and the current cell
// first. Equal old and new positions mean no focus change. In look 2 the list passed in grows by
// the two focus cells, so a caller cannot count on it afterwards.
void VCellView::RedrawSelectionChanges(VCellRangeList& changes, int32_t oldColumn, int32_t oldRow,
                                       int32_t newColumn, int32_t newRow) {
    if (!selectionActive) return;
    VPainter* painter = GetPainter();
    if (!painter) return;
    const bool focusChange = oldColumn != newColumn || oldRow != newRow;
    const bool showOld = focusChange && oldColumn > 0 && oldRow > 0;
    const bool showNew = focusChange && newColumn > 0 && newRow > 0;
    const bool frames = currentCellMode && selectionLook != 2;
    if (selectionLook == 2) {
        if (showOld) VCellRange(oldColumn, oldRow, oldColumn, oldRow).AddTo(changes);
        if (showNew) VCellRange(newColumn, newRow, newColumn, newRow).AddTo(changes);
    }
    // Changed cells are drawn in each pane that has a content view, because a cell may show in
    // several. The focus frame is drawn in the current pane alone.
    for (VSplittedPane* pane : Panes()) {
        VCellScrolledView* content = ContentViewOf(pane);
        if (!content) continue;
        BeginViewDrawing(*painter, *this, *content);
        const bool current = IsCurrentPane(pane);
        VRect rect;
        if (frames && current && showOld) {
            GetFocusRect(content, oldColumn, oldRow, rect, true);
            if (!rect.IsEmpty()) DrawFocusFrame(*painter, oldColumn, oldRow, rect);
        }
        if (!changes.IsEmpty()) {
            VRegion region;
            GetSelectionRegion(content, changes, region);
            if (!region.IsEmpty()) DrawSelectionRegion(content, changes, *painter, region);
        }
        // The new frame comes after the cells, so that it lies on top of those just redrawn.
        if (frames && current && showNew) {
            GetFocusRect(content, newColumn, newRow, rect, true);
            if (!rect.IsEmpty()) DrawFocusFrame(*painter, newColumn, newRow, rect);
        }
        EndViewDrawing(*painter);
    }
    ReleasePainter();
}

// `views` is a set of bits and may name several parts of a pane at once, while `panes` picks the
// current pane, the others or all of them.
void VCellView::RedrawHeaderRanges(VCellRangeList& ranges, int16_t views, int16_t panes) {
    VPainter* painter = GetPainter();
    if (!painter) return;
    for (VSplittedPane* pane : Panes()) {
        const bool current = IsCurrentPane(pane);
        if ((panes == kRedrawCurrentPane && !current) || (panes == kRedrawOtherPanes && current))
            continue;
        VFrame* chosen[] = {
            views & kRedrawContentViews ? pane->VViewScroller::GetScrolledView() : nullptr,
            views & kRedrawColumnHeaderViews ? pane->GetTopAccessory() : nullptr,
            views & kRedrawRowHeaderViews ? pane->GetLeftAccessory() : nullptr,
        };
        for (VFrame* frame : chosen) {
            // The cast gives null for a part that was not asked for or is missing, and for a frame
            // of another class, so one test skips them all.
            auto* view = dynamic_cast<VCellScrolledView*>(frame);
            if (view && view->IsVisible()) RedrawRangesInView(*painter, view, ranges);
        }
    }
    ReleasePainter();
}

void VCellView::ScrollToCurrentCell(int16_t mode, bool force, bool redraw) {
    if (currentColumn <= 0 || currentRow <= 0) return;
    VSplittedPane* pane = GetCurrentPane();
    if (!pane) pane = GetPane(1, 1);
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    const int64_t h = content->GetScrollH(), v = content->GetScrollV();
    const int64_t w = content->GetWidth(), height = content->GetHeight();
    const int64_t left = GetColumnLeft(currentColumn, true);
    const int64_t right = GetColumnRight(currentColumn, true);
    const int64_t top = GetRowTop(currentRow, true);
    const int64_t bottom = GetRowBottom(currentRow, true);
    const bool inside = left >= h && right <= h + w && top >= v && bottom <= v + height;
    // With the least movement, force has no effect on a cell that is fully visible: LeastTarget
    // returns the present position and the function ends further down.
    if (inside && !force) return;
    int64_t th = h, tv = v;
    if (mode == kScrollToCorner) {
        th = left;
        tv = top;
    } else if (mode == kScrollToCentre) {
        // For a cell from 500 to 560 in a view 300 wide, half of the 240 left over is 120, so the
        // view scrolls to 380.
        th = left - FloorHalf(w - (right - left));
        tv = top - FloorHalf(height - (bottom - top));
    } else {
        th = LeastTarget(left, right, h, w);
        tv = LeastTarget(top, bottom, v, height);
    }
    if (th == h && tv == v) return;
    // ScrollPanes gets distances, not positions. They are worked out in 64 bits and clamped to 32.
    ScrollPanes(Clamp32(th - h), Clamp32(tv - v), pane->GetColumn(), pane->GetRow(),
                redraw ? kInvalDrawNow : kInvalNothing, true);
}
