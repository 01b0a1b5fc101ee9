// The shell's process-wide state: the state flags, the settings block, the memory helpers, the
// process table, the scheduler and its window table, and the registry of per-process globals.
// The layers below keep their own entries of the process-wide table
// (toolbox/core/ProcessWideState.h).
#pragma once

// Frees the process records and the scheduler and brings every global back to its start.
void ResetShellState();
// kShell of the process-wide table: destroyed and reset by ResetShellState. A second call
// changes nothing.
void RegisterShellState();
