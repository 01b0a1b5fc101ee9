// Process message queues: every scheduler slot has a first-in first-out queue of event
// references, from which its process takes events with a mask. The event phase of the
// scheduler receives and routes nothing yet; processes post messages to each other through
// these queues.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

class VKzEvent;

// Event kinds of the application's own messages.
constexpr uint16_t kActivationMessageKind = 38;
constexpr uint16_t kMouseDownLikeKind = 39;
constexpr uint16_t kCommandMessageKind = 40;
// Queues hold at most this many events before the oldest mouse and key events go.
constexpr int32_t kProcessQueueLimit = 200;

// The event-call process, the Apple-event process and the default process (slots, 0 none).
extern int16_t gEventCallProcess;
extern int16_t gAppleEventProcess;
extern int16_t gDefaultProcess;

// Waits at most `ticks` for an event and dispatches it; answers whether one was received.
// Nothing is received yet.
bool ReceiveAndDispatchEvents(int32_t ticks);

// Makes an event object and appends it to a live slot's queue.
void PostMessageToProcess(const EventRecord& record, int16_t slot);
// Appends an existing event (the queue takes a reference of its own).
void PostMessageNodeToProcess(VKzEvent* event, int16_t slot);
// Kind 40 with message = command, when = now, modifiers = value; slot 0 is the default process.
void PostCommandToProcess(int16_t slot, OSType command, int16_t value);
// The next event of the slot's queue that the mask accepts (a new reference), taken out of
// the queue or only looked at; null for an invalid or dead slot or when none.
VKzEvent* FindProcessEvent(int16_t slot, uint16_t mask, bool take);
// Waits for the next event the mask accepts; answers whether one came.
bool BlockUntilProcessEvent(uint16_t mask, EventRecord* out);
// 257 when an event came within `ticks`, else 0.
int16_t WaitProcessEvent(uint16_t mask, EventRecord* out, int32_t ticks);
// The current event of the running slot (null when it is not alive).
VKzEvent* GetCurrentProcessEvent();

void ResetProcessEvents();
