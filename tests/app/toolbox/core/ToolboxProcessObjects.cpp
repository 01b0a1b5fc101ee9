// The toolbox's process-wide objects for its tests, as the toolbox start-up makes them: the
// small-block heap first, then the memory manager; the reverse at the end.
#include <new>

#include "TestSupport.h"
#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/VMemoryMgr.h"

namespace kztest {

void StartProcessObjects() {
    gSmallBlockHeap = new (std::nothrow) SmallBlockHeap{};
    if (gSmallBlockHeap) gSmallBlockHeap->Init();
    gMemoryMgr = new VMemoryMgr_Mac;
}

void StopProcessObjects() {
    delete gMemoryMgr;
    gMemoryMgr = nullptr;
    if (gSmallBlockHeap) {
        gSmallBlockHeap->DisposeAll();
        delete gSmallBlockHeap;
        gSmallBlockHeap = nullptr;
    }
}

} // namespace kztest
