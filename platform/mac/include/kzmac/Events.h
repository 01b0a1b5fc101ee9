// Event Manager: the tick clock.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// Ticks (1/60 s) since start, wrapping at 32 bits.
uint32_t TickCount(void);

// Event codes of EventRecord.what.
enum : uint16_t {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
};

// The character in bits 0-7 of a key event's message, the key code in bits 8-15.
enum : uint32_t {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
};

#pragma pack(push, 2)
struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    Point where;
    uint16_t modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16, "EventRecord size");

} // extern "C"
