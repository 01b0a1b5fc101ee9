// Mach virtual memory over the low arena.
//
// A region of n pages is carved out of one arena block of n + 1 pages: the region starts at
// the first page boundary strictly after the block's start, so the block's header and the
// neighbours' headers never share a page with the region and any of its pages may be made
// inaccessible. The 16 bytes before the region are cleared, so the region's start is never
// taken for the start of a Memory Manager block.
#include <kzmac/MachVM.h>
#include <kzmac/Test.h>

#include "../os/posix/Arena.h"

#include <cstring>
#include <map>
#include <vector>

namespace kzplat {
namespace {

constexpr mach_port_t kTaskPort = 0x0103;

struct Region {
    void* block = nullptr;
    size_t size = 0;                 // bytes, whole pages
    std::vector<uint8_t> protection; // per page, current
    std::vector<uint8_t> maximum;    // per page, the most protection allows
};

struct VmState {
    std::map<uintptr_t, Region> regions;
    bool failNext = false;
    kern_return_t failResult = KERN_NO_SPACE;
};

VmState& State() {
    static VmState* state = new VmState(); // never destroyed: regions may outlive statics
    return *state;
}

size_t RoundToPages(size_t bytes, size_t page) {
    return (bytes + page - 1) & ~(page - 1);
}

// The region that holds [start, start + bytes), or null.
Region* RegionHolding(uintptr_t start, size_t bytes, uintptr_t* regionStart) {
    auto& regions = State().regions;
    auto it = regions.upper_bound(start);
    if (it == regions.begin()) return nullptr;
    --it;
    if (start - it->first >= it->second.size || bytes > it->second.size - (start - it->first))
        return nullptr;
    *regionStart = it->first;
    return &it->second;
}

bool Apply(uintptr_t start, size_t bytes, vm_prot_t prot) {
    return arena::ProtectPages(reinterpret_cast<void*>(start), bytes, prot & VM_PROT_READ,
                               prot & VM_PROT_WRITE, prot & VM_PROT_EXECUTE);
}

} // namespace

void FailNextVmAllocate(kern_return_t result) {
    State().failNext = true;
    State().failResult = result;
}

size_t VmRegionCount() {
    return State().regions.size();
}

size_t VmRegionBytes() {
    size_t total = 0;
    for (const auto& [start, region] : State().regions)
        total += region.size;
    return total;
}

int VmProtectionAt(const void* address) {
    uintptr_t start = 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    Region* r = RegionHolding(a, 1, &start);
    if (!r) return -1;
    return r->protection[(a - start) / arena::PageSize()];
}

namespace vm {
void Reset() {
    State().failNext = false;
    State().failResult = KERN_NO_SPACE;
}
} // namespace vm

} // namespace kzplat

using kzplat::State;

vm_size_t vm_page_size = kzplat::arena::PageSize();

extern "C" {

mach_port_t mach_task_self(void) {
    return kzplat::kTaskPort;
}

kern_return_t vm_allocate(vm_map_t task, vm_address_t* address, vm_size_t size, int flags) {
    if (task != kzplat::kTaskPort || !address || size == 0) return KERN_INVALID_ARGUMENT;
    if (State().failNext) {
        State().failNext = false;
        return State().failResult;
    }
    if (!(flags & VM_FLAGS_ANYWHERE)) return KERN_NO_SPACE;
    const size_t page = kzplat::arena::PageSize();
    if (size > (size_t{1} << 31)) return KERN_NO_SPACE;
    const size_t bytes = kzplat::RoundToPages(size, page);
    void* block = kzplat::arena::Allocate(bytes + page);
    if (!block) return KERN_NO_SPACE;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page) & ~uintptr_t(page - 1);
    std::memset(reinterpret_cast<void*>(start - 16), 0, 16);
    // Recycled arena memory holds old bytes: a region reads as zero.
    kzplat::arena::DiscardPages(reinterpret_cast<void*>(start), bytes);
    kzplat::Region region;
    region.block = block;
    region.size = bytes;
    region.protection.assign(bytes / page, VM_PROT_DEFAULT);
    region.maximum.assign(bytes / page, VM_PROT_ALL);
    State().regions.emplace(start, std::move(region));
    *address = start;
    return KERN_SUCCESS;
}

kern_return_t vm_deallocate(vm_map_t task, vm_address_t address, vm_size_t size) {
    if (task != kzplat::kTaskPort) return KERN_INVALID_ARGUMENT;
    if (size == 0) return KERN_SUCCESS;
    auto& regions = State().regions;
    auto it = regions.find(address);
    if (it == regions.end()) {
        uintptr_t start = 0;
        return kzplat::RegionHolding(address, 1, &start) ? KERN_INVALID_ARGUMENT
                                                         : KERN_INVALID_ADDRESS;
    }
    kzplat::Region& region = it->second;
    if (kzplat::RoundToPages(size, kzplat::arena::PageSize()) != region.size)
        return KERN_INVALID_ARGUMENT;
    void* start = reinterpret_cast<void*>(address);
    // The arena writes its free lists into the block: every page must be writable again.
    kzplat::arena::ProtectPages(start, region.size, true, true, false);
    kzplat::arena::DiscardPages(start, region.size);
    kzplat::arena::Free(region.block);
    regions.erase(it);
    return KERN_SUCCESS;
}

kern_return_t vm_protect(vm_map_t task, vm_address_t address, vm_size_t size, boolean_t setMaximum,
                         vm_prot_t newProtection) {
    if (task != kzplat::kTaskPort || (newProtection & ~VM_PROT_ALL)) return KERN_INVALID_ARGUMENT;
    if (size == 0) return KERN_SUCCESS;
    const size_t page = kzplat::arena::PageSize();
    const uintptr_t first = address & ~uintptr_t(page - 1);
    if (size > UINTPTR_MAX - address) return KERN_INVALID_ADDRESS;
    const size_t bytes = kzplat::RoundToPages(address + size - first, page);
    uintptr_t start = 0;
    kzplat::Region* region = kzplat::RegionHolding(first, bytes, &start);
    if (!region) return KERN_INVALID_ADDRESS;
    const size_t p0 = (first - start) / page, n = bytes / page;
    if (!setMaximum) {
        for (size_t i = p0; i < p0 + n; ++i)
            if (newProtection & ~region->maximum[i]) return KERN_PROTECTION_FAILURE;
    }
    // Runs of pages that change to one protection go to the host in one call; the record
    // follows the host run by run, so a refusal leaves both alike.
    for (size_t i = p0; i < p0 + n;) {
        const auto target = [&](size_t k) {
            return setMaximum ? (region->protection[k] & newProtection) : newProtection;
        };
        const vm_prot_t prot = target(i);
        size_t end = i + 1;
        while (end < p0 + n && target(end) == prot)
            ++end;
        bool changes = false;
        for (size_t k = i; k < end; ++k)
            changes |= region->protection[k] != prot;
        if (changes && !kzplat::Apply(start + i * page, (end - i) * page, prot))
            return KERN_FAILURE;
        for (size_t k = i; k < end; ++k) {
            region->protection[k] = static_cast<uint8_t>(prot);
            if (setMaximum) region->maximum[k] = static_cast<uint8_t>(newProtection);
        }
        i = end;
    }
    return KERN_SUCCESS;
}

} // extern "C"
