#include "Clock.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/DriverServices.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include "../os/posix/SystemClock.h"

namespace kzplat {

namespace {

constexpr uint32_t kTicksPerSecond = 60;
// Reads of the virtual tick count in a row while it stands still; the next read finds it one
// tick on, so that a loop that waits for the count to move ends.
constexpr uint32_t kPollsPerIdleTick = 1000;

struct ClockState {
    bool virtualClock = false;
    uint64_t virtualTicks = 0; // no wrap: the uptime follows it
    // Wall clock of the virtual mode: local seconds at the tick count wallTick.
    uint32_t wallSeconds = 0;
    uint64_t wallTick = 0;
    uint64_t realStartNanos = 0;
    // The tick count the polls below saw, and how many reads found it so.
    uint64_t polledTick = 0;
    uint32_t polls = 0;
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

// Real nanoseconds since the start (the start is taken first, so the first call answers 0).
uint64_t RealElapsed() {
    const uint64_t start = RealStart();
    return os::MonotonicNanoseconds() - start;
}

} // namespace

namespace clock {

uint32_t Ticks() {
    if (gClock.virtualClock) return static_cast<uint32_t>(gClock.virtualTicks);
    const uint64_t elapsed = RealElapsed();
    return static_cast<uint32_t>(elapsed * kTicksPerSecond / 1000000000ull);
}

uint32_t PollTicks() {
    if (!gClock.virtualClock) return Ticks();
    if (gClock.virtualTicks != gClock.polledTick) {
        gClock.polledTick = gClock.virtualTicks;
        gClock.polls = 0;
    }
    if (gClock.polls >= kPollsPerIdleTick) {
        gClock.polledTick = ++gClock.virtualTicks;
        gClock.polls = 0;
    }
    ++gClock.polls;
    return static_cast<uint32_t>(gClock.virtualTicks);
}

uint32_t LocalSeconds1904() {
    if (gClock.virtualClock)
        return gClock.wallSeconds +
               static_cast<uint32_t>((gClock.virtualTicks - gClock.wallTick) / kTicksPerSecond);
    const int64_t unix = os::UnixSeconds();
    return static_cast<uint32_t>(unix + os::LocalOffsetSeconds(unix) +
                                 int64_t{kMacEpochToUnixEpochSeconds});
}

uint64_t UptimeNanoseconds() {
    if (gClock.virtualClock) return gClock.virtualTicks * 1000000000ull / kTicksPerSecond;
    return RealElapsed();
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
        const uint64_t ticks = RealElapsed() * kTicksPerSecond / 1000000000ull;
        const uint32_t wall = clock::LocalSeconds1904();
        gClock.virtualClock = true;
        gClock.virtualTicks = ticks;
        gClock.wallTick = ticks;
        gClock.wallSeconds = wall;
        gClock.polledTick = ticks;
        gClock.polls = 0;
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
    return kzplat::clock::PollTicks();
}

namespace {

uint64_t DurationNanoseconds(Duration duration) {
    if (duration >= 0) return uint64_t(duration) * 1000000ull;
    return (0ull - uint64_t(int64_t{duration})) * 1000ull; // -2^31 µs too
}

} // namespace

extern "C" {

AbsoluteTime UpTime(void) {
    return UInt64ToUnsignedWide(kzplat::clock::UptimeNanoseconds());
}

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime) {
    return absoluteTime;
}

AbsoluteTime NanosecondsToAbsolute(Nanoseconds nanoseconds) {
    return nanoseconds;
}

Duration AbsoluteToDuration(AbsoluteTime absoluteTime) {
    const uint64_t ns = UnsignedWideToUInt64(absoluteTime);
    const uint64_t us = ns / 1000;
    if (us <= 0x7FFFFFFFull) return -static_cast<Duration>(us);
    const uint64_t ms = ns / 1000000;
    if (ms < 0x7FFFFFFFull) return static_cast<Duration>(ms);
    return durationForever;
}

AbsoluteTime DurationToAbsolute(Duration duration) {
    return UInt64ToUnsignedWide(DurationNanoseconds(duration));
}

AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime absoluteTime) {
    return UInt64ToUnsignedWide(UnsignedWideToUInt64(absoluteTime) + DurationNanoseconds(duration));
}

OSStatus ConvertUTCToLocalTime(uint32_t utcSeconds, uint32_t* localSeconds) {
    if (!localSeconds) return paramErr;
    const int64_t unix = int64_t(utcSeconds) - int64_t{kMacEpochToUnixEpochSeconds};
    *localSeconds =
        static_cast<uint32_t>(int64_t(utcSeconds) + kzplat::os::LocalOffsetSeconds(unix));
    return noErr;
}

OSStatus ConvertLocalTimeToUTC(uint32_t localSeconds, uint32_t* utcSeconds) {
    if (!utcSeconds) return paramErr;
    // The offset read at the local time taken as UTC, then again at the moment it gives, so that
    // a local time next to a change of offset takes the offset in force at that moment.
    const int64_t local = int64_t(localSeconds) - int64_t{kMacEpochToUnixEpochSeconds};
    int64_t unix = local - kzplat::os::LocalOffsetSeconds(local);
    unix = local - kzplat::os::LocalOffsetSeconds(unix);
    *utcSeconds = static_cast<uint32_t>(unix + int64_t{kMacEpochToUnixEpochSeconds});
    return noErr;
}

} // extern "C"
