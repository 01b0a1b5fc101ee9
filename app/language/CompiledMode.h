// Compiled mode, least form: the state in which the compiled-code callback of the language is
// installed, and the base of the interprocess compiled-variable area (the process one is
// gCompiledVariableBlock, kept per process). The compiled-code interface replaces this in place.
//
// The callback, its request code, the block it receives and the data pointer belong to the
// running process: RegisterLanguageProcessGlobals registers them with the scheduler, so that
// every process has its own (a new process starts with its creator's).
#pragma once

#include <cstdint>

// Called with one parameter block whose selector and arguments the compiled code reads.
using CompiledCodeCallbackProc = void (*)(void* parameterBlock);

// The requests the language and the built-in commands make of the compiled code.
constexpr int16_t kCompiledRequestRunMethod = 3;     // run a compiled method (its number)
constexpr int16_t kCompiledRequestCommandFailed = 9; // the command that just ran failed

// Null while the database runs interpreted.
extern CompiledCodeCallbackProc gCompiledCodeCallback;
// The request of the next call of the callback.
extern int16_t gCompiledCodeRequest;
// The block the callback is called with.
extern void* gCompiledCodeBlock;
// Where a request's arguments go in and its answer comes back (the method number of a run).
extern void* gCompiledCodeData;
// The interprocess compiled-variable area (null while interpreted).
extern void* gCompiledInterprocessBlock;

bool IsCompiledMode();
// Sets the request code and calls the callback with the block; nothing without a callback.
void CallCompiledCode(int16_t request);
// Interpreted again: no callback, no interprocess area, no request.
void ResetCompiledMode();
// Binds the per-process globals above to the scheduler's registry, and unbinds them.
void RegisterCompiledModeProcessGlobals();
void UnregisterCompiledModeProcessGlobals();
