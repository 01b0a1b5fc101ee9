// Mouse, window parts and window size of record forms.
//
// The least forms the event handler needs until the mouse code comes.
#pragma once

struct FormHandlerState;
class saisierec;

// Kind 1. Now: nothing (no window part is acted on yet).
void HandleMouseDown(FormHandlerState& state);
// Lays the form out for its window's size and makes sure form event 29 runs: at once when
// sendResizeNow, else after the event (resizeEventPending). Now: only the event part; answers 0.
int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool force);
