#include "storage/CachePurge.h"

#include "storage/CacheMemory.h"

namespace {

uint32_t gPurgeGeneration = 0;
bool gPurging = false;

} // namespace

int32_t PurgeCache(int32_t wanted) {
    if (gPurging || wanted <= 0) return 0;
    gPurging = true;
    ++gPurgeGeneration;
    gPurging = false;
    return 0;
}

uint32_t PurgeGeneration() {
    return gPurgeGeneration;
}

void PurgeCacheIfPressed(uint32_t generation) {
    if (generation == gPurgeGeneration) return;
    const int32_t quantum = GetPurgeQuantum();
    const int32_t missing = quantum - CacheFreeBytes();
    if (missing > quantum / 10) PurgeCache(missing);
}
