/*
 * Runs a method's lines in the interpreter, or hands the method to compiled code, inside a method
 * context that is current while the run lasts. The entry points check the mode and the stack left;
 * RunMethodInContext then publishes the context and the parameter cells, starts the run and puts
 * the earlier globals back, so that runs can nest. In the interpreter a step handles the line at
 * MethodRun's line number and leaves the next number there, 0 ending the method. Open loops of
 * plain lines live on a flow stack, while If and Case find their way by scanning forward over
 * token kinds. Errors travel in gLanguageRuntimeError; a failing line may start the process's
 * error method, a nested run that recognises itself by errorMethodRunning.
 */
#include "language/MethodRuns.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "access/VSecurityManager.h"
#include "language/CompiledMode.h"
#include "language/ErrorMethod.h"
#include "language/Integer64.h"
#include "language/LineChecks.h"
#include "language/LineExecution.h"
#include "language/LineTokens.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"

int32_t gMethodStackReserve = 0;

void* IMethodFormContexts::DefaultTableContext(void*) {
    return nullptr;
}
void* IMethodFormContexts::SecondContext(void*) {
    return nullptr;
}
int16_t IMethodFormContexts::ContextNumber(void*) {
    return 1;
}
void* IMethodFormContexts::EntryContext(void*) {
    return nullptr;
}

void IMethodDebugLog::LogMethodStart(int16_t) {}
void IMethodDebugLog::LogMethodEnd(int16_t) {}
void IMethodDebugLog::LogOnErrCallStart() {}
void IMethodDebugLog::LogOnErrCallEnd() {}

namespace {

// What the forms and the debug log install for the method runs.
struct MethodRunServices {
    ServiceSlot<IMethodFormContexts> formContexts;
    ServiceSlot<IMethodDebugLog> debugLog;
};
MethodRunServices gRunServices;

// Tests the process's abort flag, which is separate from methodAbort: this one ends the line loop
// without setting an error code, methodAbort becomes error -1000. Without a current process record
// the answer is false.
bool ProcessAborting() {
    return gCurrentProcessRecord && gCurrentProcessRecord->abort != 0;
}

// Codes 2000, 2001, 10001 and -1000 pass the error method by and stop the run directly.
bool ErrorCallsErrorMethod(int16_t error) {
    return error != kErrorTreatedAsAbort && error != kErrorUserBreak && error != kErrorAlertShown &&
           error != kErrorMethodAborted;
}

// What the run of one method keeps while its lines run.
struct MethodRun {
    // Context and lines belong to the caller; the run frees neither. The flow handle is the run's
    // own, and RunLines disposes it.
    MethodContext& context;
    Handle lines;
    // The number of lines the run may reach (the count's magnitude, cut to the handle).
    int32_t count;
    // The line being run, then the one to run next (0: the method ends).
    int32_t lineNumber = 1;
    // The flow stack: `depth` FlowEntry records; the handle is only ever grown.
    Handle flow = nullptr;
    // Popping just lowers this count. The bytes of a popped entry stay in the handle until a later
    // push overwrites them, which the End while case relies on.
    int32_t depth = 0;
    // The read position in the running line's tokens (For lines).
    int32_t position = 0;
};

Handle LineAt(const MethodRun& run, int32_t n) {
    if (n < 1 || n > run.count) return nullptr;
    return FromRef32As<char*>(LoadU32Native(*run.lines + 4 * (n - 1)));
}

// A null line counts as an empty one: RunPlainLine steps over it and the scans ignore it.
uint8_t FirstTokenKind(Handle line) {
    if (!line) return kTokenEndOfLine;
    int32_t position = 0;
    return PeekLineToken(line, &position)[kTokenKindAt];
}

// Makes the cell well defined before a line runs, so that a line that leaves no result reads as
// undefined and the cell can still go to DisposeValue.
void PresetUndefined(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
    cell.uValue = {};
}

// The checks that follow every line run: an abort of the method wins over a user break.
void CheckAbortAndBreak() {
    // Either code replaces an error the line has already set. The break flag is cleared once it
    // has become 2001, so the second check in HandleLineError does not find the same break again.
    if (gCurrentProcessRecord && gCurrentProcessRecord->methodAbort) {
        gLanguageRuntimeError = kErrorMethodAborted;
    } else if (gUserBreakFlag) {
        gLanguageRuntimeError = kErrorUserBreak;
        gUserBreakFlag = 0;
    }
}

// --- the flow stack ---

FlowEntry EntryAt(const MethodRun& run, int32_t index) {
    // Works on a copy, since growing the handle may move its block. A changed entry must go back
    // through StoreEntry. The index is not checked: callers test the depth first.
    FlowEntry entry;
    std::memcpy(&entry, *run.flow + index * int32_t(sizeof(FlowEntry)), sizeof entry);
    return entry;
}

void StoreEntry(MethodRun& run, int32_t index, const FlowEntry& entry) {
    std::memcpy(*run.flow + index * int32_t(sizeof(FlowEntry)), &entry, sizeof entry);
}

// Pushes the entry, which the caller has fully set. False, with the method stopped by an
// out-of-memory error, when the stack cannot grow.
bool PushEntry(MethodRun& run, const FlowEntry& entry) {
    // With two entries on the stack the third needs room for three. After some pops the handle may
    // already be large enough, and then it is reused as it is.
    const Size needed = Size(run.depth + 1) * Size(sizeof(FlowEntry));
    if (!run.flow) {
        run.flow = NewHandle(needed);
    } else if (GetHandleSize(run.flow) < needed) {
        SetHandleSize(run.flow, needed);
        if (MemError() != noErr || GetHandleSize(run.flow) < needed) {
            // An error that is already set is kept, as it came first.
            if (gLanguageRuntimeError == 0) gLanguageRuntimeError = kErrorRunOutOfMemory;
            run.lineNumber = 0;
            return false;
        }
    }
    if (!run.flow) {
        if (gLanguageRuntimeError == 0) gLanguageRuntimeError = kErrorRunOutOfMemory;
        run.lineNumber = 0;
        return false;
    }
    StoreEntry(run, run.depth, entry);
    ++run.depth;
    return true;
}

// --- conditions ---

enum class Condition { kFalse, kTrue, kNotBoolean };

// Runs the line as an expression and reads its result cell. A result that is not a Boolean gives
// kNotBoolean, with an error as well if the caller and the language settings both ask for strict
// checks. If and While treat kNotBoolean like false, but Until goes back on kFalse alone, so there
// it leaves the loop.
Condition EvaluateCondition(MethodRun& run, Handle line, bool strictCheck) {
    ValueCell cell;
    PresetUndefined(cell);
    ExecuteLineInContext(run.context, line, false, &cell);
    CheckAbortAndBreak();
    Condition answer = Condition::kNotBoolean;
    if (cell.fType == ValueKind::kBoolean)
        answer = cell.uValue.fBoolean != 0 ? Condition::kTrue : Condition::kFalse;
    else if (strictCheck && StrictLanguageChecks())
        RaiseRuntimeErrorAtLine(kErrorNotABoolean);
    DisposeValue(cell);
    return answer;
}

// --- scans ---

enum class ScanStep { kNothing, kRaise, kLower, kTarget };

// Looks at the lines after the running one for the target: `classify` answers what a line's
// first token does at the depth. Answers the target's number, 0 when there is none.
template <typename Classify> int32_t ScanForTarget(MethodRun& run, Classify classify) {
    int32_t depth = 0;
    for (int32_t n = run.lineNumber + 1; n <= run.count; ++n) {
        Handle line = LineAt(run, n);
        switch (classify(FirstTokenKind(line), depth, line)) {
        case ScanStep::kRaise:
            ++depth;
            break;
        case ScanStep::kLower:
            // A closing line without an opener is ignored; a negative depth would keep the real
            // target from being seen at depth 0.
            if (depth > 0) --depth;
            break;
        case ScanStep::kTarget:
            return n;
        case ScanStep::kNothing:
            break;
        }
    }
    return 0;
}

// The target closes at depth 0 and lowers the depth above it.
ScanStep CloseOrLower(int32_t depth) {
    return depth == 0 ? ScanStep::kTarget : ScanStep::kLower;
}

void ContinueAfter(MethodRun& run, int32_t target) {
    run.lineNumber = target == 0 ? 0 : target + 1;
}

// For an If that is not true: goes on after the Else of the same block, or after its End if when
// it has none. Case blocks must count in the depth because they can hold an Else of their own,
// which would otherwise be taken for this one.
void SkipIfBranch(MethodRun& run) {
    ContinueAfter(run, ScanForTarget(run, [](uint8_t kind, int32_t depth, Handle) {
                      switch (kind) {
                      case kTokenIf:
                      case kTokenCaseOf:
                          return ScanStep::kRaise;
                      case kTokenElse:
                          return depth == 0 ? ScanStep::kTarget : ScanStep::kNothing;
                      case kTokenEndIf:
                          return CloseOrLower(depth);
                      case kTokenEndCase:
                          return ScanStep::kLower;
                      default:
                          return ScanStep::kNothing;
                      }
                  }));
}

// Running into an Else means that the branch above it has been run, so the rest of the block is
// skipped. The same token serves If and Case, so either closing line can be the target.
void SkipElseBranch(MethodRun& run) {
    ContinueAfter(run, ScanForTarget(run, [](uint8_t kind, int32_t depth, Handle) {
                      switch (kind) {
                      case kTokenIf:
                      case kTokenCaseOf:
                          return ScanStep::kRaise;
                      case kTokenEndIf:
                      case kTokenEndCase:
                          return CloseOrLower(depth);
                      default:
                          return ScanStep::kNothing;
                      }
                  }));
}

// Other kinds of blocks need no counting here, because their closing tokens differ from End while.
void SkipWhileBody(MethodRun& run) {
    ContinueAfter(run, ScanForTarget(run, [](uint8_t kind, int32_t depth, Handle) {
                      if (kind == kTokenWhile) return ScanStep::kRaise;
                      if (kind == kTokenEndWhile) return CloseOrLower(depth);
                      return ScanStep::kNothing;
                  }));
}

// Evaluates the branch conditions of this Case in order while scanning and stops at the first true
// one, so later conditions are not evaluated. Without a true one the Else is taken, and without an
// Else the run goes on after End case.
void ChooseCaseBranch(MethodRun& run) {
    ContinueAfter(run, ScanForTarget(run, [&run](uint8_t kind, int32_t depth, Handle line) {
                      switch (kind) {
                      case kTokenIf:
                      case kTokenCaseOf:
                          return ScanStep::kRaise;
                      case kTokenEndIf:
                          return ScanStep::kLower;
                      case kTokenCaseBranch:
                          // A branch line at a greater depth belongs to a nested Case, and its
                          // condition must not be evaluated now.
                          if (depth != 0) return ScanStep::kNothing;
                          return EvaluateCondition(run, line, true) == Condition::kTrue
                                     ? ScanStep::kTarget
                                     : ScanStep::kNothing;
                      case kTokenElse:
                          return depth == 0 ? ScanStep::kTarget : ScanStep::kNothing;
                      case kTokenEndCase:
                          return CloseOrLower(depth);
                      default:
                          return ScanStep::kNothing;
                      }
                  }));
}

// A branch line that the run reaches from above marks the end of the branch before it.
// ChooseCaseBranch jumps past the line of the branch it picks, so the chosen branch does not end
// up here at its start.
void LeaveCase(MethodRun& run) {
    ContinueAfter(run, ScanForTarget(run, [](uint8_t kind, int32_t depth, Handle) {
                      if (kind == kTokenCaseOf) return ScanStep::kRaise;
                      if (kind == kTokenEndCase) return CloseOrLower(depth);
                      return ScanStep::kNothing;
                  }));
}

// --- For loops ---

// Evaluates the part of the For line that starts at the run's position, up to a ";" or ")" at
// depth 0 or the end of the line, into the cell. Answers the kind of the token that ended it;
// the position is past that token.
uint8_t EvaluateForPart(ValueCell& cell, MethodRun& run, Handle line) {
    // Copies the tokens of the part into a temporary line and runs that as an expression. The
    // caller owns the resulting cell.
    PresetUndefined(cell);
    Handle part = NewHandleClear(kLineOverhead + kLineSpareBytes);
    int32_t depth = 0;
    uint8_t stop = kTokenEndOfLine;
    for (;;) {
        MethodToken token;
        // Kept so that the position can return to the end of the line: a further call then finds
        // the end again instead of reading beyond it.
        const int32_t before = run.position;
        CopyLineTokenHeader(line, &token, &run.position);
        const uint8_t kind = TokenKindOf(token);
        if (kind == kTokenEndOfLine) {
            // An unreadable token ends the line where it stands.
            run.position = before;
            break;
        }
        if (kind == kTokenOpenParenthesis) {
            ++depth;
        } else if (kind == kTokenCloseParenthesis || kind == kTokenSeparator) {
            // Inside parentheses a separator belongs to a call and is copied. In f(a;b);10 the
            // first ";" is met at depth 1, the ")" brings the depth back to 0, and the second ";"
            // ends the part.
            if (depth == 0) {
                stop = kind;
                break;
            }
            if (kind == kTokenCloseParenthesis) --depth;
        }
        // After a failed append the loop still reads on without copying, so the position ends up
        // past the closing token as usual. The error is set after the loop.
        if (part && !AppendTokenToLine(part, token)) {
            DisposeHandle(part);
            part = nullptr;
        }
    }
    if (!part) {
        if (gLanguageRuntimeError == 0) gLanguageRuntimeError = kErrorRunOutOfMemory;
        return stop;
    }
    ExecuteLineInContext(run.context, part, false, &cell);
    // Errors of the line are reported on the For line.
    run.context.currentLine = line;
    DisposeHandle(part);
    return stop;
}

// A real from a numeric cell: reals as they are, 8-byte integers converted, longs and times
// from their 32-bit value, integers from their 16-bit value; any other kind 0.
double CellAsReal(const ValueCell& cell) {
    switch (cell.fType) {
    case ValueKind::kReal:
        return cell.uValue.fReal;
    case ValueKind::kInteger64:
        return Int64ToReal(&cell.uValue.fInteger64);
    case ValueKind::kLongint:
    case ValueKind::kTime:
        return cell.uValue.fLongint;
    case ValueKind::kInteger:
        return cell.uValue.fInteger;
    default:
        return 0.0;
    }
}

// The start, end or step as a real; other kinds leave the value as it was.
void TakeForValue(const ValueCell& cell, double* value) {
    switch (cell.fType) {
    case ValueKind::kReal:
    case ValueKind::kLongint:
    case ValueKind::kTime:
    case ValueKind::kInteger64:
        *value = CellAsReal(cell);
        break;
    default:
        break;
    }
}

void BeginForLoop(MethodRun& run, Handle line) {
    FlowEntry entry;
    entry.line = static_cast<int16_t>(run.lineNumber + 1);
    // The entry is pushed before the header is read, so a lack of memory stops the method before
    // the loop variable is changed. It also gives the End for line an entry to pop when the header
    // turns out to be incomplete.
    if (!PushEntry(run, entry)) return;
    run.position = 0;
    MethodToken token;
    CopyLineTokenHeader(line, &token, &run.position); // the keyword
    CopyLineTokenHeader(line, &token, &run.position);
    if (TokenKindOf(token) == kTokenOpenParenthesis) {
        CopyLineTokenHeader(line, &token, &run.position);
        const uint8_t kind = TokenKindOf(token);
        if (kind == kTokenProcessVariable || kind == kTokenLocalVariable ||
            kind == kTokenInterprocessVariable) {
            const uint8_t* name = TokenName(token);
            // Names are Pascal strings with the length in byte 0. Cutting the length bounds the
            // copy to kMaxTokenName characters.
            const uint8_t length = std::min<uint8_t>(name[0], kMaxTokenName);
            entry.variableName[0] = length;
            std::memcpy(entry.variableName + 1, name + 1, length);
            entry.scope = kind == kTokenLocalVariable     ? kFlowScopeLocal
                          : kind == kTokenProcessVariable ? kFlowScopeProcess
                                                          : kFlowScopeInterprocess;
            CopyLineTokenHeader(line, &token, &run.position);
            const uint8_t next = TokenKindOf(token);
            // The loop variable must be a plain variable. An array element, a dereferenced pointer
            // or a character reference after the name raises error 45, as StepForLoop finds the
            // variable by scope and name alone.
            if (next == kTokenOpenBrace || next == kTokenDereference ||
                next == kTokenOpenCharacter) {
                RaiseRuntimeErrorAtLine(kErrorBadForLine);
            } else if (next == kTokenSeparator) {
                ValueCell cell;
                uint8_t stop = EvaluateForPart(cell, run, line);
                if (!SetVariable(nullptr, entry.scope, entry.variableName, &cell))
                    DisposeValue(cell);
                // End and step are optional: each is evaluated only if the part before it ended
                // with a separator. A missing one keeps the value the new FlowEntry started with.
                if (stop == kTokenSeparator) {
                    stop = EvaluateForPart(cell, run, line);
                    TakeForValue(cell, &entry.endValue);
                    DisposeValue(cell);
                    if (stop == kTokenSeparator) {
                        EvaluateForPart(cell, run, line);
                        TakeForValue(cell, &entry.step);
                        DisposeValue(cell);
                    }
                }
            }
        } else {
            RaiseRuntimeErrorAtLine(kErrorBadForLine);
        }
    }
    // Replaces the entry pushed above, which held just the line, with the one that now has the
    // variable, the end and the step.
    StoreEntry(run, run.depth - 1, entry);
    // The End for line makes the first test.
    const int32_t target = ScanForTarget(run, [](uint8_t kind, int32_t depth, Handle) {
        if (kind == kTokenFor) return ScanStep::kRaise;
        if (kind == kTokenEndFor) return CloseOrLower(depth);
        return ScanStep::kNothing;
    });
    // Goes to the End for line itself, not behind it as the other scans do. A loop from 5 to 3
    // with step 1 fails the test there and its body does not run. Without an End for the target is
    // 0 and the method ends.
    run.lineNumber = target;
}

// Steps the loop variable of the top entry (not before its first pass) and tests it against the
// end value.
void StepForLoop(MethodRun& run) {
    FlowEntry entry = EntryAt(run, run.depth - 1);
    ValueCell value;
    // The variable is read again by name on each arrival at End for, so a value assigned in the
    // body counts for the next step and test.
    GetVariableValueByName(entry.scope, entry.variableName, &value);
    // The first arrival comes from the For line and just marks the entry as started. From 1 to 3
    // with step 1, the arrivals test 1, 2, 3 and 4; the last one fails, and the variable keeps 4
    // after the loop.
    if (entry.started) {
        switch (value.fType) {
        case ValueKind::kLongint:
        case ValueKind::kTime:
            // Adding as unsigned values lets an overflow wrap, where signed addition would be
            // undefined: 2147483647 plus 1 gives -2147483648. The Integer case does the same in 16
            // bits, 32767 plus 1 giving -32768.
            value.uValue.fLongint = static_cast<int32_t>(uint32_t(value.uValue.fLongint) +
                                                         uint32_t(RoundToLong(&entry.step)));
            break;
        case ValueKind::kInteger:
            value.uValue.fInteger = static_cast<int16_t>(uint16_t(value.uValue.fInteger) +
                                                         uint16_t(RoundToLong(&entry.step)));
            break;
        case ValueKind::kInteger64: {
            CellInteger64 step;
            Int64FromReal(&entry.step, &step);
            // A copy, because the result is written over the cell that holds the first operand.
            const CellInteger64 current = value.uValue.fInteger64;
            Int64Arithmetic(&current, &step, &value.uValue.fInteger64);
            break;
        }
        default: {
            // Reals stay reals here. A value of a kind CellAsReal does not know counts as 0, so
            // with step 2 the variable becomes the real 2.
            const double next = CellAsReal(value) + entry.step;
            PresetUndefined(value);
            value.fType = ValueKind::kReal;
            value.uValue.fReal = next;
            break;
        }
        }
        SetVariable(nullptr, entry.scope, entry.variableName, &value);
    } else {
        entry.started = 1;
        StoreEntry(run, run.depth - 1, entry);
    }
    const double x = CellAsReal(value);
    // The sign of the step picks the direction, and a step of 0 is tested as an upward one. The
    // tolerance makes up for rounding in repeated additions: from 0.1 to 0.3 by 0.1 the third
    // value is slightly above 0.3, yet its pass still runs.
    const bool goOn = entry.step < 0 ? x >= entry.endValue - kForLoopTolerance
                                     : x <= entry.endValue + kForLoopTolerance;
    if (goOn) {
        run.lineNumber = entry.line;
    } else {
        // Pops the loop and goes on behind End for; while the loop continues, its entry stays on
        // the stack.
        --run.depth;
        ++run.lineNumber;
    }
}

// --- the loops ---

void RunStatement(MethodRun& run, Handle line) {
    ValueCell cell;
    PresetUndefined(cell);
    ExecuteLineInContext(run.context, line, true, &cell);
    CheckAbortAndBreak();
    DisposeValue(cell);
}

// Runs the plain line at run.lineNumber and sets the next one.
void RunPlainLine(MethodRun& run) {
    Handle line = LineAt(run, run.lineNumber);
    // Set before the line runs, so that the context names the running line while its code
    // executes.
    run.context.currentLine = line;
    run.context.lineNumber = static_cast<int16_t>(run.lineNumber);
    switch (FirstTokenKind(line)) {
    // Closing lines of If and Case do nothing when reached, as these blocks have no entry on the
    // flow stack.
    case kTokenEndOfLine:
    case kTokenComment:
    case kTokenEndIf:
    case kTokenEndCase:
        ++run.lineNumber;
        break;
    case kTokenIf:
        if (EvaluateCondition(run, line, true) == Condition::kTrue)
            ++run.lineNumber;
        else
            SkipIfBranch(run);
        break;
    case kTokenElse:
        SkipElseBranch(run);
        break;
    case kTokenWhile:
        if (EvaluateCondition(run, line, true) == Condition::kTrue) {
            FlowEntry entry;
            // Stores the While line itself, not the first body line: End while pops the entry and
            // returns here, where the condition is evaluated and the entry pushed anew. A false
            // condition thus leaves nothing on the stack.
            entry.line = static_cast<int16_t>(run.lineNumber);
            if (PushEntry(run, entry)) ++run.lineNumber;
        } else {
            SkipWhileBody(run);
        }
        break;
    case kTokenEndWhile:
        // A closing line with no open loop ends the method; End for and Until do the same.
        if (run.depth == 0) {
            run.lineNumber = 0;
        } else {
            --run.depth;
            // Reads the entry just popped, whose bytes are still in the handle.
            run.lineNumber = EntryAt(run, run.depth).line;
        }
        break;
    case kTokenCaseOf:
        ChooseCaseBranch(run);
        break;
    case kTokenCaseBranch:
        LeaveCase(run);
        break;
    case kTokenFor:
        BeginForLoop(run, line);
        break;
    case kTokenEndFor:
        if (run.depth == 0)
            run.lineNumber = 0;
        else
            StepForLoop(run);
        break;
    case kTokenRepeat: {
        FlowEntry entry;
        entry.line = static_cast<int16_t>(run.lineNumber);
        if (PushEntry(run, entry)) ++run.lineNumber;
        break;
    }
    case kTokenUntil:
        if (run.depth == 0) {
            run.lineNumber = 0;
        } else if (EvaluateCondition(run, line, true) == Condition::kFalse) {
            run.lineNumber = EntryAt(run, run.depth - 1).line + 1;
        } else {
            --run.depth;
            ++run.lineNumber;
        }
        break;
    default:
        RunStatement(run, line);
        // The number moves on even if the statement failed. Once the error method has cleared the
        // error, the run continues with the following line instead of repeating this one.
        ++run.lineNumber;
        break;
    }
}

// Runs the linked line at run.lineNumber and sets the next one from its header.
void RunLinkedLine(MethodRun& run) {
    Handle line = LineAt(run, run.lineNumber);
    run.context.currentLine = line;
    run.context.lineNumber = static_cast<int16_t>(run.lineNumber);
    // A missing line, or one too short for its header, ends the method instead of being read
    // beyond its end.
    if (!line || GetHandleSize(line) < kLineHeaderSize) {
        run.lineNumber = 0;
        return;
    }
    const uint8_t* header = reinterpret_cast<const uint8_t*>(*line);
    // Both numbers are copied out before the line runs, because code run by the line may move
    // memory and leave the header pointer stale.
    const int16_t successor = LoadS16BE(header + kLineLinkedNext);
    const int16_t trueTarget = LoadS16BE(header + kLineLinkedTarget);
    if (header[kLineLinkedCondition] == 1) {
        const bool taken = EvaluateCondition(run, line, false) == Condition::kTrue;
        // With successor 5 and true target 9, a true condition goes to 9; false and non-Boolean
        // results both go to 5, the latter without a strict-check error.
        run.lineNumber = taken ? trueTarget : successor;
    } else {
        RunStatement(run, line);
        run.lineNumber = successor;
    }
}

// The error method after a failing line, then the checks of the line once more.
void HandleLineError() {
    if (gLanguageRuntimeError == 0) return;
    // BeginErrorMethodRun clears errorMethodFlag while the error method runs, so its own errors do
    // not start it again from here.
    if (gCurrentProcessRecord && gCurrentProcessRecord->errorMethodFlag &&
        ErrorCallsErrorMethod(gLanguageRuntimeError) && !ProcessAborting())
        CallOnErrorMethod(gLanguageRuntimeError);
    // If the error method cleared the code, the run goes on and this check is skipped. Otherwise
    // an abort requested in the meantime still takes the place of the remaining error.
    if (gLanguageRuntimeError != 0) CheckAbortAndBreak();
}

void RunLines(MethodRun& run, bool linked) {
    run.lineNumber = 1;
    // The first pass is not tested, so the caller must make sure that there is at least one line.
    do {
        YieldIfSliceUsed();
        gUserBreakFlag = 0;
        // With an error already pending no line runs, but the error method still gets its chance.
        // If it clears the error, the line number has not moved and the next pass runs that line.
        if (gLanguageRuntimeError == 0) {
            if (linked)
                RunLinkedLine(run);
            else
                RunPlainLine(run);
        }
        HandleLineError();
    } while (run.lineNumber >= 1 && run.lineNumber <= run.count && gLanguageRuntimeError == 0 &&
             !ProcessAborting());
    // A method can end inside open loops, so entries may be left; the whole stack goes at once.
    if (run.flow) DisposeHandle(run.flow);
    run.flow = nullptr;
    run.depth = 0;
}

// Set-up when this run is the error method itself: it takes the error over into "ERROR" and is
// not called again for errors of its own. Answers whether it is.
bool BeginErrorMethodRun() {
    taskuser* const record = gCurrentProcessRecord;
    if (!record || !record->errorMethodRunning) return false;
    // Cleared at once, so that methods called by the error method do not take themselves for it.
    record->errorMethodRunning = 0;
    record->errorMethodFlag = 0;
    // The code has to reach the variable before it is reset; the reset in turn lets the lines of
    // the error method run at all.
    SetErrorVariable(gLanguageRuntimeError);
    gLanguageRuntimeError = 0;
    return true;
}

void EndErrorMethodRun(bool wasErrorMethod) {
    if (!wasErrorMethod || !gCurrentProcessRecord) return;
    // The error method is armed again after its run, even if it failed with an ordinary error.
    // After an abort or a user break (-1000, 2000, 2001) it stays off.
    const int16_t error = gLanguageRuntimeError;
    if (error != kErrorMethodAborted && error != kErrorUserBreak && error != kErrorTreatedAsAbort)
        gCurrentProcessRecord->errorMethodFlag = 1;
}

// The lines the handle holds, for a count's magnitude.
int32_t HeldLineCount(Handle lines, int16_t lineCount) {
    if (!lines || !*lines) return 0;
    // Widened before taking the magnitude, so -32768 becomes 32768 without overflow. A count of 10
    // with a 32-byte handle gives 8 lines.
    return std::min<int32_t>(std::abs(int32_t{lineCount}), int32_t(GetHandleSize(lines) / 4));
}

} // namespace

void SetMethodFormContexts(IMethodFormContexts* contexts) {
    gRunServices.formContexts.Install(contexts);
}

void SetMethodDebugLog(IMethodDebugLog* log) {
    gRunServices.debugLog.Install(log);
}

IMethodDebugLog& MethodDebugLog() {
    return gRunServices.debugLog.Get();
}

void RunMethodLoop(MethodContext& context, int16_t methodNumber, Handle lines, int16_t lineCount) {
    gRunServices.debugLog.Get().LogMethodStart(methodNumber);
    // The caller's table is put back after the run, so a nested method neither sees nor changes
    // the locals of its caller.
    VKzVariables* const kept = gLocalVariables;
    VKzVariables* const table = new VKzVariables;
    gLocalVariables = table;
    const bool errorMethod = BeginErrorMethodRun();
    if (!table) {
        // Local writes would vanish: the run does not start.
        if (gLanguageRuntimeError == 0) gLanguageRuntimeError = kErrorRunOutOfMemory;
    } else if (lineCount != 0) {
        MethodRun run{context, lines, HeldLineCount(lines, lineCount)};
        // The sign of the count chooses the interpreter: 12 runs twelve linked lines, -12 twelve
        // plain ones.
        if (run.count > 0) RunLines(run, lineCount > 0);
    }
    // Needed even if no line ran, since BeginErrorMethodRun has already switched the error method
    // off.
    EndErrorMethodRun(errorMethod);
    if (table) table->Release();
    gLocalVariables = kept;
    gRunServices.debugLog.Get().LogMethodEnd(methodNumber);
}

void RunCompiledMethod(MethodContext& context, int16_t methodNumber) {
    gRunServices.debugLog.Get().LogMethodStart(methodNumber);
    const bool errorMethod = BeginErrorMethodRun();
    CompiledRunRequest request;
    request.methodNumber = methodNumber;
    // The request lives in this stack frame, so the global must point back to the earlier data
    // before returning. Keeping that pointer also lets compiled runs nest.
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &request;
    if (context.parameters && *context.parameters) {
        const SignedByte state = HGetState(context.parameters);
        // firstCell is a raw pointer into the handle, so the block must not move during the call.
        // HSetState then restores the earlier state instead of unlocking, because
        // RunMethodInContext may have locked the same handle.
        HLock(context.parameters);
        request.parameterCount = context.parameterCount;
        request.firstCell = reinterpret_cast<ValueCell*>(*context.parameters);
        CallCompiledCode(kCompiledRequestRunMethodWithParameters);
        HSetState(context.parameters, state);
    } else {
        CallCompiledCode(kCompiledRequestRunMethod);
    }
    gCompiledCodeData = keptData;
    EndErrorMethodRun(errorMethod);
    gRunServices.debugLog.Get().LogMethodEnd(methodNumber);
}

void RunMethodInContext(Handle lines, int16_t lineCount, void* defaultTableContext,
                        void* secondContext, int16_t contextNumber, uint8_t eventCode,
                        void* formContext, int16_t parameterCount, Handle parameters,
                        int16_t methodNumber) {
    if (ProcessAborting()) return;
    MethodContext context;
    context.defaultTableContext = defaultTableContext;
    context.secondContext = secondContext;
    // Takes the magnitude of the number: -3 becomes 3, and -32768, whose magnitude does not fit 16
    // bits, becomes 32767.
    context.contextNumber =
        static_cast<int16_t>(std::min<int32_t>(std::abs(int32_t{contextNumber}), INT16_MAX));
    context.formContext = formContext;
    context.entryContext =
        formContext ? gRunServices.formContexts.Get().EntryContext(formContext) : nullptr;
    context.eventCode = eventCode;
    context.parameterCount = parameterCount;
    context.parameters = parameters;
    context.methodNumber = methodNumber;
    // The parameter functions read cells 1 to N: no more than the handle holds.
    const MethodParameterCells keptParameters = gMethodParameters;
    SignedByte parameterState = 0;
    if (parameters && *parameters) {
        parameterState = HGetState(parameters);
        HLock(parameters);
        // Cell 0 is not counted as a parameter. A handle of four cells holds three, so a
        // parameterCount of 5 is cut to 3 and a negative one becomes 0.
        const int32_t held = int32_t(GetHandleSize(parameters) / int32_t(sizeof(ValueCell))) - 1;
        const int16_t count =
            static_cast<int16_t>(std::clamp<int32_t>(parameterCount, 0, std::max(held, 0)));
        SetCurrentMethodParameters(reinterpret_cast<ValueCell*>(*parameters) + 1, count);
    } else {
        SetCurrentMethodParameters(nullptr, 0);
    }
    // What is replaced here and above is put back after the run, so the calling method finds its
    // own context and parameters again.
    const MethodContextSwitch kept = SwitchMethodContext(&context);
    if (IsCompiledMode())
        RunCompiledMethod(context, methodNumber);
    else
        RunMethodLoop(context, methodNumber, lines, lineCount);
    PutBackMethodContext(kept);
    if (parameters && *parameters) HSetState(parameters, parameterState);
    gMethodParameters = keptParameters;
}

void RunMethodLinesWithContext(Handle lines, int16_t lineCount, void* defaultTableContext,
                               void* secondContext, int16_t contextNumber, uint8_t eventCode,
                               void* formContext, int16_t parameterCount, Handle parameters,
                               int16_t methodNumber) {
    if (!IsCompiledMode() && (!lines || lineCount == 0)) return;
    if (IsCompiledMode() && methodNumber == 0) return;
    // Tested before any context is built. The limit is normally 40000 bytes; while the error
    // method runs after a stack overflow the reserve of 4000 lowers it to 36000, or from 32000 to
    // 28000 in RunMethodLines.
    if (GetStackSpaceLeft() < kStackNeededElsewhere - gMethodStackReserve) {
        ReportStackOverflow();
        return;
    }
    RunMethodInContext(lines, lineCount, defaultTableContext, secondContext, contextNumber,
                       eventCode, formContext, parameterCount, parameters, methodNumber);
}

void RunMethodLines(Handle lines, int16_t lineCount, void* formContext, uint8_t eventCode,
                    int16_t parameterCount, Handle parameters, int16_t methodNumber) {
    if (!IsCompiledMode() && (!lines || lineCount == 0)) return;
    if (IsCompiledMode() && methodNumber == 0) return;
    if (GetStackSpaceLeft() < kStackNeededInForm - gMethodStackReserve) {
        ReportStackOverflow();
        return;
    }
    // The contexts come from the installed form services. Without a form context nothing is asked,
    // and the run gets null contexts and number 1.
    void* const table =
        formContext ? gRunServices.formContexts.Get().DefaultTableContext(formContext) : nullptr;
    void* const second =
        formContext ? gRunServices.formContexts.Get().SecondContext(formContext) : nullptr;
    const int16_t number =
        formContext ? gRunServices.formContexts.Get().ContextNumber(formContext) : 1;
    RunMethodInContext(lines, lineCount, table, second, number, eventCode, formContext,
                       parameterCount, parameters, methodNumber);
}

void RunMethodByName(ConstStr255Param name, uint8_t* ran) {
    Handle list = ProjectMethodList();
    const int16_t count = ProjectMethodCount();
    const int16_t method = FindProjectMethodByName(list, count, name, true);
    const int16_t resourceNumber = ProjectMethodResourceId(list, count, method);
    const int16_t group = ProjectMethodGroup(list, count, method);
    // Group 0 leaves the method open to any user; otherwise the current user must belong to the
    // group. If the method is not found or not allowed, nothing runs and *ran keeps its value.
    if (method > 0 && (group == 0 || CurrentUserInGroup(group))) {
        // Must be set before the run starts: CallOnErrorMethod passes errorMethodRunning here, and
        // BeginErrorMethodRun reads it inside that very run.
        if (ran) *ran = 1;
        Handle lines = nullptr;
        int16_t lineCount = 0;
        LoadMethodLines(resourceNumber, &lines, &lineCount);
        uint32_t keptRect = 0;
        if (gCurrentProcessRecord) {
            // The object rectangle is 0 for the called method and is restored afterwards for its
            // caller.
            keptRect = gCurrentProcessRecord->currentObjectRect;
            gCurrentProcessRecord->currentObjectRect = 0;
        }
        RunMethodLinesWithContext(lines, lineCount, nullptr, nullptr, 0, 0, nullptr,
                                  kNoParameterCells, nullptr, resourceNumber);
        if (gCurrentProcessRecord) gCurrentProcessRecord->currentObjectRect = keptRect;
        // The lines were loaded for this call, so they are freed here, after the run has finished
        // with them.
        DisposeLoadedLines(lines, lineCount);
        ReleaseMethodResource(resourceNumber);
    }
    if (gCurrentProcessRecord) gCurrentProcessRecord->pendingAlertError = 0;
}

void DisposeLoadedLines(Handle lines, int16_t lineCount) {
    if (!lines) return;
    // The list call needs a positive count that stays within the handle, while plain lines come
    // with a negative one. Both arguments are local copies, so the caller's own handle variable is
    // not changed and must not be used again.
    int32_t made = HeldLineCount(lines, lineCount);
    DisposeHandleList(&lines, &made);
}

// The error-handling method (language/ErrorMethod.h) is one more method run.

alignas(8) uint8_t gEmptyMethodContext[kMethodContextBlockSize] = {};

namespace {

void RunCompiledErrorMethod(taskuser& record) {
    const int16_t method = FindProjectMethodByName(ProjectMethodList(), ProjectMethodCount(),
                                                   record.errorMethodName, true);
    // An unknown name leaves everything as it was, including the current error code.
    if (method == 0) return;
    int32_t methodNumber = method;
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &methodNumber;
    CallCompiledCode(kCompiledRequestRunMethod);
    gCompiledCodeData = keptData;
}

} // namespace

void CallOnErrorMethod(int16_t error) {
    taskuser* const record = gCurrentProcessRecord;
    if (!record) return;
    MethodDebugLog().LogOnErrCallStart();
    if (IsCompiledMode()) {
        RunCompiledErrorMethod(*record);
    } else {
        // After a stack overflow the normal limit would most likely refuse the error method as
        // well, so it may start with 4000 bytes less. The reserve goes back to 0 right after the
        // call.
        if (error == kErrorNotEnoughStack) gMethodStackReserve = kErrorMethodStackReserve;
        RunMethodByName(record->errorMethodName, &record->errorMethodRunning);
        gMethodStackReserve = 0;
        // A method that did not get as far as its run (no lines, no stack) must not leave the
        // flag for the next run, which would take itself for the error method.
        record->errorMethodRunning = 0;
    }
    MethodDebugLog().LogOnErrCallEnd();
}
