// The tick and wall clocks, real or virtual. Internal to the stand-in layer.
#pragma once

#include <cstdint>

namespace kzplat::clock {

uint32_t Ticks();
// The tick count as TickCount reads it: the virtual clock moves on by one tick after 1000
// reads in a row that found it standing still.
uint32_t PollTicks();
// Local seconds since 1904 (wrapping at 32 bits).
uint32_t LocalSeconds1904();
// Nanoseconds since the clock started: the virtual one counts whole ticks, without wrapping.
uint64_t UptimeNanoseconds();
void Reset();

} // namespace kzplat::clock
