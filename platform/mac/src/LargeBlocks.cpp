#include <kzmac/LargeBlocks.h>

#include "../os/posix/HostMemory.h"

extern "C" void* KzLargeBlockNew(size_t bytes) {
    return kzplat::os::MapLargeBlock(bytes);
}

extern "C" void KzLargeBlockDispose(void* block, size_t bytes) {
    kzplat::os::UnmapLargeBlock(block, bytes);
}
