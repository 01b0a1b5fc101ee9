#include "forms/execution/FormRunLoops.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "forms/definitions/FormLoading.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormScroller.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/Transactions.h"
#include "toolbox/core/Ref32.h"

bool IFormRunDialogs::DispatchEvent(EventRecord*) {
    return false;
}

void IFormRunDialogs::Idle() {}

void* IFormRunDialogs::OpenDialog(ConstStr255Param, int16_t) {
    return nullptr;
}

bool IFormRunDialogs::ModalPass(void*) {
    return true;
}

int32_t IFormRunDialogs::DialogResult(void*) {
    return 1;
}

void IFormRunDialogs::CloseDialog(void*) {}

namespace {

class DefaultRunDialogs final : public IFormRunDialogs {};
DefaultRunDialogs gDefaultRunDialogs;
IFormRunDialogs* gRunDialogs = &gDefaultRunDialogs;

// Every event kind, as the run loops wait for them.
constexpr uint16_t kEveryEventMask = 0xFFFF;

bool Windowless() {
    return ProcessIsWindowless();
}

// Sends one of the internal messages to the form; answers the event as the handler left it.
EventRecord Send(saisierec* context, uint16_t kind) {
    EventRecord event{};
    event.what = kind;
    HandleFormWindowEvent(context, &event);
    return event;
}

ProcessTableState* TableState(int16_t table) {
    return GetCurrentTableState(table);
}

int32_t SelectionSize(int16_t table) {
    const ProcessTableState* state = TableState(table);
    return state ? state->fRecord.fSelectionSize : 0;
}

int32_t SelectionPosition(int16_t table) {
    const ProcessTableState* state = TableState(table);
    return state ? state->fRecord.fPosition : -1;
}

void SetSelectionPosition(int16_t table, int32_t position) {
    if (ProcessTableState* state = TableState(table)) state->fRecord.fPosition = position;
}

int32_t TableCurrentRecord(int16_t table) {
    return GetCurrentRecordNumber(table);
}

// The data-entry transaction that the form did not find running at its opening: cancelled (or
// validated) with the process's mark of a data-entry transaction cleared.
void EndEntryTransaction(const FormRunState& run, bool validate) {
    if (!gFormModeSettings.entryTransactions || !gInTransaction || run.transactionAtOpen) return;
    DataFileContext* db = run.context ? run.context->GetDatabase() : nullptr;
    if (!db) return;
    if (validate)
        ValidateTransaction(*db, true);
    else
        CancelTransaction(*db, true);
    if (gCurrentProcessRecord) gCurrentProcessRecord->entryTransaction = 0;
}

// The accept step of data entry. Now: the checks of data entry come with it later; every entry
// passes.
bool AcceptStepPasses(saisierec*) {
    return true;
}

// Saves the table's current record for the form; true when no error occurred.
bool SaveCurrent(FormRunState& run) {
    DataFileContext* db = run.context ? run.context->GetDatabase() : nullptr;
    if (!db) return false;
    SetEngineError(noErr);
    SaveCurrentRecord(*db, run.tableNumber, 0, true);
    if (gLastError != noErr) return false;
    EndEntryTransaction(run, true);
    return gLastError == noErr;
}

// The record at the selection's position becomes the run's record and is loaded.
void LoadAtPosition(FormRunState& run, int32_t position) {
    SetSelectionPosition(run.tableNumber, position);
    run.recordNumber = GetSelectedRecordNumber(position, run.tableNumber);
    LoadFormRecord(run);
}

// What the run does once the entry is done, by how it ended. A failed save or a deletion the
// form may not make clears the done flag: the loop goes on.
void CarryOutEnd(FormRunState& run) {
    saisierec* const context = run.context;
    if (context->subrecordMode) return;
    const int16_t t = run.tableNumber;
    if (context->entryCancelled) {
        EndEntryTransaction(run, false);
        if (context->action != kRunActionDelete) return;
        if (!context->enterable) {
            context->entryDone = 0;
            context->entryCancelled = 0;
            return;
        }
        // The deleted record's position stays the current one and leaves the selection.
        DataFileContext* db = context->GetDatabase();
        if (!db || TableCurrentRecord(t) < 0) return;
        RemoveSelectionPosition(*db, t, SelectionPosition(t));
        return;
    }
    switch (context->action) {
    case kRunActionAccept:
        SaveFormRecord(run);
        break;
    case kRunActionNext:
        SaveFormRecord(run);
        if (run.saved && SelectionPosition(t) < SelectionSize(t) - 1)
            LoadAtPosition(run, SelectionPosition(t) + 1);
        break;
    case kRunActionPrevious:
        SaveFormRecord(run);
        if (run.saved && SelectionPosition(t) > 0) LoadAtPosition(run, SelectionPosition(t) - 1);
        break;
    case kRunActionFirst:
        SaveFormRecord(run);
        if (run.saved && SelectionSize(t) > 0) LoadAtPosition(run, 0);
        break;
    case kRunActionLast:
        SaveFormRecord(run);
        if (run.saved && SelectionSize(t) > 0) LoadAtPosition(run, SelectionSize(t) - 1);
        break;
    default:
        break;
    }
}

// One turn of the loop with a user interface: the next event of the process (the built-in
// dialogs see it first) or, when none came within the form's idle interval, the idle message
// after the dialogs' idle step. A wait of 0 ticks would wait without end, so the interval is
// at least one tick.
void RunOneEvent(saisierec* context) {
    EventRecord event{};
    const int32_t ticks = std::max<int32_t>(1, IdleSleepTicks(context));
    if (WaitProcessEvent(kEveryEventMask, &event, ticks) != 0) {
        if (FormRunDialogs().DispatchEvent(&event)) return;
    } else {
        FormRunDialogs().Idle();
        event = EventRecord{};
        event.what = FormMessage::IdleForm;
    }
    HandleFormWindowEvent(context, &event);
}

// The loop: events until the entry is done, each end carried out when withActions. Without a
// user interface no event comes: a form not done is ended as cancelled, and the loop ends.
void RunUntilDone(FormRunState& run, bool withActions) {
    saisierec* const context = run.context;
    while (!context->entryDone) {
        const bool windowless = Windowless();
        if (windowless) {
            context->entryDone = 1;
            context->entryCancelled = 1;
        } else {
            RunOneEvent(context);
        }
        if (!context->entryDone) continue;
        if (!withActions) break;
        Send(context, FormMessage::SaveRecordNotice);
        if (windowless) break;
        CarryOutEnd(run);
    }
}

// The form whose context a window holds, when it is a live record form context.
saisierec* FormRunningIn(WindowRef window) {
    VFormContext* const context =
        window ? VFormContext::FromObject(GetWindowAttachedObject(window)) : nullptr;
    return context ? AsRecordContext(context) : nullptr;
}

// The window steps of an opening run: the window chosen, the form running in it suspended, a
// form window object made for the context. Answers the suspended form (null: none).
saisierec* TakeWindow(saisierec* context) {
    if (Windowless()) return nullptr;
    WindowRef const window = ChooseFormWindow();
    if (!window) return nullptr;
    saisierec* const previous = FormRunningIn(window);
    if (previous && previous != context) SuspendFormWindow(previous);
    context->window = window;
    context->SetWindow(new VFormWindow(window));
    return previous != context ? previous : nullptr;
}

// Resumes the form suspended for a run when it still lives.
void ResumeIfLive(VFormContext* suspended) {
    VFormContext* const live = VFormContext::FromObject(suspended);
    if (saisierec* form = live ? AsRecordContext(live) : nullptr) ResumeFormWindow(form);
}

// Brings the form's window to the front unless a modal window holds the input, and shows it.
void BringWindowForward(saisierec* context) {
    if (Windowless() || context->GetDialogRecord() || !context->window) return;
    WindowRef const window = context->window;
    WindowRef const modal = GetModalFocusWindow();
    if (!modal) SelectAppWindowLayered(window, false, false);
    if (!IsWindowVisible(window)) ShowAppWindow(window);
}

void InvalidateWholeWindow(saisierec* context) {
    if (Windowless() || !context->window) return;
    Rect bounds{};
    GetPortBounds(GetWindowPort(context->window), &bounds);
    InvalidateWindowRect(context->window, &bounds);
}

// The objects of the context's current page, each once.
template <typename Each> void ForEachPageObject(saisierec* context, Each each) {
    for (FormRecordHandle record = context->GetPageObjects(); record && *record;
         record = FormRecordFromRef((*record)->next))
        if (auto* object = static_cast<VFormObject*>(FromRef32((*record)->runtimeObject)))
            each(object);
}

} // namespace

void SetFormRunDialogs(IFormRunDialogs* dialogs) {
    gRunDialogs = dialogs ? dialogs : &gDefaultRunDialogs;
}

IFormRunDialogs& FormRunDialogs() {
    return *gRunDialogs;
}

void SetCurrentInputForm(int16_t table, int16_t formNumber) {
    if (gCurrentProcessRecord && table >= 1 && table <= 255)
        gCurrentProcessRecord->inputForms[table] = formNumber < 0 ? int16_t(0) : formNumber;
}

int16_t CurrentInputForm(int16_t table) {
    if (!gCurrentProcessRecord || table < 1 || table > 255) return 0;
    return gCurrentProcessRecord->inputForms[table];
}

bool RemoveSelectionPosition(const DataFileContext& db, int16_t table, int32_t position) {
    ProcessTableState* state = TableState(table);
    if (!state) return false;
    const int32_t size = state->fRecord.fSelectionSize;
    if (position < 0 || position >= size) return false;
    const int32_t record = GetSelectedRecordNumber(position, table);
    if (record < 0) return false;
    if (state->fBitmap) {
        Handle bitmap = FromRef32As<char*>(state->fSelection);
        if (!bitmap || !*bitmap) return false;
        reinterpret_cast<uint8_t*>(*bitmap)[record / 8] &= uint8_t(~(1u << (record % 8)));
        state->fRecord.fSelectionSize = size - 1;
        state->fLeadingRun = SelectionLeadingRun(bitmap);
        return true;
    }
    for (int32_t i = position; i < size - 1; ++i)
        if (!SetSelectedRecordNumber(i, table, GetSelectedRecordNumber(i + 1, table))) return false;
    ResizeTableSelection(db, table, size - 1);
    return true;
}

void LoadFormRecord(FormRunState& run) {
    saisierec* const context = run.context;
    DataFileContext* db = context ? context->GetDatabase() : nullptr;
    if (!context || !db) return;
    const int16_t t = run.tableNumber;
    UnloadCurrentRecord(*db, t);
    context->recordNumber = run.recordNumber;
    run.saved = false;
    bool loaded = false;
    int32_t size = 0;
    if (run.recordNumber >= 0 && GetRecordAddress(*db, run.recordNumber, t, &size) > 0) {
        LoadCurrentRecord(*db, run.recordNumber, t, context->enterable != 0, false);
        const ProcessTableState* state = TableState(t);
        loaded = state && state->fRecord.fLoaded;
        if (loaded) {
            const bool heldElsewhere = state->fRecord.fLocked && !state->fRecord.fReadOnly;
            if (!(heldElsewhere && context->enterable)) {
                run.saved = true;
                if (Handle buffer = FromRef32As<char*>(state->fRecord.fBuffer))
                    ClearRecordChangeBits(context->GetTable(), buffer);
            }
        }
    }
    if (!loaded) return;
    if (Windowless()) {
        context->entryDone = 0;
        context->entryCancelled = 0;
        SendEventToSubRecordForms(context, kFormEventLoad, false);
        return;
    }
    Rect area{};
    context->GetViewRect(&area, true, true);
    context->InvalidateRect(area);
    Send(context, FormMessage::UnloadRecord);
    Send(context, FormMessage::LoadRecord);
}

void SaveFormRecord(FormRunState& run) {
    saisierec* const context = run.context;
    run.saved = false;
    if (!context) return;
    if (!Windowless() && Send(context, FormMessage::ValidateEntry).message != 0) return;
    run.saved = true;
    if (!AcceptStepPasses(context) || !context->enterable) return;
    const int16_t t = run.tableNumber;
    bool ok = true;
    if (context->recordNumber == kNewRecordNumber) {
        ok = SaveCurrent(run);
        const int32_t saved = TableCurrentRecord(t);
        if (ok && saved != kNewRecordNumber && saved >= 0) {
            // Saved: the context has a database.
            SelectSingleRecord(*context->GetDatabase(), t, saved);
            SetSelectionPosition(t, 0);
            context->recordNumber = saved;
            run.recordNumber = saved;
        }
    } else {
        run.recordNumber = TableCurrentRecord(t);
        if (run.recordNumber != context->recordNumber) return;
        ok = SaveCurrent(run);
    }
    if (ok) return;
    run.saved = false;
    context->entryDone = 0;
}

void SuspendFormWindow(saisierec* context) {
    if (!context || context->suspended) return;
    ForEachPageObject(context, [](VFormObject* object) { object->DetachFromPageClipped(false); });
    context->SetScroller(nullptr);
    context->suspendedFocus = context->focusObject;
    if (WindowRef window = context->window) {
        SetWindowUpdateHandler(window, context->previousUpdateHandler, context->previousUpdateData,
                               nullptr, nullptr);
        SetWindowResizeHandler(window, context->previousEventHandler, context->previousEventData,
                               nullptr, nullptr);
    }
    context->suspended = 1;
}

void ResumeFormWindow(saisierec* context) {
    if (!context || !context->suspended) return;
    const bool bars = context->showScrollBars != 0;
    auto* scroller = new VFormScroller(context, bars, bars, true);
    context->SetScroller(scroller);
    scroller->Release();
    // The marks of work pending after an event: none is left from before the suspension.
    context->dropPending = 0;
    context->dropRunning = 0;
    context->resizeEventPending = 0;
    context->redrawWindowPending = 0;
    ForEachPageObject(context, [](VFormObject* object) { object->AttachToPageClipped(false); });
    RefreshForm(context);
    if (WindowRef window = context->window) {
        void* const data = static_cast<VFormContext*>(context);
        SetWindowUpdateHandler(window, FormWindowUpdateCallback, data, nullptr, nullptr);
        SetWindowResizeHandler(window, FormWindowEventCallback, data, nullptr, nullptr);
    }
    context->suspended = 0;
    context->UpdateContentSize(true);
    FormRecordHandle const focus = context->suspendedFocus;
    context->suspendedFocus = nullptr;
    if (focus && *focus)
        if (auto* control = dynamic_cast<VFormObject_Control*>(
                static_cast<VFormObject*>(FromRef32((*focus)->runtimeObject))))
            control->GainFocus(4);
}

bool RunRecordForm(DataFileContext& db, Handle table, int32_t recordNumber, int16_t tableNumber,
                   bool enterable, bool subrecord, bool withScrollBars) {
    auto* context = new saisierec(&db, table);
    FormRunState run;
    run.context = context;
    run.transactionAtOpen = gInTransaction != 0;
    run.recordNumber = recordNumber;
    run.tableNumber = tableNumber;
    // Kept as its form context, taken while it lives: the run's methods may delete it.
    VFormContext* const suspended = TakeWindow(context);
    context->recordNumber = recordNumber;
    context->tableNumber = tableNumber;
    context->enterable = enterable ? 1 : 0;
    context->subrecordMode = subrecord ? 1 : 0;
    context->showScrollBars = withScrollBars ? 1 : 0;
    context->formNumber = CurrentInputForm(tableNumber);
    // The page to open with is the form's own choice: the context keeps its first page.
    Send(context, FormMessage::OpenForm);
    BringWindowForward(context);
    RunUntilDone(run, true);
    Send(context, FormMessage::CloseForm);
    InvalidateWholeWindow(context);
    ResumeIfLive(suspended);
    EndEntryTransaction(run, false);
    const bool accepted = !context->entryCancelled;
    delete context;
    return accepted;
}

bool RunTableFormByName(DataFileContext& db, int16_t tableNumber, ConstStr255Param formName) {
    Handle const table = TableDescriptorOf(db, tableNumber);
    const int16_t formNumber = table ? FindFormByName(table, formName) : 0;
    if (formNumber == 0) return false;
    auto* context = new saisierec(&db, table);
    FormRunState run;
    run.context = context;
    run.transactionAtOpen = gInTransaction != 0;
    run.tableNumber = tableNumber;
    VFormContext* const suspended = TakeWindow(context);
    const ProcessTableState* state = TableState(tableNumber);
    context->recordNumber =
        state && state->fRecord.fLoaded ? kNoCurrentRecord : TableCurrentRecord(tableNumber);
    run.recordNumber = context->recordNumber;
    context->tableNumber = tableNumber;
    context->enterable = 1;
    context->subrecordMode = 0;
    context->showScrollBars = 0;
    // The form to open is the one found; its page is the form's own choice.
    context->formNumber = formNumber;
    Send(context, FormMessage::OpenForm);
    BringWindowForward(context);
    RunUntilDone(run, false);
    Send(context, FormMessage::SaveRecordNotice);
    Send(context, FormMessage::CloseForm);
    InvalidateWholeWindow(context);
    const bool accepted = !context->entryCancelled;
    delete context;
    ResumeIfLive(suspended);
    return accepted;
}

bool RunNamedDialog(ConstStr255Param formName) {
    if (!formName || formName[0] == 0) return false;
    WindowRef first = nullptr;
    const int32_t type = GetFirstDocumentWindow(&first);
    const int16_t kind =
        type < kDialogPlainKindFromType ? kDialogMovableWindowKind : kDialogPlainWindowKind;
    IFormRunDialogs& dialogs = FormRunDialogs();
    void* const dialog = dialogs.OpenDialog(formName, kind);
    if (!dialog) return false;
    while (!dialogs.ModalPass(dialog) && !IsStopInProgress()) {
    }
    const bool accepted = dialogs.DialogResult(dialog) == 0;
    dialogs.CloseDialog(dialog);
    return accepted;
}
