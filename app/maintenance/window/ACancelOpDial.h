// The stop dialog of an interrupted check (form "FDStop").
#pragma once

#include <cstdint>

// kStopContinue, kStopPhase or kStopAll (maintenance/engine/MaintenanceServices.h); with the
// stop button disabled only "stop all" and "continue" can be chosen.
int16_t AskStopOperation(bool disableStop);
