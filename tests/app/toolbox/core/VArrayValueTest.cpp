/*
 * Exercises the array values through their public calls, mostly on VArrayLong, and compares the
 * contents after an operation with a literal vector. Places count from 1, and 0 stands for no
 * current element, so a read through kCurrentElement depends on state that SetCurrentElement,
 * SetCount and Sort can change. LinkTo ties arrays into a shared group that Sort and the appends
 * reach through, while SetKeptSorted makes a later append seek its sorted place. Fill and Longs
 * carry contents in and out, and the arrays live within a single test, so no test depends on
 * another.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolbox/core/VScalar.h"
#include "toolbox/core/VTypedArrays.h"

namespace {

std::vector<int32_t> Longs(const VArrayLong& a) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= a.GetCount(); ++i)
        out.push_back(a.GetLong(i));
    return out;
}

// The count has to come first, since FromLong ignores places past it. Index 0 of the vector
// becomes place 1.
void Fill(VArrayLong& a, const std::vector<int32_t>& values) {
    a.SetCount(static_cast<int32_t>(values.size()), true);
    for (size_t i = 0; i < values.size(); ++i)
        a.FromLong(values[i], static_cast<int32_t>(i + 1));
}

TEST(VArrayValue, NewArrayHasZeroElementsAndNoCurrent) {
    VArrayLong a(3);
    EXPECT_TRUE(a.IsArray());
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetCurrentElement(), 0);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{0, 0, 0}));
    a.FromLong(5, 2);
    // Element 2 already holds 5, but with no current element the read has nothing to resolve to
    // and answers 0.
    EXPECT_EQ(a.GetLong(kCurrentElement), 0);
    a.SetCurrentElement(2);
    EXPECT_EQ(a.GetLong(kCurrentElement), 5);
    // Places are clamped rather than refused: 7 becomes the count, 3, and -4 becomes 0, which is
    // again no current element.
    a.SetCurrentElement(7);
    EXPECT_EQ(a.GetCurrentElement(), 3);
    a.SetCurrentElement(-4);
    EXPECT_EQ(a.GetCurrentElement(), 0);
    EXPECT_EQ(a.NewItemRef(), nullptr);
}

TEST(VArrayValue, OutOfRangeIndexesReadNeutralAndWriteNothing) {
    VArrayLong a(2);
    // With two elements these are the place before the first, the one just past the last, a
    // negative one and the largest int32_t, where adding 1 would overflow.
    for (int32_t index : {0, 3, -5, INT32_MAX}) {
        a.FromLong(9, index);
        EXPECT_EQ(a.GetLong(index), 0);
    }
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{0, 0}));
}

TEST(VArrayValue, ShrinkKeepsHandleUnlessExact) {
    VArrayLong a(5);
    for (int32_t i = 1; i <= 5; ++i)
        a.FromLong(i * 10, i);
    a.SetCurrentElement(5);
    // The current element was 5, a place that no longer exists, so it is pulled back to the new
    // last place, 2.
    a.SetCount(2, false);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetCurrentElement(), 2);
    // The regained elements hold what the handle still holds.
    a.SetCount(4, false);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 30, 40}));
    // An exact count gives up the storage behind place 2, so 30 and 40 are lost and the next
    // growth brings zeros.
    a.SetCount(2, true);
    a.SetCount(4, false);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 0, 0}));
    a.SetCount(-3, false);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(VArrayValue, CountsBeyondAHandleAreRefused) {
    VArrayReal a(2);
    a.FromReal(1.5, 1);
    // A refused count must leave the array as it was, with the old count and the old values, not
    // emptied or half resized.
    a.SetCount(INT32_MAX, false);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetReal(1), 1.5);
}

TEST(VArrayValue, InsertAndDelete) {
    VArrayLong a;
    Fill(a, {10, 20, 30});
    // New elements go in front of the given place: two zeros take places 2 and 3, and 20 moves
    // from place 2 to place 4.
    a.InsertElements(2, 2, false);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 0, 0, 20, 30}));
    a.DeleteElements(2, 2);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 30}));
    // One past the last place is still a valid spot for insertion and appends.
    a.InsertElements(4, 1, false);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{10, 20, 30, 0}));
    a.InsertElements(2, 0, false);
    a.InsertElements(2, -3, false);
    EXPECT_EQ(a.GetCount(), 4);
    Fill(a, {1, 2, 3, 4, 5});
    // The range 4 to 6 reaches past the five elements, so it is cut to places 4 and 5. A start
    // outside the array, as in the calls with 0 and 4 below, deletes nothing.
    a.DeleteElements(4, 3);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));
    a.DeleteElements(0, 1);
    a.DeleteElements(4, 1);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));
    // Clearing with kCurrentElement empties the whole array rather than zeroing one element.
    a.Clear(kCurrentElement);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(VArrayValue, MoveElementsBoundsAndClearing) {
    VArrayLong a;
    Fill(a, {1, 2, 3, 4, 5});
    // One call of MoveElements: s is the first source place, d the first destination place and n
    // the number of elements.
    struct Case {
        int32_t s, d, n;
        std::vector<int32_t> expected;
    };
    // A move overwrites its destination and does not swap: in the first row 2 and 3 land on places
    // 4 and 5, so the old 4 and 5 are gone. Refused rows expect the untouched filling.
    const Case cases[] = {
        {2, 4, 2, {1, 0, 0, 2, 3}},   // toward the end: vacated places cleared
        {4, 2, 2, {1, 4, 5, 0, 0}},   // toward the start: behind the block's end cleared
        {1, 5, 1, {0, 2, 3, 4, 1}},   // a block smaller than the distance
        {2, 4, 3, {1, 2, 3, 4, 5}},   // would end past the handle: refused
        {0, 2, 1, {1, 2, 3, 4, 5}},   // source outside
        {2, 2, 1, {1, 2, 3, 4, 5}},   // same place
        {4, 1, 100, {1, 2, 3, 4, 5}}, // source block past the handle
    };
    for (const Case& c : cases) {
        Fill(a, {1, 2, 3, 4, 5});
        a.MoveElements(c.s, c.d, c.n);
        EXPECT_EQ(Longs(a), c.expected) << c.s << "->" << c.d << " x" << c.n;
    }
}

TEST(VArrayValue, SortMovesTheCurrentElementWithItsValue) {
    VArrayLong a;
    Fill(a, {3, 1, 2});
    // The current element is the one holding 3. Ascending order puts that value at place 3, and
    // the descending sort brings it back to place 1, so the place follows the value.
    a.SetCurrentElement(1);
    a.Sort(false);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(a.GetCurrentElement(), 3);
    a.Sort(true);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(a.GetCurrentElement(), 1);
}

TEST(VArrayValue, SortOrdersLargerArrays) {
    VArrayLong a;
    std::vector<int32_t> values;
    uint32_t seed = 12345;
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves 12 bits, so the remainder is 0 to 49 and the value -25 to 24. With 500
        // values from 50 possible ones, duplicates are certain, and the fixed seed repeats the
        // same input on each run.
        values.push_back(static_cast<int32_t>(seed >> 20) % 50 - 25);
    }
    Fill(a, values);
    a.Sort(false);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Longs(a), values);
    Fill(a, values); // already sorted
    a.Sort(true);
    std::reverse(values.begin(), values.end());
    EXPECT_EQ(Longs(a), values);
}

TEST(VArrayValue, ReverseAndReorder) {
    VArrayLong a;
    Fill(a, {1, 2, 3, 4});
    a.SetCurrentElement(1);
    // Unlike Sort, Reverse leaves the current element at its place: it stays 1, though that place
    // now holds 4 instead of 1.
    a.Reverse();
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(a.GetCurrentElement(), 1);
    // Positions in an order count from 0, unlike element places, and entry i names the old element
    // that goes to position i. From 4, 3, 2, 1 the entries 2, 0, 3, 1 pick 2, 4, 1, 3.
    const int32_t order[] = {2, 0, 3, 1};
    a.Reorder(order);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{2, 4, 1, 3}));
    // Repeated or outside positions are no order.
    const int32_t repeated[] = {0, 0, 1, 2};
    const int32_t outside[] = {0, 1, 2, 4};
    a.Reorder(repeated);
    a.Reorder(outside);
    a.Reorder(nullptr);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{2, 4, 1, 3}));
}

TEST(VArrayValue, LinkedArraysSortTogether) {
    VArrayLong keys, payload;
    Fill(keys, {30, 10, 20});
    Fill(payload, {3, 1, 2});
    payload.LinkTo(&keys);
    ASSERT_NE(keys.GetGroup(), nullptr);
    EXPECT_EQ(keys.GetGroup(), payload.GetGroup());
    EXPECT_EQ(keys.GetGroup()->GetCount(), 2);
    keys.Sort(false);
    EXPECT_EQ(Longs(keys), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Longs(payload), (std::vector<int32_t>{1, 2, 3}));
    // A partner of another count stops the sort altogether.
    payload.SetCount(4, false);
    // The linked partner has four elements against three keys, so no common rearrangement exists
    // and the keys stay ascending although descending order was asked for.
    keys.Sort(true);
    EXPECT_EQ(Longs(keys), (std::vector<int32_t>{10, 20, 30}));
    // Leaving a group of two would strand a single member, so the group dissolves and keys loses
    // it as well.
    payload.LinkTo(nullptr);
    EXPECT_EQ(keys.GetGroup(), nullptr);
    EXPECT_EQ(payload.GetGroup(), nullptr);
}

TEST(VArrayValue, GroupsOfThreeDissolveOneByOne) {
    // Allocated on the heap so that it can be destroyed while b and c are still linked.
    auto* a = new VArrayLong(1);
    VArrayLong b(1), c(1);
    b.LinkTo(a);
    c.LinkTo(a);
    EXPECT_EQ(a->GetGroup()->GetCount(), 3);
    delete a; // leaves the group on the way out
    ASSERT_NE(b.GetGroup(), nullptr);
    EXPECT_EQ(b.GetGroup(), c.GetGroup());
    EXPECT_EQ(b.GetGroup()->GetCount(), 2);
    // Linking to itself still takes b out of its old group, which leaves c alone and ends that
    // group.
    b.LinkTo(&b); // no group with itself
    EXPECT_EQ(b.GetGroup(), nullptr);
    EXPECT_EQ(c.GetGroup(), nullptr);
}

TEST(VArrayValue, AppendGrowsLinkedArrays) {
    VArrayLong a, partner;
    Fill(a, {1, 2});
    Fill(partner, {7, 8, 9, 10});
    a.LinkTo(&partner);
    a.SetCurrentElement(1);
    // The partner gets its zero at place 3, the place of the new element in a, not at its own end,
    // so rows stay aligned even with unequal counts. With false, as in the AppendWord call, the
    // partner keeps its five elements.
    EXPECT_EQ(a.AppendLong(3, true), 3);
    EXPECT_EQ(a.GetCurrentElement(), 1);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Longs(partner), (std::vector<int32_t>{7, 8, 0, 9, 10}));
    EXPECT_EQ(a.AppendWord(4, false), 4);
    EXPECT_EQ(partner.GetCount(), 5);
}

TEST(VArrayValue, AppendToAKeptSortedArrayAnswersTheSortedPlace) {
    VArrayLong a;
    Fill(a, {5, 1, 9});
    // Setting the flag sorts at once. Appending 6 then answers 3, the place between 5 and 9, so
    // callers must use the answer and not assume the last place.
    a.SetKeptSorted(true);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 5, 9}));
    EXPECT_EQ(a.AppendLong(6, false), 3);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{1, 5, 6, 9}));
    a.InsertElements(1, 1, true);
    EXPECT_EQ(Longs(a), (std::vector<int32_t>{0, 1, 5, 6, 9}));
}

TEST(VArrayValue, FindInAKeptSortedLongArray) {
    VArrayLong a;
    Fill(a, {7, 3, 1, 3});
    a.SetKeptSorted(true);
    VLong three(3);
    struct Case {
        int32_t start;
        bool forward;
        int32_t code;
        int32_t expected;
    };
    // The sorted array is 1, 3, 3, 7. The direction decides which of the equal elements is met:
    // forward from 1 finds the 3 at place 2, backward from 4 the one at place 3. A start of 0 or
    // past the last place answers -1.
    const Case cases[] = {
        {1, true, kFindEqual, 2}, // the binary search
        {2, true, kFindGreater, 4},
        {4, false, kFindSmaller, 1},
        {5, true, kFindEqual, -1},
        {9, true, 9, -1},
        {3, true, 9, 3},
        {0, true, kFindEqual, -1},
        {4, false, kFindEqual, 3},
        {1, true, kFindSmallerOrEqual, 1},
        {1, true, kFindGreaterOrEqual, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.Find(&three, c.start, c.forward, c.code), c.expected)
            << c.start << " " << c.forward << " " << c.code;
    VLong missing(4);
    EXPECT_EQ(a.Find(&missing, 1, true, kFindEqual), -1);
    VArrayLong empty;
    EXPECT_EQ(empty.Find(&three, 1, true, kFindEqual), -1);
}

TEST(VArrayValue, CopyFromTakesElementsButNotGroupOrFlag) {
    VArrayLong source, target, other;
    Fill(source, {4, 5});
    source.SetKeptSorted(true);
    source.SetCurrentElement(1);
    // Linked before the copy, so that the test can tell whether copying drops the target's own
    // group.
    target.LinkTo(&other);
    target.CopyFrom(&source);
    EXPECT_EQ(Longs(target), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(target.GetCurrentElement(), 1);
    EXPECT_FALSE(target.IsKeptSorted());
    EXPECT_NE(target.GetGroup(), nullptr);
    // Another kind of array is not taken.
    VArrayWord words(3);
    target.CopyFrom(&words);
    target.CopyFrom(nullptr);
    EXPECT_EQ(Longs(target), (std::vector<int32_t>{4, 5}));
}

TEST(VArrayValue, CloneCopiesElementsAndFlagButNotGroup) {
    VArrayLong a, partner;
    Fill(a, {2, 1});
    Fill(partner, {0, 0});
    a.SetKeptSorted(true);
    a.LinkTo(&partner);
    std::unique_ptr<VValue> copy(a.Clone());
    auto* clone = static_cast<VArrayLong*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Longs(*clone), (std::vector<int32_t>{1, 2}));
    // No current element is set in this test, yet the clone answers 2, its last place.
    EXPECT_EQ(clone->GetCurrentElement(), 2);
    EXPECT_TRUE(clone->IsKeptSorted());
    EXPECT_EQ(clone->GetGroup(), nullptr);
    EXPECT_EQ(clone->GetValueKind(), VValueKind::LongArray);
}

} // namespace
