// Running a method's lines: the run's method context and local table, the interpreter loop over
// plain lines (flow keywords found by scanning tokens) and over linked lines (each line's header
// names its successor and its true target), the hand-over to compiled code, runs by name and
// the error method.
//
// Method lines: a handle of 4-byte line references, line 1 first, and a signed 16-bit count:
// negative for plain lines (its magnitude is the number of lines), positive for linked lines,
// 0 for an empty method. A count past what the handle holds is cut to it. Linked line header
// (big-endian, language/TokenFormat.h): the successor at 0 (0 ends the method), the true target
// at 4, the condition byte at 6 (1: evaluated as an expression). A successor or target outside
// 1 to the count ends the method.
//
// Errors travel in the current error code (language/RuntimeErrors.h); the callers do not look at
// any result. After every line the method-abort flag of the process turns the error into -1000
// and the user-break flag (gUserBreakFlag, language/RuntimeErrors.h, cleared before every line)
// into 2001. A failing line calls the process's error method unless the
// code is one of 2000, 2001, 10001 and -1000 or the process is being aborted; the error method
// clears the error, so the method goes on where the failing line led.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/MethodContext.h"
#include "toolbox/core/ValueCell.h"

// Codes the runs produce or act on.
constexpr int16_t kErrorMethodAborted = -1000;
constexpr int16_t kErrorTreatedAsAbort = 2000;
constexpr int16_t kErrorUserBreak = 2001;
constexpr int16_t kErrorNotEnoughStack = -9996;
constexpr int16_t kErrorBadForLine = 45;
constexpr int16_t kErrorNotABoolean = 55;
// The run could not get its local table or grow its flow stack.
constexpr int16_t kErrorRunOutOfMemory = -108;

// The stack a run needs left: from a form context, and from anywhere else.
constexpr int32_t kStackNeededInForm = 32000;
constexpr int32_t kStackNeededElsewhere = 40000;
// The reserve the error method gets after kErrorNotEnoughStack.
constexpr int32_t kErrorMethodStackReserve = 4000;
// Tolerance of the For loop's end test, in both directions.
constexpr double kForLoopTolerance = 0.000001;

// Bytes less than normal that a run may start with (0 but while the error method runs after a
// stack overflow).
extern int32_t gMethodStackReserve;

// What a run takes from the form context it runs in. Defaults: no table, no second or entry
// context, context number 1 (a form context without a form record).
class IMethodFormContexts {
public:
    virtual void* DefaultTableContext(void* formContext);
    virtual void* SecondContext(void* formContext);
    virtual int16_t ContextNumber(void* formContext);
    virtual void* EntryContext(void* formContext);

protected:
    ~IMethodFormContexts() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetMethodFormContexts(IMethodFormContexts* contexts);

// The debug log's entries around method runs and error-method calls. Defaults: nothing.
class IMethodDebugLog {
public:
    virtual void LogMethodStart(int16_t methodNumber);
    virtual void LogMethodEnd(int16_t methodNumber);
    virtual void LogOnErrCallStart();
    virtual void LogOnErrCallEnd();

protected:
    ~IMethodDebugLog() = default;
};
void SetMethodDebugLog(IMethodDebugLog* log);
IMethodDebugLog& MethodDebugLog();

// Runs the lines in a form context (or none). methodNumber is the method's resource number.
// Nothing runs without lines while interpreted, or without a method number while compiled; with
// less than kStackNeededInForm (minus the reserve) of stack left the overflow is reported
// instead (-9996).
void RunMethodLines(Handle lines, int16_t lineCount, void* formContext, uint8_t eventCode,
                    int16_t parameterCount, Handle parameters, int16_t methodNumber);
// The same with the contexts given one by one; it needs kStackNeededElsewhere.
void RunMethodLinesWithContext(Handle lines, int16_t lineCount, void* defaultTableContext,
                               void* secondContext, int16_t contextNumber, uint8_t eventCode,
                               void* formContext, int16_t parameterCount, Handle parameters,
                               int16_t methodNumber);
// After the stack test: nothing for an aborted process; otherwise builds the method context,
// makes it current for the run (the parameter cells too) and runs the lines or the compiled
// method.
void RunMethodInContext(Handle lines, int16_t lineCount, void* defaultTableContext,
                        void* secondContext, int16_t contextNumber, uint8_t eventCode,
                        void* formContext, int16_t parameterCount, Handle parameters,
                        int16_t methodNumber);
// The interpreter proper: a fresh local table for the run (-108 and no line run when it cannot
// be made), the error method's own set-up when this run is it, then the lines.
void RunMethodLoop(MethodContext& context, int16_t methodNumber, Handle lines, int16_t lineCount);
// Compiled mode: the compiled code runs the method.
void RunCompiledMethod(MethodContext& context, int16_t methodNumber);
// Runs the project method of that name without parameters and without a form context, when it
// exists and the current user may run it; *ran becomes 1 when it runs.
void RunMethodByName(ConstStr255Param name, uint8_t* ran);
// Frees loaded method lines: each line the count names (held to the handle) and the array.
void DisposeLoadedLines(Handle lines, int16_t lineCount);
