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

// The procedure's state.
extern bool gGrowZoneBusy;
extern uint32_t gGrowZoneLastTick;
extern int32_t gGrowZoneMinimum;
// Set when the reserve was spent; the event loop then makes a new one.
extern bool gLowMemoryMark;
// The nesting count of modal loops, raised while the low-memory dialog runs.
extern int16_t gModalLoopNesting;
