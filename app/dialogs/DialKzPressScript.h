// Scripted presses of dialog objects: per form name, the object names to press in turn. While
// a modal step of a dialog on that form waits for an event, its next press is posted as a
// mouse-down and a mouse-up at the centre of the object's rectangle, so the press takes the
// dialog's whole event path (tracking, the object's action, the form events).
//
// A modal step that waits with nothing scripted for its form goes to the unscripted handler
// when one is installed (tests fail with the form's name and its variables); without one the
// headless rule of the engine holds (dialogs/DialKzEngine.h).
//
// The presses are posted through the poster installed (a test posts them on the platform's
// queue so that the button and the mouse follow them); without one they wait in the engine's
// own queue, which the modal step reads before the process's.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

// Appends a press of the object to the script of the form (both length-byte names).
void DialKzScriptPress(ConstStr255Param formName, ConstStr255Param objectName);
// The same with plain texts.
void DialKzScriptPress(const std::string& formName, const std::string& objectName);
// Presses scripted for the form and not yet taken.
int32_t DialKzCountScriptedPresses(ConstStr255Param formName);
// Takes the form's next press (its object name, 256 bytes); false when none is left.
bool DialKzTakeScriptedPress(ConstStr255Param formName, unsigned char* objectName);
// Forgets every scripted press and every event the engine's own queue holds.
void DialKzClearPressScript();
// No press left and no event queued.
bool DialKzIsPressScriptClear();

// Where posted presses go (null: the engine's own queue).
using DialKzEventPoster = void (*)(const EventRecord& event);
void DialKzSetEventPoster(DialKzEventPoster poster);
// Posts the event through the poster, or into the engine's own queue.
void DialKzPostEvent(const EventRecord& event);
// Takes the first event of the engine's own queue; false when it is empty.
bool DialKzTakeQueuedEvent(EventRecord* out);

// Whether events can reach a waiting dialog from outside the engine (a screen or an event
// script feeding the platform's queue). Without a source a modal dialog that waits with nothing
// scripted has nobody to wait for: it ends on its first idle turn by the headless rule instead
// of after kDialKzHeadlessWaitTicks. On by default; the application turns it off while it runs
// headless with nothing to feed it.
void DialKzSetEventSource(bool present);
bool DialKzHasEventSource();

// Receives a modal dialog that waits with nothing scripted: its form's name and a text naming
// its variables. Null: the headless rule. What is installed must outlive its installation.
using DialKzUnscriptedHandler = void (*)(const unsigned char* formName, const char* text);
void DialKzSetUnscriptedHandler(DialKzUnscriptedHandler handler);
DialKzUnscriptedHandler DialKzGetUnscriptedHandler();
