#include "forms/execution/FormActivation.h"

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

#include "access/ProcessTableState.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kFormEventActivated = 11;
constexpr int32_t kFormEventDeactivated = 12;
constexpr int32_t kFormEventTimer = 27;

// The activation bit of an activate event's modifiers.
constexpr uint16_t kActiveFlag = 0x0001;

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
    HandleFormWindowEventForWindow(window, event);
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
        }
    }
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
    PassToOwningForm(window, event);
}

void HandleUpdate(FormHandlerState& state) {
    saisierec* const context = state.context;
    const EventRecord& event = *state.event;
    WindowRef const window = reinterpret_cast<WindowRef>(uintptr_t(event.message));
    if (!context || !window) return;
    if (window == context->window) {
        BeginUpdate(window);
        context->Draw(nullptr);
        EndUpdate(window);
        return;
    }
    if (PassToOwningForm(window, event)) return;
    // A window no form owns: its update region is emptied all the same, or the update would
    // come back at every event.
    BeginUpdate(window);
    EndUpdate(window);
}

void IdlePass(saisierec* context) {
    if (!context) return;
    RunTimer(context);
    TrackMouse(context);
    ForEachPageObject(context,
                      [](FormRecordHandle, VFormObject* object) { object->IdleIfActive(); });
}

void NotifySaveRecord(saisierec*) {}
