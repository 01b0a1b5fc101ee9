/*
 * Holds the state through which the language reaches compiled code. The callback doubles as the
 * mode flag: compiled mode is on exactly while it is not null. A caller leaves its arguments in
 * gCompiledCodeData, and CallCompiledCode then publishes the request code and passes the block on.
 */
#include "language/CompiledMode.h"

#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/ServiceSlot.h"

CompiledCodeCallbackProc gCompiledCodeCallback = nullptr;
int16_t gCompiledCodeRequest = 0;
void* gCompiledCodeBlock = nullptr;
void* gCompiledCodeData = nullptr;
void* gCompiledInterprocessBlock = nullptr;
int32_t gCompiledInterprocessBlockSize = 0;
int32_t gCompiledVariableBlockSize = 0;

namespace {
ServiceSlot<ICompiledVariables> gCompiledVariables;
} // namespace

void SetCompiledVariables(ICompiledVariables* variables) {
    gCompiledVariables.Install(variables);
}

ICompiledVariables& CompiledVariables() {
    return gCompiledVariables.Get();
}

bool IsCompiledMode() {
    return gCompiledCodeCallback != nullptr;
}

void CallCompiledCode(int16_t request) {
    if (!gCompiledCodeCallback) return;
    // Set before the call, because the callback's one parameter is the block and the request
    // travels in this global.
    gCompiledCodeRequest = request;
    gCompiledCodeCallback(gCompiledCodeBlock);
}

// Clears the pointers without releasing what they point to.
void ResetCompiledMode() {
    gCompiledCodeCallback = nullptr;
    gCompiledCodeRequest = 0;
    gCompiledCodeBlock = nullptr;
    gCompiledCodeData = nullptr;
    gCompiledInterprocessBlock = nullptr;
    gCompiledInterprocessBlockSize = 0;
    gCompiledVariableBlockSize = 0;
}

// The interprocess block and its size are left out because all processes share that area.
// UnregisterCompiledModeProcessGlobals must name the same five addresses.
void RegisterCompiledModeProcessGlobals() {
    RegisterProcessGlobal(&gCompiledCodeCallback, sizeof gCompiledCodeCallback);
    RegisterProcessGlobal(&gCompiledCodeRequest, sizeof gCompiledCodeRequest);
    RegisterProcessGlobal(&gCompiledCodeBlock, sizeof gCompiledCodeBlock);
    RegisterProcessGlobal(&gCompiledCodeData, sizeof gCompiledCodeData);
    RegisterProcessGlobal(&gCompiledVariableBlockSize, sizeof gCompiledVariableBlockSize);
}

void UnregisterCompiledModeProcessGlobals() {
    UnregisterProcessGlobal(&gCompiledCodeCallback);
    UnregisterProcessGlobal(&gCompiledCodeRequest);
    UnregisterProcessGlobal(&gCompiledCodeBlock);
    UnregisterProcessGlobal(&gCompiledCodeData);
    UnregisterProcessGlobal(&gCompiledVariableBlockSize);
}
