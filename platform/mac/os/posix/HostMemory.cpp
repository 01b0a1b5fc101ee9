#include "HostMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kzplat::os {

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

namespace {

// The size of a large page on the machines this runs on (x86-64 and arm64 with 4 KB pages).
constexpr size_t kLargePage = size_t{2} << 20;

} // namespace

size_t LargeBlockSpan(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePage) return 0;
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

void* MapLargeBlock(size_t bytes) {
    const size_t span = LargeBlockSpan(bytes);
    if (span == 0) return nullptr;
    // Mapped a large page longer, so that a start on a large-page boundary lies inside; the
    // parts before and after it go back at once.
    void* mapped = ::mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (at + kLargePage - 1) / kLargePage * kLargePage;
    if (start > at) ::munmap(mapped, start - at);
    if (const size_t after = at + kLargePage - start; after > 0)
        ::munmap(reinterpret_cast<void*>(start + span), after);
    void* block = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block is made of small ones, as any mapping.
    (void)::madvise(block, span, MADV_HUGEPAGE);
#endif
    return block;
}

void UnmapLargeBlock(void* block, size_t bytes) {
    const size_t span = LargeBlockSpan(bytes);
    if (!block || span == 0) return;
    ::munmap(block, span);
}

void OfferLargeBlock(void* block, size_t span) {
    if (!block || span == 0) return;
#ifdef MADV_FREE
    // Only advice: a system without it keeps the pages while the block is kept.
    (void)::madvise(block, span, MADV_FREE);
#endif
}

} // namespace kzplat::os
