/*
 * Holds a pointer value as one fixed-size block that is cleared, copied in, cloned and copied out
 * as raw bytes. The kind of pointer is worked out from the block's fields on each call and not
 * stored.
 */
#include "toolbox/core/VPointer.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

VPointer::VPointer() {
    ClearBlock();
}

VPointer::VPointer(const PointerBlock& block) {
    VPointerFromBlock(block);
}

VValue* VPointer::Clone() const {
    return new VPointer(fBlock);
}
bool VPointer::IsComparable() const {
    return false;
}
VValueKind VPointer::GetValueKind() const {
    return VValueKind::Pointer;
}
int32_t VPointer::CompareTo(const VValue*, bool, int32_t) const {
    return kCompareNotComparable;
}

int32_t VPointer::GetPointerKind() const {
    if (fBlock.fClass != kPointerClassTableOrField) return kPointerKindVariable;
    // The table is tested before the field, so a field number without a table still counts as no
    // pointer.
    if (fBlock.uValue.fTableField.fTable == 0) return kPointerKindNone;
    if (fBlock.uValue.fTableField.fField == 0) return kPointerKindTable;
    return kPointerKindField;
}

void VPointer::ClearBlock() {
    // Falls back to memset so that a pointer can be built while no memory manager is set.
    if (gMemoryMgr)
        gMemoryMgr->Fill(&fBlock, kPointerBlockSize, 0);
    else
        std::memset(&fBlock, 0, kPointerBlockSize);
}

void VPointer::VPointerFromBlock(const PointerBlock& block) {
    // memmove allows the source to be this object's own block.
    std::memmove(&fBlock, &block, kPointerBlockSize);
    SetNull(false, kCurrentElement);
}

Handle VPointer::NewBlockHandle() const {
    Handle handle = NewHandle(kPointerBlockSize);
    if (!handle) return nullptr;
    BlockMoveData(&fBlock, *handle, kPointerBlockSize);
    return handle;
}
