// Compiled mode: the state in which the compiled-code callback of the language is installed,
// and the interprocess compiled-variable area (the process one is gCompiledVariableBlock, kept
// per process) that holds the compiled variable table. Nothing in this system installs compiled
// code: the state stays interpreted but in tests, which install a callback of their own.
//
// The callback, its request code, the block it receives and the data pointer belong to the
// running process: RegisterLanguageProcessGlobals registers them with the scheduler, so that
// every process has its own (a new process starts with its creator's).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <optional>

#include "toolbox/core/ValueCell.h"

// Called with one parameter block whose selector and arguments the compiled code reads.
using CompiledCodeCallbackProc = void (*)(void* parameterBlock);

// The requests the language and the built-in commands make of the compiled code.
constexpr int16_t kCompiledRequestRunMethod = 3; // run a compiled method (its number)
// Run a compiled method with parameters (CompiledRunRequest).
constexpr int16_t kCompiledRequestRunMethodWithParameters = 8;
constexpr int16_t kCompiledRequestCommandFailed = 9; // the command that just ran failed
// The tolerance of real comparisons changed (gRealEpsilon): compiled code takes the new one.
constexpr int16_t kCompiledRequestRealTolerance = 17;
// Run one compiled line (CompiledLineRequest).
constexpr int16_t kCompiledRequestExecuteLine = 15;
// Answer the storage of a variable by name (CompiledVariableRequest), to read it or to write it.
constexpr int16_t kCompiledRequestFindVariable = 4;
constexpr int16_t kCompiledRequestFindVariableToWrite = 13;
// Answer the running compiled method's name and line number (CompiledPlaceRequest).
constexpr int16_t kCompiledRequestCurrentPlace = 10;

// What a run request hands over in gCompiledCodeData: the method number first (all a plain run
// request reads), then for a run with parameters their count and cell 0 of the 260-byte cells
// (the result; the parameters follow it).
struct CompiledRunRequest {
    int32_t methodNumber = 0;
    int16_t parameterCount = 0;
    ValueCell* firstCell = nullptr;
};
// A compiled line holds no tokens: its used count is -1 and two 32-bit numbers of the compiled
// code (big-endian) follow its header.
constexpr int32_t kCompiledLineFirstAt = 16;
constexpr int32_t kCompiledLineSecondAt = 20;
// The line's two numbers, and the cell an expression line's value comes back in.
struct CompiledLineRequest {
    uint32_t first = 0;
    uint32_t second = 0;
    ValueCell result = {};
};

// The name looked up (upper case, without diacritics) and the address of its storage that the
// compiled code answers (null: it knows no such variable).
struct CompiledVariableRequest {
    Str255 name = {0};
    void* address = nullptr;
};
// The running method's name (empty: none) and line number.
struct CompiledPlaceRequest {
    Str255 name = {0};
    int32_t line = 0;
};

// Null while the database runs interpreted.
extern CompiledCodeCallbackProc gCompiledCodeCallback;
// The request of the next call of the callback.
extern int16_t gCompiledCodeRequest;
// The block the callback is called with.
extern void* gCompiledCodeBlock;
// Where a request's arguments go in and its answer comes back (the method number of a run).
extern void* gCompiledCodeData;
// The interprocess compiled-variable area (null while interpreted) and its size in bytes.
extern void* gCompiledInterprocessBlock;
extern int32_t gCompiledInterprocessBlockSize;
// The size in bytes of the process's compiled-variable area (gCompiledVariableBlock), kept per
// process. A reference whose offset does not fall inside its area names no variable.
extern int32_t gCompiledVariableBlockSize;

// The compiled code's own variables, as the variable operations ask for them first while the
// database runs compiled, for scopes 1 and 2 of tables that no context keeps of its own. Each
// answers whether it found the variable. The defaults work on the compiled variable table
// (language/CompiledVariables.h, where they are defined); a variable not found leaves the
// interpreted tables to the caller.
class ICompiledVariables {
public:
    // Not found: *out undefined (5 in its third byte too), the marker 0, the counter as it was.
    // Found: the marker and the counter of the header (0 without one), and a shallow copy of
    // the cell.
    virtual bool GetCompiledVariable(int16_t scope, ConstStr255Param name, void* block,
                                     ValueCell* out, uint8_t* mark, int32_t* stamp);
    // Stores the cell as it is, counting every store.
    virtual bool SetCompiledVariable(int16_t scope, ConstStr255Param name, void* block,
                                     const ValueCell* cell, std::optional<bool> mark,
                                     std::optional<int32_t> stamp);
    // Converts the cell into the variable's kind; `stored` says whether that succeeded and the
    // variable took it.
    virtual bool SetCompiledVariableConverted(int16_t scope, ConstStr255Param name, void* block,
                                              const ValueCell* cell, bool convert, bool force,
                                              std::optional<bool> mark,
                                              std::optional<int32_t> stamp, bool* stored);

protected:
    ~ICompiledVariables() = default;
};
// Null puts the default back. The object must outlive its installation.
void SetCompiledVariables(ICompiledVariables* variables);
ICompiledVariables& CompiledVariables();

bool IsCompiledMode();
// Sets the request code and calls the callback with the block; nothing without a callback.
void CallCompiledCode(int16_t request);
// Interpreted again: no callback, no interprocess area, no request.
void ResetCompiledMode();
// Binds the per-process globals above to the scheduler's registry, and unbinds them.
void RegisterCompiledModeProcessGlobals();
void UnregisterCompiledModeProcessGlobals();
