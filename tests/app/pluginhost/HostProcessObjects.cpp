// The process-wide objects for the plug-in host's tests.
#include "TestSupport.h"
#include "toolbox/core/VMemoryMgr.h"

namespace kztest {

void StartProcessObjects() {
    gMemoryMgr = new VMemoryMgr_Mac;
}

void StopProcessObjects() {
    delete gMemoryMgr;
    gMemoryMgr = nullptr;
}

} // namespace kztest
