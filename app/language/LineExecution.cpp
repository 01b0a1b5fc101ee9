#include "language/LineExecution.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include "language/CompiledMode.h"
#include "language/LineTokens.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"

namespace {

ILineEvaluator* gLineEvaluator = nullptr;

void PresetUndefined(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
    cell.uValue = {};
}

bool ProcessAborting() {
    return gCurrentProcessRecord && gCurrentProcessRecord->abort != 0;
}

// A compiled line holds the compiled code's two numbers after its header.
void RunCompiledLine(Handle line, bool statement, ValueCell* result) {
    if (!IsCompiledMode() || GetHandleSize(line) < kCompiledLineSecondAt + 4) {
        RaiseRuntimeErrorAtLine(kErrorLineNotRunnable);
        return;
    }
    CompiledLineRequest request;
    request.first = LoadU32BE(reinterpret_cast<const uint8_t*>(*line) + kCompiledLineFirstAt);
    request.second = LoadU32BE(reinterpret_cast<const uint8_t*>(*line) + kCompiledLineSecondAt);
    PresetUndefined(request.result);
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &request;
    CallCompiledCode(kCompiledRequestExecuteLine);
    gCompiledCodeData = keptData;
    if (!statement && result) *result = request.result;
}

} // namespace

void SetLineEvaluator(ILineEvaluator* evaluator) {
    gLineEvaluator = evaluator;
}

ILineEvaluator* LineEvaluator() {
    return gLineEvaluator;
}

void ExecuteLine(void* defaultTableContext, void* secondContext, Handle line, bool statement,
                 ValueCell* result, int16_t contextNumber, uint8_t eventCode, void* entryContext,
                 int16_t parameterCount, Handle parameters, MethodContext* context) {
    ValueCell scratch;
    if (!result) result = &scratch;
    PresetUndefined(*result);
    MethodContext built;
    if (!context) {
        built.defaultTableContext = defaultTableContext;
        built.secondContext = secondContext;
        built.contextNumber = contextNumber;
        built.eventCode = eventCode;
        built.entryContext = entryContext;
        built.parameterCount = parameterCount;
        built.parameters = parameters;
        context = &built;
    }
    const MethodContextSwitch kept = SwitchMethodContext(context);
    context->currentLine = line;
    if (ProcessAborting() && gLanguageRuntimeError == 0)
        gLanguageRuntimeError = kErrorProcessAborting;
    if (gLanguageRuntimeError == 0) {
        if (line && LineUsedCount(line) == kCompiledLineMark)
            RunCompiledLine(line, statement, result);
        else if (line && gLineEvaluator)
            gLineEvaluator->RunLine(line, statement, *result, *context);
        else
            RaiseRuntimeErrorAtLine(kErrorLineNotRunnable);
    }
    // A statement has no result, whatever the step left.
    if (result == &scratch) DisposeValue(scratch);
    PutBackMethodContext(kept);
}

void ExecuteLineInContext(MethodContext& context, Handle line, bool statement, ValueCell* result) {
    ExecuteLine(context.defaultTableContext, context.secondContext, line, statement, result,
                context.contextNumber, context.eventCode, context.entryContext,
                context.parameterCount, context.parameters, &context);
}
