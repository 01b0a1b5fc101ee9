/*
 * Gives C callers the low arena's allocator and turns its addresses into 32-bit references and
 * back. An address outside the low range becomes 0, which turns back into null.
 */
#include <kzmac/LowAlloc.h>

#include "../os/posix/Arena.h"

extern "C" {

void* KzLowAlloc(size_t bytes) {
    return kzplat::arena::Allocate(bytes);
}

void KzLowFree(void* block) {
    kzplat::arena::Free(block);
}

bool KzIsLowAddress(const void* p) {
    return kzplat::arena::IsLowAddress(p);
}

uint32_t KzToRef32(const void* address) {
    return kzplat::arena::IsLowAddress(address)
               ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))
               : 0;
}

void* KzFromRef32(uint32_t ref) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(ref));
}

} // extern "C"
