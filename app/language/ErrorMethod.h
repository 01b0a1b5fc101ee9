// The process's error-handling method: its name and installed flag live in the running process
// record (shell/processes/ProcessRecords.h), set by the command that installs it. A failing line
// calls it (language/MethodRuns.h); the dispatcher calls it for errors that a command reports
// itself. It runs as one more method run, defined with them (language/MethodRuns.cpp).
#pragma once

#include <cstdint>

#include "shell/processes/ProcessRecords.h"

// The process-wide empty method context (no form context, no line), current while the error
// method runs after a compiled command.
alignas(8) extern uint8_t gEmptyMethodContext[kMethodContextBlockSize];

// Runs the running process's error-handling method for `error`, between the debug log's
// markers: nothing when no project method has its name or the user may not run it. The method
// takes the error over (into "ERROR") and clears it; after a stack overflow it may start with
// kErrorMethodStackReserve bytes less stack than other runs need. While methods run compiled,
// the compiled code runs the method by its number (its position in the project method list).
void CallOnErrorMethod(int16_t error);
