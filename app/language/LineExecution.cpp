#include "language/LineExecution.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// A compiled line holds the compiled code's two numbers after its header; the code is handed
// the word at 20 first. An expression's value is the cell the code leaves the data pointer at:
// the request's own cell unless it points elsewhere.
void RunCompiledLine(Handle line, bool statement, ValueCell* result) {
    if (!IsCompiledMode() || GetHandleSize(line) < kCompiledLineSecondAt + 4) {
        RaiseRuntimeErrorAtLine(kErrorLineNotRunnable);
        return;
    }
    CompiledLineRequest request;
    request.first = LoadU32BE(reinterpret_cast<const uint8_t*>(*line) + kCompiledLineSecondAt);
    request.second = LoadU32BE(reinterpret_cast<const uint8_t*>(*line) + kCompiledLineFirstAt);
    PresetUndefined(request.result);
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &request;
    CallCompiledCode(kCompiledRequestExecuteLine);
    const void* const answer = gCompiledCodeData;
    gCompiledCodeData = keptData;
    if (statement || !result) return;
    if (answer && answer != &request)
        std::memcpy(result, answer, sizeof(ValueCell));
    else
        *result = request.result;
}

// The magnitude of a default table number (the most negative one becomes the largest).
int16_t PositiveTableNumber(int16_t number) {
    return static_cast<int16_t>(std::min<int32_t>(std::abs(int32_t{number}), INT16_MAX));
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
        built.contextNumber = PositiveTableNumber(contextNumber);
        built.eventCode = eventCode;
        built.entryContext = entryContext;
        built.formContext = entryContext;
        built.parameterCount = parameterCount;
        built.parameters = parameters;
        context = &built;
    }
    const MethodContextSwitch kept = SwitchMethodContext(context);
    const bool compiled = line && LineUsedCount(line) == kCompiledLineMark;
    context->currentLine = compiled ? nullptr : line;
    if (ProcessAborting() && gLanguageRuntimeError == 0)
        gLanguageRuntimeError = kErrorProcessAborting;
    if (gLanguageRuntimeError == 0) {
        if (compiled)
            RunCompiledLine(line, statement, result);
        else if (line && gLineEvaluator)
            gLineEvaluator->RunLine(line, statement, *result, *context);
        else if (line)
            RaiseRuntimeErrorAtLine(kErrorLineNotRunnable);
        // Without a line there is nothing to run: the result stays undefined.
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
