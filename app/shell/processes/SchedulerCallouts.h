// What the scheduler calls in the parts of the shell that run on it. The scheduler sits below
// the event layer and the window table, yet its pass polls the system's events, a turn hands a
// waiting process its next event, a slot that goes takes its windows and roles with it, and the
// switch lock holds the window updates back. Those calls and the state they share are declared
// here, below the scheduler, and defined by the event layer (ProcessEvents.cpp) and the window
// table (WindowTable.cpp), whose headers include this one.
#pragma once

#include <cstdint>

#include "shell/processes/EventGlobals.h"
#include "shell/windows/WindowGlobals.h"

class VKzEvent;
typedef struct OpaqueWindowPtr* WindowRef;

// The event layer.

// The event-call, Apple-event and default processes are its EventGlobals().

// Waits at most `ticks` for an event and dispatches it; answers whether one was received.
// With ticks 0 it never waits.
bool ReceiveAndDispatchEvents(int32_t ticks);
// The next event of the slot's queue that the mask accepts (a new reference), taken out of
// the queue or only looked at; pending updates alternate with mouse and key events when the mask
// accepts updates. Null for an invalid or dead slot or when none.
VKzEvent* FindProcessEvent(int16_t slot, uint16_t mask, bool take);

// The window table.

// The update inhibit and nesting counts and the modal focus window are its WindowGlobals().

// A new empty table of kWindowTableGrowth entries (the old one freed) and a live pending list;
// false without memory.
bool InitWindowTable();
// Frees the table and drops the pending updates.
void DisposeWindowTable();
// With the hidden main window made, every window of the system's list that is not registered
// yet becomes the first process's (slot 1, before that slot exists).
void RegisterWindowsForFirstProcess();
// Removes every entry that the slot owns (dead windows purged first); each window but the
// hidden main window is hidden and disposed of.
void RemoveProcessWindows(int16_t slot);
void SuspendPendingUpdates();
void ResumePendingUpdates();
// Whether updates are being collected (between SuspendPendingUpdates and ResumePendingUpdates
// they are not).
bool PendingUpdatesLive();
// The slot that owns the window of the first pending entry (newest first), or the slot noted in
// the entry when the window is no longer registered; 0 when nothing is pending.
int16_t FirstPendingUpdateOwner();
