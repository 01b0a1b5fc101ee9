// The toolbox's process-wide objects for its tests, as the toolbox start-up makes them.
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
