#include "toolbox/core/Ref32.h"

#include <kzmac/LowAlloc.h>

#include <cstdint>

uint32_t ToRef32(const void* address) {
    if (!KzIsLowAddress(address)) return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

void* FromRef32(uint32_t ref) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(ref));
}
