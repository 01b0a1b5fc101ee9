/*
 * Sorts arrays of one, two or three 32-bit words per element with one quicksort template, in
 * ascending order. The public functions only choose the element width and which word is the key;
 * elements with equal keys may change their order.
 */
#include "toolbox/core/Sorts.h"

#include <utility>

namespace {

// Pending ranges; sorting the smaller part first keeps the depth within log2(n) + 1.
constexpr int kSortStackDepth = 32;

template <int Words, int Key> void QuickSort(int32_t* a, int32_t n) {
    if (a == nullptr || n < 2) return;
    auto key = [a](int32_t i) { return a[i * Words + Key]; };
    auto swap = [a](int32_t i, int32_t j) {
        for (int w = 0; w < Words; ++w)
            std::swap(a[i * Words + w], a[j * Words + w]);
    };
    struct Range {
        int32_t lo;
        int32_t hi;
    };
    Range stack[kSortStackDepth];
    int depth = 0;
    int32_t lo = 0;
    int32_t hi = n - 1;
    for (;;) {
        if (lo < hi) {
            // The middle element becomes the pivot, so input already in order splits evenly.
            swap(lo, lo + (hi - lo + 1) / 2);
            const int32_t pivot = key(lo);
            int32_t i = lo + 1;
            int32_t j = hi;
            for (;;) {
                // Both scans pass keys equal to the pivot, so those between j and i need no
                // further sorting: with 5 5 5 5, i ends behind hi, j at lo, and both parts are
                // empty.
                while (i <= hi && key(i) <= pivot)
                    ++i;
                while (j > lo && key(j) >= pivot)
                    --j;
                if (i >= j) break;
                swap(i, j);
            }
            swap(lo, j);
            const int32_t leftSize = j - lo;
            const int32_t rightSize = hi - i + 1;
            Range left{lo, j - 1};
            Range right{i, hi};
            // The larger part waits; the smaller goes next.
            Range later = leftSize >= rightSize ? left : right;
            Range next = leftSize >= rightSize ? right : left;
            if (later.hi > later.lo) stack[depth++] = later;
            lo = next.lo;
            hi = next.hi;
            continue;
        }
        if (depth == 0) return;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}

} // namespace

void SortLongs(int32_t* array, int32_t n) {
    QuickSort<1, 0>(array, n);
}

void SortAddressPairs(int32_t* array, int32_t n) {
    QuickSort<2, 1>(array, n);
}

void SortAddressTriples(int32_t* array, int32_t n) {
    QuickSort<3, 2>(array, n);
}
