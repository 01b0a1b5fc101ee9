#include "Clock.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include "../os/posix/SystemClock.h"

namespace kzplat {

namespace {

constexpr uint32_t kTicksPerSecond = 60;

struct ClockState {
    bool virtualClock = false;
    uint32_t virtualTicks = 0;
    // Wall clock of the virtual mode: local seconds at the tick count wallTick.
    uint32_t wallSeconds = 0;
    uint32_t wallTick = 0;
    uint64_t realStartNanos = 0;
};

ClockState gClock;

uint32_t StartWallSeconds() {
    DateTimeRec start{2004, 4, 7, 16, 6, 0, 0};
    uint32_t secs = 0;
    DateToSeconds(&start, &secs);
    return secs;
}

uint64_t RealStart() {
    if (gClock.realStartNanos == 0) gClock.realStartNanos = os::MonotonicNanoseconds();
    return gClock.realStartNanos;
}

} // namespace

namespace clock {

uint32_t Ticks() {
    if (gClock.virtualClock) return gClock.virtualTicks;
    const uint64_t elapsed = os::MonotonicNanoseconds() - RealStart();
    return static_cast<uint32_t>(elapsed * kTicksPerSecond / 1000000000ull);
}

uint32_t LocalSeconds1904() {
    if (gClock.virtualClock)
        return gClock.wallSeconds + (gClock.virtualTicks - gClock.wallTick) / kTicksPerSecond;
    const int64_t unix = os::UnixSeconds();
    return static_cast<uint32_t>(unix + os::LocalOffsetSeconds(unix) +
                                 int64_t{kMacEpochToUnixEpochSeconds});
}

void Reset() {
    gClock = ClockState{};
    gClock.virtualClock = true;
    gClock.wallSeconds = StartWallSeconds();
}

} // namespace clock

void UseVirtualClock(bool on) {
    if (on == gClock.virtualClock) return;
    if (on) {
        // The virtual clock goes on from where the real one stands.
        const uint32_t ticks = clock::Ticks();
        const uint32_t wall = clock::LocalSeconds1904();
        gClock.virtualClock = true;
        gClock.virtualTicks = ticks;
        gClock.wallTick = ticks;
        gClock.wallSeconds = wall;
    } else {
        gClock.virtualClock = false;
    }
}

void AdvanceTicks(uint32_t ticks) {
    gClock.virtualTicks += ticks;
}

void SetWallClock(uint32_t localSeconds1904) {
    UseVirtualClock(true);
    gClock.wallSeconds = localSeconds1904;
    gClock.wallTick = gClock.virtualTicks;
}

} // namespace kzplat

extern "C" uint32_t TickCount(void) {
    return kzplat::clock::Ticks();
}
