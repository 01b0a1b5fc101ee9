/*
 * Checks the typed stacks for bytes, words, longs and reals, which share one scheme: a locked
 * handle that grows ten elements at a time. Probe opens up the inherited fields, so the tests can
 * compare the top, capacity, block and data pointer with what Push and Pop return. Some tests
 * limit the memory budget to make growth fail, and read the arena's use to see that destruction
 * frees the block.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <vector>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStack.h"

namespace {

// Reads the stack's fields.
template <typename Stack> struct Probe : Stack {
    using Stack::fBlock;
    using Stack::fCapacity;
    using Stack::fData;
    using Stack::fElementSize;
    using Stack::fTop;
};

// Capacity is the number of pushes rounded up to the next ten: 10 pushes fit in 10, and the
// eleventh makes it 20. Without a push there is no block at all. The values start at -7, so signs
// are covered, and in the byte stack they wrap: -7 is stored as 249.
template <typename Stack, typename T> void PushPopAcrossGrowth(int32_t elementSize) {
    const struct {
        int pushes, capacity;
    } cases[] = {{0, 0}, {1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {95, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pushes);
        Probe<Stack> s;
        EXPECT_EQ(s.fElementSize, elementSize);
        for (int i = 0; i < c.pushes; ++i)
            ASSERT_EQ(s.Push(static_cast<T>(i * 3 - 7)), 0);
        EXPECT_EQ(s.fTop, c.pushes);
        EXPECT_EQ(s.fCapacity, c.capacity);
        if (c.pushes) {
            EXPECT_EQ(gMemoryMgr->GetHandleSize(s.fBlock), c.capacity * elementSize);
            // The block stays locked between calls because fData is a plain pointer into it, which
            // a moving block would leave dangling.
            EXPECT_TRUE(gMemoryMgr->IsHandleLocked(s.fBlock));
            EXPECT_EQ(s.fData, *s.fBlock);
        } else {
            EXPECT_EQ(s.fBlock, nullptr);
        }
        EXPECT_EQ(s.IsEmpty(), c.pushes == 0);
        for (int i = c.pushes - 1; i >= 0; --i)
            ASSERT_EQ(s.Pop(), static_cast<T>(i * 3 - 7));
        EXPECT_TRUE(s.IsEmpty());
        // Popping an empty stack answers zero; the second call shows that this can be repeated.
        EXPECT_EQ(s.Pop(), T{0});
        EXPECT_EQ(s.Pop(), T{0});
    }
}

TEST(VStack, PushAndPopAcrossGrowthForEveryElementSize) {
    PushPopAcrossGrowth<VByteStack, uint8_t>(1);
    PushPopAcrossGrowth<VWordStack, int16_t>(2);
    PushPopAcrossGrowth<VLongStack, int32_t>(4);
    PushPopAcrossGrowth<VRealStack, double>(8);
}

TEST(VStack, ClearKeepsTheBlockForLaterPushes) {
    Probe<VLongStack> s;
    for (int i = 0; i < 15; ++i)
        s.Push(i);
    Handle block = s.fBlock;
    s.Clear();
    // Clear resets only the top: the block and its room for 20 elements are used again by the next
    // push.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Pop(), 0);
    EXPECT_EQ(s.fBlock, block);
    EXPECT_EQ(s.fCapacity, 20);
    s.Push(-5);
    EXPECT_EQ(s.Pop(), -5);
}

TEST(VStack, FailedGrowthStoresNothingAndLeavesTheStackAsItWas) {
    // Fail at the first push (no block yet) and at a later growth.
    for (int before : {0, 10, 20}) {
        SCOPED_TRACE(before);
        Probe<VLongStack> s;
        for (int i = 0; i < before; ++i)
            ASSERT_EQ(s.Push(i + 1), 0);
        Handle block = s.fBlock;
        char* data = s.fData;
        kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
        EXPECT_NE(s.Push(999), 0);
        EXPECT_NE(s.Push(999), 0);
        kzplat::SetMemoryBudget(0);
        EXPECT_EQ(s.fTop, before);
        EXPECT_EQ(s.fCapacity, before);
        EXPECT_EQ(s.fBlock, block);
        if (block) {
            EXPECT_EQ(s.fData, data);
            EXPECT_EQ(gMemoryMgr->GetHandleSize(block), before * 4);
            EXPECT_TRUE(gMemoryMgr->IsHandleLocked(block));
        }
        // With memory back, the same stack must accept the next value and return all of them in
        // order, with no trace of the 999s.
        ASSERT_EQ(s.Push(before + 1), 0);
        for (int i = before + 1; i >= 1; --i)
            ASSERT_EQ(s.Pop(), i);
        EXPECT_EQ(s.Pop(), 0);
    }
}

TEST(VStack, DestructionGivesTheBlockBack) {
    size_t before = kzplat::ArenaBytesInUse();
    {
        VRealStack s;
        for (int i = 0; i < 33; ++i)
            s.Push(i * 0.5);
        EXPECT_GT(kzplat::ArenaBytesInUse(), before);
    }
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    VLongStack* heapStack = new VLongStack;
    ASSERT_NE(heapStack, nullptr);
    // One push makes the stack allocate its block, so the check after delete covers that block as
    // well.
    heapStack->Push(1);
    delete heapStack;
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

} // namespace
