/*
 * Sorts generated keys with the project's sorting functions and compares the results with
 * std::sort. Plain numbers are compared directly; for elements of several words the other words
 * are computed from the key, so an element torn apart by a swap gives itself away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "toolbox/core/Sorts.h"

namespace {

std::vector<int32_t> Keys(int kind, int n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    // The seed restarts on every call, so the same kind and length give the same keys. The
    // unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch (kind) {
        case 0:
            v[i] = i;
            break; // sorted
        case 1:
            v[i] = n - i;
            break; // reversed
        case 2:
            v[i] = 7;
            break; // all equal
        case 3:
            v[i] = static_cast<int32_t>(seed);
            break; // random, both signs
        default:
            // The top four bits give 0 to 15, so the keys run from -8 to 7 and repeat often.
            v[i] = static_cast<int32_t>(seed >> 28) - 8;
            break; // many duplicates
        }
    }
    return v;
}

TEST(QuickSort, LongsAgreeWithTheStandardSort) {
    for (int kind = 0; kind < 5; ++kind)
        for (int n : {0, 1, 2, 3, 10, 1000}) {
            std::vector<int32_t> v = Keys(kind, n), want = v;
            std::sort(want.begin(), want.end());
            SortLongs(v.data(), n);
            EXPECT_EQ(v, want) << kind << " " << n;
        }
    int32_t one = 5;
    SortLongs(&one, 1);
    // A negative count must be treated as nothing to sort.
    SortLongs(&one, -4);
    EXPECT_EQ(one, 5);
}

int32_t Tag(int32_t key, int w) {
    // Computed unsigned so that large keys wrap without overflow. Key 5 in word 1 gives 5 * 3 + 1
    // = 16.
    return static_cast<int32_t>(static_cast<uint32_t>(key) * 3u + static_cast<uint32_t>(w));
}

// Elements of Words 32-bit words keyed by word Key; the other words tag the element so that
// whole elements are seen to move.
template <int Words, int Key> void CheckWholeElements(void (*sort)(int32_t*, int32_t)) {
    for (int kind = 0; kind < 5; ++kind) {
        const int n = 500;
        const std::vector<int32_t> keys = Keys(kind, n);
        std::vector<int32_t> a(static_cast<size_t>(n) * Words);
        for (int i = 0; i < n; ++i)
            for (int w = 0; w < Words; ++w)
                a[i * Words + w] = w == Key ? keys[i] : Tag(keys[i], w);
        sort(a.data(), n);
        for (int i = 0; i < n; ++i) {
            const int32_t k = a[i * Words + Key];
            if (i > 0) {
                EXPECT_LE(a[(i - 1) * Words + Key], k);
            }
            for (int w = 0; w < Words; ++w) {
                if (w != Key) {
                    EXPECT_EQ(a[i * Words + w], Tag(k, w));
                }
            }
        }
        // Order and tags alone would miss an element that was lost while another was duplicated;
        // comparing the full list of keys catches that.
        std::vector<int32_t> sortedKeys;
        for (int i = 0; i < n; ++i)
            sortedKeys.push_back(a[i * Words + Key]);
        std::vector<int32_t> want = keys;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sortedKeys, want);
    }
}

TEST(QuickSort, PairsBySecondAndTriplesByThirdMoveWholeElements) {
    CheckWholeElements<2, 1>(SortAddressPairs);
    CheckWholeElements<3, 2>(SortAddressTriples);
}

} // namespace
