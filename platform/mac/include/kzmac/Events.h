// Event Manager: the tick clock.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// Ticks (1/60 s) since start, wrapping at 32 bits.
uint32_t TickCount(void);

} // extern "C"
