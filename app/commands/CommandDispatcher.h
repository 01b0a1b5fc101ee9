// The dispatcher of the built-in commands: runs one command or internal operation by number and
// ends every one of them with the same closing steps.
//
// The command state it reads and writes belongs to the running process (the scheduler saves
// and restores it on every switch): the current command number and result cell, the current
// method context and the last error (language/ProcessLanguageGlobals.h), the compiled-code
// callback with its request and block (language/CompiledMode.h), and the command status word
// below (registered by commands/CommandState.h).
//
// Dispatch:
//  - a parameter count of -1 returns at once, nothing changed;
//  - the status word is cleared; a negative number is made positive (and written back), and
//    then skips the final yield;
//  - a null parameter array, or a negative count, counts as no parameters;
//  - 2049 to 2065 run their internal operation with the parameters (an internal operation
//    writes any result through the current result cell), other numbers from 2048 up run
//    nothing;
//  - otherwise a registered number up to 971 runs its implementation;
//  - closing steps, after everything above but the count of -1: while compiled code runs and
//    the last error is not 0, the process's error-handling method runs with the empty method
//    context current (not for error 10001, which the error alert already handled), and the
//    compiled code is told that the command failed (without an error method always; with one
//    when the status word is -2000 after it); then, unless the number was given negative, the
//    process yields if its time slice is used.
#pragma once

#include <cstdint>

// Set by the compiled side while the error method runs to ask for the failure hand-over.
constexpr int16_t kStatusFailAfterErrorMethod = -2000;
// The language error alert's number: its error method has run already.
constexpr int16_t kErrorAlreadyHandled = 10001;

// The command status word, cleared before every command.
extern int16_t gCommandStatusWord;

// Runs the command whose number is in the current command number, with the result cell in the
// current command result.
void ExecuteBuiltinCommand(void* const* parameters, int16_t count);
