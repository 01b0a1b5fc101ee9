// The language's globals that belong to the running process: the interpreter's state, the
// running built-in command's parameters and result, the current method context and frame, the
// compiled-variable block and the last runtime error. The scheduler saves and restores them on
// every switch once RegisterLanguageProcessGlobals has bound them to its registry; a new
// process starts with an empty method context and no parameter list.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

class VKzVariables;
struct MethodContext;

// The local variables of the method the process runs (null: none), a counted reference that the
// method run holds.
extern VKzVariables* gLocalVariables;
// Whether the last variable read by name (GetVariableValueByName) has its declared type.
extern uint8_t gLastVariableDeclared;
// What the variable reference operations loaded from the last reference: its scope, element
// index and second index (-1: none).
struct VariableRefState {
    uint8_t scope = 1;
    int32_t element = -1;
    int32_t second = -1;
};
extern VariableRefState gVariableRefState;
// The parameters the running method was called with (language/ParameterAccess.h).
struct MethodParameterCells {
    ValueCell* cells = nullptr;
    int16_t count = 0;
};
extern MethodParameterCells gMethodParameters;
// The variable that the text-array result belongs to (language/ParameterAccess.h).
struct TextArrayResultOwner {
    Str31 name = {0};
    int32_t element = -1;
    uint8_t scope = 1;
};
extern TextArrayResultOwner gTextArrayResultOwner;

// The language's last runtime error (0 = none).
extern int16_t gLanguageRuntimeError;
extern int16_t gInterpreterWord;
// Kept as a 16-bit global; its values are 0 to 255.
extern int16_t gInterpreterFlag;
extern void* gInterpreterPointer1;
extern void* gInterpreterPointer2;
// The parameters of the running built-in command.
extern void* gCurrentParameterList;
extern int16_t gCommandShort;
extern int16_t gInterpreterShort;
extern void* gInterpreterPointer;
extern int16_t gContextShort;
// The process's current method context (a MethodContext, language/MethodContext.h): the
// context of the running method, else the locked contents of the process's own empty block.
// Read and switched through CurrentMethodContext and SetCurrentMethodContext.
extern void* gCurrentContextBlock;
extern void* gContextPointer;
extern Handle gContextBlockHandle;
extern int16_t gCommandFlag;
extern int16_t gCurrentCommandNumber;
extern ValueCell* gCommandResultCell;
// The base of the process's compiled-variable block.
extern void* gCompiledVariableBlock;
// The local variables and call frame of the running method.
extern void* gCurrentMethodFrame;

// The current method context, null when the process has none.
MethodContext* CurrentMethodContext();
// Whether a method run's context is current: neither none nor the process's own empty block.
bool MethodRunIsCurrent();
// Makes `context` the current method context and answers the one it replaces, which the caller
// puts back when its run ends.
MethodContext* SetCurrentMethodContext(MethodContext* context);
// A switch of the current method context for the length of a run: what it replaced, and the
// process's own context block as it stood then. A run that closes its own process record
// releases that block; putting back the context then puts back none rather than the address of
// the freed block.
struct MethodContextSwitch {
    MethodContext* previous = nullptr;
    Handle block = nullptr;
    void* blockContents = nullptr;
};
MethodContextSwitch SwitchMethodContext(MethodContext* context);
void PutBackMethodContext(const MethodContextSwitch& kept);

// Binds every global above to its field of the scheduler's per-process globals, and registers
// the compiled-code state of language/CompiledMode.h beside them.
void RegisterLanguageProcessGlobals();
// Unbinds them (the fields fall back to their homes in the shell).
void UnregisterLanguageProcessGlobals();
// Puts every global above back at its start value (no method runs, no error); whether each is.
void ResetLanguageProcessGlobals();
bool LanguageProcessGlobalsAtStart();
