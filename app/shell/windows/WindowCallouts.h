// What the window table and the application windows call in the parts of the shell above them.
// The window table sits below the application windows, the event layer and the Apple-event
// handlers, yet an activation it makes is a message in the owner's queue or a click handed to
// the window's kind or form, a window it registers carries the system window handler, a window
// it forgets leaves the palette switch, and a window made or shown moves the default process.
// Those calls are declared here, below the window table, and defined by the event layer
// (ProcessEvents.cpp), the application windows (AppWindows.cpp) and the Apple-event handlers
// (AppleEventHandlers.cpp), whose headers include this one.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "shell/processes/EventGlobals.h"

typedef struct OpaqueWindowPtr* WindowRef;

// The event layer.

// The event kind of the activation message the window table sends (message = the window,
// modifiers bit 0 = activate).
constexpr uint16_t kActivationMessageKind = 38;
// Makes an event object and appends it to a live slot's queue.
void PostMessageToProcess(const EventRecord& record, int16_t slot);
// The owner of the front visible document window (1 when none) becomes the default process
// when it differs, lives and has a live record: its menu bar is installed and slot 1 gets a
// 'CHTB' message.
void UpdateDefaultProcess();
// The flag set when the hidden main window was dragged is its EventGlobals().mainWindowMoved.

// The application windows.

// A window that goes is forgotten as the last front window seen.
void ForgetLastFrontWindow(WindowRef window);
// A click that selected a registered window goes to its kind handler or its form context, and
// then to the form window's event handler unless the context took it or the running process
// drives a built-in dialog.
void ForwardSelectingClick(WindowRef window, const EventRecord& event);

// The Apple-event handlers.

// The window table installs it on each window it registers: when the system activates the window
// (a window shown in front, or selected, by any code), a document or modal window becomes the
// table's active window, which its form draws by; when the system shows a window and the table
// has no active window, the front one that may be is activated; a window that closes leaves the
// table and, when it was the active one, the front document window follows it. The default
// process follows each of them. The other window events (deactivated, bounds, drawing) are not
// handled here.
void InstallWindowEventHandler(WindowRef window);
