// Event reception and routing, and the processes' message queues.
//
// The application receives system events only in the scheduler's event phase:
// ReceiveAndDispatchEvents waits for one event at most for a given number of ticks, lets the
// system's event handlers have it first and turns what they leave into an event object. The
// router decides which process the event belongs to (mostly the owner of the window it
// concerns) and appends it to that process's queue (one first-in first-out queue per scheduler
// slot); a process waiting for an event gets a turn at once. Update events are not queued but
// collected as pending update regions (shell/windows/WindowTable.h) and handed out when a process
// asks for events. Processes also post command messages (kind 40) to each other through the queues.
//
// Queueing rules: an auto-key event is dropped while the queue holds one already; an activate
// or activation message cancels a queued one of the same kind for the same window whose
// activation bit differs (neither stays); past 200 events, each append drops the queue's first
// mouse, key or activation event.
#pragma once

#include <kzmac/Events.h>

#include <csignal>
#include <cstdint>

#include "shell/processes/SchedulerCallouts.h"
#include "shell/windows/WindowCallouts.h"
#include "toolbox/system/VKzEvent.h"

// Event kinds of the application's own messages.
constexpr uint16_t kMouseDownLikeKind = 39;
constexpr uint16_t kCommandMessageKind = 40;
// Queues hold at most this many events before the oldest mouse and key events go.
constexpr int32_t kProcessQueueLimit = 200;
// The mask an auto-key event is checked against before it is queued: auto keys only.
constexpr uint16_t kAutoKeyCheckMask = 0x0020;
// Command messages.
constexpr OSType kQuitCommand = 0x51554954;        // 'QUIT'
constexpr OSType kPreferencesCommand = 0x50524546; // 'PREF'
constexpr OSType kChangeTableCommand = 0x43485442; // 'CHTB'
// Stack-size resource and kind of the Apple-event process.
constexpr int16_t kAppleEventFiberStackId = 10;
// The wait mask that is taken as "every event" by a nested wait.
constexpr uint16_t kNestedWaitEveryEvent = 0xFFFE;

// An update event made for a pending update region of a window; offered to a waiting process,
// it runs the window's update handler when one may run now, or, for a window that is not
// visible, begins and ends the update at once; either way it is consumed (Process answers 1).
class VKzUpdateEvent : public VKzEvent {
public:
    explicit VKzUpdateEvent(const EventRecord& record) : VKzEvent(record) {}
    // The update event of the first pending update of the slot's windows, or null.
    static VKzUpdateEvent* Make(int16_t slot);
    // param: the running slot.
    int32_t Process(int32_t param) override;
};

// The interrupt signal: the handler only sets the flag; the event phase posts 'QUIT' with the
// value 1 to the default process when it sees it (pressing the stop button of an open progress
// window first).
extern volatile sig_atomic_t gInterruptSignalPending;
void OnInterruptSignal(int signal);
// The start-up's first step: SIGPIPE caught by a handler that does nothing, SIGINT by
// OnInterruptSignal.
void InstallSignalHandlers();

// The slot that should receive the event (0: none).
int16_t GetEventTargetProcess(VKzEvent* event);
// The router of the event-call process and the Carbon handlers: mouse and key events go to
// their target unless it is the event-call process; what the event-call process itself hands on
// goes where it would have gone without an event-call process.
void ForwardEventToTargetProcess(VKzEvent* event);

// Appends an existing event (the queue takes a reference of its own).
void PostMessageNodeToProcess(VKzEvent* event, int16_t slot);
// Kind 40 with message = command, when = now, modifiers = value; slot 0 is the default process.
void PostCommandToProcess(int16_t slot, OSType command, int16_t value);
// Waits for the next event the mask accepts; answers whether one came.
bool BlockUntilProcessEvent(uint16_t mask, EventRecord* out);
// 257 when an event came within `ticks` (0: waits without a time-out, nested), else 0.
int16_t WaitProcessEvent(uint16_t mask, EventRecord* out, int32_t ticks);
bool WaitProcessEventNested(uint16_t mask, EventRecord* out);
// Looks at the running process's queue without taking; else yields when the slice is used and
// asks the system.
bool ProcessEventAvail(uint16_t mask, EventRecord* out);
// The current event of the running slot (null when it is not alive).
VKzEvent* GetCurrentProcessEvent();
// Removes the running process's queued mouse, key and activation events and the system's mouse
// and key events.
void FlushProcessInputEvents();

void SetEventCallProcess(int16_t slot);
int16_t GetEventCallProcess();
// Runs UpdateDefaultProcess first when asked or when no default process is set.
int16_t GetDefaultProcess(bool recompute);
bool IsRunningProcessInFront();

// The process's handling of a command message (kind 40) that its form did not take ('PREF' and
// 'QUIT' are the process loop's own); true when it handled the command. Least form until the
// tool bar change and help topics come: no command is handled.
bool HandleProcessCommand(EventRecord* event);

// Apple events, least form. No launch or Apple events arise in this program (the command line's
// structure path stands in for the open-document event); a quit event that arrives all the same
// posts the quit message.
// 'aevt'/'quit': posts 'QUIT' with the value 0 to the default process.
OSErr HandleQuitEvent();
// The body of the process the event layer starts for a high-level event: binds a record to its
// fiber, takes the event that started it, closes its record and ends (no Apple event is
// processed yet).
void AppleEventProcessMain();

void ResetProcessEvents();
bool ProcessEventsAtStart();
