#include <kzmac/Events.h>

#include <algorithm>

#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormObject.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridInputControl.h"
#include "toolbox/core/VValue.h"
#include "ui/VClic.h"
#include "ui/VKeySwitch.h"

namespace {

constexpr uint8_t kEventKeyComing = 17;
constexpr uint8_t kEventKeyTaken = 28;
constexpr uint8_t kEventAfterKey = 45;
constexpr uint8_t kEventSelectionChanged = 31;

constexpr int32_t kHome = 1;
constexpr int32_t kEnd = 4;
constexpr int32_t kTab = 9;
constexpr int32_t kPageUp = 11;
constexpr int32_t kPageDown = 12;
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kUp = 30;
constexpr int32_t kDown = 31;
constexpr int32_t kSpace = 32;

constexpr int16_t kEditorFilledTemplate = 2;
constexpr int16_t kEditorFilledTemplateBack = 3;

// The keystroke field of the nearest record form; null without one.
int32_t* KeystrokeField(VFormObject* owner) {
    VFormContext* context = owner ? owner->GetFormContext() : nullptr;
    saisierec* record = context ? context->GetRecordContext() : nullptr;
    return record ? &record->entryKey : nullptr;
}

} // namespace

int16_t VFormGridView::HandleKey(VKeySwitch& key) {
    int32_t k = key.GetEvent().message & 0xFF;
    const bool shift = key.IsShiftKey();
    bool replaced = false;
    int16_t answer = 0;
    if (editColumn != 0 && editRow != 0) {
        const int32_t column = editColumn;
        const int32_t row = editRow;
        VGridColumn* c = GetColumn(column);
        if (editor) {
            int32_t* field = KeystrokeField(owner);
            if (field) *field = k;
            if (!RaiseColumnEvent(c, kEventKeyComing)) return 0;
            // Without a record form the key stays as it came.
            field = KeystrokeField(owner);
            if (field && *field != k) {
                replaced = true;
                k = *field & 0xFF;
            }
            // The method may have ended the editing or taken the column away.
            if (GetColumn(column) != c || editColumn != column || editRow != row) return 0;
        }
        if (k == kTab) {
            MoveToNextCell(shift);
            return 0;
        }
        if (k == kReturn || k == kEscape) {
            if (!EndEditingWithEvents(column, k == kReturn)) return 0;
            GainFocus();
            if (SelectionIsBooleanArray() && HasRow(row)) {
                bool ignored = false;
                SelectRows(row, 1, 0, &ignored, false);
            }
            cursorRow = row;
            return 0;
        }
        if (!editor &&
            ((k == kDown && c && c->GetControlView() && c->GetControlView()->IsDropDown()) ||
             (k == kSpace && c && c->GetControlView() && c->GetControlView()->IsCheckBox()))) {
            ActivateCellControl(column, row, k);
            return 0;
        }
    }
    if (editor) {
        const int32_t column = editColumn;
        VGridColumn* c = GetColumn(column);
        // The event is rebuilt round the key; the raw-key layout only for a key as it came.
        EventRecord event = key.GetEvent();
        event.message = (event.message & ~0xFFL) | uint32_t(k & 0xFF);
        key.Assemble(event, !replaced && key.UsesKeyboardMapping());
        answer = editor->HandleKey(key);
        int32_t* field = KeystrokeField(owner);
        if (field) *field = k;
        if (!RaiseColumnEvent(c, kEventKeyTaken) || GetColumn(column) != c) return answer;
        field = KeystrokeField(owner);
        if (field) *field = k;
        if (!RaiseColumnEvent(c, kEventAfterKey) || GetColumn(column) != c) return answer;
        if (answer == kEditorFilledTemplate || answer == kEditorFilledTemplateBack) {
            MoveToNextCell(answer == kEditorFilledTemplateBack);
            return 0;
        }
        return answer;
    }
    bool changed = false;
    VSplittedPane* pane = GetCurrentPane();
    // Rows the arrays no longer hold are not stepped on.
    const int32_t rows = GetRowCount();
    switch (k) {
    case kHome:
        ScrollRowIntoView(pane, 1, false, true);
        break;
    case kEnd:
        ScrollRowIntoView(pane, rows, false, true);
        break;
    case kPageUp:
    case kPageDown:
        if (pane) {
            VCellScrolledView* content = ContentViewOf(pane);
            const int32_t height = content ? content->GetHeight() : 0;
            ScrollBy(0, k == kPageUp ? -height : height, pane->GetRow(), pane->GetColumn(), true);
        }
        break;
    case kUp:
    case kDown:
        MoveCursor(k == kUp, shift, rows, changed);
        break;
    default:
        break;
    }
    if (changed) {
        if (!RaiseEvent(kEventSelectionChanged, nullptr, 0, kScriptScopeNone)) return 0;
        Invalidate(kInvalMark);
    }
    return 0;
}

void VFormGridView::MoveCursor(bool up, bool shift, int32_t rows, bool& changed) {
    if (rows <= 0) return;
    cursorRow = std::clamp(cursorRow, int32_t{0}, rows);
    anchorRow = std::clamp(anchorRow, int32_t{0}, rows);
    const bool selecting = SelectionIsBooleanArray();
    auto only = [&](int32_t r) {
        if (selecting) Select(r, 1, 0, changed);
    };
    if (cursorRow == 0) {
        cursorRow = up ? rows : 1;
        if (shift && anchorRow == 0) anchorRow = cursorRow;
        only(cursorRow);
    } else if ((up && cursorRow == 1) || (!up && cursorRow == rows)) {
        return;
    } else {
        if (shift && anchorRow == 0)
            anchorRow = cursorRow;
        else if (!shift)
            anchorRow = 0;
        cursorRow += up ? -1 : 1;
        if (anchorRow == 0) {
            only(cursorRow);
        } else if (up ? cursorRow < anchorRow : cursorRow > anchorRow) {
            if (selecting) Select(cursorRow, 1, 1, changed);
        } else {
            if (selecting) Select(up ? cursorRow + 1 : cursorRow - 1, 1, 2, changed);
        }
    }
    ScrollRowIntoView(GetCurrentPane(), cursorRow, false, true);
    SetCurrentRowEverywhere(cursorRow);
    lastCellColumn = 0;
    lastCellRow = cursorRow;
}

void VFormGridView::MoveToNextCell(bool backward) {
    const int32_t column = editColumn;
    const int32_t row = editRow;
    if (!EndEditingWithEvents(column, true)) return;
    int32_t nextColumn = -1, nextRow = -1;
    const bool found = NextEditableCell(column, row, backward, backward, &nextColumn, &nextRow);
    if (!found || (nextColumn == column && nextRow == row) || !HasColumn(nextColumn) ||
        !HasRow(nextRow)) {
        GainFocus();
        return;
    }
    VSplittedPane* pane = GetCurrentPane();
    ScrollColumnIntoView(pane, nextColumn, true);
    ScrollRowIntoView(pane, nextRow, false, true);
    if (nextRow != row) SetCurrentRowEverywhere(nextRow);
    lastCellColumn = nextColumn;
    lastCellRow = nextRow;
    (void)BeginEditingWithEvent(nextColumn, nextRow);
}

bool VFormGridView::ActivateCellControl(int32_t column, int32_t row, int32_t) {
    controlColumn = column;
    controlRow = row;
    VGridColumn* c = GetColumn(column);
    VGridControlView* control = c ? c->GetControlView() : nullptr;
    VGridData* source = c ? c->GetDataSource() : nullptr;
    if (control && source) {
        control->SetVisible(true);
        SetCellFrameInPanes(column, row, control, false, false);
        if (VValue* value = source->GetCell(row)) {
            control->SetValue(value, false);
            delete value;
        }
        VClic click;
        control->Act(click);
        if (GetColumn(column) == c && c->GetControlView() == control) {
            DetachFrame(control);
            SetCellFrameInPanes(column, row, nullptr, false, false);
        }
    }
    if (auto* frameOwner = dynamic_cast<IFrameOwner*>(owner)) frameOwner->DispatchPendingEvent();
    return true;
}
