#include "forms/execution/FormWindowEvents.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "forms/execution/DetailForms.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormKeys.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormScroller.h"
#include "language/ErrorMethod.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/globals/AppState.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

taskuser* Process() {
    return gCurrentProcessRecord;
}

bool DatabaseOpenForProcess() {
    return gCurrentTableStates != nullptr;
}

bool IsStructuralKind(uint16_t kind) {
    return kind == FormMessage::OpenForm || kind == FormMessage::CloseForm ||
           kind == FormMessage::LoadRecord || kind == FormMessage::UnloadRecord;
}

bool MethodRunsIn(const saisierec* context) {
    return context->methodDepth > 0;
}

bool ShowsDetailForm(const saisierec* context) {
    return context->detailSubform != nullptr || context->detailFromList != 0;
}

int16_t FormPageCount(saisierec* context) {
    const FormRecordHandle header = context->GetFormHeader();
    if (!header || !*header) return 0;
    return RecordAs<FormHeaderRecord>(header)->pageCount;
}

// Kinds 3, 5 and 44: whether the key goes to the form; otherwise the form's window may have been
// brought forward and the key is dropped.
bool KeyGoesToForm(saisierec* context) {
    if (FormEventDialogs().IsUsingDialogVariables()) return true;
    WindowRef front = GetModalFocusWindow();
    if (!front) front = FrontNonFloatingWindow();
    if (IsPluginWindow(front)) return true;
    if (front && front == context->window) {
        // No other window of the stack may lie in front of it: the front window is the form's.
        return true;
    }
    if (front && FormStackIndexOfWindow(Process(), front) != 0 && context->window) {
        BringWindowToFront(context->window);
        return false;
    }
    return true;
}

void DispatchValidateEntry(saisierec* context, EventRecord* event) {
    if (!ValidateLeaveCurrentObject(context, true)) {
        event->message = 1;
        return;
    }
    event->message = 0;
    if (context->entryCancelled || context->displayOnly || context->IsListMode() ||
        context->queryMode)
        return;
    if (ValidateRecordEntry(context)) event->message = 1;
}

void DispatchUnloadRecord(saisierec* context, EventRecord* event) {
    if (context->detailContext) {
        // The detail form hears the unload as its close, and then goes.
        ForwardToDetailForm(context, event);
        CloseSubRecordForm(context);
    }
    ValidateLeaveCurrentObject(context, false);
    SendEventToSubRecordForms(context, kFormEventUnloadRecord, false);
    // The table leaves the entry unless it was in entry before the record was loaded.
    if (!context->GetDialogRecord() && !context->tableWasInEntry)
        SetTableInEntry(context->tableNumber, false);
    DisposeSavedValue(context);
    context->menuStatesDirty = 0;
    context->buttonStatesDirty = 0;
}

void DispatchClose(saisierec* context, EventRecord* event) {
    FormHandlerState state{context, event};
    DisposeFormHierLists(state);
    if (context->detailContext && context->live) ForwardToDetailForm(context, event);
    CloseForm(state);
    FormEventDialogs().NotifyDialog(kDialogNotifyFormClosed, kDialogNotifyFormClosedValue);
}

void DispatchWheel(saisierec* context, EventRecord* event) {
    Point where = event->where;
    if (context->window) {
        GrafPtr kept = nullptr;
        GetPort(&kept);
        SetPort(GetWindowPort(context->window));
        GlobalToLocal(&where);
        SetPort(kept);
    }
    // List forms find the row under the point; until they exist every context finds the
    // clickable object under it.
    VFormObject* object = context->FindObjectAt(where, true);
    if (object) {
        object->HandleEvent(*event);
        return;
    }
    // Without an object the context's scroll bars take the wheel: delta lines up (Shift: to the
    // left); nothing without that bar.
    VFormScroller* const scroller = context->GetScroller();
    if (!scroller) return;
    const int32_t delta = static_cast<int32_t>(event->message);
    if (event->modifiers & shiftKey) {
        if (scroller->HasHorizontalBar())
            context->ScrollHTo(context->GetScrollH() - delta * context->GetHScrollStep(), true,
                               true);
    } else if (scroller->HasVerticalBar()) {
        context->ScrollVTo(context->GetScrollV() - delta * context->GetVScrollStep(), true, true);
    }
}

void DispatchCommandMessage(EventRecord* event) {
    const OSType command = static_cast<OSType>(event->message);
    if (command == kPreferencesCommand || command == kQuitCommand) return;
    HandleProcessCommand(event);
}

// Kinds that run with the window's port made current.
bool RunsWithPort(uint16_t kind) {
    switch (kind) {
    case mouseDown:
    case keyDown:
    case autoKey:
    case updateEvt:
    case activateEvt:
    case FormMessage::CloseForm:
    case FormMessage::IdleForm:
    case FormMessage::ClearChangeMarks:
    case FormMessage::RefreshValues:
    case FormMessage::OutsideCall:
    case FormMessage::CheckEntry:
    case FormMessage::WindowResized:
    case FormMessage::Wake:
    case FormMessage::ActivateWindow:
    case FormMessage::MouseWheel:
    case FormMessage::KeyStroke:
    case FormMessage::SaveRecordNotice:
        return true;
    default:
        return false;
    }
}

void Dispatch(FormHandlerState& state) {
    saisierec* const context = state.context;
    EventRecord* const event = state.event;
    switch (event->what) {
    case mouseDown:
        HandleMouseDown(state);
        break;
    case keyDown:
    case autoKey:
    case FormMessage::KeyStroke:
        if (KeyGoesToForm(context)) HandleKey(state);
        break;
    case keyUp:
        if (gIntlManagerRoot) gIntlManagerRoot->TrackDeadKeys(event);
        break;
    case updateEvt:
        HandleUpdate(state);
        break;
    case activateEvt:
    case FormMessage::ActivateWindow:
        HandleActivate(state);
        IdlePass(context);
        break;
    case FormMessage::OpenForm:
        OpenForm(state);
        break;
    case FormMessage::CloseForm:
        DispatchClose(context, event);
        break;
    case FormMessage::IdleForm:
        IdlePass(context);
        // The idle then goes to the plug-in windows; the form has idled whether they take it
        // or not.
        if (CountPluginWindows() > 0) ServicePluginWindows();
        break;
    case FormMessage::ValidateEntry:
        DispatchValidateEntry(context, event);
        break;
    case FormMessage::LoadRecord:
        LoadRecord(state);
        break;
    case FormMessage::UnloadRecord:
        DispatchUnloadRecord(context, event);
        break;
    case FormMessage::ClearChangeMarks:
        if (!context->GetDialogRecord() && DatabaseOpenForProcess() &&
            !FormEventDialogs().IsUsingDialogVariables())
            ClearFormChangeMarks(context->GetTable(), nullptr, context);
        break;
    case FormMessage::RefreshValues:
        RefreshForm(context);
        break;
    case FormMessage::OutsideCall:
        FocusedEntryPasses(context);
        RunFormEventMethods(context, kFormEventOutsideCall, 0, nullptr, nullptr, false);
        break;
    case FormMessage::CheckEntry:
        if (FocusedEntryPasses(context)) event->message = 1;
        break;
    case FormMessage::WindowResized:
        AdaptToWindowSize(context, true, false);
        break;
    case FormMessage::MouseWheel:
        DispatchWheel(context, event);
        break;
    case FormMessage::CommandMessage:
        DispatchCommandMessage(event);
        break;
    case FormMessage::SaveRecordNotice:
        NotifySaveRecord(context);
        break;
    default:
        // 36 wake, 37 run pending and every other kind: nothing beyond the housekeeping.
        break;
    }
}

// Hands the process's pending error code to its error method; the code is cleared as it is
// handed over, so that the method runs once for it and not again after later events.
void HandOverPendingError() {
    taskuser* const record = Process();
    if (!record || record->pendingAlertError == 0 || !ProcessHasErrorMethod()) return;
    const int16_t code = record->pendingAlertError;
    record->pendingAlertError = 0;
    gLanguageRuntimeError = code;
    if (code == kPendingErrorAlertShown || code == kPendingErrorUserBreak ||
        code == kPendingErrorTreatedAsAbort || record->abort != 0)
        return;
    // A stack overflow's error method may start with less stack than other runs need, for
    // the duration of the call.
    if (code == kErrorNotEnoughStack) gMethodStackReserve = kErrorMethodStackReserve;
    CallOnErrorMethod(code);
    if (code == kErrorNotEnoughStack) gMethodStackReserve = 0;
}

void ApplyPendingPage(saisierec* context, uint16_t kind) {
    if (kind == FormMessage::CloseForm || kind == FormMessage::LoadRecord ||
        kind == FormMessage::UnloadRecord || MethodRunsIn(context))
        return;
    FormPortScope port(context);
    const int16_t page = context->pendingPage;
    if (page > 0 && context->focusChangeDepth == 0 && page <= FormPageCount(context) &&
        page != context->GetCurrentPage()) {
        if (ProcessIsWindowless() || ValidateLeaveCurrentObject(context, true))
            GoToPage(page, context);
    }
    context->pendingPage = kNoPendingPage;
}

void ApplyPendingWork(saisierec* context, uint16_t kind) {
    if (ProcessIsWindowless() || IsStructuralKind(kind) || MethodRunsIn(context)) return;
    FormPortScope port(context);
    if (context->redrawWindowPending) {
        context->redrawWindowPending = 0;
        if (context->window) {
            Rect bounds;
            GetWindowPortBounds(context->window, &bounds);
            InvalidateWindowRect(context->window, &bounds);
        }
    }
    if (context->dropPending && kind < 30 && kind != updateEvt) {
        context->dropPending = 0;
        context->dropRunning = 1;
        if (!context->queryMode) {
            FormHandlerState state{context, nullptr};
            DeliverDrop(state);
        }
        context->dropRunning = 0;
    }
    if (kind != updateEvt) ApplyPendingFocus(context);
    if (context->pendingSplitterMoves) {
        ApplyPendingSplitterMoves(context->pendingSplitterMoves, context);
        delete context->pendingSplitterMoves;
        context->pendingSplitterMoves = nullptr;
    }
    if (context->pendingSelStart >= 0 && kind != updateEvt) {
        VFormObject* focused = FocusedObject(context);
        if (context->pendingSelEnd >= context->pendingSelStart && focused && focused->IsTextKind())
            focused->SetSelectionRange(context->pendingSelStart, context->pendingSelEnd);
        context->pendingSelStart = kNoPendingSelection;
        context->pendingSelEnd = kNoPendingSelection;
    }
    if (kind != updateEvt) HandOverPendingError();
    if (context->buttonStatesDirty && !ShowsDetailForm(context)) {
        uint8_t states[kCommandStateCount];
        ComputeCommandStates(context, states);
        if (ApplyCommandStates(context, states)) RefreshForm(context);
        context->buttonStatesDirty = 0;
    }
}

void Housekeeping(saisierec* context, uint16_t kind) {
    ApplyPendingPage(context, kind);
    ApplyPendingWork(context, kind);
    if (context->resizeEventPending) {
        context->resizeEventPending = 0;
        RunFormEventMethods(context, kFormEventResized, 0, nullptr, nullptr, false);
    }
}

// Whether the current page has objects (the form is built).
bool FormIsBuilt(saisierec* context) {
    return context->GetPageObjects() != nullptr;
}

bool PassesEmptyFormGate(saisierec* context, const EventRecord& event) {
    if (FormIsBuilt(context)) return true;
    switch (event.what) {
    case FormMessage::OpenForm:
    case FormMessage::CloseForm:
    case FormMessage::CommandMessage:
        return true;
    case mouseDown: {
        WindowRef hit = nullptr;
        return FindWindow(event.where, &hit) != inContent;
    }
    default:
        return false;
    }
}

} // namespace

void HandleFormWindowEvent(saisierec* context, EventRecord* event) {
    if (!context || !event) return;
    // A record form needs an open database; a dialog's form does not.
    if (!context->GetDialogRecord() && !DatabaseOpenForProcess()) return;
    // A form not built yet takes only what opens or closes it.
    if (!PassesEmptyFormGate(context, *event)) return;
    // The context becomes the process's current form context for the event.
    FormHandlerState state{context, event};
    VFormContext* const keptContext = gCurrentFormContext;
    const uint8_t keptInHandler = gInFormEventHandler;
    gCurrentFormContext = context;
    gInFormEventHandler = 1;
    context->resizeEventPending = 0;
    context->objectHit = 0;
    context->reservedB = 0;
    {
        // The window's port, current until the exit; the plug-in windows' share of the event.
        FormPortScope port(context);
        const uint16_t kind = event->what;
        bool dispatch = true;
        if (!ProcessIsWindowless() && (kind < 16 || kind == FormMessage::MouseWheel) &&
            CountPluginWindows() > 0 && !context->detailFromList &&
            HandlePluginWindowEvent(event) && kind != FormMessage::IdleForm)
            dispatch = false;
        // A detail form in the window, or a form that is not live, gets no other event.
        if (dispatch && (ShowsDetailForm(context) || !context->live) &&
            !context->detailTransition && !IsStructuralKind(kind)) {
            if (context->live) ForwardToDetailForm(context, event);
            dispatch = false;
        }
        if (dispatch) {
            // The menu states.
            if (context->menuStatesDirty && !ProcessIsWindowless() && kind != updateEvt &&
                kind != FormMessage::OpenForm) {
                context->menuStatesDirty = 0;
                // The menu bar takes the states once its record and edit commands follow them.
                uint8_t states[kCommandStateCount];
                ComputeCommandStates(context, states);
            }
            // The kinds that draw get the port made current again (a sub-handler
            // before them may have moved it).
            if (RunsWithPort(kind)) {
                FormPortScope drawing(context);
                Dispatch(state);
            } else {
                Dispatch(state);
            }
            // The work the event left pending.
            Housekeeping(context, kind);
        }
    }
    // Exit: an abort or quit ends the entry as cancelled unless the form opened during a stop.
    gInFormEventHandler = keptInHandler;
    if (IsStopInProgress() && !context->openedDuringStop) {
        context->entryDone = 1;
        context->entryCancelled = 1;
    }
    gCurrentFormContext = keptContext;
}

void HandleFormWindowEventForWindow(WindowRef window, const EventRecord& event) {
    if (!window) return;
    VFormContext* const context = VFormContext::FromObject(GetWindowAttachedObject(window));
    if (!context) return;
    saisierec* record = dynamic_cast<saisierec*>(context);
    if (!record) record = context->GetRecordContext();
    if (!record) return;
    EventRecord copy = event;
    HandleFormWindowEvent(record, &copy);
}

void ForwardToDetailForm(saisierec* context, EventRecord* event) {
    if (!context || !event) return;
    saisierec* const detail = context->detailContext;
    if (!detail) return;
    if (event->what == FormMessage::UnloadRecord) event->what = FormMessage::CloseForm;
    const uint16_t kind = event->what;
    HandleFormWindowEvent(detail, event);
    if (kind == FormMessage::CloseForm) return;
    if (!detail->entryDone) return;
    // The list subform whose rows the detail form shows: until list forms exist there is none,
    // so the detail form's end closes it and the form adapts to its window.
    if (detail->entryCancelled) {
        CloseSubRecordForm(context);
        AdaptToWindowSize(context, false, false);
        return;
    }
    if (detail->action == kStandardActionAccept && !detail->addingRecords)
        CloseSubRecordForm(context);
}

bool NeedsSaving(saisierec* context) {
    if (!context || !DatabaseOpenForProcess()) return false;
    const ProcessTableState* state = GetCurrentTableState(int16_t(context->tableNumber));
    if (!state) return false;
    const Handle buffer = HandleFromRef(state->fRecord.fBuffer);
    bool changed = buffer && RecordBufferHasChanges(context->GetTable(), buffer);
    if (!changed) changed = state->fRecord.fChanged != 0;
    // The focused object of a list subform adds the list's pending change once list forms
    // exist; the save-in-transaction option adds a running transaction once the structure's
    // option byte is kept.
    return changed;
}

int16_t IdleSleepTicks(saisierec* context) {
    if (!context) return 5;
    if (context->timerInterval == -1) return 0;
    if (context->timerInterval == 0) return 5;
    return int16_t(std::clamp<int32_t>(context->timerInterval, 0, 5));
}
