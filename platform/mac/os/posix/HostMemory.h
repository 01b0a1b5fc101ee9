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
// Unmaps a block of MapLargeBlock asked for with the same bytes.
void UnmapLargeBlock(void* block, size_t bytes);

} // namespace kzplat::os
