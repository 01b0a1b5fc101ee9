// The machine's physical memory. Internal to the stand-in layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzplat::os {

// Bytes of physical memory; 0 when the system cannot say.
uint64_t PhysicalMemoryBytes();

// An anonymous private mapping of at least bytes, starting at a large-page boundary and advised
// to be backed by large pages (KzLargeBlockNew); null when bytes is 0 or there is no room.
void* MapLargeBlock(size_t bytes);
// The bytes a block of MapLargeBlock asked for bytes spans (whole large pages); 0 when bytes is
// 0 or too large to be mapped.
size_t LargeBlockSpan(size_t bytes);
// Unmaps a block of MapLargeBlock asked for with the same bytes (or a size of the same span).
void UnmapLargeBlock(void* block, size_t bytes);
// Lets the system take back the pages of a mapped block of that span when it needs memory: until
// it does they keep their bytes, and a page it took reads as zero when next touched.
void OfferLargeBlock(void* block, size_t span);

} // namespace kzplat::os
