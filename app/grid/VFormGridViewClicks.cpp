/*
 * Turns presses on the cells and headers of a running list box into selection changes, row and
 * column moves, sorts and form events. CellClicked and ColumnHeaderClicked do the immediate work;
 * what must wait is left as a bit in pendingWork with a click stored in eventRecorder, and Idle
 * completes it. The Raise methods run an event at once, and false from them means the view is
 * gone, so callers return without touching a member. A method can also change columns and rows, so
 * these are checked again after such a run.
 */
#include <kzmac/Events.h>

#include <algorithm>
#include <cstring>

#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormGrid.h"
#include "grid/GridVariables.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridEventRecorder.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VValue.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"

namespace {

// Codes handed to the Raise methods; the class declaration refers to the same events by number.
constexpr uint8_t kEventClicked = 4;
constexpr uint8_t kEventDoubleClicked = 13;
constexpr uint8_t kEventSorted = 30;
constexpr uint8_t kEventSelectionChanged = 31;
constexpr uint8_t kEventColumnMoved = 32;
constexpr uint8_t kEventColumnResized = 33;
constexpr uint8_t kEventRowMoved = 34;
constexpr uint8_t kEventEditDue = 41;
constexpr uint8_t kEventHeaderClicked = 42;

// Single-row selection; the others select several rows.
constexpr int16_t kSelectionModeSingle = 1;

// Passed on to SelectRows for the rows and to SelectInArray for the header marks.
constexpr int16_t kModeOnly = 0;
constexpr int16_t kModeAdd = 1;
constexpr int16_t kModeRemove = 2;

} // namespace

// ---- events ----

bool VFormGridView::RaiseEvent(uint8_t event, VKzPointer* pointer, int16_t methodId, uint8_t scope,
                               int32_t* result) {
    // Cleared first, so that a caller reading the result after an early exit finds 0, which
    // ColumnHeaderClicked takes as no refusal.
    if (result) *result = 0;
    auto* frameOwner = dynamic_cast<IFrameOwner*>(owner);
    if (!frameOwner) {
        // The pointer record belongs to this method from the call on. With no owner to take it, it
        // is freed here, and the event counts as done with the view still there.
        delete pointer;
        return true;
    }
    auto* context = new VFrameScriptContext(event, pointer, scope, methodId);
    frameOwner->SetScriptContext(context);
    int32_t ran = 0;
    // The result goes to a local and not to a member, because the view may be destroyed during
    // this call.
    const bool gone = DispatchWatched(&ran);
    if (result) *result = ran; // the view may be gone: only the caller's variable is written
    return !gone;
}

bool VFormGridView::RaiseColumnEvent(VGridColumn* column, uint8_t event, int32_t* result) {
    if (result) *result = 0;
    // When no event could be posted there is nothing to run, and the view is certainly still
    // there, hence true.
    if (!PostColumnEvent(column, event)) return true;
    int32_t ran = 0;
    const bool gone = DispatchWatched(&ran);
    if (result) *result = ran; // the view may be gone: only the caller's variable is written
    return !gone;
}

// Builds a pointer record for the header's variable and leaves the running to RaiseEvent. A column
// without a header still raises the event, with a null pointer; a null column raises nothing and
// answers true.
bool VFormGridView::RaiseHeaderEvent(VGridColumn* column, uint8_t event, int32_t* result) {
    if (result) *result = 0;
    if (!column) return true;
    VKzPointer* pointer = nullptr;
    if (VGridHeader* header = column->GetHeader()) {
        PointerBlock block{};
        auto* b = reinterpret_cast<uint8_t*>(&block);
        // The record is filled by byte offset: kind at 0, scope at 1, the 32-byte reference at 2
        // to 33, and the index at 34 to 37. Offset 34 is not a multiple of four, so the index is
        // copied bytewise, not stored through an int32_t pointer.
        b[0] = uint8_t(kPointerKindVariable);
        b[1] = uint8_t(header->scope);
        std::memcpy(b + 2, header->variableReference, kGridVariableReferenceSize);
        const int32_t none = -1;
        std::memcpy(b + 2 + kGridVariableReferenceSize, &none, sizeof none);
        pointer = new VKzPointer(block);
    }
    const int16_t method = column->methodId;
    return RaiseEvent(event, pointer, method, method != 0 ? kScriptScopeMethod : kScriptScopeNone,
                      result);
}

// ---- selection ----

bool VFormGridView::SelectionIsBooleanArray() const {
    if (!selectionVariable) return false;
    // Reads the variable at each call instead of remembering its type, so an array redefined by a
    // form method is noticed.
    const GridVariableRead r =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    return r.found && r.cell.fType == ValueKind::kArrayBoolean;
}

// Sets changed but never clears it, so one flag can run through several calls and still tell at
// the end whether any of them altered the selection.
void VFormGridView::Select(int32_t first, int32_t count, int16_t mode, bool& changed) {
    bool any = false;
    SelectRows(first, count, mode, &any, false);
    if (any) changed = true;
}

bool VFormGridView::ArmsDeferredEdit(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c && c->enterable && IsColumnTextEditable(column);
}

// ---- cells ----

bool VFormGridView::ClickCellControl(int32_t column, int32_t row, VClic& click) {
    VGridColumn* c = GetColumn(column);
    VGridControlView* control = c ? c->GetControlView() : nullptr;
    VGridData* source = c ? c->GetDataSource() : nullptr;
    if (!control || !source) return false;
    VCommand* command = control->GetOwnCommand();
    // A disabled control does not take the click, which then selects the row like any other.
    if (command && !command->IsEnabled()) return false;
    control->SetVisible(true);
    SetCellFrameInPanes(column, row, control, false, false);
    if (VValue* value = source->GetCell(row)) {
        control->SetValue(value, false);
        // GetCell hands over a value that the caller must delete.
        delete value;
    }
    // The click can run methods that remove or replace the column. Its answer is therefore kept,
    // and the pointers are compared with what the view holds now before the control is touched.
    const bool handled = control->Click(click);
    // The control is the column's: it leaves the cell without being deleted.
    if (GetColumn(column) == c && c->GetControlView() == control) {
        DetachFrame(control);
        SetCellFrameInPanes(column, row, nullptr, false, false);
    }
    return handled;
}

// After ending an edit and offering the click to a cell control, takes one of five ways: Control
// press, double click, press below the rows, plain press, or press with another modifier. Each one
// runs its event and stops at once if the view is gone; otherwise all meet at the last line, where
// a changed selection gives event 31.
void VFormGridView::CellClicked(VCellScrolledView* pane, int32_t column, int32_t row,
                                VClic& click) {
    // Set before the control can see the click, since TakeCellControlValue stores the chosen value
    // in the cell these two name.
    controlColumn = column;
    controlRow = row;
    if (editColumn != 0 && editRow != 0) {
        if (!EndEditingWithEvents(editColumn, true)) return;
        GainFocus();
    }
    // Counted after the edit has ended, because the events of ending it may have changed the
    // arrays.
    const int32_t rows = GetRowCount();
    // A press outside the columns or below the rows is kept as 0, so the last cell does not name
    // something that did not exist at the press.
    lastCellColumn = column >= 1 && column <= GetColumnCount() ? column : 0;
    lastCellRow = row >= 1 && row <= rows ? row : 0;
    VGridColumn* c = GetColumn(column);
    if (!c) return;
    if (eventRecorder) eventRecorder->Record(column, row, click, pane, TickCount());
    // A new press cancels a deferred edit or a waiting header sort left by an earlier one.
    pendingWork = 0;
    const bool onRow = HasRow(row);
    if (onRow) {
        SetCurrentRowEverywhere(row);
        if (ClickCellControl(column, row, click)) return;
        // The control's run may have taken the column or the row away.
        c = GetColumn(column);
        if (!c) return;
    } else {
        SetCurrentRowEverywhere(0);
    }
    bool changed = false;
    // Asked a second time because the control's run may have shortened the arrays since onRow was
    // set.
    const bool hasRow = HasRow(row);
    if (click.IsControlKey()) {
        // A Control press on a selected row keeps the whole selection: with rows 2 to 5 selected,
        // pressing row 3 leaves all four, while pressing row 7 leaves row 7 alone.
        if (hasRow && !IsRowSelectedInArray(row)) {
            Select(row, 1, kModeOnly, changed);
            Invalidate(kInvalMark);
        }
        if (!RaiseColumnEvent(c, kEventClicked)) return;
    } else if (click.GetClickCount() >= 2) {
        if (!hasRow) {
            Select(0, 0, kModeRemove, changed);
            cursorRow = 0;
        } else {
            // A change made by the double click itself is not reported by event 31, hence the
            // separate flag.
            bool ignored = false;
            Select(row, 1, kModeAdd, ignored);
        }
        Invalidate(kInvalMark);
        if (!RaiseColumnEvent(c, kEventDoubleClicked)) return;
    } else if (!hasRow) {
        Select(0, 0, kModeRemove, changed);
        cursorRow = 0;
        Invalidate(kInvalMark);
        if (!RaiseColumnEvent(c, kEventClicked)) return;
    } else if (!click.IsCommandKey() && !click.IsShiftKey() && !click.IsOptionKey()) {
        // Must be read before Select, which makes the row selected in any case. It is what
        // separates a first press, which selects, from a press on an already selected row, which
        // may start editing.
        const bool wasSelected = IsRowSelectedInArray(row);
        const bool wasEditing = editColumn != 0 && editRow != 0;
        const bool editedThisRow = editRow == row;
        Select(row, 1, kModeOnly, changed);
        cursorRow = row;
        if (changed) Invalidate(kInvalMark);
        int32_t drop = 0;
        bool moves = false;
        auto* grid = dynamic_cast<VFormGrid*>(owner);
        const bool dragged = grid && grid->TrackRowDrag(click, &drop, &moves);
        if (dragged) {
            // The drop is an insertion place, so two values mean no move. For row 3, drop 3 is in
            // front of itself and drop 4 is in front of its next neighbour; both leave the order
            // as it is.
            if (moves && drop >= 1 && drop != row && drop != row + 1) {
                // Lifting the row out moves the later ones up by one. Row 3 dropped in front of
                // row 6 therefore ends as row 5, while row 5 dropped in front of row 2 needs no
                // correction.
                if (drop > row) --drop;
                MoveRow(row, drop);
                bool ignored = false;
                Select(drop, 1, kModeOnly, ignored);
                cursorRow = drop;
                lastCellColumn = 0;
                lastCellRow = drop;
                movedRowFrom = row;
                movedRowTo = drop;
                // Moving a row by hand breaks the order of a sort, so no column counts as sorted
                // any more.
                sortedColumn = 0;
                Invalidate(kInvalMark);
                if (!RaiseEvent(kEventRowMoved, nullptr, 0, kScriptScopeAll)) return;
            } else {
                if (!RaiseColumnEvent(c, kEventClicked)) return;
            }
        } else {
            if (wasSelected && ArmsDeferredEdit(column) && (!wasEditing || editedThisRow) &&
                eventRecorder) {
                // Recorded again after the drag tracking, so that the waiting time for the edit
                // starts now and not at the press.
                eventRecorder->Record(column, row, click, pane, TickCount());
                pendingWork |= kPendingEdit;
            }
            if (!RaiseColumnEvent(c, kEventClicked)) return;
        }
    } else {
        // With Shift, Command or Option the event runs before the selection changes, the reverse
        // of a plain press: the method still sees the old selection.
        if (!RaiseColumnEvent(c, kEventClicked)) return;
        // The method may have shortened the arrays.
        if (HasRow(row)) {
            if (GetSelectionMode() == kSelectionModeSingle) {
                if (click.IsCommandKey() && IsRowSelectedInArray(row))
                    Select(row, 1, kModeRemove, changed);
                else
                    Select(row, 1, kModeOnly, changed);
            } else if (click.IsShiftKey()) {
                // The range runs from the cursor row to the pressed row in either direction, both
                // included. Cursor 7 and a press on row 4 give rows 4 to 7, a count of 4. The
                // cursor row stays, so the next Shift press extends from the same row.
                const int32_t from = std::min(cursorRow, row);
                const int32_t to = std::max(cursorRow, row);
                Select(from, to - from + 1, kModeOnly, changed);
            } else if (click.IsCommandKey()) {
                if (IsRowSelectedInArray(row)) {
                    Select(row, 1, kModeRemove, changed);
                } else {
                    Select(row, 1, kModeAdd, changed);
                    cursorRow = row;
                }
            } else {
                Select(row, 1, kModeOnly, changed);
                cursorRow = row;
            }
        }
        Invalidate(kInvalMark);
    }
    // The last step on purpose: the result can be dropped because nothing of the view is used
    // afterwards.
    if (changed) (void)RaiseEvent(kEventSelectionChanged, nullptr, 0, kScriptScopeNone);
}

// ---- headers ----

VRect VFormGridView::HeaderRect(VCellScrolledView* pane, int32_t column) const {
    // Coordinates are the pane's, so the horizontal scroll is taken off: a column starting at 200
    // with a scroll of 150 has its header at 50. A hidden column gets width 0.
    const int32_t scroll = pane ? pane->GetScrollH() : 0;
    const int32_t width = IsColumnVisible(column) ? GetColumnWidth(column, false) : 0;
    return VRect(GetColumnLeft(column, false) - scroll, 0, width, GetColumnHeaderHeight(false));
}

bool VFormGridView::SortAfterHeaderClick(VGridColumn* column, int32_t number) {
    SortByHeader(number, -1);
    // The sort stores the edited cell first, whose events may take the column away.
    if (GetColumn(number) != column) return true;
    return RaiseHeaderEvent(column, kEventSorted);
}

bool VFormGridView::DropColumnHeader(int32_t column, int32_t target) {
    VGridColumn* c = GetColumn(column);
    // True here means only that the view still exists; nothing was moved or reported.
    if (!c || target <= 0 || target > GetColumnCount()) return true;
    if (target != column) {
        // The stretched column is kept by number, so its stretch is undone before the move gives
        // the numbers to other columns.
        if ((stretchedColumn == column || stretchedColumn == target) && stretchedColumn >= 0 &&
            stretchedColumnWidth >= 0)
            RestoreStretch();
        VIndexedList* list = GetColumnRecords();
        // The record leaves the list while c keeps the column itself. The target needs no
        // correction after the removal: moving column 2 to 4 among 1 2 3 4 5 leaves 1 3 4 5, and
        // inserting at place 4 gives 1 3 4 2 5.
        if (list->DeleteRange(column, 1, true) != 0) return true;
        if (list->InsertRange(target, 1) != 0 || list->SetItem(c, target) != 0) {
            // A list that cannot take the column back where it was keeps it at its end.
            if (list->InsertRange(column, 1) != 0 || list->SetItem(c, column) != 0)
                (void)list->SetItem(c, list->GetCount() + 1);
            return true;
        }
        UpdateColumnLayout(false);
    }
    movedColumnFrom = column;
    movedColumnTo = target;
    return RaiseColumnEvent(c, kEventColumnMoved);
}

void VFormGridView::ColumnHeaderClicked(VCellScrolledView* pane, int32_t column, int32_t,
                                        VClic& click) {
    VGridColumn* c = GetColumn(column);
    if (!c) return;
    if (click.IsControlKey()) {
        if (!RaiseHeaderEvent(c, kEventHeaderClicked)) return;
        return;
    }
    int32_t h = 0, v = 0;
    if (pane) pane->GetLocalMouse(h, v);
    const VPoint point(h, v);
    int32_t resized = 0;
    // The resize is tried before the modifiers are looked at, so it also works with Shift, Option
    // or Command held. The resized column can differ from the pressed one, since an edge may
    // belong to its neighbour.
    if (TrackColumnResize(click, point, true, &resized)) {
        if (VGridColumn* r = GetColumn(resized)) (void)RaiseColumnEvent(r, kEventColumnResized);
        return;
    }
    c = GetColumn(column);
    if (!c || click.IsShiftKey() || click.IsOptionKey() || click.IsCommandKey()) return;
    bool ignored = false;
    // The mark makes DrawColumnHeaderCell show the header pressed while the mouse is tracked.
    SelectInArray(headerMarks, column, 1, kModeOnly, &ignored);
    const VRect box = HeaderRect(pane, column);
    if (pane)
        pane->InvalidateRect(box.GetLeft(), box.GetTop(), box.GetWidth(), box.GetHeight(),
                             kInvalMark);
    // A header dragged to a drop moves its column (or, dropped where it was, does nothing);
    // only a press without a drag is a click.
    int32_t target = 0;
    if (TrackColumnMove(click, point, column, lockedColumns, &target)) {
        if (!DropColumnHeader(column, target)) return;
        SelectInArray(headerMarks, 1, GetColumnCount(), kModeRemove, &ignored);
        Invalidate(kInvalMark);
        return;
    }
    int32_t answer = 0;
    if (!RaiseHeaderEvent(c, kEventHeaderClicked, &answer)) return;
    // The method may have deleted the column: another one may stand at its number now.
    if (GetColumn(column) != c) return;
    int32_t kept = 0;
    auto* frameOwner = dynamic_cast<IFrameOwner*>(owner);
    // The sort is refused by a result other than 0, either from the event just run or from the
    // result the owner keeps for the column's own method.
    const bool refused =
        answer != 0 || (c->methodId != 0 && frameOwner &&
                        frameOwner->GetScriptResult(c->methodId, &kept) && kept != 0);
    if (!refused && sortable) {
        // With the button still down the sort waits for the release. The click is recorded with
        // row 0, and Idle takes the column and the pane from it.
        if (Button()) {
            if (eventRecorder) eventRecorder->Record(column, 0, click, pane, TickCount());
            pendingWork |= kPendingHeaderPress;
        } else {
            if (!SortAfterHeaderClick(c, column)) return;
        }
    }
    // While the sort waits, the mark stays so that the header keeps looking pressed; Idle removes
    // it.
    if (!(pendingWork & kPendingHeaderPress))
        SelectInArray(headerMarks, 1, GetColumnCount(), kModeRemove, &ignored);
    Invalidate(kInvalMark);
}

// ---- idle ----

void VFormGridView::Idle(bool mouseDown) {
    VGridView::Idle(mouseDown);
    if ((pendingWork & kPendingEdit) && eventRecorder) {
        if (eventRecorder->ClickExpired()) {
            // Cleared before the event runs, so one recorded press starts at most one edit.
            pendingWork = 0;
            const int32_t column = eventRecorder->GetColumn();
            const int32_t row = eventRecorder->GetRow();
            // Time has passed since the press, so the column and the row are tested again before
            // they are used.
            if (ArmsDeferredEdit(column) && HasRow(row)) {
                VGridColumn* c = GetColumn(column);
                if (!RaiseColumnEvent(c, kEventEditDue)) return;
                // The method may have taken the column or the row away.
                if (GetColumn(column) == c && HasRow(row)) {
                    VSplittedPane* current = GetCurrentPane();
                    ScrollColumnIntoView(current, column, true);
                    ScrollRowIntoView(current, row, false, true);
                    // Its events may close the form: nothing of the view is touched after.
                    (void)BeginEditingWithEvent(column, row);
                    return;
                }
            }
        } else if (Button()) {
            // As long as the button is held, the same cell is recorded with a new time, so the
            // wait counts from the last moment the button was seen down.
            eventRecorder->Record(eventRecorder->GetColumn(), eventRecorder->GetRow(),
                                  eventRecorder->GetClick(), eventRecorder->GetPane(), TickCount());
        } else if (TickCount() - eventRecorder->GetTick() > GetDblTime()) {
            // The double-click time has passed without the recorder calling the click expired: the
            // edit is given up.
            pendingWork &= ~kPendingEdit;
        }
    }
    if ((pendingWork & kPendingHeaderPress) && !Button()) {
        const int32_t column = eventRecorder ? eventRecorder->GetColumn() : 0;
        VFrame* pane = eventRecorder ? eventRecorder->GetPane() : nullptr;
        auto* content = dynamic_cast<VCellScrolledView*>(pane);
        // The bit goes before the sort, whose events could otherwise meet the same press again.
        pendingWork &= ~kPendingHeaderPress;
        if (VGridColumn* c = GetColumn(column)) {
            const VRect box = HeaderRect(content, column);
            int32_t h = 0, v = 0;
            GetLocalMouse(h, v);
            // A release outside the header cancels the sort; the mark is removed either way. The
            // right and bottom bounds are outside the rectangle.
            if (h >= box.GetLeft() && h < box.GetLeft() + box.GetWidth() && v >= box.GetTop() &&
                v < box.GetTop() + box.GetHeight())
                if (!SortAfterHeaderClick(c, column)) return;
            bool ignored = false;
            SelectInArray(headerMarks, column, 1, kModeRemove, &ignored);
            if (content)
                content->InvalidateRect(box.GetLeft(), box.GetTop(), box.GetWidth(),
                                        box.GetHeight(), kInvalMark);
        }
    }
}
