// The application state flags that the start-up, the main loop, the quit sequence and the
// processes share, and the start-up facts the scheduler reads. Plain bytes: fibers switch only
// at yield points, so no lock guards them.
#pragma once

#include <cstdint>

// The main loop stops at its next test.
extern bool gQuitRequested;
// The application is winding down: every live process gets a turn and waits are cut.
extern bool gShuttingDown;
// The first process has flushed the cache and is about to end.
extern bool gFirstProcessDone;
// The quit sequence runs (its re-entry guard).
extern bool gQuitInProgress;
// After the quit sequence the main loop starts again on another database.
extern bool gRestartRequested;
// This quit ends the run.
extern bool gFinalQuit;
// A structure and its data file are open.
extern bool gDatabaseOpen;
// The application allows leaving for the design environment (on unless it disallows it).
extern uint8_t gDesignReturnSwitch;
// Leaving for the design environment was asked (the design-return action sets it).
extern bool gDesignReturnRequested;
// Process number of the design process, 0 = none.
extern int16_t gDesignProcessNumber;
// Process number of the cache process, 0 = none.
extern int16_t gCacheProcessNumber;

// The application's resource file: the current resource file at start-up (-1 until known).
extern int16_t gApplicationResFileRef;

// Makes the structure's resource file current while a database is open, else the
// application's, only when it differs from the current one.
void UseDatabaseOrApplicationResFile();

// Start-up's memory step: allocates the emergency reserve of the grow-zone procedure and allows
// the procedure to spend it. Answers false when the reserve could not be made.
bool AllocateEmergencyReserve();

void ResetAppState();
