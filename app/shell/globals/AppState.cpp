/*
 * Holds the process's one ApplicationState, plus two start-up helpers that choose the current
 * resource file and set aside the emergency reserve.
 */
#include "shell/globals/AppState.h"

#include <kzmac/Resources.h>

#include "dbfiles/PseudoResources.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

ApplicationState gState;

} // namespace

ApplicationState& AppState() {
    return gState;
}

void UseDatabaseOrApplicationResFile() {
    const int16_t wanted = AppState().databaseOpen && gStructureResFile >= 0
                               ? gStructureResFile
                               : AppState().applicationResFileRef;
    if (wanted >= 0 && wanted != CurResFile()) UseResFile(wanted);
}

// The reserve is allowed even when it could not be made, so callers learn of the failure from the
// result alone.
bool AllocateEmergencyReserve() {
    if (!gEmergencyReserve) gEmergencyReserve = NewHandleNoReserve(kEmergencyReserveSize);
    gReserveAllowed = true;
    return gEmergencyReserve != nullptr;
}

void ResetAppState() {
    gState = ApplicationState();
}

bool AppStateAtStart() {
    return gState == ApplicationState();
}
