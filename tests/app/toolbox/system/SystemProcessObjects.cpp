// The process-wide objects the system services' tests need: the memory manager.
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
