#include "shell/processes/GlobalWorkBlock.h"

#include <cstring>

namespace {

uint8_t gBlock[kGlobalWorkBlockSize];

constexpr int32_t kSpareBits = 32;

} // namespace

uint8_t* GlobalWorkBlock() {
    return gBlock;
}

int32_t GlobalWorkBlockOffset(StorageLockArray array) {
    int32_t offset = kSpareBits;
    for (size_t i = 0; i < size_t(array); ++i) {
        offset += kStorageLockArrayBytes[i];
        // The word of the block being written follows the third array.
        if (i == size_t(StorageLockArray::kFlushPageGroups)) offset += 4;
    }
    return offset;
}

void ClearGlobalWorkBlock() {
    std::memset(gBlock, 0, sizeof gBlock);
}
