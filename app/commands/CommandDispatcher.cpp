/*
 * Runs the command or internal operation whose number is in gCurrentCommandNumber, then the shared
 * closing steps. ExecuteBuiltinCommand settles the number and parameters, fills a CommandCall and
 * calls what the command table gives for the number; CloseCommand then reports a failure to the
 * compiled code and may yield.
 */
#include "commands/CommandDispatcher.h"

#include <limits>

#include "commands/CommandCall.h"
#include "commands/CommandTable.h"
#include "language/CompiledMode.h"
#include "language/ErrorMethod.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/processes/Scheduler.h"

int16_t gCommandStatusWord = 0;

namespace {

// The parameters of a call that has none.
void* const kNoParameters[1] = {nullptr};

// Hands a failed command over to the compiled code, running the error-handling method first
// when the process has one.
void HandOverCompiledError() {
    if (!IsCompiledMode() || gLanguageRuntimeError == 0) return;
    if (!ProcessHasErrorMethod()) {
        CallCompiledCode(kCompiledRequestCommandFailed);
        return;
    }
    // The caller's context is put back before the compiled code can be called below.
    void* const keptContext = gCurrentContextBlock;
    gCurrentContextBlock = gEmptyMethodContext;
    if (gLanguageRuntimeError != kErrorAlreadyHandled) CallOnErrorMethod(gLanguageRuntimeError);
    gCurrentContextBlock = keptContext;
    if (gCommandStatusWord == kStatusFailAfterErrorMethod)
        CallCompiledCode(kCompiledRequestCommandFailed);
}

void CloseCommand(bool givenNegative) {
    HandOverCompiledError();
    if (!givenNegative) YieldIfSliceUsed();
}

} // namespace

void ExecuteBuiltinCommand(void* const* parameters, int16_t count) {
    if (count == -1) return;
    gCommandStatusWord = 0;
    // Held in 32 bits so that negating -32768 gives 32768 without overflow. That value fails the
    // write-back test, so the global keeps -32768, and no operation is found for it.
    int32_t number = gCurrentCommandNumber;
    const bool givenNegative = number < 0;
    if (givenNegative) {
        number = -number;
        // The most negative number has no positive 16-bit form: it is no command.
        if (number <= std::numeric_limits<int16_t>::max())
            gCurrentCommandNumber = static_cast<int16_t>(number);
    }
    CommandCall call{};
    call.methodContext = gCurrentContextBlock;
    if (!parameters || count < 0) {
        parameters = kNoParameters;
        count = 0;
    }
    if (number >= kInternalOperationBase) {
        CommandProc operation =
            IsInternalOperation(number) ? CommandImplementation(number) : nullptr;
        // The record keeps command number 0 and a null result here, so an operation must take both
        // from the globals.
        if (operation) {
            call.parameters = parameters;
            call.parameterCount = count;
            operation(&call);
        }
        CloseCommand(givenNegative);
        return;
    }
    call.parameters = parameters;
    call.parameterCount = count;
    call.commandNumber = static_cast<int16_t>(number);
    call.result = gCommandResultCell;
    // A number without an implementation runs nothing but still goes through the closing steps.
    if (CommandProc implementation = CommandImplementation(number)) implementation(&call);
    CloseCommand(givenNegative);
}
