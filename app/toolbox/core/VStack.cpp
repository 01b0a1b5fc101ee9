/*
 * Stores fixed-size elements one after another in a handle that stays locked between calls, so
 * fData holds good until the next growth. The typed stacks hand the address of a value to
 * PushElement or PopElement, which copy its bytes at fTop. Popping never shrinks the block.
 */
#include "toolbox/core/VStack.h"

#include <climits>
#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

VStack::~VStack() {
    if (fBlock) {
        gMemoryMgr->UnlockHandle(fBlock);
        gMemoryMgr->DisposeHandle(fBlock);
    }
}

int32_t VStack::PushElement(const void* element) {
    // The room comes first, so a failed growth leaves top and contents as they were.
    if (fTop + 1 > fCapacity) {
        if (fCapacity > INT32_MAX / fElementSize - kStackGrowStep) return kErrMemory;
        int32_t capacity = fCapacity + kStackGrowStep;
        int32_t bytes = capacity * fElementSize;
        if (!fBlock) {
            Handle block = gMemoryMgr->NewHandleClear(bytes, 0);
            if (!block) {
                int32_t err = gMemoryMgr->GetLastError();
                return err != 0 ? err : kErrMemory;
            }
            fBlock = block;
            fData = gMemoryMgr->LockHandle(fBlock);
        } else {
            // The block is unlocked to be resized and may move, so fData is taken afresh even when
            // growth failed. The error is read before the relock, which could otherwise replace
            // it.
            gMemoryMgr->UnlockHandle(fBlock);
            bool grown = gMemoryMgr->SetHandleSizeClear(fBlock, bytes);
            int32_t err = gMemoryMgr->GetLastError();
            fData = gMemoryMgr->LockHandle(fBlock);
            if (!grown) return err != 0 ? err : kErrMemory;
        }
        fCapacity = capacity;
    }
    std::memcpy(fData + static_cast<size_t>(fTop) * fElementSize, element, fElementSize);
    ++fTop;
    return 0;
}

bool VStack::PopElement(void* element) {
    if (fTop == 0) return false;
    --fTop;
    std::memcpy(element, fData + static_cast<size_t>(fTop) * fElementSize, fElementSize);
    return true;
}

uint8_t VByteStack::Pop() {
    uint8_t v = 0;
    // An empty stack leaves v at 0; IsEmpty tells that apart from a stored 0.
    PopElement(&v);
    return v;
}

int16_t VWordStack::Pop() {
    int16_t v = 0;
    PopElement(&v);
    return v;
}

int32_t VLongStack::Pop() {
    int32_t v = 0;
    PopElement(&v);
    return v;
}

double VRealStack::Pop() {
    double v = 0;
    PopElement(&v);
    return v;
}
