// The process's error-handling method, least form: the name and flag kept in the running
// process record (shell/processes/ProcessRecords.h), and its run. While methods run compiled,
// the method runs on the compiled side: the callback is asked to run the method's number (its
// position in the project method list). Interpreted methods are not run here: the dispatcher
// calls the error method only under compiled code, and the interpreter's own loop takes over
// this function once it exists.
#pragma once

#include <cstdint>

#include "shell/processes/ProcessRecords.h"

// The process-wide empty method context (no form context, no line), current while the error
// method runs after a compiled command.
alignas(8) extern uint8_t gEmptyMethodContext[kMethodContextBlockSize];

// Whether the running process has an error-handling method installed.
bool ProcessHasErrorMethod();
// Runs the running process's error-handling method for `error`: nothing when none is installed
// or no project method has its name.
void CallOnErrorMethod(int16_t error);
