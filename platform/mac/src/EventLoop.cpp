// The Carbon event loop over the Event Manager's queue: events received as event references,
// the update events of windows that need drawing, and the handlers of the event targets.
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../os/posix/SystemClock.h"
#include "Deferred.h"
#include "SystemState.h"
#include "WindowState.h"

// Handlers name a target by its address and the list owns each window or control target through a
// unique_ptr, so the address stays the same while the list grows.
struct OpaqueEventTargetRef {
    int kind;
    WindowRef window = nullptr;   // a window's own target
    ControlRef control = nullptr; // a control's own target
};

struct OpaqueEventHandlerRef {
    EventTargetRef target;
    EventHandlerUPP handler;
    std::vector<EventTypeSpec> types;
    void* userData;
};

// Lives on the stack of Dispatch for the length of one handler call, so a handler must not keep
// the reference after it returns.
struct OpaqueEventHandlerCallRef {
    EventTargetRef target;
    size_t next; // index of the next handler to try
};

namespace {

OpaqueEventTargetRef gApplicationTarget{1};
OpaqueEventTargetRef gDispatcherTarget{2};
constexpr int kWindowTarget = 3;
constexpr int kControlTarget = 4;

// One target per window, made on first request and dropped with the window (or at the reset).
std::vector<std::unique_ptr<OpaqueEventTargetRef>>& WindowTargets() {
    static std::vector<std::unique_ptr<OpaqueEventTargetRef>> targets;
    return targets;
}

// One target per control, made on first request and dropped with the control.
std::vector<std::unique_ptr<OpaqueEventTargetRef>>& ControlTargets() {
    static std::vector<std::unique_ptr<OpaqueEventTargetRef>> targets;
    return targets;
}

// Newest first; the list owns them (a handler left on a window that is never disposed of goes
// with the list at the process's end).
std::vector<std::unique_ptr<OpaqueEventHandlerRef>>& Handlers() {
    static std::vector<std::unique_ptr<OpaqueEventHandlerRef>> handlers;
    return handlers;
}

// Removes the handlers installed on the target (its window or control goes).
void DropHandlersOf(EventTargetRef target) {
    auto& all = Handlers();
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const auto& h) { return h->target == target; }),
        all.end());
}

using OwnTargets = std::vector<std::unique_ptr<OpaqueEventTargetRef>>;

// Drops the target that `owns` picks out, with its handlers (its window or control goes).
template <typename Picks> void DropTarget(OwnTargets& targets, Picks owns) {
    // An object whose target was never requested has no entry, and then there is nothing to drop.
    auto it = std::find_if(targets.begin(), targets.end(), owns);
    if (it == targets.end()) return;
    // The handlers go first: they hold the bare target pointer, and one left behind could match a
    // later target allocated at the same address.
    DropHandlersOf(it->get());
    targets.erase(it);
}

// A handler installed with an empty type list matches no event.
bool Matches(const OpaqueEventHandlerRef* h, EventRef event) {
    const uint32_t c = GetEventClass(event);
    const uint32_t k = GetEventKind(event);
    return std::any_of(h->types.begin(), h->types.end(), [&](const EventTypeSpec& t) {
        return t.eventClass == c && t.eventKind == k;
    });
}

// Tries the target's handlers from index `from` on. With handlers A, B and C of which A and C are
// on the target, A is called with next = 1; if it passes the event on, the search resumes at 1,
// skips B and calls C with next = 3.
OSStatus Dispatch(EventTargetRef target, EventRef event, size_t from) {
    auto& all = Handlers();
    for (size_t i = from; i < all.size(); ++i) {
        OpaqueEventHandlerRef* h = all[i].get();
        if (h->target != target || !Matches(h, event)) continue;
        OpaqueEventHandlerCallRef call{target, i + 1};
        const OSStatus result = h->handler(&call, event, h->userData);
        // Only eventNotHandledErr lets the search go on. Any other answer, an error as well as
        // noErr, ends it and goes back to the sender.
        if (result != eventNotHandledErr) return result;
    }
    return eventNotHandledErr;
}

// Sends an event of the class and kind, the object as its direct parameter, to the target that
// `owns` picks out: the handlers' answer; eventNotHandledErr without such a target or event.
template <typename Picks>
OSStatus SendToOwnTarget(const OwnTargets& targets, Picks owns, uint32_t eventClass, uint32_t kind,
                         EventParamType type, const void* object, ByteCount size) {
    // Looks the target up without making one: handlers can only be on a target that was requested,
    // so without it no event needs to be built.
    auto it = std::find_if(targets.begin(), targets.end(), owns);
    if (it == targets.end()) return eventNotHandledErr;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event) != noErr)
        return eventNotHandledErr;
    // `object` points at the reference itself, so what is passed is the window or control
    // reference and its size, not the structure behind it.
    SetEventParameter(event, kEventParamDirectObject, type, size, object);
    const OSStatus result = Dispatch(it->get(), event, 0);
    ReleaseEvent(event);
    return result;
}

// An event reference that carries the record (and, for mouse and key events, their classic
// parameters as well).
EventRef MakeEvent(const EventRecord& record) {
    // Records that are neither mouse button nor key events keep the classic class, with `what` as
    // the kind; an update event arrives this way.
    uint32_t eventClass = kEventClassKzClassic;
    uint32_t kind = record.what;
    if (record.what == mouseDown || record.what == mouseUp) {
        eventClass = kEventClassMouse;
        kind = record.what == mouseDown ? kEventMouseDown : kEventMouseUp;
    } else if (record.what == keyDown || record.what == autoKey || record.what == keyUp) {
        eventClass = kEventClassKeyboard;
        kind = record.what == keyDown   ? kEventRawKeyDown
               : record.what == autoKey ? kEventRawKeyRepeat
                                        : kEventRawKeyUp;
    }
    EventRef event = nullptr;
    // Ticks are sixtieths of a second and event times are seconds, so a record at tick 90 gets the
    // time 1.5.
    if (CreateEvent(nullptr, eventClass, kind, record.when / 60.0, kEventAttributeNone, &event) !=
        noErr)
        return nullptr;
    SetEventParameter(event, kEventParamKzEventRecord, typeKzEventRecord, sizeof record, &record);
    // Copied into a 32-bit variable so that the size passed agrees with typeUInt32.
    const uint32_t modifiers = record.modifiers;
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    if (eventClass == kEventClassMouse)
        SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof record.where,
                          &record.where);
    return event;
}

// The front visible window whose update is pending.
WindowRef WindowNeedingUpdate() {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && kzplat::windows::UpdatePending(w)) return w;
    return nullptr;
}

// Due events come before updates. The update record is made up on the spot and never queued, so
// the same window is reported again on each call that finds the queue empty until its update is no
// longer pending.
bool NextRecord(EventRecord* out) {
    if (kzplat::events::TakeEvent(everyEvent, out, true)) return true;
    if (WindowRef w = WindowNeedingUpdate()) {
        *out = EventRecord{};
        out->what = updateEvt;
        out->message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w));
        out->when = TickCount();
        return true;
    }
    return false;
}

} // namespace

extern "C" {

// The type list and the pull flag are not consulted: the next event of whatever class is returned,
// and a queued one is removed. The timeout is in seconds; zero looks once without waiting, and a
// negative one waits for as long as posted events remain.
OSStatus ReceiveNextEvent(ItemCount, const EventTypeSpec*, EventTimeout inTimeout, Boolean,
                          EventRef* outEvent) {
    if (!outEvent) return paramErr;
    *outEvent = nullptr;
    // Deferred work runs before the queue is looked at, so an event it posts that is already due
    // can be returned by this same call.
    kzplat::deferred::RunAll();
    namespace ev = kzplat::events;
    EventRecord record{};
    bool got = NextRecord(&record);
    if (!got && inTimeout != 0) {
        const bool forever = inTimeout < 0;
        // Rounded up to whole ticks, so a short wait does not turn into none: 0.01 seconds is 0.6
        // ticks and becomes 1. The value has no use when waiting forever.
        const uint32_t deadline =
            TickCount() + (forever ? 0 : static_cast<uint32_t>(std::ceil(inTimeout * 60.0)));
        for (;;) {
            uint32_t next = 0;
            const bool posted = ev::NextPostedTime(&next);
            if (!posted && forever) break; // nothing will ever come
            uint32_t when = forever ? next : deadline;
            // Wakes at the earlier of the two times: with the deadline at 160, an event posted for
            // 130 gives 130 and one for 200 gives 160. The signed difference keeps the order right
            // when the tick count wraps past zero.
            if (posted && !forever && static_cast<int32_t>(next - deadline) < 0) when = next;
            const uint32_t before = TickCount();
            ev::AdvanceTo(when);
            // Whatever part of the wait AdvanceTo did not cover is slept; 30 ticks are 500000000
            // nanoseconds.
            const int32_t ahead = static_cast<int32_t>(when - TickCount());
            if (ahead > 0) kzplat::os::SleepNanoseconds(uint64_t(ahead) * 1000000000ull / 60);
            // Looked at before the deadline is tested, so an event due exactly at the deadline is
            // still returned.
            if ((got = NextRecord(&record))) break;
            if (!forever && static_cast<int32_t>(deadline - TickCount()) <= 0) break;
            if (TickCount() == before && ahead <= 0) break; // nothing moves: do not spin
        }
    }
    if (!got) return eventLoopTimedOutErr;
    *outEvent = MakeEvent(record);
    return *outEvent ? noErr : memFullErr;
}

EventTargetRef GetApplicationEventTarget(void) {
    return &gApplicationTarget;
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
    if (!inWindow || !IsValidWindowPtr(inWindow)) return nullptr;
    auto& all = WindowTargets();
    // Asking again for the same window gives the same target, so handlers installed through
    // separate requests share one chain.
    for (const auto& t : all)
        if (t->window == inWindow) return t.get();
    // Callers come through a C interface, so a failed allocation is answered with null instead of
    // an exception.
    try {
        all.push_back(
            std::make_unique<OpaqueEventTargetRef>(OpaqueEventTargetRef{kWindowTarget, inWindow}));
        return all.back().get();
    } catch (...) {
        return nullptr;
    }
}

EventTargetRef GetControlEventTarget(ControlRef inControl) {
    if (!inControl || !IsValidControlHandle(inControl)) return nullptr;
    auto& all = ControlTargets();
    for (const auto& t : all)
        if (t->control == inControl) return t.get();
    try {
        all.push_back(std::make_unique<OpaqueEventTargetRef>(
            OpaqueEventTargetRef{kControlTarget, nullptr, inControl}));
        return all.back().get();
    } catch (...) {
        return nullptr;
    }
}

EventTargetRef GetEventDispatcherTarget(void) {
    return &gDispatcherTarget;
}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef) {
    // Cleared before the checks, so the caller holds null after any failure.
    if (outRef) *outRef = nullptr;
    if (!inTarget || !inHandler || (inNumTypes > 0 && !inList)) return paramErr;
    try {
        // The types are copied, so the caller's list need not outlive the call. A null list is
        // accepted when the count is zero.
        auto h = std::make_unique<OpaqueEventHandlerRef>(OpaqueEventHandlerRef{
            inTarget, inHandler, std::vector<EventTypeSpec>(inList, inList + inNumTypes),
            inUserData});
        // Taken before the move empties `h`; the handler itself stays at this address when the
        // list shifts its elements.
        EventHandlerRef made = h.get();
        // Inserting at the front is what makes Dispatch try the newest handler first.
        Handlers().insert(Handlers().begin(), std::move(h));
        if (outRef) *outRef = made;
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
    auto& all = Handlers();
    // The reference is only compared, not followed, so null or one that is not in the list gets
    // paramErr.
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const auto& h) { return h.get() == inHandlerRef; });
    if (it == all.end()) return paramErr;
    all.erase(it);
    return noErr;
}

// Meant to be called from inside a handler: it hands the event to the older handlers of the same
// target and returns their answer, or eventNotHandledErr when none is left.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
    if (!inCallRef) return paramErr;
    return Dispatch(inCallRef->target, inEvent, inCallRef->next);
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
    if (!inEvent || !inTarget) return paramErr;
    // An event sent to the dispatcher is handled by the application target's handlers.
    EventTargetRef target = inTarget == &gDispatcherTarget ? &gApplicationTarget : inTarget;
    return Dispatch(target, inEvent, 0);
}

// Drops the matching events that are already due. Those posted for a later tick stay and arrive in
// their time.
void FlushEvents(EventMask whichMask, EventMask) {
    EventRecord e;
    while (kzplat::events::TakeEvent(whichMask, &e, true)) {
    }
}

} // extern "C"

namespace kzplat::eventloop {

void Reset() {
    // Handlers go before the targets they point to. Window and control targets handed out earlier
    // are invalid after this, while the application and dispatcher targets are static and remain
    // usable.
    Handlers().clear();
    WindowTargets().clear();
    ControlTargets().clear();
}

// True when a handler took the draw event, even if it answered with an error; false when the
// control has no target or its handlers all passed.
bool SendControlDraw(ControlRef control) {
    return SendToOwnTarget(
               ControlTargets(), [&](const auto& t) { return t->control == control; },
               kEventClassControl, kEventControlDraw, typeControlRef, &control,
               sizeof control) != eventNotHandledErr;
}

void ForgetControl(ControlRef control) {
    // Only the reference's value is compared. Without this, a new control given the same reference
    // would inherit the old one's target and handlers.
    DropTarget(ControlTargets(), [&](const auto& t) { return t->control == control; });
}

// The handlers' answer is dropped, so a handler cannot veto anything through it.
void SendWindowEvent(WindowRef window, uint32_t kind) {
    SendToOwnTarget(
        WindowTargets(), [&](const auto& t) { return t->window == window; }, kEventClassWindow,
        kind, typeWindowRef, &window, sizeof window);
}

void ForgetWindow(WindowRef window) {
    DropTarget(WindowTargets(), [&](const auto& t) { return t->window == window; });
}

} // namespace kzplat::eventloop
