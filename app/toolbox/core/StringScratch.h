// Scratch buffers of the string conversions: on the stack up to a size, else a pointer
// block of gMemoryMgr that goes back when the buffer does.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VMemoryMgr.h"

// Longest sources whose conversion scratch stays on the stack.
constexpr int32_t kStackBytesToUnicode = 491; // bytes
constexpr int32_t kStackUnicodeToBytes = 501; // units
constexpr int32_t kStackBytesToBytes = 1003;  // bytes
// What a conversion's scratch holds beyond the source's own size.
constexpr int32_t kScratchSlack = 20;

template <typename T, int32_t kStackCount> class ScratchBuffer {
public:
    // count elements; Data() is null when they cannot be had.
    explicit ScratchBuffer(int64_t count) {
        if (count < 0) count = 0;
        if (count <= kStackCount) {
            fData = fStack;
        } else if (count <= 0x7FFFFFFF / static_cast<int64_t>(sizeof(T))) {
            fData = reinterpret_cast<T*>(
                gMemoryMgr->NewPtr(static_cast<int32_t>(count * static_cast<int64_t>(sizeof(T)))));
            fHeap = fData != nullptr;
        }
        if (fData) fCount = static_cast<int32_t>(count);
    }
    ~ScratchBuffer() {
        if (fHeap) gMemoryMgr->DisposePtr(fData);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    T* Data() const { return fData; }
    T* End() const { return fData + fCount; }
    int32_t Count() const { return fCount; }

private:
    T fStack[kStackCount > 0 ? kStackCount : 1];
    T* fData = nullptr;
    int32_t fCount = 0;
    bool fHeap = false;
};

// Scratch element counts of the three directions.
using BytesToUnicodeScratch = ScratchBuffer<UniChar, kStackBytesToUnicode + kScratchSlack>;
using UnicodeToBytesScratch = ScratchBuffer<uint8_t, 2 * kStackUnicodeToBytes + kScratchSlack>;
using BytesToBytesScratch = ScratchBuffer<uint8_t, kStackBytesToBytes + kScratchSlack>;
