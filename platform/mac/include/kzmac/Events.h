// Event Manager: the tick clock, the event record and queue, the keyboard and the mouse.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

struct MacRegion;
typedef MacRegion** RgnHandle;
typedef uint16_t EventKind;
typedef uint16_t EventMask;
typedef uint16_t EventModifiers;

#pragma pack(push, 2)
struct EventRecord {
    EventKind what;
    uint32_t message;
    uint32_t when; // ticks
    Point where;   // global
    EventModifiers modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16, "EventRecord");

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = 1u << osEvt,
    everyEvent = 0xFFFF,
};

enum : EventModifiers {
    activeFlag = 0x0001,
    btnState = 0x0080, // set while the button is up
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// Key messages: the character in the low byte, the key code in the next.
enum : uint32_t {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
};
// An osEvt whose message has this in its high byte moves the mouse to its point.
enum : uint32_t {
    osEvtMessageMask = 0xFF000000,
    mouseMovedMessage = 0x000000FA,
};

// The keys held: key code k is bit (k & 7) of byte (k >> 3).
typedef uint8_t KeyMapByteArray[16];
typedef uint32_t KeyMap[4];
static_assert(sizeof(KeyMap) == 16 && sizeof(KeyMapByteArray) == 16, "KeyMap");

// Key codes of the modifier keys.
enum : uint8_t {
    kVK_Command = 55,
    kVK_Shift = 56,
    kVK_CapsLock = 57,
    kVK_Option = 58,
    kVK_Control = 59,
};

// Ticks (1/60 s) since start, wrapping at 32 bits.
uint32_t TickCount(void);
// The longest interval between two clicks of one double click, in ticks.
uint32_t GetDblTime(void);

void GetKeys(KeyMap theKeys);
Boolean Button(void);
// True while the button is down and no mouse-down or mouse-up waits in the queue.
Boolean StillDown(void);
void GetGlobalMouse(Point* globalMouse);
// The modifier keys held now (the modifier bits of the event record).
uint32_t GetCurrentKeyModifiers(void);

// The first waiting event of the kinds in mask, left in the queue; without one, a null event
// with the current mouse and modifiers and the answer false.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// As EventAvail, taking the event out of the queue.
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// As GetNextEvent, waiting up to `sleep` ticks for an event when none waits (the virtual
// clock moves on to the next posted event or by `sleep`). The mouse region is not used.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep,
                      RgnHandle mouseRgn);

} // extern "C"

constexpr uint32_t kKzDoubleClickTicks = 30;
