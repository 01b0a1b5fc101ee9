/*
 * Adapts a window to serve as a pop-up that borrows its opener's focus manager, and turns Carbon
 * wheel events into event records. The handler reads the event's parameters, builds a click from
 * them and hands it to HandleWheel. At the end PrepareToDie gives the focus back to the message
 * target, and the destructor then lets go of the shared manager.
 */
#include "ui/VDropWindow.h"

#include <cmath>

#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"

namespace {

const EventTypeSpec kWheelEvents[] = {{kEventClassMouse, kEventMouseWheelMoved}};

// A coordinate of the event's floating-point point; one that is no number counts as 0.
int16_t PointCoord(double value) {
    if (!std::isfinite(value)) return 0;
    // Limited before the cast, because converting a double outside the integer's range is
    // undefined; 40000.0 becomes 32767.
    return ClampToQDCoord(static_cast<int64_t>(std::fmax(-32768.0, std::fmin(32767.0, value))));
}

} // namespace

VDropWindow::VDropWindow(VFrame* owner) : VWindow(owner, kWindowTypeHelp, false, false, false) {
    SetTabStop(false);
    SetClickChecksFocus(false);
    if (WindowRef window = GetWindowRef())
        InstallEventHandler(GetWindowEventTarget(window), &VDropWindow::HandleWheelEvent, 1,
                            kWheelEvents, window, nullptr);
}

VDropWindow::~VDropWindow() {
    // The manager is the opener's: leaving it here keeps the window's end from dropping the
    // opener's focus.
    SetFocusManager(nullptr);
}

void VDropWindow::LoseFocus(VFrame*) {
    SetWindowActive(false);
}

void VDropWindow::GainFocus() {
    SetWindowActive(true);
}

void VDropWindow::PrepareToDie() {
    // Calls VView's version directly, so VWindow's own is not run.
    VView::PrepareToDie();
    VFrame* owner = GetMessageTarget();
    // A target already cleared by the drop-down means that no focus is given back.
    if (owner && !owner->HasFocus()) owner->GainFocus();
}

OSStatus VDropWindow::HandleWheelEvent(EventHandlerCallRef, EventRef event, void* window) {
    if (GetEventClass(event) != kEventClassMouse || GetEventKind(event) != kEventMouseWheelMoved)
        return eventNotHandledErr;
    // The cast also gives null when the reference belongs to another kind of window.
    auto* self = dynamic_cast<VDropWindow*>(FindWindowByRef(static_cast<WindowRef>(window)));
    if (!self) return eventNotHandledErr;
    int32_t delta = 0;
    HIPoint where{};
    EventMouseWheelAxis axis = 0;
    if (GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta,
                          nullptr, &delta) != noErr ||
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where,
                          nullptr, &where) != noErr ||
        GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr,
                          sizeof axis, nullptr, &axis) != noErr)
        return noErr;
    EventRecord record{};
    record.what = kEventKindMouseWheel;
    record.message = static_cast<uint32_t>(delta);
    record.when = GetSystemTicks();
    // Point stores the vertical coordinate first, hence y before x.
    record.where = Point{PointCoord(where.y), PointCoord(where.x)};
    record.modifiers = axis == kEventMouseWheelAxisX ? kWheelHorizontalModifiers : 0;
    VClic click(record, self->GetWindowRef());
    click.CountClicks();
    self->HandleWheel(click);
    return noErr;
}
