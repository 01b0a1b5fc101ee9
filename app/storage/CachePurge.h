// The cache purge: what the allocator asks for when a request does not fit. Only the entry
// points stand yet; they free nothing, so a request that does not fit after compaction fails
// and the callers take their memory-short paths.
#pragma once

#include <cstdint>

// Asks the purge to free wanted bytes of unchanged cached data; answers the bytes freed (the
// footprints of the freed blocks). Every run counts one purge generation.
int32_t PurgeCache(int32_t wanted);
// The number of purges run so far.
uint32_t PurgeGeneration();
// When a purge ran since generation and the free bytes fall short of the purge quantum by
// more than a tenth of it, purges the difference.
void PurgeCacheIfPressed(uint32_t generation);
