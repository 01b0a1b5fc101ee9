/*
 * Checks the untyped growable array and its long, word and pointer forms. The base class keeps
 * elements of a fixed byte size in one relocatable block and copies them in and out through
 * pointers, with indexes from 0; the forms supply the comparison that sorting and searching use.
 * Most tests fill an array, make a call and read the result back with Contents, often against a
 * std::vector put through the same steps. Count and capacity are checked apart, since the block
 * grows by a step and keeps its size on removal. The lock count must be back at 0 after each
 * operation that locks the block.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "toolbox/core/VArray.h"

namespace {

// Gives the tests a look at the block and the lock count.
template <typename Base> struct Peek : Base {
    using Base::Base;
    // The base is a template parameter, so its members are found only when named through this.
    Handle Block() const { return this->fBlock; }
    int16_t LockCount() const { return this->fLockCount; }
    bool BlockLocked() const { return (HGetState(this->fBlock) & kHandleLockedMask) != 0; }
};
using LongArray = Peek<VLongArray>;

// Works only for arrays with 4-byte elements, because GetItem copies a whole element into each
// int32_t.
std::vector<int32_t> Contents(const VArray& a) {
    std::vector<int32_t> out(static_cast<size_t>(a.GetCount()));
    for (int32_t i = 0; i < a.GetCount(); ++i)
        a.GetItem(i, &out[static_cast<size_t>(i)]);
    return out;
}

// Append answers the new element's index, or -1 on failure. A failed assertion leaves this helper
// only, and the calling test goes on.
void Fill(VArray& a, const std::vector<int32_t>& values) {
    for (int32_t v : values)
        ASSERT_GE(a.Append(&v), 0);
}

// A growth step and the capacity expected after each append.
struct GrowCase {
    int16_t step;
    std::vector<int32_t> capacities; // after each append
};

// The block grows only when it is full: with a step of 3 the capacity stays at 3 for three
// appends, and the 4th makes it 6.
const GrowCase kGrowCases[] = {
    {10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
    {1, {1, 2, 3, 4}},
    {3, {3, 3, 3, 6, 6, 6, 9}},
    {0, {1, 2, 3}}, // a step below 1 grows one element at a time
    {-5, {1, 2, 3}},
};

TEST(VArray, AppendGrowsByTheStep) {
    for (const auto& c : kGrowCases) {
        VLongArray a(c.step, 0);
        EXPECT_EQ(a.GetCapacity(), 0);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            int32_t v = static_cast<int32_t>(i * 7);
            EXPECT_EQ(a.Append(&v), static_cast<int32_t>(i)) << "step " << c.step;
            EXPECT_EQ(a.GetCapacity(), c.capacities[i]) << "step " << c.step << " add " << i;
            // The byte size covers the whole capacity and not just the elements in use.
            EXPECT_EQ(a.GetByteSize(), c.capacities[i] * 4);
        }
        EXPECT_EQ(a.GetCount(), static_cast<int32_t>(c.capacities.size()));
    }
}

struct InsertCase {
    int32_t index;
    std::vector<int32_t> expected;
};

// The index is where the new element ends up. A negative one means the front and one past the
// count means the end, so no index is refused.
const InsertCase kInsertCases[] = {
    {0, {9, 10, 11, 12}}, {-3, {9, 10, 11, 12}}, {1, {10, 9, 11, 12}},
    {2, {10, 11, 9, 12}}, {3, {10, 11, 12, 9}},  {50, {10, 11, 12, 9}},
};

TEST(VArray, InsertAtEndsAndMiddle) {
    for (const auto& c : kInsertCases) {
        VLongArray a(2, 0);
        Fill(a, {10, 11, 12});
        int32_t v = 9;
        EXPECT_TRUE(a.InsertAt(&v, c.index)) << "index " << c.index;
        EXPECT_EQ(Contents(a), c.expected) << "index " << c.index;
    }
}

struct DeleteCase {
    int32_t index;
    int32_t n; // -99: DeleteItem(index)
    std::vector<int32_t> expected;
};

// A run that reaches past the end is cut short: 5 elements from index 8 remove only 8 and 9. A bad
// start is not cut but ignored, so 3 elements from -2 remove nothing, not even element 0.
const DeleteCase kDeleteCases[] = {
    {0, -99, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {4, -99, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
    {9, -99, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {10, -99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {-1, -99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {8, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
    {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {-2, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {3, -4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {0, 3, {3, 4, 5, 6, 7, 8, 9}},
    {4, 3, {0, 1, 2, 3, 7, 8, 9}},
    {0, INT32_MAX, {}},
};

TEST(VArray, DeleteItemsCutsToTheRangeAndIgnoresBadIndexes) {
    for (const auto& c : kDeleteCases) {
        VLongArray a(4, 0);
        Fill(a, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        int32_t capacity = a.GetCapacity();
        if (c.n == -99)
            a.DeleteItem(c.index);
        else
            a.DeleteItems(c.index, c.n);
        EXPECT_EQ(Contents(a), c.expected) << c.index << "," << c.n;
        EXPECT_EQ(a.GetCapacity(), capacity); // the block keeps its size
    }
    VLongArray a(4, 0);
    Fill(a, {1, 2});
    a.DeleteLast();
    a.DeleteLast();
    // The third call meets an empty array and must not take the count below 0.
    a.DeleteLast();
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(VArray, FindUnsortedComparesFromTheStart) {
    VLongArray a(4, 0);
    Fill(a, {7, 3, 9, 3, -4});
    // The value 3 stands at 1 and 3, and the first one wins.
    const std::pair<int32_t, int32_t> cases[] = {{7, 0}, {3, 1}, {-4, 4}, {8, -1}};
    for (auto [value, index] : cases)
        EXPECT_EQ(a.Find(&value), index) << value;
    EXPECT_EQ(a.Find(nullptr), -1);
}

TEST(VArray, SortedAddKeepsOrderAndFindSearches) {
    LongArray a(4, kArraySorted);
    for (int32_t v : {5, 1, 3})
        a.AddLong(v);
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 3, 5}));
    int32_t three = 3;
    int32_t at = a.Add(&three);
    // Either side of the equal element keeps the order, so the test does not fix which one is
    // used.
    EXPECT_TRUE(at == 1 || at == 2) << at;
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 3, 3, 5}));
    struct {
        int32_t value;
        // The absent values lie below, between and above the stored ones, so the search has to end
        // properly at both ends and in the middle.
        bool present;
    } finds[] = {{1, true}, {3, true}, {5, true}, {0, false}, {4, false}, {6, false}};
    for (auto f : finds) {
        int32_t i = a.Find(&f.value);
        if (f.present) {
            ASSERT_GE(i, 0) << f.value;
            int32_t got = 0;
            a.GetItem(i, &got);
            EXPECT_EQ(got, f.value);
        } else {
            EXPECT_EQ(i, -1) << f.value;
        }
    }
    // Adding and searching may lock the block while they compare; a lock left behind would pin it
    // for good.
    EXPECT_EQ(a.LockCount(), 0);
    EXPECT_FALSE(a.BlockLocked());
}

TEST(VArray, SortedAddMatchesAFullSort) {
    // The fixed seed gives the same values on each run.
    std::mt19937 rng(12345);
    VLongArray a(16, kArraySorted);
    std::vector<int32_t> reference;
    for (int i = 0; i < 500; ++i) {
        // The values run from -100 to 99, so 500 draws must include repeats. The cast comes before
        // the subtraction, which would otherwise be done on unsigned numbers.
        int32_t v = static_cast<int32_t>(rng() % 200) - 100;
        ASSERT_GE(a.Add(&v), 0);
        reference.push_back(v);
    }
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(Contents(a), reference);
}

struct SortCase {
    std::vector<int32_t> input;
};

// Covers the empty and the single input, equal values only, input already in order and in reverse,
// and the extremes, for which a comparison by subtraction would overflow.
const SortCase kSortCases[] = {
    {{3, 1, 2}},
    {{}},
    {{4}},
    {{2, 2, 2, 2, 2}},
    {{1, 2, 3, 4, 5, 6}},
    {{6, 5, 4, 3, 2, 1}},
    {{INT32_MIN, 0, INT32_MAX, -1, 1, INT32_MIN}},
    {{5, 1, 5, 1, 5, 1, 3}},
};

TEST(VArray, SortsBothWays) {
    std::vector<SortCase> cases(std::begin(kSortCases), std::end(kSortCases));
    std::mt19937 rng(7);
    SortCase big;
    // 2000 values drawn from 50 leave long runs of equal elements, a hard case for partitioning
    // sorts.
    for (int i = 0; i < 2000; ++i)
        big.input.push_back(static_cast<int32_t>(rng() % 50));
    cases.push_back(big);
    for (const auto& c : cases) {
        for (bool ascending : {true, false}) {
            LongArray a(8, 0);
            Fill(a, c.input);
            a.Sort(ascending);
            std::vector<int32_t> expected = c.input;
            if (ascending)
                std::sort(expected.begin(), expected.end());
            else
                std::sort(expected.begin(), expected.end(), std::greater<>());
            EXPECT_EQ(Contents(a), expected) << "size " << c.input.size();
            EXPECT_EQ(a.LockCount(), 0);
        }
    }
}

TEST(VArray, SortRangeOutsideTheArrayIsClamped) {
    VLongArray a(4, 0);
    Fill(a, {4, 3, 2, 1});
    // The range is cut to indexes 0 to 3.
    a.SortAscending(-5, 100);
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 2, 3, 4}));
    // The first index lies behind the last, so the range is empty and the upward order stays.
    a.SortDescending(3, 1);
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(VArray, ElementClassesCompareTheirOwnWay) {
    VLongArray longs(4, 0);
    VPtrArray ptrs(4, 0);
    VWordArray words(4, 0);
    int32_t a = -1, b = 1;
    EXPECT_EQ(longs.CompareItems(&a, &b), -1);
    // The same bits give opposite answers: -1 is below 1 as a long, but as a reference it is
    // unsigned.
    EXPECT_EQ(ptrs.CompareItems(&a, &b), 1); // 0xFFFFFFFF is the larger reference
    EXPECT_EQ(longs.CompareItems(&b, &b), 0);
    // Words compare as signed too. Read as unsigned, -2 would be 0xFFFE and larger than 0x7FFF.
    int16_t w1 = -2, w2 = 0x7FFF;
    EXPECT_EQ(words.CompareItems(&w1, &w2), -1);
    EXPECT_EQ(words.CompareItems(&w2, &w1), 1);
    for (int16_t w : {int16_t(5), int16_t(-3), int16_t(0)})
        words.Append(&w);
    words.Sort(true);
    int16_t got[3];
    for (int i = 0; i < 3; ++i)
        words.GetItem(i, &got[i]);
    EXPECT_EQ(got[0], -3);
    EXPECT_EQ(got[2], 5);
    // The base class orders element addresses, so two distinct copies never compare equal.
    VArray plain(4, 4, 0);
    int32_t x = 1, y = 1;
    EXPECT_NE(plain.CompareItems(&x, &y), 0);
    EXPECT_EQ(plain.CompareItems(&x, &x), 0);
}

TEST(VArray, LocksNest) {
    LongArray a(4, 0);
    Fill(a, {1});
    a.Lock();
    a.Lock();
    EXPECT_TRUE(a.BlockLocked());
    // The block stays locked until the outermost Unlock.
    a.Unlock();
    EXPECT_TRUE(a.BlockLocked());
    a.Unlock();
    EXPECT_FALSE(a.BlockLocked());
    // One Unlock too many leaves the count at 0 and does not make it negative.
    a.Unlock();
    EXPECT_FALSE(a.BlockLocked());
    EXPECT_EQ(a.LockCount(), 0);
    a.Lock();
    a.RemoveAll(); // resets the nesting
    EXPECT_EQ(a.LockCount(), 0);
    EXPECT_FALSE(a.BlockLocked());
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetByteSize(), 0);
}

TEST(VArray, GrowAndReserve) {
    VLongArray a(5, 0);
    Fill(a, {1, 2});
    int32_t capacity = a.GetCapacity();
    // Grow answers the index of the first new element, which is the old count, and true asks for
    // zeroed elements.
    int32_t first = a.Grow(3, true);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 2, 0, 0, 0}));
    EXPECT_EQ(a.GetCapacity(), capacity); // the room was there already
    EXPECT_EQ(a.Grow(10, true), 5);
    EXPECT_EQ(a.GetCapacity(), 15); // exactly the need, no extra step
    // Growing by nothing succeeds and answers the count, while a negative number fails with -1.
    EXPECT_EQ(a.Grow(0, true), 15);
    EXPECT_EQ(a.Grow(-1, true), -1);
    EXPECT_EQ(a.GetCount(), 15);
    // Reserve changes the capacity and not the count: 15 elements, 1 asked for and the step of 5
    // make 21.
    a.Reserve(1, true);
    EXPECT_EQ(a.GetCapacity(), 21);
    a.Reserve(-7, true);
    EXPECT_EQ(a.GetCapacity(), 21);
    // Sizes past what a block can hold fail without wrapping round.
    EXPECT_EQ(a.Grow(INT32_MAX, false), -1);
    a.Reserve(INT32_MAX, true);
    EXPECT_EQ(a.GetCapacity(), 21);
    EXPECT_EQ(a.GetCount(), 15);
}

TEST(VArray, FailedGrowthLeavesTheArrayUnchanged) {
    VLongArray a(4, 0);
    // Four elements fill the first step of 4, so each call below needs a larger block.
    Fill(a, {1, 2, 3, 4});
    // The limit is set to what is already in use, so no further allocation can succeed.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    int32_t v = 5;
    EXPECT_EQ(a.Append(&v), -1);
    EXPECT_FALSE(a.InsertAt(&v, 0));
    EXPECT_EQ(a.Grow(100, true), -1);
    LongArray sorted(4, kArraySorted);
    EXPECT_EQ(sorted.Add(&v), -1);
    // A budget of 0 takes the limit away, as the successful Append at the end shows.
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_EQ(a.Append(&v), 4);
}

TEST(VArray, GetItemOutsideTheArrayLeavesTheDestination) {
    VLongArray a(4, 0);
    Fill(a, {1, 2});
    int32_t got = 42;
    // Index 2 is the first one past the end. The 42 shows that a failed read writes nothing to the
    // destination.
    for (int32_t index : {-1, 2, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(a.GetItem(index, &got));
        EXPECT_EQ(got, 42);
    }
    EXPECT_FALSE(a.GetItem(0, nullptr));
    EXPECT_EQ(a.Append(nullptr), -1);
    EXPECT_FALSE(a.InsertAt(nullptr, 0));
    EXPECT_EQ(a.GetCount(), 2);
}

TEST(VArray, CopyFrom) {
    VLongArray a(4, 0), b(2, 0);
    Fill(a, {1, 2, 3});
    Fill(b, {9});
    EXPECT_TRUE(b.CopyFrom(&a));
    EXPECT_EQ(Contents(b), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(b.CopyFrom(&b)); // onto itself: nothing is lost
    EXPECT_EQ(Contents(b), (std::vector<int32_t>{1, 2, 3}));
    VLongArray empty(4, 0);
    EXPECT_TRUE(b.CopyFrom(&empty));
    EXPECT_EQ(b.GetCount(), 0);
    VWordArray words(4, 0);
    // Words take 2 bytes and longs 4, so the copy is refused before the target's contents are
    // touched.
    EXPECT_FALSE(a.CopyFrom(&words)); // element sizes differ
    EXPECT_FALSE(a.CopyFrom(nullptr));
    EXPECT_EQ(Contents(a), (std::vector<int32_t>{1, 2, 3}));
}

TEST(VArray, DetachAndAdoptHandle) {
    LongArray a(10, 0);
    Fill(a, {1, 2, 3});
    EXPECT_EQ(a.GetCapacity(), 10);
    a.Lock();
    // The handle now belongs to the caller. It is cut from 10 elements to the 3 in use, 12 bytes,
    // and comes back unlocked although the array was locked; the array goes on with a new, empty
    // block.
    Handle h = a.DetachHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 12);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.LockCount(), 0);
    EXPECT_NE(a.Block(), h);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    int32_t v = 8;
    EXPECT_EQ(a.Append(&v), 0); // the new block works

    VLongArray b(4, 0);
    // The count comes from the block's size: 12 bytes / 4 = 3. The array owns the handle from here
    // on.
    b.AdoptHandle(h);
    EXPECT_EQ(Contents(b), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(b.GetCapacity(), 3);
    b.AdoptHandle(h); // the same block again is kept, not disposed
    EXPECT_TRUE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(b.GetCount(), 3);
    // 7 bytes hold one whole 4-byte element, and the other 3 bytes are not counted. Adopting
    // another block disposes the one held before.
    Handle odd = NewHandle(7);
    b.AdoptHandle(odd);
    EXPECT_FALSE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(b.GetCount(), 1);
    // A null handle leaves an empty array that can still be appended to.
    b.AdoptHandle(nullptr);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.Append(&v), 0);
    EXPECT_EQ(Contents(b), (std::vector<int32_t>{8}));
}

TEST(VArray, ElementsSurviveBlockMoves) {
    kzplat::SetHeapScramble(true);
    // Elements of 6 bytes with a step of 3 make the block grow often, so an address kept across a
    // resize would show as wrong bytes.
    VArray a(6, 3, 0); // odd-sized elements
    std::vector<std::array<uint8_t, 6>> reference;
    for (uint8_t i = 0; i < 40; ++i) {
        std::array<uint8_t, 6> e{i, uint8_t(i + 1), uint8_t(i + 2), 0, 0, uint8_t(255 - i)};
        if (i % 3 == 0) {
            // Each third element goes to the front, which shifts the stored ones as well as
            // growing the block.
            a.InsertAt(e.data(), 0);
            reference.insert(reference.begin(), e);
        } else {
            a.Append(e.data());
            reference.push_back(e);
        }
    }
    // Removes indexes 5 to 8, the same four that the next line erases from the reference.
    a.DeleteItems(5, 4);
    reference.erase(reference.begin() + 5, reference.begin() + 9);
    // Turned off before the assertion below, which could leave the test early with the switch
    // still on.
    kzplat::SetHeapScramble(false);
    ASSERT_EQ(a.GetCount(), static_cast<int32_t>(reference.size()));
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        std::array<uint8_t, 6> got{};
        a.GetItem(i, got.data());
        EXPECT_EQ(got, reference[static_cast<size_t>(i)]) << i;
    }
}

} // namespace
