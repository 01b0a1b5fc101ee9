/*
 * Derives nanoseconds from ticks of a sixtieth of a second: 90 ticks give 1500000000.
 */
#include "shell/SchedulerClock.h"

#include <kzmac/Events.h>

uint64_t SchedulerUptime() {
    return static_cast<uint64_t>(TickCount()) * 1000000000ull / 60;
}

uint64_t SchedulerMilliseconds(uint64_t milliseconds) {
    return milliseconds * 1000000ull;
}
