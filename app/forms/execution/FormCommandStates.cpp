/*
 * Works out which standard actions a record form allows at the moment and passes the result to the
 * buttons of its current page. One array, indexed by action number, links the two halves:
 * computing starts with every entry unchanged and overwrites those it can decide, and applying
 * skips whatever is still unchanged. No states are kept between calls, so the pair has to run
 * again after a change of page, record, selection or focus.
 */
#include "forms/execution/FormCommandStates.h"

#include <cstring>

#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/globals/AppState.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kNewRecordNumber = -3;

int16_t PageCountOf(saisierec* context) {
    FormRecordHandle header = context->GetFormHeader();
    if (!header || !*header || formobjectkinds::TypeOf(header) != kFormHeaderRecordType) return 0;
    return RecordAs<FormHeaderRecord>(header)->pageCount;
}

// The bool parameter turns a masked bit of any position into 1; storing the masked value itself in
// a byte could lose a high bit.
uint8_t State(bool enabled) {
    return enabled ? kCommandStateEnabled : kCommandStateDisabled;
}

VFormObject* FocusedObjectOf(saisierec* context) {
    FormRecordHandle record = context->focusObject;
    return record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
}

void ComputeEditStates(saisierec* context, uint8_t s[kCommandStateCount]) {
    const WindowRef window = context->GetWindowRef();
    // A form whose window is not the modal focus window leaves the edit entries at 0xFF, so its
    // buttons keep the state they had.
    if (!window || window != GetModalFocusWindow()) return;
    // All start disabled, and the branches below raise what applies; 31 is raised by neither.
    for (int i : {17, 18, 19, 20, 21, 22, 31})
        s[i] = kCommandStateDisabled;
    // A focused object decides alone: the return keeps the list's selection from overriding its
    // answer.
    if (VFormObject* object = FocusedObjectOf(context)) {
        uint32_t enabled = 0;
        object->UpdateEditCommands(&enabled);
        s[17] = State(enabled & kEditCommandUndo);
        s[18] = State(enabled & kEditCommandCut);
        s[19] = State(enabled & kEditCommandCopy);
        s[20] = State(enabled & kEditCommandPaste);
        s[21] = State(enabled & kEditCommandClear);
        s[22] = State(enabled & kEditCommandSelectAll);
        return;
    }
    // With no focused object the list offers select all even when nothing is selected, and clear
    // only with a selection; undo, cut, copy and paste stay disabled.
    if (VFormListContext* list = NavigationListContext(context)) {
        s[22] = kCommandStateEnabled;
        s[21] = State(list->HasSelection());
    }
}

} // namespace

void ComputeCommandStates(saisierec* context, uint8_t s[kCommandStateCount]) {
    // Filled before the null test, so the caller gets a defined array even for a null context, and
    // applying it then changes no button.
    std::memset(s, kCommandStateUnchanged, kCommandStateCount);
    if (!context) return;
    const bool list = context->IsListMode();
    if (list) {
        s[8] = s[9] = s[10] = s[11] = kCommandStateDisabled;
    } else {
        const int32_t page = context->GetCurrentPage();
        const int16_t count = PageCountOf(context);
        // On page 1 of 3, 8 and 11 are enabled and 9 and 10 disabled; on page 3 of 3 it is the
        // reverse.
        s[8] = s[11] = State(page < count);
        s[9] = s[10] = State(page >= 2);
    }
    VFormListContext* own = AsFormListContext(context);
    // Outside this case 1 and 2 stay unchanged; they are not enabled here.
    if (list && own && own->noValidation) s[1] = s[2] = kCommandStateDisabled;

    if (!context->GetDialogRecord()) {
        const bool noRecordMoves = list || context->queryMode || context->displayOnly ||
                                   context->recordNumber == kNewRecordNumber;
        if (noRecordMoves) {
            s[3] = s[4] = s[5] = s[6] = kCommandStateDisabled;
            s[7] = kCommandStateDisabled;
        } else {
            VDBTableContext* table = context->GetTableContext();
            s[3] = s[6] = State(table && table->HasNext());
            s[4] = s[5] = State(table && table->HasPrevious());
            s[7] = State(context->enterable);
        }
        // The adding, editing and deleting actions also need rows that may be entered: a user
        // outside the list table's entry groups only goes to and displays rows.
        VFormListContext* rows = NavigationListContext(context);
        if (rows && context->enterable) {
            const bool change = rows->RowsMayBeEntered();
            const bool selection = rows->HasSelection();
            // With a selected row but rows that may not be entered, 29 and 30 are enabled and 12,
            // 13, 14, 28 and 33 disabled; with enterable rows and no selection, 14, 28 and 33 are
            // the enabled ones.
            s[14] = s[28] = s[33] = State(change);
            s[12] = s[13] = State(change && selection);
            s[29] = s[30] = State(selection);
        } else {
            for (int i : {12, 13, 14, 28, 29, 30, 33})
                s[i] = kCommandStateDisabled;
        }
    }
    // The design environment: the user's design access (no plug-in keeps a dialog call-back on
    // this system), and for the design-return action also the application's switch.
    const bool design = HasDesignAccess();
    s[24] = State(design);
    s[25] = State(design && AppState().designReturnSwitch != 0);
    s[23] = s[26] = kCommandStateEnabled;
    ComputeEditStates(context, s);
}

bool ApplyCommandStates(saisierec* context, const uint8_t s[kCommandStateCount]) {
    if (!context) return false;
    bool changed = false;
    for (FormRecordHandle r = context->GetPageObjects(); r && *r;
         r = FormRecordFromRef((*r)->next)) {
        auto* control =
            dynamic_cast<VFormObject_Control*>(FromRef32As<VFormObject>((*r)->runtimeObject));
        // Objects of other kinds fail the cast, and so does a null runtime object.
        if (!control) continue;
        const int32_t action = control->GetActionCode();
        // Guards the array index: 33 is the last action with an entry.
        if (action <= 0 || action >= kCommandStateCount) continue;
        const uint8_t state = s[action];
        if (state == kCommandStateUnchanged) continue;
        const bool disable = state == kCommandStateDisabled;
        // A button already in the wanted state is not touched and does not count as a change.
        if (control->IsDisabled() != disable) {
            control->SetDisabled(disable);
            changed = true;
        }
    }
    return changed;
}

bool RefreshCommandStates(FormRecordHandle, saisierec* context) {
    uint8_t states[kCommandStateCount];
    ComputeCommandStates(context, states);
    return ApplyCommandStates(context, states);
}
