// The uptime clock and its arithmetic.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// Time since the clock started. Under the virtual clock it moves with the ticks only
// (1/60 s each, exactly 16,666,666 or 16,666,667 ns) and does not wrap.
AbsoluteTime UpTime(void);

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime);
AbsoluteTime NanosecondsToAbsolute(Nanoseconds nanoseconds);
// Microseconds (negative) while they fit 31 bits, else milliseconds, else durationForever;
// the remainder is dropped.
Duration AbsoluteToDuration(AbsoluteTime absoluteTime);
AbsoluteTime DurationToAbsolute(Duration duration);
// absoluteTime plus the duration (a negative duration counts microseconds, not backwards).
AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime absoluteTime);

} // extern "C"

inline uint64_t UnsignedWideToUInt64(UnsignedWide value) {
    return (uint64_t{value.hi} << 32) | value.lo;
}
inline UnsignedWide UInt64ToUnsignedWide(uint64_t value) {
    return UnsignedWide{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}
