// The maintenance engine's entry of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// Closes the maintenance log, frees the error list, sets the line count back to 0 and the
// maintenance settings back to their built-in defaults.
void ResetMaintenanceEngineState();
// kMaintenance: destroyed and reset by ResetMaintenanceEngineState. A second call changes
// nothing.
void RegisterMaintenanceEngineState();
