// The toolbox's process-wide objects for its tests, made through the process-wide table as
// the start-up makes them: the memory objects and the language's texts for the core.
#include "TestSupport.h"
#include "language/LanguageState.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"

namespace kztest {

void StartProcessObjects() {
    RegisterToolboxCoreState();
    RegisterLanguageState();
    MakeProcessWideState(ProcessWideStart{});
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
