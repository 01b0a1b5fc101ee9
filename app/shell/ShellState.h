// The shell's process-wide state, made and reset in one place: the state flags, the settings
// block, the memory helpers, the process table, the scheduler and its window table, and the
// neighbouring least state it switches.
#pragma once

// Frees the process records and the scheduler and brings every global back to its start.
void ResetShellState();
