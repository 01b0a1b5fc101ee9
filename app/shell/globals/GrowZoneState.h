// The grow-zone procedure's limits, its low-memory dialog and its state, apart from the procedure
// so that the event loop and the dialog it shows read them without depending on the procedure
// (defined with the procedure, shell/globals/GrowZone.h).
#pragma once

#include <cstdint>

// A request is met for at least this many bytes.
constexpr int32_t kGrowZoneMinimumRequest = 65536;
// The pseudo resource manager is asked for this much more than is missing.
constexpr int32_t kGrowZonePurgeMargin = 2500;
// The dialog that tells the user that the reserve was spent, and its button.
constexpr int16_t kLowMemoryDialogId = 900;
constexpr int16_t kLowMemoryDialogOk = 1;

// The procedure's state, process-wide: made and reset with the shell's entry of the state table,
// reached through GrowZone().
struct GrowZoneGlobals {
    bool growZoneBusy = false;
    uint32_t growZoneLastTick = 0;
    int32_t growZoneMinimum = kGrowZoneMinimumRequest;
    // Set when the reserve was spent; the event loop then makes a new one.
    bool lowMemoryMark = false;
    // The nesting count of modal loops, raised while the low-memory dialog runs.
    int16_t modalLoopNesting = 0;
};
GrowZoneGlobals& GrowZone();
// Whether the state is as the reset leaves it.
bool GrowZoneAtStart();
