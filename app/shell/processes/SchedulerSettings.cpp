// The scheduler settings resource 'schd' (its layout is in shell/processes/Scheduler.h).
#include <kzmac/MacMemory.h>

#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "shell/processes/Scheduler.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kSettingsFieldsSize = 8;
constexpr int16_t kMaxIntervalTicks = 60;
constexpr int16_t kMaxSleepTicks = 127;
constexpr int16_t kMinSleepTicks = -128;
constexpr int16_t kMissingPreset = 1;

constexpr SchedulerPreset kPresets[3] = {{0, 256, 4096}, {0, 0, 256}, {5, 0, 256}};
// Records written without a preset number were matched against this older table.
constexpr SchedulerPreset kOlderPresets[3] = {{0, 256, 4096}, {0, 0, 2048}, {5, 0, 256}};

// All three values must agree exactly; a near miss is a custom setting.
int16_t Match(const SchedulerPreset (&table)[3], int16_t interval, int16_t minSleep,
              int16_t maxSleep) {
    for (int16_t n = 0; n < 3; ++n)
        if (table[n].interval == interval && table[n].minSleep == minSleep &&
            table[n].maxSleep == maxSleep)
            return n;
    return kSchedulerPresetCustom;
}

// Whole ticks become fixed point with 8 fraction bits. The clamp comes first so that the product
// fits 16 bits: 16 gives 4096, 200 is cut to 127 and gives 32512, and -128 gives exactly -32768.
int16_t SleepFromTicks(int16_t ticks) {
    if (ticks > kMaxSleepTicks) ticks = kMaxSleepTicks;
    if (ticks < kMinSleepTicks) ticks = kMinSleepTicks;
    return static_cast<int16_t>(ticks * 256);
}

void Answer(const SchedulerPreset& p, int16_t* interval, int16_t* minSleep, int16_t* maxSleep) {
    if (interval) *interval = p.interval;
    if (minSleep) *minSleep = p.minSleep;
    if (maxSleep) *maxSleep = p.maxSleep;
}

} // namespace

bool GetSchedulerPreset(int16_t n, SchedulerPreset* out) {
    if (n < 0 || n > 2 || !out) return false;
    *out = kPresets[n];
    return true;
}

int16_t FindSchedulerPreset(int16_t interval, int16_t minSleep, int16_t maxSleep) {
    return Match(kPresets, interval, minSleep, maxSleep);
}

// The outputs are filled even on failure, from preset 1 (0, 0, 256), so a caller may use them
// whatever the result. Null output pointers are skipped.
OSErr LoadSchedulerSettings(int16_t id, int16_t* interval, int16_t* minSleep, int16_t* maxSleep) {
    if (id < 0) id = 1;
    Handle h = PseudoGetResource(kSchedulerSettingsType, id, true);
    if (!h || !*h || GetHandleSize(h) < kSettingsFieldsSize) {
        OSErr err = gPseudoLastError;
        if (err == noErr) err = kPseudoErrMissing; // too short to hold the settings
        Answer(kPresets[kMissingPreset], interval, minSleep, maxSleep);
        return err;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    // The stored order is interval, maximum, minimum, number, while the struct wants the minimum
    // before the maximum; hence offset 4 is read before offset 2.
    SchedulerPreset s{LoadS16BE(p), SleepFromTicks(LoadS16BE(p + 4)),
                      SleepFromTicks(LoadS16BE(p + 2))};
    const int16_t stored = LoadS16BE(p + 6);
    // The stored number is the preset index plus one, so 0 can mean that none was written. An
    // unnumbered record of 0, 8, 0 reads as (0, 0, 2048), matches older preset 1 and is answered
    // with today's (0, 0, 256).
    const int16_t preset = stored != 0 ? static_cast<int16_t>(stored - 1)
                                       : Match(kOlderPresets, s.interval, s.minSleep, s.maxSleep);
    // A recognised preset replaces the stored values; with another number they stand, and the
    // interval is then held to 0 to 60.
    if (preset >= 0 && preset <= 2) s = kPresets[preset];
    if (s.interval < 0) s.interval = 0;
    if (s.interval > kMaxIntervalTicks) s.interval = kMaxIntervalTicks;
    Answer(s, interval, minSleep, maxSleep);
    return noErr;
}

OSErr SaveSchedulerSettings(int16_t id, int16_t interval, int16_t minSleep, int16_t maxSleep) {
    if (id < 0) id = 1;
    Handle h = PseudoGetResource(kSchedulerSettingsType, id, true);
    if (!h) {
        h = NewHandleClear(kSchedulerSettingsSize);
        if (!h) return MemError();
        PseudoAddResource(h, kSchedulerSettingsType, id);
        if (gPseudoLastError != noErr) {
            DisposeHandle(h);
            return gPseudoLastError;
        }
    } else if (GetHandleSize(h) != kSchedulerSettingsSize) {
        SetHandleSize(h, kSchedulerSettingsSize);
        if (MemError() != noErr) return MemError();
    }
    auto* p = reinterpret_cast<uint8_t*>(*h);
    // Clears the bytes past the four fields too, since a resized or reused block may hold old data
    // there.
    std::memset(p, 0, kSchedulerSettingsSize);
    Store16BE(p, static_cast<uint16_t>(interval));
    // The fraction is dropped: 4096 is stored as 16, but 300 is stored as 1 and loads as 256.
    Store16BE(p + 2, static_cast<uint16_t>(maxSleep >> 8));
    Store16BE(p + 4, static_cast<uint16_t>(minSleep >> 8));
    // The match uses the full values, not the shortened ones just stored, so 300 does not pass for
    // a preset's 256.
    Store16BE(p + 6, static_cast<uint16_t>(FindSchedulerPreset(interval, minSleep, maxSleep) + 1));
    PseudoChangedResource(h);
    return WriteStructureResource(h, true);
}
