// Start states of Gestalt, the screens, the event queues and the serial ports. Internal to the
// stand-in layer.
#pragma once

#include <kzmac/Events.h>

namespace kzplat {

namespace gestalt {
void Reset();
}
namespace devices {
void Reset();
}
namespace events {
void Reset();
// Folds the posted events whose time has come into the key map, the mouse and the queue.
void Deliver();
// Brings the virtual clock to the tick (no change when it stands there or later).
void AdvanceTo(uint32_t tick);
// The time of the next posted event not yet delivered; false when none is left.
bool NextPostedTime(uint32_t* when);
// The first delivered event of the kinds in mask, optionally taken out of the queue.
bool TakeEvent(uint16_t mask, EventRecord* out, bool remove);
// Takes the first delivered mouse-down or mouse-up out of the queue (or only looks).
bool TakeMouseEvent(EventRecord* out, bool remove);
// Takes the first delivered mouse-down, mouse-up or mouse-moved event out of the queue, in
// queue order; the other events stay.
bool TakeMouseStep(EventRecord* out);
Point MouseLocation();
uint32_t KeyModifiers();
} // namespace events
namespace carbonevents {
void Reset();
}
namespace serial {
void Reset();
}

// Everything above, in one call from ResetForTest.
void ResetEventsAndSystem();

} // namespace kzplat
