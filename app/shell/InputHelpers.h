// Keyboard, mouse and cursor helpers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

bool IsShiftKeyHeld();
bool IsOptionKeyHeld();
bool IsControlKeyHeld();
bool IsCommandKeyHeld();
bool IsNaN(const double* value);

typedef struct OpaqueWindowPtr* WindowRef;
struct Cursor;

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
