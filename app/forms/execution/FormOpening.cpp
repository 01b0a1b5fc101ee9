#include "forms/execution/FormOpening.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include <kzmac/MacWindows.h>
#include <kzmac/StoredFields.h>

#include "access/ProcessTableState.h"
#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "forms/definitions/FormLoading.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/FormWindowPositions.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "shell/globals/AppSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"
#include "shell/windows/WindowTable.h"
#include "storage/records/RecordServices.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageServices.h"

namespace {

// Ends the entry as refused: the form did not open.
void RefuseOpening(saisierec* context) {
    context->live = 0;
    context->entryDone = 1;
    context->entryCancelled = 1;
}

// The table's form entry number n (1-based), null when there is none.
const uint8_t* FormEntryAt(Handle table, int16_t n) {
    const Handle list = table ? GetTableFormsList(table) : nullptr;
    if (!list || !*list || n < 1) return nullptr;
    const Size size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    if (size < kFormsListHeaderSize) return nullptr;
    const int16_t count = int16_t(bytes[0] << 8 | bytes[1]);
    if (n > count || size < kFormsListHeaderSize + Size(n) * kFormEntrySize) return nullptr;
    return bytes + kFormsListHeaderSize + (n - 1) * kFormEntrySize;
}

// The name of the table's form number n, empty when there is none.
void FormNameAt(Handle table, int16_t n, Str255 out) {
    out[0] = 0;
    const uint8_t* entry = FormEntryAt(table, n);
    if (!entry) return;
    const uint8_t length = std::min<uint8_t>(entry[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out + 1, entry + 1, length);
}

// The alert with item `item` of 'STR#' list, followed by item `then` when not 0.
void IndexedAlert(int16_t list, int16_t item, int16_t then) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    if (then) {
        Str255 more = {0};
        GetIndStringCached(more, list, then);
        const uint8_t room = uint8_t(255 - text[0]);
        const uint8_t n = std::min<uint8_t>(more[0], room);
        std::memcpy(text + 1 + text[0], more + 1, n);
        text[0] = uint8_t(text[0] + n);
    }
    AlertMessage(text);
}

// Whether the form may open for the current user: a form number, the form's access group,
// then the table's load group, which every kind of form needs (list forms and queries read
// records too). A refusal shows its alert and leaves its error as the last error.
bool MayOpenForm(saisierec* context) {
    if (context->formNumber == 0) {
        IndexedAlert(kNoFormList, kNoFormItem, 0);
        return false;
    }
    const uint8_t* entry = FormEntryAt(context->GetTable(), context->formNumber);
    const int16_t group = entry ? LoadS16BE(entry + kFormEntryGroupAt) : 0;
    if (!CurrentUserInGroup(group)) {
        IndexedAlert(kAccessRefusedList, kAccessRefusedItem, kAccessRefusedMoreItem);
        SetEngineError(kErrFormAccessRefused);
        return false;
    }
    if (!StorageAccessServices().MayReadTable(int16_t(context->tableNumber))) {
        StorageAlertServices().ErrorAlertDatabase(kAlertContextRecordLoad, kErrFormAccessRefused,
                                                  int16_t(context->tableNumber),
                                                  context->recordNumber);
        SetEngineError(kErrFormAccessRefused);
        return false;
    }
    return true;
}

// The live record form context behind a callback's data, or null when it is gone.
saisierec* LiveContext(void* data) {
    VFormContext* const context = VFormContext::FromObject(data);
    return context ? dynamic_cast<saisierec*>(context) : nullptr;
}

} // namespace

void FormWindowUpdateCallback(WindowRef, void* data) {
    saisierec* const context = LiveContext(data);
    if (!context) return;
    if (FormEventDialogs().IsUsingDialogVariables() && !context->GetDialogRecord()) return;
    EventRecord update{};
    update.what = updateEvt;
    HandleFormWindowEvent(context, &update);
}

void FormWindowEventCallback(WindowRef, void* data) {
    saisierec* const context = LiveContext(data);
    if (!context || context->methodDepth > 0) return;
    AdaptToWindowSize(context, true, false);
    context->RedrawFromRoot();
}

void InstallFormWindowCallbacks(saisierec* context) {
    WindowRef const window = context ? context->window : nullptr;
    if (!window) return;
    void* const data = static_cast<VFormContext*>(context);
    SetWindowUpdateHandler(window, FormWindowUpdateCallback, data, &context->previousUpdateHandler,
                           &context->previousUpdateData);
    SetWindowResizeHandler(window, FormWindowEventCallback, data, &context->previousEventHandler,
                           &context->previousEventData);
    context->previousUpdateSuspension = SetWindowUpdateHold(window, 0);
    context->previousWindowOwner = SetWindowAttachedObject(data, window);
}

void RestoreFormWindowCallbacks(saisierec* context) {
    WindowRef const window = context ? context->window : nullptr;
    WindowRecord record{};
    if (!window || !GetWindowRecordCopy(window, &record)) return;
    void* const data = static_cast<VFormContext*>(context);
    // Only what this context installed is put back: a window another form took over keeps its.
    if (record.attachedObject == data)
        SetWindowAttachedObject(context->previousWindowOwner, window);
    if (record.updateHandler == FormWindowUpdateCallback && record.updateData == data) {
        SetWindowUpdateHandler(window, context->previousUpdateHandler, context->previousUpdateData,
                               nullptr, nullptr);
        SetWindowUpdateHold(window, context->previousUpdateSuspension);
    }
    if (record.resizeHandler == FormWindowEventCallback && record.resizeData == data)
        SetWindowResizeHandler(window, context->previousEventHandler, context->previousEventData,
                               nullptr, nullptr);
}

void OpenForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (context->openedDuringStop) RaiseFormsOpenedDuringStop();
    InstallFormWindowCallbacks(context);
    if (!context->GetPageObjects()) {
        if (!MayOpenForm(context)) {
            RefuseOpening(context);
            return;
        }
        Str255 name;
        FormNameAt(context->GetTable(), context->formNumber, name);
        if (name[0] == 0 || !context->LoadForm(name, true)) {
            IndexedAlert(kStructureErrors, kFormLoadFailedItem, 0);
            SetEngineError(kErrFormLoadFailed);
            RefuseOpening(context);
            return;
        }
    }
    context->SetCurrentPage(context->startPage);
    context->UpdateContentSize(true);
}

void LoadRecord(FormHandlerState& state) {
    saisierec* const context = state.context;
    context->dropPending = 0;
    context->dropRunning = 0;
    context->previousFocus = nullptr;
    context->hasSavedValue = 0;
    context->reservedC = kRecordFormReservedC;
    context->entryDone = 0;
    context->entryCancelled = 0;
    context->detailTransition = 0;
    context->detailFromList = 0;
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 0;
}

static void SaveWindowPosition(saisierec* context) {
    if (ProcessIsWindowless() || !GetAppSettingsWord(kSettingsWordSaveWindowPositions)) return;
    if (context->GetDialogRecord() || !context->window || context->GetFormId() == 0) return;
    Rect bounds;
    if (GetWindowBounds(context->window, kWindowContentRgn, &bounds) != noErr) return;
    const int16_t user = gSecurityManager ? gSecurityManager->GetCurrentUserId() : int16_t(-1);
    // A position that cannot be written keeps the entries the resource had.
    (void)StoreFormWindowPosition(context->GetFormId(), user, bounds);
}

void CloseForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    SaveWindowPosition(context);
    context->previousFocus = nullptr;
    if (context->live) {
        DisposeSavedValue(context);
        delete context->detailContext;
        context->detailContext = nullptr;
    }
    if (context->openedDuringStop) LowerFormsOpenedDuringStop();
    context->timerInterval = 0;
    delete context->pendingSplitterMoves;
    context->pendingSplitterMoves = nullptr;
    context->menuStatesDirty = 0;
    context->buttonStatesDirty = 0;
    RestoreFormWindowCallbacks(context);
}

void RecordSaved(bool popContexts, saisierec* context) {
    if (!context || !gCurrentTableStates) return;
    const ProcessTableState* state = GetCurrentTableState(int16_t(context->tableNumber));
    if (!state) return;
    context->recordNumber = state->fRecord.fCurrentRecord;
    if (popContexts) PopFormContextsTo(int16_t(context->formStackLevel + 1));
    if (!context->GetDialogRecord())
        context->recordSerial = TableContextRecordSerial(context->GetTableContext());
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
    AdaptToWindowSize(context, false, false);
}

void DisposeFormHierLists(FormHandlerState&) {}

void DeliverDrop(FormHandlerState&) {}

void UpdateWindowModalState(saisierec*) {}
