// Compiled mode, least form: the state in which the compiled-code callback of the language is
// installed, and the base of the interprocess compiled-variable area (the process one is
// gCompiledVariableBlock, kept per process). The compiled-code interface replaces this in place.
#pragma once

// Called with one parameter block whose selector and arguments the compiled code reads.
using CompiledCodeCallbackProc = void (*)(void* parameterBlock);

// Null while the database runs interpreted.
extern CompiledCodeCallbackProc gCompiledCodeCallback;
// The interprocess compiled-variable area (null while interpreted).
extern void* gCompiledInterprocessBlock;

bool IsCompiledMode();
// Interpreted again: no callback, no interprocess area.
void ResetCompiledMode();
