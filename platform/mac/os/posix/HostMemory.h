// The machine's physical memory. Internal to the stand-in layer.
#pragma once

#include <cstdint>

namespace kzplat::os {

// Bytes of physical memory; 0 when the system cannot say.
uint64_t PhysicalMemoryBytes();

} // namespace kzplat::os
