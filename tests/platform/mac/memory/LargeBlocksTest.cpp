#include <kzmac/LargeBlocks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Blocks of every kind of size come zero-filled, aligned, writable to their last byte, and go
// back whole.
TEST(LargeBlocks, ABlockIsZeroFilledAlignedAndWritableToItsEnd) {
    for (const size_t bytes : {size_t{1}, size_t{4096}, size_t{2} << 20, (size_t{5} << 20) + 3}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<uint8_t*>(KzLargeBlockNew(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[bytes - 1], 0);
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

} // namespace
