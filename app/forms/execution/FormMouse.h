// Mouse, window parts and window size of record forms.
//
#pragma once

#include <kzmac/Events.h>

struct FormHandlerState;
class saisierec;

// Kind 1, by the window part under the click: the desk cancels a form while some window holds
// the modal focus (a click outside it counts as on the desk); the content goes to ContentClick;
// the title bar drags; the grow box resizes the front window within the form's limits and lays
// the form out; the close box (released inside, the focused entry passing) runs form event 22
// when the form enables it, else ends the entry cancelled (action 1); the zoom boxes zoom to the
// form's maximum size, clamped into its limits. Clicks on another form's window go to that
// form. The menu and button states are then marked dirty.
void HandleMouseDown(FormHandlerState& state);
// A click (global point) in the form's content: the button strip's enabled item under it, else
// the last clickable object under it tracks it.
void ContentClick(saisierec* context, const EventRecord& click);
