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
    return p && kzplat::arena::Ready() && kzplat::arena::Contains(p);
}

} // extern "C"
