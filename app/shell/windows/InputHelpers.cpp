/*
 * Wraps mouse, cursor and event calls of the toolbox. The two button-tracking calls share one
 * helper and differ only in their timeout; the cursor call weighs the window under the mouse, then
 * the window table, before it touches the cursor. No state is kept between calls.
 */
#include "shell/windows/InputHelpers.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDCursors.h>
#include <kzmac/TextEdit.h>

#include <cmath>

#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"

bool IsNaN(const double* value) {
    return value && std::isnan(*value);
}

namespace {

constexpr EventTimeout kStillDownTimeout = 0.03;
constexpr int32_t kFloatingWindowType = 3;

// Any result but release or cancel counts as still down, a timeout included. The point is stored
// before the error test, so the caller's variable is written even when the answer is false because
// the call failed.
bool TrackStillDown(WindowRef window, Point* point, EventTimeout timeout) {
    Point at{0, 0};
    uint32_t modifiers = 0;
    MouseTrackingResult result = kMouseTrackingMouseUp;
    const OSStatus err = TrackMouseLocationWithOptions(window ? GetWindowPort(window) : nullptr, 0,
                                                       timeout, &at, &modifiers, &result);
    if (point) *point = at;
    if (err != noErr) return false;
    return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

bool IsDocumentType(int32_t type) {
    return type == 1 || type == 4 || type == 5 || type == 6;
}

// The first registered document window of the window table, front first.
WindowRef FrontDocumentWindow() {
    // Entries count from 1; null entries and windows no longer valid are passed over.
    for (int16_t n = 1; n <= GetWindowTableCount(); ++n) {
        const WindowRecord* e = GetWindowTableEntry(n);
        if (e && IsDocumentType(e->windowType) && IsValidWindowPtr(e->window)) return e->window;
    }
    return nullptr;
}

} // namespace

bool TrackMouseStillDown(WindowRef window, Point* point) {
    return TrackStillDown(window, point, kEventDurationForever);
}

bool TrackMouseStillDownTimed(WindowRef window, Point* point) {
    return TrackStillDown(window, point, kStillDownTimeout);
}

void SetCursorForProcess(const Cursor* cursor, WindowRef window) {
    const int16_t running = GetCurrentProcessSlot();
    Point mouse{0, 0};
    GetGlobalMouse(&mouse);
    WindowRef under = nullptr;
    FindWindow(mouse, &under);
    if (window && under && under != window) {
        WindowRecord* e = nullptr;
        if (FindWindowRecord(under, &e, false) && e && e->active) return;
    }
    // A floating window is judged by its own process alone, so the front document window is not
    // consulted. Without any document window the cursor is set.
    if (under && GetWindowTypeCode(under) == kFloatingWindowType) {
        if (GetWindowProcess(under) != running) return;
    } else if (WindowRef front = FrontDocumentWindow();
               front && GetWindowProcess(front) != running) {
        return;
    }
    if (cursor) {
        SetCursor(cursor);
    } else {
        Cursor arrow;
        SetCursor(GetQDGlobalsArrow(&arrow));
    }
}

bool IsContextualMenuEvent(const EventRecord* event) {
    return event && event->what <= 15 && IsShowContextualMenuClick(event);
}

bool TrackZoomBox(WindowRef window, Point point, int16_t part) {
    return TrackBox(window, point, part);
}

void TurnOnTextAutoView(TEHandle text) {
    TEAutoView(true, text);
}
