// The end of a process's stack of form windows, apart from the stack so that the process records
// free it with the rest of a record without depending on the stack's windows (defined with the
// stack, shell/processes/FormStack.h).
#pragma once

class taskuser;

// Frees the entries: the stack is empty, with no top window and lock level 0.
void DisposeFormStack(taskuser* record);
