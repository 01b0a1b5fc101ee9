/*
 * Keeps the window table in step when the system itself activates, shows or closes a window.
 * InstallWindowEventHandler attaches one shared Carbon handler to a window; each of the three
 * events updates the table, then the front window, then the default process, in that order.
 * Closing the splash window is separate and uses only the shared window globals.
 */
#include "shell/windows/AppleEventHandlers.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>

#include "shell/windows/WindowTable.h"

namespace {

// The layer kind that older systems give in place of modal (4).
constexpr int32_t kLayerOlderModal = 6;

// The window types whose activation by the system the table follows.
bool FollowsSystemActivation(int32_t windowType) {
    return windowType == kLayerDocument || windowType == kLayerModal ||
           windowType == kLayerOlderModal;
}

// Answers eventNotHandledErr on every path, so the system's standard handling of the event still
// runs.
OSStatus HandleWindowEvent(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window,
                          nullptr, &window) != noErr)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventWindowActivated: {
        PurgeDeadWindows();
        WindowRecord* entry = nullptr;
        // entry stays null for a window without a record, and the selection is then skipped.
        FindWindowRecord(window, &entry, true);
        if (entry && FollowsSystemActivation(entry->windowType))
            SelectAppWindowLayered(window, false, false);
        ActivateFrontWindow(false);
        UpdateDefaultProcess();
        break;
    }
    case kEventWindowShown:
        PurgeDeadWindows();
        ActivateFrontWindow(false);
        UpdateDefaultProcess();
        break;
    case kEventWindowClosed:
        // The record goes first, so the front window is chosen without the closing window.
        UnregisterWindow(window);
        ActivateFrontWindow(true);
        UpdateDefaultProcess();
        break;
    default:
        break;
    }
    return eventNotHandledErr;
}

} // namespace

void InstallWindowEventHandler(WindowRef window) {
    static const EventTypeSpec kEvents[] = {{kEventClassWindow, kEventWindowActivated},
                                            {kEventClassWindow, kEventWindowShown},
                                            {kEventClassWindow, kEventWindowClosed}};
    // The count 3 must match kEvents; a new event needs both changed.
    if (EventTargetRef target = GetWindowEventTarget(window))
        InstallEventHandler(target, &HandleWindowEvent, 3, kEvents, nullptr, nullptr);
}

void CloseSplashWindow() {
    if (WindowGlobals().splashWindow) HideAndDisposeWindow(WindowGlobals().splashWindow);
    // Cleared after disposal, so a second call does nothing.
    WindowGlobals().splashWindow = nullptr;
}
