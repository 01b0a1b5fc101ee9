// The yields of the running process and its end, apart from the scheduler so that the fibers and
// the code that only gives up its turn need not depend on the scheduler's slots (defined with the
// scheduler).
#pragma once

#include <cstdint>

void YieldIfSliceUsed();
void YieldNow();
void SwitchToScheduler();
// Ends the running process: inside a process it never returns. Outside one it only yields.
void EndCurrentProcess();
void KillOtherProcessFiber(int16_t slot);
