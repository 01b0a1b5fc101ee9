/*
 * Maps pages and lays out the cache zone in them; failure at either step leaves fBase null, so
 * Ok() is false and the destructor releases nothing.
 */
#include "CacheRegion.h"

#include <kzmac/MachVM.h>

#include "storage/internal/cache/CacheMemory.h"

namespace kzstoragetest {

CacheRegion::CacheRegion(int32_t bytes) {
    vm_address_t address = 0;
    // Page sizes are powers of two, so the mask rounds up: with 4096-byte pages, 5000 becomes
    // 9095, then 8192.
    const vm_size_t size = (vm_size_t(bytes) + vm_page_size - 1) & ~(vm_page_size - 1);
    if (vm_allocate(mach_task_self(), &address, size, VM_FLAGS_ANYWHERE) != KERN_SUCCESS) return;
    fBase = reinterpret_cast<char*>(address);
    fBytes = static_cast<int32_t>(size);
    CacheSetRegion(fBase, fBytes);
    if (CacheInitZone(fBytes) != noErr) {
        CacheSetRegion(nullptr, 0);
        vm_deallocate(mach_task_self(), address, size);
        fBase = nullptr;
        fBytes = 0;
        return;
    }
    SetPurgeQuantum(ComputePurgeQuantum(fBytes));
}

CacheRegion::~CacheRegion() {
    if (!fBase) return;
    // Withdrawn before the unmapping, so the cache is not left holding a region whose pages are
    // gone.
    CacheSetRegion(nullptr, 0);
    vm_deallocate(mach_task_self(), reinterpret_cast<vm_address_t>(fBase), vm_size_t(fBytes));
}

} // namespace kzstoragetest
