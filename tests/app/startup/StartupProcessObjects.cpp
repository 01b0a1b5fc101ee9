// The start-up under test makes every process-wide object; the binary only registers the whole
// table, so that the reset before each test takes away whatever a test left behind.
#include "TestSupport.h"
#include "startup/Toolbox.h"
#include "toolbox/core/ProcessWideState.h"

namespace kztest {

void StartProcessObjects() {
    RegisterProcessWideStateOfEveryLayer();
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    ExitToolbox();
    DestroyProcessWideState();
}

} // namespace kztest
