/*
 * Creates and tears down the objects behind two globals; each global is nulled after its object is
 * deleted, so a second dispose finds nothing to release.
 */
#include "toolbox/core/ToolboxMemory.h"

#include <new>

#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/VMemoryMgr.h"

void CreateToolboxMemory() {
    gSmallBlockHeap = new (std::nothrow) SmallBlockHeap{};
    if (gSmallBlockHeap) gSmallBlockHeap->Init();
    gMemoryMgr = new VMemoryMgr_Mac;
}

void DisposeToolboxMemory() {
    delete gMemoryMgr;
    gMemoryMgr = nullptr;
    if (gSmallBlockHeap) {
        gSmallBlockHeap->DisposeAll();
        delete gSmallBlockHeap;
        gSmallBlockHeap = nullptr;
    }
}
