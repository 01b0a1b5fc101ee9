/*
 * Answers every interruption with the stop of the phase, whatever the flag.
 */
#include "maintenance/window/ACancelOpDial.h"

#include "maintenance/engine/MaintenanceServices.h"

int16_t AskStopOperation(bool) {
    return kStopPhase;
}
