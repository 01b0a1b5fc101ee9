// Mouse, window parts and window size of record forms.
//
// The least forms the event handler needs until the mouse code comes.
#pragma once

struct FormHandlerState;
class saisierec;

// Kind 1. Now: nothing (no window part is acted on yet).
void HandleMouseDown(FormHandlerState& state);
// Lays the form out for its window's size and makes sure form event 29 runs: at once when
// sendResizeNow, else after the event (resizeEventPending). Now: unless forced, nothing is laid
// out while a method runs in the form or the window's updates are suspended; otherwise the
// view takes the form's area of the window's port (a change recomputes the content size and
// invalidates the window), the objects are not moved; the event part always; answers 0.
int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool force);
