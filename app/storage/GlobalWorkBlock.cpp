/*
 * Keeps one non-relocatable block behind a global pointer and reads or sets its note of the block
 * being written. Until the block is made, reads give null and writes do nothing.
 */
#include "storage/GlobalWorkBlock.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "toolbox/core/Ref32.h"

GlobalWorkBlock* gGlobalWorkBlock = nullptr;

bool MakeGlobalWorkBlock() {
    // A repeated call keeps the existing block with its bits as they stand.
    if (!gGlobalWorkBlock)
        gGlobalWorkBlock = reinterpret_cast<GlobalWorkBlock*>(NewPtrClear(kGlobalWorkBlockSize));
    return gGlobalWorkBlock != nullptr;
}

void ClearGlobalWorkBlock() {
    if (gGlobalWorkBlock) std::memset(gGlobalWorkBlock, 0, sizeof *gGlobalWorkBlock);
}

void DisposeGlobalWorkBlock() {
    if (gGlobalWorkBlock) DisposePtr(reinterpret_cast<Ptr>(gGlobalWorkBlock));
    // Null here lets a later make allocate afresh.
    gGlobalWorkBlock = nullptr;
}

Handle GetFlushBlockBeingWritten() {
    return gGlobalWorkBlock ? static_cast<Handle>(FromRef32(gGlobalWorkBlock->blockBeingWritten))
                            : nullptr;
}

void SetFlushBlockBeingWritten(Handle block) {
    if (gGlobalWorkBlock) gGlobalWorkBlock->blockBeingWritten = ToRef32(block);
}
