// The toolbox's process-wide objects for its tests, as the toolbox start-up makes them.
#include "TestSupport.h"
#include "toolbox/core/ToolboxMemory.h"

namespace kztest {

void StartProcessObjects() {
    CreateToolboxMemory();
}

void StopProcessObjects() {
    DisposeToolboxMemory();
}

} // namespace kztest
