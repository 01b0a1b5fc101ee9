/*
 * Checks the growable lists of fixed-size items: where items land, how the storage grows, and what
 * is left when memory runs out. Most tests build a short list with Fill, make one call and compare
 * the whole contents through Items, so that a misplaced neighbour shows up too. Positions start at
 * 1; position 0 means not found, and a lookup that fails answers an item of zeros. The pointer
 * list adds ownership, which the tests follow through objects that note their deletion in a shared
 * vector. Tests on memory shortage keep the shortage inside a block, so that the list can be seen
 * to work again after it.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <functional>
#include <vector>

#include "ListTestSupport.h"
#include "toolbox/core/VArrayList.h"

using listtest::Fill;
using listtest::Items;
using listtest::NoMoreMemory;
using listtest::Tracked;

namespace {

using Longs = std::vector<int32_t>;

// The fields fill 8 bytes with no gap between them, so comparing two records byte by byte never
// meets undefined padding.
struct Record { // a signed 16-bit, a signed 16-bit and a signed 32-bit field
    int16_t a;
    int16_t b;
    int32_t c;
};

TEST(VArrayList, NewListAnswersTheNullItem) {
    VArrayListOf<int32_t> list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirst(), 0);
    EXPECT_EQ(list.GetLast(), 0);
    EXPECT_EQ(list.GetItem(1), 0);
    // An absent item counts as position 0, so the next one would be at 1, and an empty list has
    // none there.
    EXPECT_EQ(list.GetNext(7), 0);
    EXPECT_EQ(list.FindPos(7), 0);
    list.DeleteItem(1, false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAllocated(), 0);
    // The handle exists from the start with size 0, so callers can ask for its size before the
    // first item is added.
    ASSERT_NE(list.GetItemHandle(), nullptr);
    EXPECT_EQ(GetHandleSize(list.GetItemHandle()), 0);
    EXPECT_EQ(list.GetValueKind(), VValueKind::Empty);
    EXPECT_EQ(list.Clone(), nullptr);
    EXPECT_EQ(list.GetListKind(), kDefaultListKind);
    EXPECT_EQ(list.SaveToStream(nullptr, kStreamTagValue), kErrNotSupported);
}

TEST(VArrayList, GrowsToTheCountPlusElevenSlots) {
    struct Step {
        int32_t count;
        int32_t allocated;
    };
    // The storage grows only when an addition finds it full, and then to the needed count plus 10:
    // the 1st item gives 11 slots, the 12th gives 22 and the 34th gives 44. The steps lie on both
    // sides of each limit.
    const Step steps[] = {{1, 11}, {2, 11}, {11, 11}, {12, 22}, {22, 22}, {23, 33}, {34, 44}};
    VArrayListOf<int32_t> list;
    int32_t added = 0;
    for (const Step& s : steps) {
        while (added < s.count)
            list.Add(++added * 10);
        EXPECT_EQ(list.GetCount(), s.count);
        EXPECT_EQ(list.GetAllocated(), s.allocated) << "at count " << s.count;
        // The handle is sized by the slots and not by the items in use: 11 slots of 4 bytes make
        // 44 bytes even with one item.
        EXPECT_EQ(GetHandleSize(list.GetItemHandle()), s.allocated * 4);
    }
    for (int32_t p = 1; p <= added; ++p)
        EXPECT_EQ(list.GetItem(p), p * 10);
    list.DeleteItem(1, true);
    EXPECT_EQ(list.GetAllocated(), 44); // removals never shrink
    // Emptying the list gives the storage back, unlike removing a single item.
    list.DeleteAll(true);
    EXPECT_EQ(list.GetAllocated(), 0);
    EXPECT_EQ(GetHandleSize(list.GetItemHandle()), 0);
}

TEST(VArrayList, AdditionsAndPositions) {
    using Op = std::function<void(VArrayListOf<int32_t>&)>;
    // One call on a list of 10, 20, 30 and the contents it must leave.
    struct Case {
        const char* name;
        Op op;
        Longs expected;
    };
    // Insert puts the item at the given position and moves the rest up; positions below 1 mean the
    // head and positions past the end mean the tail. An absent neighbour is found at position 0,
    // so both InsertAfter and InsertBefore then put the item at the head. Deleting at 0 or 4 or by
    // an absent value changes nothing.
    const Case cases[] = {
        {"Insert 0", [](auto& l) { l.Insert(5, 0); }, {5, 10, 20, 30}},
        {"Insert -5", [](auto& l) { l.Insert(5, -5); }, {5, 10, 20, 30}},
        {"Insert 1", [](auto& l) { l.Insert(5, 1); }, {5, 10, 20, 30}},
        {"Insert 3", [](auto& l) { l.Insert(5, 3); }, {10, 20, 5, 30}},
        {"Insert 4", [](auto& l) { l.Insert(5, 4); }, {10, 20, 30, 5}},
        {"Insert 99", [](auto& l) { l.Insert(5, 99); }, {10, 20, 30, 5}},
        {"AddHead", [](auto& l) { l.AddHead(5); }, {5, 10, 20, 30}},
        {"AddTail", [](auto& l) { l.AddTail(5); }, {10, 20, 30, 5}},
        {"InsertAfter 30", [](auto& l) { l.InsertAfter(5, 30); }, {10, 20, 30, 5}},
        {"InsertAfter 10", [](auto& l) { l.InsertAfter(5, 10); }, {10, 5, 20, 30}},
        {"InsertBefore 10", [](auto& l) { l.InsertBefore(5, 10); }, {5, 10, 20, 30}},
        {"InsertBefore 30", [](auto& l) { l.InsertBefore(5, 30); }, {10, 20, 5, 30}},
        {"InsertAfter absent", [](auto& l) { l.InsertAfter(5, 99); }, {5, 10, 20, 30}},
        {"InsertBefore absent", [](auto& l) { l.InsertBefore(5, 99); }, {5, 10, 20, 30}},
        {"SetItem 2", [](auto& l) { l.SetItem(5, 2); }, {10, 5, 30}},
        {"DeleteItem 1", [](auto& l) { l.DeleteItem(1, false); }, {20, 30}},
        {"DeleteItem 3", [](auto& l) { l.DeleteItem(3, false); }, {10, 20}},
        {"DeleteItem 0", [](auto& l) { l.DeleteItem(0, false); }, {10, 20, 30}},
        {"DeleteItem 4", [](auto& l) { l.DeleteItem(4, false); }, {10, 20, 30}},
        {"DeleteByValue 20", [](auto& l) { l.DeleteItemByValue(20, true); }, {10, 30}},
        {"DeleteByValue absent", [](auto& l) { l.DeleteItemByValue(99, true); }, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        VArrayListOf<int32_t> list;
        Fill<int32_t>(list, {10, 20, 30});
        c.op(list);
        EXPECT_EQ(Items<int32_t>(list), c.expected) << c.name;
    }
}

TEST(VArrayList, SetItemOutsideTheListChangesNothing) {
    // Position 4 is free but allocated, 11 is the last allocated slot and 12 the first one past
    // the storage. The extreme values would overflow in careless arithmetic on the position.
    const int32_t positions[] = {0, -1, 4, 11, 12, 1000, INT32_MIN, INT32_MAX};
    for (int32_t position : positions) {
        VArrayListOf<int32_t> list;
        Fill<int32_t>(list, {10, 20, 30});
        list.SetItem(5, position);
        EXPECT_EQ(Items<int32_t>(list), (Longs{10, 20, 30})) << position;
        list.Add(40); // a later addition must not bring a stray item to light
        EXPECT_EQ(Items<int32_t>(list), (Longs{10, 20, 30, 40})) << position;
    }
}

TEST(VArrayList, LookupsByItem) {
    struct Case {
        const char* name;
        int32_t answer;
        int32_t expected;
    };
    VArrayListOf<int32_t> list;
    Fill<int32_t>(list, {10, 20, 30});
    // The answers are worked out while the table is built, all on the same unchanged list. GetNext
    // of an absent item gives the first item, since 0 + 1 = 1, so a loop that removes its current
    // item before asking for the next starts again from the head.
    const Case cases[] = {
        {"FindPos 20", list.FindPos(20), 2},
        {"FindPos absent", list.FindPos(99), 0},
        {"Find 30", list.Find(30), 30},
        {"Find absent", list.Find(99), 0},
        {"GetNext 10", list.GetNext(10), 20},
        {"GetNext 30", list.GetNext(30), 0},
        {"GetNext absent", list.GetNext(99), 10},
        {"GetPrevious 30", list.GetPrevious(30), 20},
        {"GetPrevious 10", list.GetPrevious(10), 0},
        {"GetPrevious absent", list.GetPrevious(99), 0},
        {"GetFirst", list.GetFirst(), 10},
        {"GetLast", list.GetLast(), 30},
        {"GetItem 0", list.GetItem(0), 0},
        {"GetItem 4", list.GetItem(4), 0},
        {"GetItem -1", list.GetItem(-1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;

    VArrayListOf<int32_t> twice;
    Fill<int32_t>(twice, {10, 20, 10});
    EXPECT_EQ(twice.FindPos(10), 1);
    // Only the first match goes; the second 10 stays.
    twice.DeleteItemByValue(10, true);
    EXPECT_EQ(Items<int32_t>(twice), (Longs{20, 10}));
}

TEST(VArrayList, UniqueFlagRefusesDuplicates) {
    using Op = std::function<void(VArrayListOf<int32_t>&)>;
    struct Case {
        const char* name;
        Op op;
        Longs expected;
    };
    // The flag holds for each way of adding, and a refused item is not moved either:
    // InsertAfter(10, 20) leaves 10 in front. SetItem does not look at the flag and can therefore
    // bring in a duplicate, as the last case shows.
    const Case cases[] = {
        {"Add present", [](auto& l) { l.Add(10); }, {10, 20, 30}},
        {"AddHead present", [](auto& l) { l.AddHead(30); }, {10, 20, 30}},
        {"AddTail present", [](auto& l) { l.AddTail(20); }, {10, 20, 30}},
        {"Insert present", [](auto& l) { l.Insert(20, 1); }, {10, 20, 30}},
        {"InsertAfter present", [](auto& l) { l.InsertAfter(10, 20); }, {10, 20, 30}},
        {"InsertBefore present", [](auto& l) { l.InsertBefore(30, 10); }, {10, 20, 30}},
        {"Add new", [](auto& l) { l.Add(40); }, {10, 20, 30, 40}},
        {"SetItem ignores the flag", [](auto& l) { l.SetItem(20, 1); }, {20, 20, 30}},
    };
    for (const Case& c : cases) {
        VArrayListOf<int32_t> list;
        Fill<int32_t>(list, {10, 20, 30});
        list.SetUnique(true);
        EXPECT_TRUE(list.IsUnique());
        c.op(list);
        EXPECT_EQ(Items<int32_t>(list), c.expected) << c.name;
    }
    VArrayListOf<int32_t> list;
    list.SetUnique(true);
    Fill<int32_t>(list, {1, 2});
    // DeleteAll clears the items but keeps the setting.
    list.DeleteAll(true);
    EXPECT_TRUE(list.IsUnique());
}

TEST(VArrayList, RecordItemsCompareAllTheirBytes) {
    VArrayListOf<Record> list;
    list.Add(Record{1, 2, 3});
    list.Add(Record{1, 2, 4});
    // The two records differ only in the last field, so a comparison of the first bytes alone
    // would answer 1.
    EXPECT_EQ(list.FindPos(Record{1, 2, 4}), 2);
    EXPECT_EQ(list.FindPos(Record{1, 3, 3}), 0);
    // Past the end a record comes back with its fields zeroed.
    Record none = list.GetItem(3);
    EXPECT_EQ(none.a, 0);
    EXPECT_EQ(none.b, 0);
    EXPECT_EQ(none.c, 0);
    VArrayListOf<int16_t> shorts;
    shorts.Add(-2);
    EXPECT_EQ(shorts.GetItem(1), -2);
    EXPECT_EQ(GetHandleSize(shorts.GetItemHandle()), 11 * 2);
}

TEST(VArrayList, LockItemsHandsOutOneArray) {
    VArrayListOf<int32_t> list;
    Fill<int32_t>(list, {10, 20, 30});
    // The array is a plain C array, so items[0] is the item at position 1. The pointer is good
    // only while the items are locked, because an unlocked block may move.
    int32_t* items = list.LockItems();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[0], 10);
    EXPECT_EQ(items[2], 30);
    // 0x80 is the Memory Manager's lock bit in the handle state.
    EXPECT_TRUE(HGetState(list.GetItemHandle()) & 0x80);
    list.UnlockItems();
    EXPECT_FALSE(HGetState(list.GetItemHandle()) & 0x80);
    EXPECT_TRUE(list.EnsureCapacity(11));
    EXPECT_EQ(list.GetAllocated(), 11);
    // 11 slots were enough for the first request; 20 are not, and the new size is 20 + 10 = 30,
    // the same rule as for additions.
    EXPECT_TRUE(list.EnsureCapacity(20));
    EXPECT_EQ(list.GetAllocated(), 30);
}

TEST(VArrayListPtr, DeletesObjectsOnlyOnRemovalWithDisposal) {
    std::vector<int> deaths;
    auto* p = new Tracked(1, &deaths);
    auto* q = new Tracked(2, &deaths);
    auto* r = new Tracked(3, &deaths);
    {
        VArrayListPtrOf<Tracked*> list;
        Fill<Tracked*>(list, {p, q, r});
        // The flag is true when the object is to be kept: q leaves the list alive, which is why it
        // can be inserted again. With false the list deletes the object it removes.
        list.DeleteItem(2, true);
        EXPECT_TRUE(deaths.empty());
        list.Insert(q, 2);
        list.DeleteItem(2, false);
        EXPECT_EQ(deaths, (std::vector<int>{2}));
        EXPECT_EQ(Items<Tracked*>(list), (std::vector<Tracked*>{p, r}));
        EXPECT_EQ(list.GetAllocated(), 11);
        list.DeleteAll(false); // from the last to the first
        // After q come r and p, since the list is emptied from its end.
        EXPECT_EQ(deaths, (std::vector<int>{2, 3, 1}));
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetAllocated(), 0);
        list.Add(nullptr);
        EXPECT_EQ(list.GetAllocated(), 11);
        list.DeleteItem(1, false); // a null item deletes nothing
        EXPECT_EQ(deaths.size(), 3u);
    }
    deaths.clear();
    auto* a = new Tracked(4, &deaths);
    auto* b = new Tracked(5, &deaths);
    {
        VArrayListPtrOf<Tracked*> list;
        list.SetUnique(true);
        // The second a is refused. Were it held twice, deleting by value would leave a pointer to
        // a dead object.
        Fill<Tracked*>(list, {a, b, a});
        EXPECT_EQ(list.GetCount(), 2);
        list.DeleteItemByValue(b, false);
        EXPECT_EQ(deaths, (std::vector<int>{5}));
        // Overwriting drops a from the list without deleting it, and the list's destructor deletes
        // nothing either, so the test has to delete a itself.
        list.SetItem(nullptr, 1); // replaced, not disposed
    }
    EXPECT_EQ(deaths, (std::vector<int>{5})); // destroying the list deletes nothing
    delete a;
}

TEST(VArrayList, RefusedGrowthLeavesTheListAsItWas) {
    VArrayListOf<int32_t> list;
    // 11 items fill the first 11 slots, so the next addition has to grow the storage.
    for (int32_t i = 1; i <= 11; ++i)
        list.Add(i);
    {
        // While the guard lives growth is refused. The additions return no error; only the
        // unchanged count tells, while EnsureCapacity answers false and the two factory calls
        // answer null.
        NoMoreMemory guard;
        list.Add(12);
        list.AddHead(0);
        list.Insert(99, 5);
        list.InsertAfter(98, 3);
        EXPECT_FALSE(list.EnsureCapacity(12));
        EXPECT_EQ(list.NewIterator(-1), nullptr);
        EXPECT_EQ(list.NewItemRefAt(1, 0), nullptr);
    }
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_EQ(list.GetAllocated(), 11);
    for (int32_t p = 1; p <= 11; ++p)
        EXPECT_EQ(list.GetItem(p), p);
    // The guard is gone, so the same addition now succeeds and grows the list to 12 + 10 slots.
    list.Add(12);
    EXPECT_EQ(list.GetCount(), 12);
    EXPECT_EQ(list.GetAllocated(), 22);
}

TEST(VArrayList, ListMadeWithoutMemoryWorksOnceMemoryReturns) {
    // Declared outside the block, since the list outlives the shortage in which it is made.
    VArrayListOf<int32_t>* list;
    {
        NoMoreMemory guard;
        // Here new answers null when memory is short and does not throw, so callers have to test
        // its result.
        EXPECT_EQ(new VArrayListOf<int32_t>, nullptr);
        // Raises the limit just enough for the list object itself and a little more.
        kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + sizeof(VArrayListOf<int32_t>) + 64);
        list = new VArrayListOf<int32_t>;
        ASSERT_NE(list, nullptr);
        // Leaves one byte, so the first Add cannot get its slots. The list must stay empty and
        // readable.
        kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1);
        list->Add(1);
        EXPECT_EQ(list->GetCount(), 0);
        EXPECT_EQ(list->GetItem(1), 0);
    }
    list->Add(1);
    EXPECT_EQ(Items<int32_t>(*list), (Longs{1}));
    delete list;
}

} // namespace
