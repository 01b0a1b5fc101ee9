// Vectors for the tables of a pass over a whole data file (its places, what each block showed,
// the kept index page images): tens of megabytes filled once and dropped at the pass's end.
// Their storage from 2 MB on is a large block (kzmac/LargeBlocks.h), so that filling it costs
// a page fault per large page instead of one per 4 KB page; smaller ones come from the heap.
#pragma once

#include <kzmac/LargeBlocks.h>

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <typename T> class LargeBlockAllocator {
public:
    using value_type = T;

    // From this many bytes on, storage is a large block.
    static constexpr size_t kLargeBytes = size_t{2} << 20;

    LargeBlockAllocator() noexcept = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargeBytes) return std::allocator<T>().allocate(n);
        void* block = KzLargeBlockNew(bytes);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kLargeBytes)
            std::allocator<T>().deallocate(p, n);
        else
            KzLargeBlockDispose(p, n * sizeof(T));
    }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T> using LargeBlockVector = std::vector<T, LargeBlockAllocator<T>>;
