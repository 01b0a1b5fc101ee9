#include "forms/execution/FormActivation.h"

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

#include "access/ProcessTableState.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kFormEventActivated = 11;
constexpr int32_t kFormEventDeactivated = 12;
constexpr int32_t kFormEventTimer = 27;

// The activation bit of an activate event's modifiers.
constexpr uint16_t kActiveFlag = 0x0001;
// The cursor a form shows where no object is under the mouse.
constexpr int16_t kFormCursorId = 502;
// How long the mouse rests on an object before its help tip shows (ticks); a tip shown is not
// asked for again until the mouse moves.
constexpr uint32_t kHelpTipRestTicks = 30;
constexpr uint32_t kHelpTipShown = 0xFFFFFFFFu;

// The process's top form: the context of its top form-stack entry, or its base form context
// while the stack is empty.
bool IsTopForm(saisierec* context) {
    taskuser* const process = gCurrentProcessRecord;
    if (process && process->formStackCount > 0) {
        const FormStackEntry* top = GetFormStackEntry(process, process->formStackCount);
        return top && FromRef32As<VFormContext>(top->fContext) == context;
    }
    return gBaseFormContext == context;
}

// The window in front is the running process's.
bool ProcessOwnsFrontWindow() {
    WindowRef const front = FrontWindow();
    return !front || GetWindowProcess(front) == GetCurrentProcessSlot();
}

// Without an object under the mouse: the arrow over another process's window in front, else
// the form's cursor, and the top form window is selected again when the front window is
// another one of the process's form stack.
void SetFormCursor(saisierec* context) {
    WindowRef const window = context->window;
    if (!ProcessOwnsFrontWindow()) {
        SetCursorForProcess(nullptr, window);
        return;
    }
    CursHandle cursor = GetCursor(kFormCursorId);
    SetCursorForProcess(cursor && *cursor ? *cursor : nullptr, window);
    taskuser* const process = gCurrentProcessRecord;
    WindowRef const front = FrontWindow();
    WindowRef const top = process ? FromRef32As<OpaqueWindowPtr>(process->formStackTop) : nullptr;
    if (top && front && front != top && FormStackIndexOfWindow(process, front) > 0)
        SelectWindow(top);
}

template <typename Visit> void ForEachPageObject(saisierec* context, Visit visit) {
    for (FormRecordHandle r = context->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (object) visit(r, object);
    }
}

// Windows of these classes do not count when the front window is looked for.
bool IsLayerClass(WindowRef window) {
    WindowClass kind = 0;
    if (GetWindowClass(window, &kind) != noErr) return false;
    return kind == kFloatingWindowClass || kind == kPlainWindowClass || kind == kSheetWindowClass;
}

// The front window that is visible and not on a floating, plain or sheet layer; with
// ownOnLayer the layer filter is skipped.
WindowRef FrontCountingWindow(bool ownOnLayer) {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        if (!ownOnLayer && IsLayerClass(w)) continue;
        return w;
    }
    return nullptr;
}

// The record form context a window belongs to (its attached form context), or null.
saisierec* OwningRecordForm(WindowRef window) {
    if (!window) return nullptr;
    VFormContext* const context = VFormContext::FromObject(GetWindowAttachedObject(window));
    if (!context) return nullptr;
    saisierec* record = dynamic_cast<saisierec*>(context);
    if (!record) record = context->GetRecordContext();
    return record;
}

// Gives the event to the form that owns the window when its events are not suspended; answers
// whether such a form took it.
bool PassToOwningForm(WindowRef window, const EventRecord& event) {
    saisierec* const owner = OwningRecordForm(window);
    if (!owner || owner->window != window || owner->eventsSuspended) return false;
    FormDispatch().HandleEventForWindow(window, event);
    return true;
}

void RunTimer(saisierec* context) {
    if (context->timerInterval == 0) return;
    const uint32_t now = TickCount();
    if (context->timerInterval != -1) {
        const int64_t elapsed = int64_t(int32_t(now - uint32_t(context->timerLastTick)));
        const int64_t since = elapsed < 0 ? -elapsed : elapsed;
        if (since <= context->timerInterval) return;
    }
    context->timerLastTick = int32_t(now);
    RunFormEventMethods(context, kFormEventTimer, 0, nullptr, nullptr, false);
}

void TrackMouse(saisierec* context) {
    WindowRef const window = context->window;
    if (!window || ProcessIsWindowless()) return;
    Point global{};
    GetGlobalMouse(&global);
    Point local = global;
    GrafPtr const port = GetWindowPort(window);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    GlobalToLocal(&local);
    SetPort(saved);
    const bool ownOnLayer = IsLayerClass(window);
    const bool active = ownOnLayer || FrontCountingWindow(false) == window;
    Rect bounds{};
    GetPortBounds(port, &bounds);
    const bool over = PtInRect(local, &bounds);

    VFormObject* under = nullptr;
    if (active && over) under = context->FindObjectAt(local, false);
    // A pointer kept from an earlier pass may name an object of another page or a form that
    // was rebuilt: only one still on the page hears that the mouse left it.
    VFormObject* const previous = context->objectUnderMouse;
    if (under != previous) {
        if (previous && IsObjectOnCurrentPage(context, previous)) previous->MouseLeftClipped(local);
        context->objectUnderMouse = under;
        if (under) under->MouseEnteredClipped(local, false);
    }
    if (under || active) {
        const uint16_t modifiers = uint16_t(GetCurrentKeyModifiers());
        if (local.v != context->lastMouseV || local.h != context->lastMouseH ||
            modifiers != context->lastModifiers) {
            if (under)
                under->MouseMovedClipped(local);
            else
                RunFormEventMethods(context, kFormEventMouseMove, 0, nullptr, nullptr, false);
            context->lastMouseV = local.v;
            context->lastMouseH = local.h;
            context->lastModifiers = modifiers;
            context->lastMouseMoveTick = TickCount();
        } else if (under && context->lastMouseMoveTick != kHelpTipShown &&
                   TickCount() - context->lastMouseMoveTick >= kHelpTipRestTicks) {
            context->lastMouseMoveTick = kHelpTipShown;
            under->ShowHelpTip(-1);
        }
    }
    if (!under) SetFormCursor(context);
}

} // namespace

bool IsObjectOnCurrentPage(saisierec* context, const VFormObject* object) {
    if (!context || !object) return false;
    bool found = false;
    ForEachPageObject(context, [&](FormRecordHandle, VFormObject* o) { found |= o == object; });
    return found;
}

void ActivateForm(saisierec* context, bool active, bool real) {
    if (!context) return;
    WindowRef const window = context->window;
    // A real deactivation outside the methods: the navigation list checks that its current row
    // may be left.
    if (real && !active && context->methodDepth == 0)
        if (VFormListContext* list = NavigationListContext(context)) list->ValidateCurrentRow();
    // The platform's controls keep no active state of their own, so the root control has
    // nothing to follow: a real event invalidates the window, which redraws them.
    if (real && window) {
        Rect bounds{};
        GetPortBounds(GetWindowPort(window), &bounds);
        InvalWindowRect(window, &bounds);
    }
    ForEachPageObject(context, [&](FormRecordHandle r, VFormObject* object) {
        if (!((*r)->flags & kFormRecordHiddenFlag)) object->SetActive(active, real);
    });
    if (real && gCurrentTableStates)
        RunFormEventMethods(context, active ? kFormEventActivated : kFormEventDeactivated, 0,
                            nullptr, nullptr, false);
}

void HandleActivate(FormHandlerState& state) {
    saisierec* const context = state.context;
    const EventRecord& event = *state.event;
    WindowRef const window = reinterpret_cast<WindowRef>(uintptr_t(event.message));
    if (!context || !window) return;
    if (window == context->window) {
        if (!context->eventsSuspended)
            ActivateForm(context, (event.modifiers & kActiveFlag) != 0, event.what == activateEvt);
        return;
    }
    IFormClipboardWindow& clipboard = FormClipboardWindow();
    if (window == clipboard.ClipboardWindowRef()) {
        if (event.what == activateEvt)
            clipboard.ActivateClipboardWindow(event.modifiers & kActiveFlag);
        return;
    }
    PassToOwningForm(window, event);
}

void HandleUpdate(FormHandlerState& state) {
    saisierec* const context = state.context;
    const EventRecord& event = *state.event;
    WindowRef const window = reinterpret_cast<WindowRef>(uintptr_t(event.message));
    if (!context || !window) return;
    if (window == context->window) {
        // The shell's bracket also takes the window off the pending updates, or the update would
        // come back at every event.
        BeginWindowUpdate(window);
        context->Draw(nullptr);
        EndWindowUpdate(window);
        return;
    }
    IFormClipboardWindow& clipboard = FormClipboardWindow();
    if (window == clipboard.ClipboardWindowRef()) {
        BeginUpdate(window);
        clipboard.DrawClipboardWindow();
        EndUpdate(window);
        return;
    }
    if (PassToOwningForm(window, event)) return;
    // A window no form owns: its update region is emptied all the same, or the update would
    // come back at every event.
    BeginUpdate(window);
    EndUpdate(window);
}

// The plug-ins' requests for the variables of the process's forms. A request for every process
// is first handed to each live process's own flag, so that each serves it once; then an update
// reads the variables into their objects again, and either request redraws them.
void ServeVariableRequests(saisierec* context, taskuser* process) {
    if (gUpdateEveryProcessVariables == kUpdateEveryProcess) {
        for (int16_t n = 1; n <= gProcessRecordCount; ++n)
            if (taskuser* other = GetLiveProcessRecord(n); other && !other->free)
                other->variablesUpdateRequested = 1;
        if (process) process->variablesUpdateRequested = 1;
        gUpdateEveryProcessVariables = 0;
    }
    if (!process || (!process->variablesUpdateRequested && !process->variablesRedrawRequested))
        return;
    const bool update = process->variablesUpdateRequested != 0;
    process->variablesUpdateRequested = 0;
    process->variablesRedrawRequested = 0;
    if (!context->IsBlocked()) context->UpdateVariableObjects(update);
}

void IdlePass(saisierec* context) {
    if (!context) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (context->window) SetPort(GetWindowPort(context->window));
    const bool dialog = context->GetDialogRecord() != nullptr;
    const bool top = !dialog && IsTopForm(context);
    if (top) {
        if (taskuser* const process = gCurrentProcessRecord;
            process && process->outsideCallPending) {
            process->outsideCallPending = 0;
            FocusedEntryPasses(context);
            RunFormEventMethods(context, kFormEventOutsideCall, 0, nullptr, nullptr, false);
        } else if (process && process->redrawRequested) {
            if (gCurrentTableStates && !FormEventDialogs().IsUsingDialogVariables())
                ClearFormChangeMarks(context->GetTable(), nullptr, context);
            if (!context->IsBlocked()) RefreshForm(context);
            process->redrawRequested = 0;
        }
        ServeVariableRequests(context, gCurrentProcessRecord);
    }
    if (top || dialog) RunTimer(context);
    // The layout runs form event 29 only when the size changed; a form without a window to lay
    // out is left alone, or it would hear the event on every pass.
    if (context->window && !ProcessIsWindowless()) AdaptToWindowSize(context, true, false);
    if (top || dialog) {
        TrackMouse(context);
        ForEachPageObject(context,
                          [](FormRecordHandle, VFormObject* object) { object->IdleIfActive(); });
    }
    SetPort(saved);
}

void NotifySaveRecord(saisierec* context) {
    if (!context || context->IsListMode()) return;
    int16_t table = context->GetTableNumber();
    if (table == 0 && context->GetTable()) table = DescriptorTableNumber(context->GetTable());
    if (table <= 0 || !GetCurrentTableState(table)) return;
    FormRecordHandle header = context->GetFormHeader();
    if (!header) return;
    const bool hasWindow = context->window != nullptr;
    GrafPtr saved = nullptr;
    RgnHandle clip = nullptr;
    if (hasWindow) {
        GetPort(&saved);
        SetPort(GetWindowPort(context->window));
        clip = NewRgn();
        if (clip) GetClip(clip);
        Rect widest = {-32767, -32767, 32767, 32767};
        ClipRect(&widest);
    }
    VFormObjectIterator objects(header);
    while (VFormObject* object = objects.NextObject())
        if (auto* area = dynamic_cast<VFormObject_Plugin*>(object))
            area->ReceiveAreaEvent(eAE_SaveRecord, context->entryCancelled);
    if (hasWindow) {
        if (clip) {
            SetClip(clip);
            DisposeRgn(clip);
        }
        SetPort(saved);
    }
}
