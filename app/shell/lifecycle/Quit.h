// The quit sequence and the end of a process's database state.
//
// QuitApplication closes the plug-in windows (waiting at most 600 ticks), flushes the cache and
// runs the four steps in order: stopping the other processes, closing the language layer, the
// database and the resource files. Each step is told whether the quit is final; only the first
// may refuse (processes still running after 780 ticks), which makes the quit final and skips
// the others. A refused or final quit leaves AppState().finalQuit set and
// AppState().restartRequested clear; after a quit that may restart, AppState().restartRequested is
// still set.
#pragma once

#include <cstdint>

#include "shell/lifecycle/ProcessRecordEnd.h"

// The cache process may leave its loop while AppState().shuttingDown is set (during the quit's
// wait).
extern bool gCacheProcessMayEnd;

// After this many ticks the running method of a process that has not stopped is aborted.
constexpr uint32_t kQuitMethodAbortTicks = 600;
// After this many ticks processes that have not stopped make the quit final.
constexpr uint32_t kQuitStopTicks = 780;

// Called by main with proceed true (after setting AppState().finalQuit unless a restart is asked)
// and by the plug-in callback. Re-entered while a quit runs: outside any process it returns at
// once; a process whose record is live closes its record and ends (no return); a process whose
// record is closed already waits until the quit has finished.
void QuitApplication(bool proceed);

void QuitStopProcesses(bool final, bool* proceed);
void QuitCloseLanguage(bool final, bool* proceed);
void QuitCloseDatabase(bool final, bool* proceed);
void QuitCloseResources(bool final, bool* proceed);

void ResetQuit();
