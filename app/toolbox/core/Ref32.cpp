/*
 * Both functions forward to the platform's conversion and keep no state.
 */
#include "toolbox/core/Ref32.h"

#include <kzmac/LowAlloc.h>

uint32_t ToRef32(const void* address) {
    return KzToRef32(address);
}

void* FromRef32(uint32_t ref) {
    return KzFromRef32(ref);
}
