// Activation, update and idle of record forms: the sub-handlers that keep a running form alive
// between the user's actions.
#pragma once

struct FormHandlerState;
class saisierec;
class VFormObject;

// Kinds 8 and 38. The form's own window: unless its events are suspended, ActivateForm with
// the event's activation bit (kind 8 is a real event, 38 one the application's own window
// layering made). Another window: the form that owns it gets the event.
void HandleActivate(FormHandlerState& state);
// (De)activates the form: a real deactivation outside the methods asks the navigation list
// whether its current row may be left; a real event also invalidates the window; every shown
// object of the current page follows; a real event with a database open runs form event 11 or
// 12.
void ActivateForm(saisierec* context, bool active, bool real);
// Kind 6. The form's window: its update draws the form. Another form's window: that form gets
// the event. A window no form owns: its update region is emptied.
void HandleUpdate(FormHandlerState& state);
// Kind 18 and after an activation. The process's top form (no dialog) first runs a pending
// outside call (form event 10 after the focused entry's check) or else a requested redraw (the
// change marks cleared, the form refreshed unless blocked). The top form or a dialog then runs
// its timer (form event 27: an interval of -1 fires every pass, another non-zero one when more
// ticks than it have passed since it last fired); the form is laid out for its window; the top
// form or a dialog tracks the mouse over the current page's objects (`MouseLeft` of the one
// left before `MouseEntered` of the one entered, `MouseMoved` or form event 37 when the mouse
// or the modifiers changed, the help tip after a rest; without an object the form's cursor 502)
// and gives every object its idle.
void IdlePass(saisierec* context);
// Kind 70. Unless the form is a list or its table has no state: every plug-in area of every
// page hears area event 70 (eAE_SaveRecord) with the entry's cancelled flag.
void NotifySaveRecord(saisierec* context);
// Whether the object is one of the runtime objects of the context's current page (a pointer
// kept across events is checked against the page before it is used).
bool IsObjectOnCurrentPage(saisierec* context, const VFormObject* object);
