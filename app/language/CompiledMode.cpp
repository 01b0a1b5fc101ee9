#include "language/CompiledMode.h"

CompiledCodeCallbackProc gCompiledCodeCallback = nullptr;
void* gCompiledInterprocessBlock = nullptr;

bool IsCompiledMode() {
    return gCompiledCodeCallback != nullptr;
}

void ResetCompiledMode() {
    gCompiledCodeCallback = nullptr;
    gCompiledInterprocessBlock = nullptr;
}
