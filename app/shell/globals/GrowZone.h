// The grow-zone procedure: when an allocation lacks memory, it gives memory back from the
// application's caches in a fixed order, and as the last means spends the emergency reserve,
// telling the user once with dialog 900. It does nothing before the application globals exist
// (their stamp), never runs inside itself, and spends the reserve only while allowed and while
// no event is dispatched and no plug-in call runs.
#pragma once

#include <kzmac/MacTypes.h>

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

// The procedure itself: answers the bytes it freed.
long ShellGrowZone(Size bytesNeeded);
// Installs it as the Memory Manager's grow-zone procedure.
void InstallGrowZoneProcedure();

void ResetGrowZone();
