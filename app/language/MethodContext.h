// The method context of a run and the entries of its flow stack.
//
// A MethodContext is built for one run of a method's lines and lives on the running process's
// stack for that run. It becomes the process's current method context
// (CurrentMethodContext, language/ProcessLanguageGlobals.h) while the run lasts, so that nested
// runs see their own and the previous one comes back after. Outside any run the current context
// is the process's own empty block (shell/processes/ProcessRecords.h), all zero: no line, no
// parameters, no contexts. A context that is all zero is therefore a valid empty context, which
// is why the struct must fit that block.
//
// These records are never stored or exchanged with plug-ins: their references are native
// pointers and handles.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/processes/ProcessRecords.h"

// Parameter count of a run that has no parameter cells at all.
constexpr int16_t kNoParameterCells = -1;

struct MethodContext {
    // The descriptor (a Handle) of the table or subtable that field names written without a
    // table belong to, or null; field reads and pointers resolve such fields against it.
    void* defaultTableContext = nullptr;
    // The form context the method runs in, or null.
    void* formContext = nullptr;
    // The caller's second context (passed on to the line execution).
    void* secondContext = nullptr;
    // What the form context answers as its entry context; null without a form context.
    void* entryContext = nullptr;
    // Array of 260-byte value cells: cell 0 receives the method's result, 1..N the parameters.
    // Null when the run has none.
    Handle parameters = nullptr;
    // The line being executed (a TokenizedLine, language/TokenFormat.h); error reports show it.
    Handle currentLine = nullptr;
    // Given by the caller, kept as its magnitude.
    int16_t contextNumber = 0;
    // Number of parameters; kNoParameterCells when the run has no cells at all.
    int16_t parameterCount = 0;
    // The method's resource number (0: a method without one) and the number of the line being
    // executed (1-based, 0 outside the lines), for error reports.
    int16_t methodNumber = 0;
    int16_t lineNumber = 0;
    // Form event being handled (0 outside form events).
    uint8_t eventCode = 0;
};
static_assert(sizeof(MethodContext) <= kMethodContextBlockSize,
              "an all-zero process context block must hold an empty MethodContext");

// Scopes of a For loop variable.
constexpr uint8_t kFlowScopeLocal = 0;
constexpr uint8_t kFlowScopeProcess = 1;
constexpr uint8_t kFlowScopeInterprocess = 2;

// One entry of a run's flow stack. While and Repeat use only the line; For uses every field.
// An entry is always pushed fully set (a closing keyword pops whatever entry is on top).
struct FlowEntry {
    // While: the While line; Repeat: the Repeat line; For: the first line of the loop body.
    int16_t line = 0;
    // For: the loop variable's name, length-byte, at most 31 characters; empty otherwise.
    Str31 variableName = {0};
    // For: the loop variable's scope (kFlowScope...).
    uint8_t scope = kFlowScopeProcess;
    // For: 0 until the first pass through the End for line, then 1.
    uint8_t started = 0;
    double step = 1.0;
    double endValue = 0.0;
};
