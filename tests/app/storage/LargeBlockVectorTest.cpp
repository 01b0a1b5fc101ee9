#include "storage/DataFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

// A vector that grows from small storage into large blocks and back keeps its elements in
// order at every size.
TEST(LargeBlockVector, KeepsItsElementsAcrossSmallAndLargeStorage) {
    LargeBlockVector<uint64_t> v;
    const size_t count = (size_t{6} << 20) / sizeof(uint64_t) + 17;
    for (size_t k = 0; k < count; ++k)
        v.push_back(k * 3);
    ASSERT_EQ(v.size(), count);
    for (size_t k = 0; k < count; k += 4093)
        EXPECT_EQ(v[k], k * 3);
    EXPECT_EQ(v.back(), (count - 1) * 3);
    LargeBlockVector<uint64_t> copy = v;
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v[9], 27u);
    EXPECT_EQ(copy.size(), count);
    EXPECT_EQ(copy[count - 1], (count - 1) * 3);
}

TEST(LargeBlockVector, ValueInitialisedStorageIsZero) {
    const LargeBlockVector<int32_t> v(size_t{3} << 20);
    EXPECT_EQ(std::accumulate(v.begin(), v.end(), int64_t{0}), 0);
}

} // namespace
