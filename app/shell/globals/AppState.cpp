#include "shell/globals/AppState.h"

#include <kzmac/Resources.h>

#include "dbfiles/PseudoResources.h"
#include "shell/globals/MemoryHelpers.h"

bool gQuitRequested = false;
bool gShuttingDown = false;
bool gFirstProcessDone = false;
bool gQuitInProgress = false;
bool gRestartRequested = false;
bool gFinalQuit = false;
bool gDatabaseOpen = false;
int16_t gCacheProcessNumber = 0;
uint8_t gDesignReturnSwitch = 1;
bool gDesignReturnRequested = false;
int16_t gDesignProcessNumber = 0;
int16_t gApplicationResFileRef = -1;

void UseDatabaseOrApplicationResFile() {
    const int16_t wanted =
        gDatabaseOpen && gStructureResFile >= 0 ? gStructureResFile : gApplicationResFileRef;
    if (wanted >= 0 && wanted != CurResFile()) UseResFile(wanted);
}

bool AllocateEmergencyReserve() {
    if (!gEmergencyReserve) gEmergencyReserve = NewHandleNoReserve(kEmergencyReserveSize);
    gReserveAllowed = true;
    return gEmergencyReserve != nullptr;
}

void ResetAppState() {
    gQuitRequested = false;
    gShuttingDown = false;
    gFirstProcessDone = false;
    gQuitInProgress = false;
    gRestartRequested = false;
    gFinalQuit = false;
    gDatabaseOpen = false;
    gCacheProcessNumber = 0;
    gDesignReturnSwitch = 1;
    gDesignReturnRequested = false;
    gDesignProcessNumber = 0;
    gApplicationResFileRef = -1;
}
