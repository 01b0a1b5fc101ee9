// The application state flags that the start-up, the main loop, the quit sequence and the
// processes share, and the start-up facts the scheduler reads, in one state of the shell's
// entry of the process-wide table (AppState()). Plain bytes: fibers switch only at yield points,
// so no lock guards them.
#pragma once

#include <cstdint>

struct ApplicationState {
    // The main loop stops at its next test.
    bool quitRequested = false;
    // The application is winding down: every live process gets a turn and waits are cut.
    bool shuttingDown = false;
    // The first process has flushed the cache and is about to end.
    bool firstProcessDone = false;
    // The quit sequence runs (its re-entry guard).
    bool quitInProgress = false;
    // After the quit sequence the main loop starts again on another database.
    bool restartRequested = false;
    // This quit ends the run.
    bool finalQuit = false;
    // A structure and its data file are open.
    bool databaseOpen = false;
    // The application allows leaving for the design environment (on unless it disallows it).
    uint8_t designReturnSwitch = 1;
    // Leaving for the design environment was asked (the design-return action sets it).
    bool designReturnRequested = false;
    // Process number of the design process, 0 = none.
    int16_t designProcessNumber = 0;
    // Process number of the cache process, 0 = none.
    int16_t cacheProcessNumber = 0;
    // The application's resource file: the current resource file at start-up (-1 until known).
    int16_t applicationResFileRef = -1;
    // The result code of the last system call kept by the commands (the clock, files).
    int16_t lastSystemError = 0;
    // Set by the application's mouse handler on every mouse-down: the secondary button made
    // it, and it asks for a contextual menu.
    uint8_t secondaryClick = 0;
    uint8_t contextualClick = 0;

    bool operator==(const ApplicationState&) const = default;
};

// The process's one.
ApplicationState& AppState();

// Makes the structure's resource file current while a database is open, else the
// application's, only when it differs from the current one.
void UseDatabaseOrApplicationResFile();

// Start-up's memory step: allocates the emergency reserve of the grow-zone procedure and allows
// the procedure to spend it. Answers false when the reserve could not be made.
bool AllocateEmergencyReserve();

// Back to the start (ApplicationState's values); AppStateAtStart answers whether it is there.
void ResetAppState();
bool AppStateAtStart();
