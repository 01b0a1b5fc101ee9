#include "forms/execution/FormMouse.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>

#include "forms/execution/ButtonStrip.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/windows/WindowTable.h"

namespace {

constexpr int32_t kFormEventCloseBox = 22;

bool IsThisFormsWindow(const saisierec* context, WindowRef window) {
    return window && window == context->window;
}

// Entry ends cancelled as the close box ends it.
void EndCancelled(saisierec* context) {
    context->entryDone = 1;
    context->entryCancelled = 1;
    context->action = kStandardActionCancel;
}

void CloseBox(saisierec* context, const EventRecord& event, WindowRef window) {
    if (!IsThisFormsWindow(context, window)) return;
    if (!TrackGoAway(window, event.where)) return;
    if (!FocusedEntryPasses(context)) return;
    // The form stack keeps no close-box method name, so the form's own event 22 decides.
    if (!context->GetDialogRecord() &&
        IsFormHeaderEventEnabled(context->GetFormHeader(), kFormEventCloseBox)) {
        RunFormEventMethods(context, kFormEventCloseBox, 0, nullptr, nullptr, false);
        return;
    }
    EndCancelled(context);
}

void GrowBox(saisierec* context, const EventRecord& event, WindowRef window) {
    if (!window) return;
    WindowRef const front = FrontNonFloatingWindow();
    if (window != front) {
        SelectWindow(window);
        return;
    }
    if (!IsThisFormsWindow(context, window)) {
        HandleFormWindowEventForWindow(window, event);
        return;
    }
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(context, &minW, &maxW, &minH, &maxH);
    const Rect limits = {minH, minW, maxH, maxW};
    Rect content{};
    if (ResizeWindow(window, event.where, &limits, &content))
        AdaptToWindowSize(context, true, false);
}

void ZoomBox(saisierec* context, const EventRecord& event, WindowRef window, int16_t part) {
    if (!IsThisFormsWindow(context, window)) {
        if (window) HandleFormWindowEventForWindow(window, event);
        return;
    }
    if (!TrackBox(window, event.where, part)) return;
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(context, &minW, &maxW, &minH, &maxH);
    Point ideal{maxH, maxW};
    ZoomWindowIdeal(window, part, &ideal);
    Rect port{};
    GetPortBounds(GetWindowPort(window), &port);
    const int16_t width = int16_t(port.right - port.left);
    const int16_t height = int16_t(port.bottom - port.top);
    const int16_t clampedW = std::clamp(width, minW, std::max(minW, maxW));
    const int16_t clampedH = std::clamp(height, minH, std::max(minH, maxH));
    if (clampedW != width || clampedH != height) SizeWindow(window, clampedW, clampedH, true);
    AdaptToWindowSize(context, true, false);
}

} // namespace

void ContentClick(saisierec* context, const EventRecord& click) {
    if (!context || !context->window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(context->window));
    Point local = click.where;
    GlobalToLocal(&local);
    // The form's scroll bars are drawn without native controls and list forms are not built,
    // so neither takes the click: the strip and then the objects do.
    if (context->buttonStrip && ClickButtonStrip(context->buttonStrip, local) != 0) {
        SetPort(saved);
        return;
    }
    if (VFormObject* object = context->FindObjectAt(local, true)) {
        EventRecord event = click;
        event.where = local;
        object->TrackMouse(event);
    }
    SetPort(saved);
}

void HandleMouseDown(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (!context || !state.event) return;
    const EventRecord event = *state.event;
    WindowRef window = nullptr;
    int16_t part = FindWindow(event.where, &window);
    WindowRef const modal = GetModalFocusWindow();
    if (modal && window != context->window) part = inDesk;
    switch (part) {
    case inDesk:
        if (modal) PerformStandardAction(kStandardActionCancel, nullptr, context);
        break;
    case inContent:
        if (IsThisFormsWindow(context, window)) ContentClick(context, event);
        break;
    case inDrag: {
        if (!window) break;
        const Rect everywhere = {-32000, -32000, 32000, 32000};
        DragWindow(window, event.where, &everywhere);
        break;
    }
    case inGrow:
        GrowBox(context, event, window);
        break;
    case inGoAway:
        CloseBox(context, event, window);
        break;
    case inZoomIn:
    case inZoomOut:
        ZoomBox(context, event, window, part);
        break;
    default:
        // The menu bar and system windows: the process's own event loop takes them.
        break;
    }
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
}
