// The toolbox's process-wide objects for its tests, as the toolbox start-up makes them.
#include "TestSupport.h"
#include "language/CoreTextServices.h"
#include "toolbox/core/ToolboxMemory.h"

namespace kztest {

void StartProcessObjects() {
    CreateToolboxMemory();
    InstallLanguageTextServices();
}

void StopProcessObjects() {
    RemoveLanguageTextServices();
    DisposeToolboxMemory();
}

} // namespace kztest
