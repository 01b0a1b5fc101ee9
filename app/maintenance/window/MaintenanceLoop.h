// The maintenance window's event loop and the start of a maintenance session, least form: the
// window is not made yet, so the loop starts the session and returns, as when the user quits
// at once. A compaction that the command line asked for does not run yet: the run then ends
// with its line on standard error and status 1, never as a success. The start-up installs the
// loop and the maintenance settings for the shell.
#pragma once

// Prepares the session; with a compaction request of the command line, reports that the
// compaction did not run.
void StartMaintenanceSession();
// Runs the maintenance window while the database is open; returns at once after the session's
// start.
void MaintenanceEventLoop();

void InstallShellMaintenance();
void RemoveShellMaintenance();
