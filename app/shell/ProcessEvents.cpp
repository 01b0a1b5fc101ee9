/*
 * Keeps a queue of events for each scheduler slot and lets the slot's process wait on it. The
 * posting calls end in Enqueue, which drops some events, cancels others and trims a long queue.
 * WaitProcessEvent is the way in for a waiting process: it looks in the queue first and, if
 * nothing fits, blocks by switching to the scheduler. The event received is parked in the slot's
 * currentEvent, whose reference lasts until the next wait replaces it.
 */
#include "shell/ProcessEvents.h"

#include <kzmac/MacWindows.h>

#include "shell/Scheduler.h"
#include "toolbox/system/VKzEvent.h"

int16_t gEventCallProcess = 0;
int16_t gAppleEventProcess = 0;
int16_t gDefaultProcess = 0;

namespace {

constexpr uint16_t kAutoKeyCheckMask = 5;

// For these kinds the message field carries a window reference, which FindProcessEvent checks
// before it hands the event out.
bool ConcernsWindow(uint16_t kind) {
    return kind == updateEvt || kind == activateEvt || kind == kActivationMessageKind;
}

bool IsInputKind(uint16_t kind) {
    return kind == mouseDown || kind == mouseUp || kind == keyDown || kind == autoKey ||
           kind == kActivationMessageKind;
}

// Appends e to the queue by the queueing rules.
void Enqueue(VKzEventQueue* queue, VKzEvent* e) {
    const EventRecord& r = e->GetEventRecord();
    if (r.what == updateEvt) return; // updates are collected per window, not queued
    if (r.what == autoKey) {
        VKzEventIterator it(queue, kAutoKeyCheckMask);
        if (it.GetCurrent()) return;
    }
    // An activation change cancels a queued one of the same kind and message whose active flag is
    // opposite. With "activate W" still waiting, "deactivate W" removes it and is not queued
    // itself, so the process sees neither.
    if (r.what == activateEvt || r.what == kActivationMessageKind) {
        VKzEvent* previous = nullptr;
        // RemoveAfter needs the predecessor, so previous trails one step behind; it is null when q
        // is the head.
        for (VKzEvent* q = queue->GetHead(); q; previous = q, q = q->GetNext()) {
            const EventRecord& qr = q->GetEventRecord();
            if (qr.what == r.what && qr.message == r.message &&
                ((qr.modifiers ^ r.modifiers) & activeFlag)) {
                queue->RemoveAfter(q, previous); // the two cancel out
                return;
            }
        }
    }
    queue->Append(e);
    // The check follows the append: the 201st event pushes out the input event nearest the head,
    // which may be the new one itself. If the queue holds no input kind, nothing is removed and it
    // stays over the limit.
    if (queue->GetCount() > kProcessQueueLimit) {
        VKzEvent* previous = nullptr;
        for (VKzEvent* q = queue->GetHead(); q; previous = q, q = q->GetNext()) {
            if (IsInputKind(q->GetEventRecord().what)) {
                queue->RemoveAfter(q, previous);
                break;
            }
        }
    }
}

} // namespace

bool ReceiveAndDispatchEvents(int32_t) {
    return false;
}

void PostMessageNodeToProcess(VKzEvent* event, int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!event || !s || !s->alive || !s->eventQueue) return;
    // The slot counts as having had an event even when Enqueue then drops it.
    s->eventIdleMark = 0;
    s->lastEventTick = TickCount();
    Enqueue(s->eventQueue, event);
}

void PostMessageToProcess(const EventRecord& record, int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s || !s->alive) return;
    VKzEvent* e = new VKzEvent(record);
    if (!e) return;
    PostMessageNodeToProcess(e, slot);
    // A queued event lives on through the queue's own reference; one that Enqueue dropped ends
    // here.
    e->Release();
}

void PostCommandToProcess(int16_t slot, OSType command, int16_t value) {
    EventRecord r{};
    r.what = kCommandMessageKind;
    r.message = command;
    r.when = TickCount();
    r.modifiers = static_cast<EventModifiers>(value);
    PostMessageToProcess(r, slot == 0 ? gDefaultProcess : slot);
}

VKzEvent* FindProcessEvent(int16_t slot, uint16_t mask, bool take) {
    // Each pass takes one event out, so the loop ends when no match is left. Only taking discards
    // events of vanished windows; a mere look can return one.
    for (;;) {
        SchedulerSlot* s = GetSchedulerSlot(slot);
        if (!s || !s->alive || !s->eventQueue) return nullptr;
        VKzEventIterator it(s->eventQueue, mask);
        VKzEvent* e = it.GetCurrent();
        if (!e) return nullptr;
        if (!take) {
            e->Retain();
            return e;
        }
        e = it.Remove();
        const EventRecord& r = e->GetEventRecord();
        if (ConcernsWindow(r.what) &&
            !IsValidWindowPtr(reinterpret_cast<WindowRef>(static_cast<uintptr_t>(r.message)))) {
            e->Release(); // its window is gone
            continue;
        }
        s->lastWasUpdate = r.what == updateEvt ? 1 : 0;
        return e;
    }
}

bool BlockUntilProcessEvent(uint16_t mask, EventRecord* out) {
    const int16_t running = GetCurrentProcessSlot();
    SchedulerSlot* s = GetSchedulerSlot(running);
    if (!s) {
        if (out) *out = EventRecord{};
        return false;
    }
    // The previous event is let go before the switch, so whatever stands in currentEvent
    // afterwards arrived during this wait. The mask and the waiting flag must be set by then too.
    VKzEvent::Release(s->currentEvent);
    s->currentEvent = nullptr;
    s->waitingForEvent = 1;
    s->eventMask = mask;
    SwitchToScheduler();
    // Other processes ran in between, so the slot is looked up anew; without a slot or an event
    // the answer is a null event and false.
    s = GetSchedulerSlot(running);
    EventRecord r{};
    if (s && s->currentEvent) r = s->currentEvent->GetEventRecord();
    if (out) *out = r;
    return r.what != nullEvent;
}

int16_t WaitProcessEvent(uint16_t mask, EventRecord* out, int32_t ticks) {
    const int16_t running = GetCurrentProcessSlot();
    EventRecord r{};
    bool got = false;
    // Outside any process there is no queue to read, so the event comes straight from the system.
    if (running == 0) {
        got = GetNextEvent(mask, &r);
    } else if (ticks != 0) {
        YieldIfSliceUsed();
        if (VKzEvent* e = FindProcessEvent(running, mask, true)) {
            SchedulerSlot* s = GetSchedulerSlot(running);
            VKzEvent::Release(s->currentEvent);
            s->currentEvent = e;
            r = e->GetEventRecord();
            got = true;
        } else {
            SetProcessDelay(running, static_cast<uint32_t>(ticks));
            got = BlockUntilProcessEvent(mask, &r);
        }
    } else {
        ++gNestedEventWaits;
        // 0xFFFE leaves out only bit 0, the null event; widening it to 0xFFFF admits that as well.
        // A null event still counts as none, since BlockUntilProcessEvent answers false for it.
        got = BlockUntilProcessEvent(mask == 0xFFFE ? 0xFFFF : mask, &r);
        --gNestedEventWaits;
    }
    // An event that Dispatch handles is reported to the caller as none, with an empty record. Slot
    // 0 and the event-call process get theirs undispatched.
    if (got && running != 0 && running != gEventCallProcess) {
        SchedulerSlot* s = GetSchedulerSlot(running);
        if (s && s->currentEvent && s->currentEvent->Dispatch(running)) got = false;
    }
    if (!got) {
        if (SchedulerSlot* s = GetSchedulerSlot(running)) s->inUpdateHandler = 0;
        r = EventRecord{};
    }
    if (out) *out = r;
    return got ? 257 : 0;
}

// The reference is borrowed: the next wait of this process releases it, so a caller that keeps the
// event longer must retain it.
VKzEvent* GetCurrentProcessEvent() {
    SchedulerSlot* s = GetSchedulerSlot(GetCurrentProcessSlot());
    return s && s->alive ? s->currentEvent : nullptr;
}

void ResetProcessEvents() {
    gEventCallProcess = 0;
    gAppleEventProcess = 0;
    gDefaultProcess = 0;
}
