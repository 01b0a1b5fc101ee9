/*
 * Keeps the classic event queue and the keyboard, button and mouse state that goes with it. A
 * posted event waits until the tick count reaches its time; Deliver then applies it to the state
 * and moves it to the queue, from which the event calls take it. Calls that read the state deliver
 * first, so their answers match the current tick. Deferred work is held here too and runs at the
 * start of EventAvail, GetNextEvent and WaitNextEvent. All of this is shared global state used
 * without a lock.
 */
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>
#include <vector>

#include "../os/posix/SystemClock.h"
#include "Deferred.h"
#include "SystemState.h"

namespace kzplat {

namespace {

constexpr uint32_t kMouseMovedMessage = 0xFA;

// The keys, button and mouse position follow the events delivered so far, whether or not anyone
// has taken them from the queue.
struct EventState {
    std::deque<EventRecord> posted; // not yet due
    std::deque<EventRecord> queue;  // due, waiting to be taken
    KeyMapByteArray keys{};
    bool buttonDown = false;
    Point mouse{0, 0};
};

EventState gEvents;
// Made by the first Queue and never freed, so work can be queued before this file's static objects
// are made or after they are gone.
std::deque<std::function<void()>>* gDeferred = nullptr;

void SetKey(uint8_t code, bool down) {
    // One bit per key, eight keys to a byte: code 55 is bit 7 of byte 6.
    const uint8_t bit = static_cast<uint8_t>(1u << (code & 7));
    if (down)
        gEvents.keys[code >> 3] |= bit;
    else
        gEvents.keys[code >> 3] &= static_cast<uint8_t>(~bit);
}

bool KeyHeld(uint8_t code) {
    return (gEvents.keys[code >> 3] >> (code & 7)) & 1;
}

// An event's modifiers tell which modifier keys were held when it happened.
void ApplyModifiers(EventModifiers mods) {
    SetKey(kVK_Command, mods & cmdKey);
    SetKey(kVK_Shift, mods & shiftKey);
    SetKey(kVK_CapsLock, mods & alphaLock);
    SetKey(kVK_Option, mods & optionKey);
    SetKey(kVK_Control, mods & controlKey);
}

void Apply(const EventRecord& e) {
    switch (e.what) {
    case mouseDown:
    case mouseUp:
        gEvents.buttonDown = e.what == mouseDown;
        gEvents.mouse = e.where;
        break;
    case keyDown:
    case autoKey:
    case keyUp:
        SetKey(static_cast<uint8_t>((e.message & keyCodeMask) >> 8), e.what != keyUp);
        break;
    case osEvt:
        if ((e.message >> 24) == kMouseMovedMessage) gEvents.mouse = e.where;
        break;
    default:
        break;
    }
    // Applied last, so the modifiers field wins over the key code: a keyDown of the Shift key
    // whose modifiers lack shiftKey leaves Shift up.
    ApplyModifiers(e.modifiers);
}

// Kinds up to 15 each have the mask bit of their number, so keyDown, kind 3, is tested by bit 3.
// The high-level kind is too large for that and has a bit of its own.
bool Matches(EventMask mask, EventKind kind) {
    if (mask == everyEvent) return true;
    if (kind <= 15) return (mask >> kind) & 1;
    return kind == kHighLevelEvent && (mask & highLevelEventMask);
}

void NullEvent(EventRecord* out) {
    *out = EventRecord{};
    out->what = nullEvent;
    out->when = TickCount();
    out->where = gEvents.mouse;
    // btnState has the inverse sense: it is set while the button is up.
    out->modifiers =
        static_cast<EventModifiers>(events::KeyModifiers() | (gEvents.buttonDown ? 0 : btnState));
}

} // namespace

namespace deferred {

// False means that memory ran out and the work will not run, so the caller must deal with it.
bool Queue(std::function<void()> work) noexcept {
    try {
        if (!gDeferred) gDeferred = new std::deque<std::function<void()>>();
        gDeferred->push_back(std::move(work));
        return true;
    } catch (...) {
        return false;
    }
}

void RunAll() {
    if (!gDeferred || gDeferred->empty()) return;
    std::deque<std::function<void()>> due;
    // The list is emptied before anything runs. Work queued by running work goes to the new list
    // and waits for the next RunAll, so work that queues itself again cannot loop here or disturb
    // the iteration.
    due.swap(*gDeferred);
    for (auto& work : due)
        work();
}

size_t Pending() {
    return gDeferred ? gDeferred->size() : 0;
}

void Reset() {
    if (gDeferred) gDeferred->clear();
}

} // namespace deferred

namespace events {

void Reset() {
    gEvents = EventState{};
    deferred::Reset();
}

void Deliver() {
    const uint32_t now = TickCount();
    // In posting order: a later event never overtakes an earlier one.
    while (!gEvents.posted.empty() &&
           static_cast<int32_t>(now - gEvents.posted.front().when) >= 0) {
        // Only the front is examined, so an event can be held back by the one before it: posted
        // for ticks 100 and then 50, both arrive at 100.
        const EventRecord e = gEvents.posted.front();
        gEvents.posted.pop_front();
        Apply(e);
        // A posted null event changes the modifier keys through Apply but is not handed to anyone.
        if (e.what != nullEvent) gEvents.queue.push_back(e);
    }
}

void AdvanceTo(uint32_t tick) {
    // The signed difference makes a tick already past a no-op, also across a wrap of the count.
    const int32_t ahead = static_cast<int32_t>(tick - TickCount());
    if (ahead > 0) AdvanceTicks(static_cast<uint32_t>(ahead));
}

// Gives the front event's time, not the smallest one, because Deliver cannot get past the front.
bool NextPostedTime(uint32_t* when) {
    if (gEvents.posted.empty()) return false;
    *when = gEvents.posted.front().when;
    return true;
}

// Finds the oldest due event that fits the mask and leaves the others in place. `out` is written
// only when one is found.
bool TakeEvent(uint16_t mask, EventRecord* out, bool remove) {
    Deliver();
    for (auto it = gEvents.queue.begin(); it != gEvents.queue.end(); ++it) {
        if (!Matches(mask, it->what)) continue;
        *out = *it;
        if (remove) gEvents.queue.erase(it);
        return true;
    }
    return false;
}

bool TakeMouseEvent(EventRecord* out, bool remove) {
    return TakeEvent(mDownMask | mUpMask, out, remove);
}

bool TakeMouseStep(EventRecord* out) {
    Deliver();
    for (auto it = gEvents.queue.begin(); it != gEvents.queue.end(); ++it) {
        // Mouse moves share the osEvt kind with other events; the top byte of the message tells
        // them apart, and the others stay queued.
        const bool moved = it->what == osEvt && (it->message >> 24) == kMouseMovedMessage;
        if (it->what != mouseDown && it->what != mouseUp && !moved) continue;
        *out = *it;
        gEvents.queue.erase(it);
        return true;
    }
    return false;
}

Point MouseLocation() {
    Deliver();
    return gEvents.mouse;
}

uint32_t KeyModifiers() {
    Deliver();
    uint32_t mods = 0;
    if (KeyHeld(kVK_Command)) mods |= cmdKey;
    if (KeyHeld(kVK_Shift)) mods |= shiftKey;
    if (KeyHeld(kVK_CapsLock)) mods |= alphaLock;
    if (KeyHeld(kVK_Option)) mods |= optionKey;
    if (KeyHeld(kVK_Control)) mods |= controlKey;
    return mods;
}

} // namespace events

// Work that RunAll has already taken to run is no longer counted.
size_t PendingCompletions() {
    return deferred::Pending();
}

// `when` is an absolute tick, and a time already past makes the event due at the next delivery.
// Nothing is sorted.
void PostEvent(const EventRecord& event) {
    gEvents.posted.push_back(event);
}

} // namespace kzplat

extern "C" {

uint32_t GetDblTime(void) {
    return kKzDoubleClickTicks;
}

void GetKeys(KeyMap theKeys) {
    if (!theKeys) return;
    kzplat::events::Deliver();
    std::memcpy(theKeys, kzplat::gEvents.keys, sizeof(KeyMapByteArray));
}

Boolean Button(void) {
    kzplat::events::Deliver();
    return kzplat::gEvents.buttonDown;
}

Boolean StillDown(void) {
    EventRecord pending;
    // A mouse event still waiting means the press in question is over, even if the button is down
    // again. The peek also delivers, so the state read next is current.
    if (kzplat::events::TakeMouseEvent(&pending, false)) return false;
    return kzplat::gEvents.buttonDown;
}

void GetGlobalMouse(Point* globalMouse) {
    if (globalMouse) *globalMouse = kzplat::events::MouseLocation();
}

uint32_t GetCurrentKeyModifiers(void) {
    return kzplat::events::KeyModifiers();
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
    // Runs even when no record is passed.
    kzplat::deferred::RunAll();
    if (!theEvent) return false;
    if (kzplat::events::TakeEvent(eventMask, theEvent, false)) return true;
    kzplat::NullEvent(theEvent);
    return false;
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
    kzplat::deferred::RunAll();
    if (!theEvent) return false;
    if (kzplat::events::TakeEvent(eventMask, theEvent, true)) return true;
    kzplat::NullEvent(theEvent);
    return false;
}

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep, RgnHandle) {
    kzplat::deferred::RunAll();
    if (!theEvent) return false;
    namespace ev = kzplat::events;
    if (ev::TakeEvent(eventMask, theEvent, true)) return true;
    // Waits up to `sleep` ticks for a posted event: the virtual clock jumps, the real one
    // sleeps.
    const uint32_t deadline = TickCount() + sleep;
    // With a sleep of zero the loop is not entered and a null event is returned at once.
    while (static_cast<int32_t>(deadline - TickCount()) > 0) {
        uint32_t when = deadline, next = 0;
        if (ev::NextPostedTime(&next) && static_cast<int32_t>(next - deadline) < 0) when = next;
        const uint32_t before = TickCount();
        ev::AdvanceTo(when);
        const int32_t ahead = static_cast<int32_t>(when - TickCount());
        if (ahead > 0) kzplat::os::SleepNanoseconds(uint64_t(ahead) * 1000000000ull / 60);
        // An event the mask does not accept stays queued, and the wait goes on towards the
        // deadline.
        if (ev::TakeEvent(eventMask, theEvent, true)) return true;
        if (TickCount() == before && ahead <= 0) break; // nothing moves: do not spin
    }
    kzplat::NullEvent(theEvent);
    return false;
}

} // extern "C"

namespace kzplat {

namespace eventloop {
void Reset();
}

void ResetEventsAndSystem() {
    eventloop::Reset();
    gestalt::Reset();
    devices::Reset();
    events::Reset();
    carbonevents::Reset();
    serial::Reset();
}

} // namespace kzplat
