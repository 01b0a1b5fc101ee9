/*
 * Converts uptime readings to one unsigned 64-bit count and caps long waits below durationForever,
 * whose cast would otherwise overflow the signed Duration.
 */
#include "shell/processes/SchedulerClock.h"

#include <kzmac/DriverServices.h>

uint64_t SchedulerUptime() {
    return UnsignedWideToUInt64(UpTime());
}

uint64_t SchedulerDeadlineAfter(uint64_t milliseconds) {
    const Duration duration = milliseconds >= static_cast<uint64_t>(durationForever)
                                  ? durationForever - 1
                                  : static_cast<Duration>(milliseconds);
    return UnsignedWideToUInt64(AddDurationToAbsolute(duration, UpTime()));
}
