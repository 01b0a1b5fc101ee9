// The maintenance window's event loop and the start of a maintenance session, least form: the
// window is not made yet, so the loop starts the session and returns, as when the user quits
// at once. A compaction that the command line asked for runs in the session's start on the
// open database; its result is the run's: done, the run succeeds; otherwise the run fails
// with one line on standard error naming the cause and the code (a stop, a damaged record with
// its table and number, a refusal, a full disk). The start-up installs the loop and the
// maintenance settings for the shell.
#pragma once

#include <kzmac/MacTypes.h>

struct CompactionRequest;
struct CompactionResult;
struct DatabaseOpenState;
struct DatabaseRequest;

// Prepares the session; with the command line's compaction in the request, runs it (without an
// open database it did not run: the run fails).
void StartMaintenanceCycle(const DatabaseRequest& request);
// Runs the maintenance window while the database is open; returns at once after the session's
// start.
void MaintenanceEventLoop(const DatabaseRequest& request);

void InstallShellMaintenance();
void RemoveShellMaintenance();

// The line and status of a command-line compaction's result (nothing for 0); the request's
// paths name the files concerned.
void ReportCompactionResult(const DatabaseOpenState& database, const CompactionRequest& request,
                            const CompactionResult& result);

class AMaintainDial;

// The open maintenance window, null when none (a plain global of the first process).
extern AMaintainDial* gMaintenanceWindow;
// Forgets the maintenance window: the window's destructor calls it, so that the loop ends the
// database cycle at its next event.
void ForgetMaintenanceWindow();
