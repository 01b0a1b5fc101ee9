#include "language/ErrorMethod.h"

#include "language/CompiledMode.h"
#include "language/MethodLookup.h"

alignas(8) uint8_t gEmptyMethodContext[kMethodContextBlockSize] = {};

bool ProcessHasErrorMethod() {
    return gCurrentProcessRecord && gCurrentProcessRecord->errorMethodFlag != 0;
}

void CallOnErrorMethod(int16_t) {
    if (!ProcessHasErrorMethod() || !IsCompiledMode()) return;
    const int16_t method = FindProjectMethodByName(ProjectMethodList(), ProjectMethodCount(),
                                                   gCurrentProcessRecord->errorMethodName, true);
    if (method == 0) return;
    int32_t methodNumber = method;
    void* const keptData = gCompiledCodeData;
    gCompiledCodeData = &methodNumber;
    CallCompiledCode(kCompiledRequestRunMethod);
    gCompiledCodeData = keptData;
}
