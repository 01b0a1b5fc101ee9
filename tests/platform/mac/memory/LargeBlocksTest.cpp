#include <kzmac/LargeBlocks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Blocks of every kind of size come aligned, writable to their last byte, and go back whole.
TEST(LargeBlocks, ABlockIsAlignedAndWritableToItsEnd) {
    for (const size_t bytes : {size_t{1}, size_t{4096}, size_t{2} << 20, (size_t{5} << 20) + 3}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(KzLargeBlockNew(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        KzLargeBlockDispose(block, bytes);
    }
}

TEST(LargeBlocks, NothingIsAskedForOrGivenBackForNothing) {
    EXPECT_EQ(KzLargeBlockNew(0), nullptr);
    EXPECT_EQ(KzLargeBlockNew(SIZE_MAX), nullptr);
    KzLargeBlockDispose(nullptr, 4096);
}

// Two blocks do not overlap, and giving one back leaves the other's bytes.
TEST(LargeBlocks, BlocksAreApart) {
    const size_t bytes = size_t{3} << 20;
    auto* a = static_cast<uint8_t*>(KzLargeBlockNew(bytes));
    auto* b = static_cast<uint8_t*>(KzLargeBlockNew(bytes));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a + bytes <= b || b + bytes <= a);
    std::memset(b, 7, bytes);
    KzLargeBlockDispose(a, bytes);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[bytes - 1], 7);
    KzLargeBlockDispose(b, bytes);
}

// A block given back is handed out again for a size of up to its own span, and one handed
// out for less than its span goes back and out again whole: each time it is writable to the
// end of what is asked for, apart from the blocks live beside it.
TEST(LargeBlocks, AGivenBackBlockIsHandedOutAgainWhole) {
    const size_t large = (size_t{13} << 20) + 5, small = (size_t{7} << 20) + 1;
    auto* first = static_cast<uint8_t*>(KzLargeBlockNew(large));
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, large);
    KzLargeBlockDispose(first, large);

    auto* again = static_cast<uint8_t*>(KzLargeBlockNew(small));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first);
    auto* beside = static_cast<uint8_t*>(KzLargeBlockNew(small));
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(again + large <= beside || beside + small <= again);
    std::memset(again, 2, small);
    std::memset(beside, 3, small);
    EXPECT_EQ(again[small - 1], 2);
    KzLargeBlockDispose(again, small);

    auto* whole = static_cast<uint8_t*>(KzLargeBlockNew(large));
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 4, large);
    EXPECT_EQ(whole[large - 1], 4);
    EXPECT_EQ(beside[0], 3);
    EXPECT_EQ(beside[small - 1], 3);
    KzLargeBlockDispose(whole, large);
    KzLargeBlockDispose(beside, small);
}

// A block kept for reuse is not handed out for a much smaller size, which would hold its pages
// for a small table.
TEST(LargeBlocks, AMuchLongerKeptBlockIsLeftForALargerRequest) {
    const size_t large = size_t{32} << 20, small = size_t{2} << 20;
    auto* first = static_cast<uint8_t*>(KzLargeBlockNew(large));
    ASSERT_NE(first, nullptr);
    KzLargeBlockDispose(first, large);
    auto* other = static_cast<uint8_t*>(KzLargeBlockNew(small));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    auto* again = static_cast<uint8_t*>(KzLargeBlockNew(large));
    EXPECT_EQ(again, first);
    KzLargeBlockDispose(other, small);
    KzLargeBlockDispose(again, large);
}

} // namespace
