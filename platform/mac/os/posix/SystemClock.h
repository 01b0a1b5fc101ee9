// The host's clocks and local time. Internal to the stand-in layer.
#pragma once

#include <cstdint>

namespace kzplat::os {

// Nanoseconds of CLOCK_MONOTONIC.
uint64_t MonotonicNanoseconds();
// Sleeps the thread for about that long.
void SleepNanoseconds(uint64_t nanoseconds);
// Seconds since 1970-01-01 00:00 UTC.
int64_t UnixSeconds();
// Offset of local time from UTC, in seconds, at the given Unix time (TZ applies).
int64_t LocalOffsetSeconds(int64_t unixSeconds);

} // namespace kzplat::os
