// The event handler of record forms: one event at a time for one record form context, system
// events (mouse, keys, update, activate) and the engine's internal messages sharing the one
// event record, then the work the event left pending in the context (page change, drop, focus,
// splitter moves, text selection, error method, button states, resize event).
//
// The sub-handlers (opening and closing, mouse, keys, activation and idle, command states,
// standard actions, validation, focus, detail forms) live in files of their own and share the
// handler state of FormEventShared.h.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "forms/execution/FormEventShared.h"

class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;

// Handles one event for the record form context; results travel in the event record (message
// of kinds 19 and 34) and in the context's entry state.
void HandleFormWindowEvent(saisierec* context, EventRecord* event);
// The shell's road for an event of a form window: the window's attached object must be a live
// form context with a record form context, which gets a copy of the event; an event for a
// window whose context is gone (or that carries none) is dropped.
void HandleFormWindowEventForWindow(WindowRef window, const EventRecord& event);
// Gives the event to the detail form running inside the context's window and acts on how its
// entry ended.
void ForwardToDetailForm(saisierec* context, EventRecord* event);
// Whether the entered record has unsaved changes.
bool NeedsSaving(saisierec* context);
// The longest time the entry loop may wait for the next event: 0 when the form timer is due at
// once, 5 without a timer, else the timer interval capped at 5 ticks.
int16_t IdleSleepTicks(saisierec* context);
