// Keyboard, mouse and cursor helpers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/KeyState.h"

bool IsNaN(const double* value);

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct TERec** TEHandle;
struct Cursor;
struct EventRecord;

// An event of kind 0 to 15 that the system calls a contextual-menu click.
bool IsContextualMenuEvent(const EventRecord* event);
// The system's zoom-box tracking, and text-edit auto-view turned on.
bool TrackZoomBox(WindowRef window, Point point, int16_t part);
void TurnOnTextAutoView(TEHandle text);

// Whether the button is still down, through the system's mouse tracking (false when it reports
// the button released or the tracking cancelled); the point in the window's coordinates. The
// timed form gives up the wait after 0.03 seconds.
bool TrackMouseStillDown(WindowRef window, Point* point);
bool TrackMouseStillDownTimed(WindowRef window, Point* point);

// Sets the cursor (the arrow for null) only when the running process may own it: not when a
// window is given and the mouse is over another, active window; a floating window under the
// mouse must belong to the running process; otherwise the front document window must, or
// there must be none.
void SetCursorForProcess(const Cursor* cursor, WindowRef window);
