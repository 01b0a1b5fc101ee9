/*
 * Keeps Carbon events in a registry keyed by their references, converts them to classic event
 * records and tracks the mouse. An event's life runs from CreateEvent through retains and releases
 * to the release that drops its count to zero, or to Reset. Its details are typed byte parameters,
 * one per name, which ConvertEventRefToEventRecord reads to fill a record. Mouse tracking does not
 * use the registry: it works on the queue and clock of kzplat::events and reports in port
 * coordinates.
 */
#include <kzmac/CarbonEvents.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "SystemState.h"

namespace kzplat {

namespace {

constexpr double kTicksPerSecond = 60.0;

struct Parameter {
    EventParamName name;
    EventParamType type;
    std::vector<uint8_t> bytes;
};

// The time is in seconds, while classic records count ticks. An entry's count is at least 1 for as
// long as it stays in the registry.
struct EventData {
    uint32_t eventClass;
    uint32_t kind;
    EventTime when;
    int32_t retainCount;
    std::vector<Parameter> params;
};

// An event reference is the address of a small arena block, so it fits 32 bits; its data
// lives in this registry, which also refuses stale and forged references.
std::unordered_map<const void*, EventData>& Registry() {
    static std::unordered_map<const void*, EventData> live;
    return live;
}

// The pointer stays good while other events are added, but not past the erasure of this one.
EventData* Live(EventRef ref) {
    if (!ref) return nullptr;
    auto it = Registry().find(ref);
    return it == Registry().end() ? nullptr : &it->second;
}

const Parameter* FindParam(const EventData& e, EventParamName name) {
    for (const auto& p : e.params)
        if (p.name == name) return &p;
    return nullptr;
}

// Succeeds only on the exact type and size. Otherwise out keeps its value, so callers can preset a
// default and ignore the result.
template <typename T>
bool ReadParam(const EventData& e, EventParamName name, EventParamType type, T* out) {
    const Parameter* p = FindParam(e, name);
    if (!p || p->type != type || p->bytes.size() != sizeof(T)) return false;
    std::memcpy(out, p->bytes.data(), sizeof(T));
    return true;
}

uint32_t ToTicks(EventTime seconds) {
    // Rounding undoes the division in CreateEvent: tick 100 is stored as about 1.6667 s, and plain
    // truncation might give back 99.
    return static_cast<uint32_t>(static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)));
}

} // namespace

namespace carbonevents {

// Ends all events whatever their retain counts. The blocks are freed first, since the keys are
// what records their addresses.
void Reset() {
    for (auto& [block, data] : Registry())
        KzLowFree(const_cast<void*>(block));
    Registry().clear();
}

} // namespace carbonevents

} // namespace kzplat

extern "C" {

OSStatus CreateEvent(CFAllocatorRef, uint32_t inClassID, uint32_t inKind, EventTime inWhen,
                     EventAttributes, EventRef* outEvent) {
    if (!outEvent) return paramErr;
    *outEvent = nullptr;
    // The single byte is never read or written; it just reserves a unique address to serve as the
    // reference.
    void* block = KzLowAlloc(1);
    if (!block) return memFullErr;
    try {
        // A time of 0 means now: at tick 90 the event gets 1.5 s.
        const EventTime when = inWhen != 0 ? inWhen : TickCount() / kzplat::kTicksPerSecond;
        kzplat::Registry().emplace(block, kzplat::EventData{inClassID, inKind, when, 1, {}});
    } catch (...) {
        KzLowFree(block);
        return memFullErr;
    }
    *outEvent = static_cast<EventRef>(block);
    return noErr;
}

EventRef RetainEvent(EventRef inEvent) {
    if (auto* e = kzplat::Live(inEvent)) ++e->retainCount;
    return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
    auto* e = kzplat::Live(inEvent);
    if (!e || --e->retainCount > 0) return;
    // The entry must go along with its block. If it stayed, the arena could hand out the same
    // address again, and emplace would keep the old event instead of storing the new one.
    kzplat::Registry().erase(inEvent);
    KzLowFree(inEvent);
}

ItemCount GetEventRetainCount(EventRef inEvent) {
    const auto* e = kzplat::Live(inEvent);
    return e ? static_cast<ItemCount>(e->retainCount) : 0;
}

uint32_t GetEventClass(EventRef inEvent) {
    const auto* e = kzplat::Live(inEvent);
    return e ? e->eventClass : 0;
}

uint32_t GetEventKind(EventRef inEvent) {
    const auto* e = kzplat::Live(inEvent);
    return e ? e->kind : 0;
}

EventTime GetEventTime(EventRef inEvent) {
    const auto* e = kzplat::Live(inEvent);
    return e ? e->when : 0;
}

// Copies the bytes as they are, so an event reference stored as a parameter is not retained. The
// copy is made before the old value is touched, so a memory failure leaves that value and its type
// intact.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inDataPtr) {
    auto* e = kzplat::Live(inEvent);
    if (!e || (inSize > 0 && !inDataPtr)) return paramErr;
    try {
        const auto* bytes = static_cast<const uint8_t*>(inDataPtr);
        std::vector<uint8_t> data(bytes, bytes + inSize);
        for (auto& p : e->params) {
            if (p.name == inName) {
                p.type = inType;
                p.bytes = std::move(data);
                return noErr;
            }
        }
        e->params.push_back({inName, inType, std::move(data)});
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData) {
    const auto* e = kzplat::Live(inEvent);
    if (!e) return paramErr;
    const kzplat::Parameter* p = kzplat::FindParam(*e, inName);
    if (!p) return eventParameterNotFoundErr;
    // No coercions: the stored type or any type.
    if (inDesiredType != typeWildCard && inDesiredType != p->type) return paramErr;
    if (outActualType) *outActualType = p->type;
    // Reports the full stored size even when the buffer is smaller. For 8 stored bytes and a
    // buffer of 4, 4 are copied, the size says 8 and the result is noErr; a null outData just asks
    // for the size.
    if (outActualSize) *outActualSize = p->bytes.size();
    if (outData && inBufferSize > 0)
        std::memcpy(outData, p->bytes.data(), std::min<size_t>(inBufferSize, p->bytes.size()));
    return noErr;
}

// A stored complete record wins over one built from parameters. The output is cleared first, so a
// false result leaves an empty record.
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent) {
    if (!outEvent) return false;
    *outEvent = EventRecord{};
    const auto* e = kzplat::Live(inEvent);
    if (!e) return false;
    if (kzplat::ReadParam(*e, kEventParamKzEventRecord, typeKzEventRecord, outEvent)) return true;
    if (e->eventClass == kEventClassTextInput) {
        // A Unicode-for-key event converts through the raw keyboard event it stands for.
        EventRef raw = nullptr;
        // A stale raw reference has class 0 and is refused here. Requiring the keyboard class also
        // limits the recursion to one step.
        if (e->kind != kEventTextInputUnicodeForKeyEvent ||
            !kzplat::ReadParam(*e, kEventParamTextInputSendKeyboardEvent, typeEventRef, &raw) ||
            GetEventClass(raw) != kEventClassKeyboard)
            return false;
        return ConvertEventRefToEventRecord(raw, outEvent);
    }
    // Stays nullEvent for kinds without a counterpart below, such as mouse moves, and these do not
    // convert.
    EventKind what = nullEvent;
    if (e->eventClass == kEventClassMouse) {
        if (e->kind == kEventMouseDown) what = mouseDown;
        if (e->kind == kEventMouseUp) what = mouseUp;
    } else if (e->eventClass == kEventClassKeyboard) {
        if (e->kind == kEventRawKeyDown) what = keyDown;
        if (e->kind == kEventRawKeyRepeat) what = autoKey;
        if (e->kind == kEventRawKeyUp) what = keyUp;
    }
    if (what == nullEvent) return false;
    EventRecord rec{};
    rec.what = what;
    rec.when = kzplat::ToTicks(e->when);
    uint32_t mods = 0;
    kzplat::ReadParam(*e, kEventParamKeyModifiers, typeUInt32, &mods);
    rec.modifiers = static_cast<EventModifiers>(mods);
    if (e->eventClass == kEventClassMouse) {
        kzplat::ReadParam(*e, kEventParamMouseLocation, typeQDPoint, &rec.where);
    } else {
        char ch = 0;
        uint32_t code = 0;
        kzplat::ReadParam(*e, kEventParamKeyMacCharCodes, typeChar, &ch);
        kzplat::ReadParam(*e, kEventParamKeyCode, typeUInt32, &code);
        // The character takes the low byte and the key code the next: 0x0D with code 0x24 gives
        // 0x240D. The unsigned cast keeps characters from 0x80 up from spreading their sign over
        // the higher bits.
        rec.message = static_cast<uint8_t>(ch) | ((code & 0xFF) << 8);
        rec.where = kzplat::events::MouseLocation();
    }
    *outEvent = rec;
    return true;
}

// Answers with the first mouse event already queued, then with posted ones due within the
// time-out, and last with the time-out itself.
OSStatus TrackMouseLocationWithOptions(GrafPtr inPort, OptionBits inOptions, EventTimeout inTimeout,
                                       Point* outPt, uint32_t* outModifiers,
                                       MouseTrackingResult* outResult) {
    if (inPort && !IsValidPort(inPort)) return paramErr;
    // A null port stands for the current one; if there is none either, the point stays global.
    if (!inPort) GetPort(&inPort);
    namespace ev = kzplat::events;
    const bool keepMouseUp = inOptions & kTrackMouseLocationOptionDontConsumeMouseUp;
    auto answer = [&](Point pt, uint32_t mods, MouseTrackingResult result) {
        if (inPort) {
            // GlobalToLocal works in the current port, so the wanted port is set for the call and
            // the caller's is put back.
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPort(inPort);
            GlobalToLocal(&pt);
            SetPort(saved);
        }
        if (outPt) *outPt = pt;
        if (outModifiers) *outModifiers = mods;
        if (outResult) *outResult = result;
        return noErr;
    };
    auto fromEvent = [&](const EventRecord& e) {
        EventRecord taken;
        const bool up = e.what == mouseUp;
        // The event was only peeked at so far. It is taken off the queue here, except for a
        // mouse-up that the caller asked to keep.
        if (!up || !keepMouseUp) ev::TakeMouseEvent(&taken, true);
        return answer(e.where, e.modifiers & ~static_cast<uint32_t>(btnState),
                      up ? kMouseTrackingMouseUp : kMouseTrackingMouseDown);
    };
    EventRecord pending;
    if (ev::TakeMouseEvent(&pending, false)) return fromEvent(pending);

    const bool forever = inTimeout < 0;
    const uint32_t start = TickCount();
    // Rounds up, so a short positive time-out still waits: 0.01 s is 0.6 ticks and becomes 1.
    const uint32_t deadline =
        forever ? start : start + static_cast<uint32_t>(std::ceil(inTimeout * 60.0));
    // Posted events that come due within the time-out are waited for, in order.
    uint32_t when = 0;
    // The signed difference holds when the tick count wraps: a deadline of 5 and a time of
    // 0xFFFFFFFE differ by 7, so the event is still in time.
    while (ev::NextPostedTime(&when) && (forever || static_cast<int32_t>(deadline - when) >= 0)) {
        ev::AdvanceTo(when);
        if (static_cast<int32_t>(TickCount() - when) < 0) break; // a real clock does not jump
        if (ev::TakeMouseEvent(&pending, false)) return fromEvent(pending);
    }
    if (forever) // nothing more will come: the button counts as released
        return answer(ev::MouseLocation(), ev::KeyModifiers(), kMouseTrackingMouseUp);
    // The clock moves first, so that location and modifiers are read as of the deadline.
    ev::AdvanceTo(deadline);
    return answer(ev::MouseLocation(), ev::KeyModifiers(), kMouseTrackingTimedOut);
}

} // extern "C"
