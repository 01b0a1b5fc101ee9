#include "language/ErrorMethod.h"

#include "language/CompiledMode.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"

alignas(8) uint8_t gEmptyMethodContext[kMethodContextBlockSize] = {};

bool ProcessHasErrorMethod() {
    return gCurrentProcessRecord && gCurrentProcessRecord->errorMethodFlag != 0;
}

namespace {

void RunCompiledErrorMethod(taskuser& record) {
    const int16_t method = FindProjectMethodByName(ProjectMethodList(), ProjectMethodCount(),
                                                   record.errorMethodName, true);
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
        if (error == kErrorNotEnoughStack) gMethodStackReserve = kErrorMethodStackReserve;
        RunMethodByName(record->errorMethodName, &record->errorMethodRunning);
        gMethodStackReserve = 0;
        // A method that did not get as far as its run (no lines, no stack) must not leave the
        // flag for the next run, which would take itself for the error method.
        record->errorMethodRunning = 0;
    }
    MethodDebugLog().LogOnErrCallEnd();
}
