/*
 * Tests a sparse list that maps indices from 1 up to object pointers through a tree of pages, one
 * to four levels deep. The checks rest on the entries that Walk collects through the iterator, the
 * entry count, and the arena bytes in use, which show whether pages are made and given back as
 * expected. Items owns the objects in tests that do not hand them to the list, and gDeaths tells
 * whether the list deleted one. Tests that set a memory budget set it back to 0, which lifts the
 * limit.
 */
#include <gtest/gtest.h>
#include <kzmac/MacTypes.h>
#include <kzmac/Test.h>

#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/VIndexedList.h"

namespace {

// Counts every Item destroyed, including those an Items holder releases at the end of a scope, so
// a test must read it before its holder goes.
int gDeaths = 0;

struct Item : VObject {
    explicit Item(int32_t i) : id(i) {}
    ~Item() override { ++gDeaths; }
    int32_t id;
};

using Entries = std::vector<std::pair<int32_t, int32_t>>; // index, item id

// Collects the entries in walk order and checks on the way that the iterator and GetItem agree. At
// the end the iterator must have index 0 and no current object, and another Next must still give
// null.
Entries Walk(const VIndexedList& list) {
    Entries out;
    VIndexedIterator it(&list);
    while (VObject* o = it.Next()) {
        EXPECT_EQ(it.GetCurrent(), o);
        EXPECT_EQ(list.GetItem(it.GetIndex()), o);
        out.emplace_back(it.GetIndex(), static_cast<Item*>(o)->id);
    }
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(it.GetCurrent(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    return out;
}

// Items with ids equal to their indices; they stay alive until the owner goes.
struct Items {
    // When the list is declared before the holder, these items die first, so the list's destructor
    // must not touch the objects it still points to.
    std::vector<std::unique_ptr<Item>> owned;
    Item* Make(int32_t id) {
        owned.emplace_back(new Item(id));
        return owned.back().get();
    }
    // A failed ASSERT here ends only Fill, not the calling test, which goes on with the items
    // stored so far.
    void Fill(VIndexedList& list, const std::vector<int32_t>& indices) {
        for (int32_t i : indices)
            ASSERT_EQ(list.SetItem(Make(i), i), 0);
    }
};

constexpr size_t kPage = kIndexPageSize;

// Every test counts the deaths of its own items.
class IndexedList : public testing::Test {
protected:
    void SetUp() override { gDeaths = 0; }
};

TEST_F(IndexedList, DepthAndCapacityFollowTheLargestIndex) {
    // The depth follows from the bits of the largest index above its lowest eight: 255 needs none,
    // 256 needs 8 more. The capacity is 2 to the power of depth + 8, so depth 0 already holds
    // index 256; at depth 24 it is cut to INT32_MAX. A negative largest index gives depth 0.
    const struct {
        int32_t largest, depth, capacity;
    } cases[] = {
        {0, 0, 256},
        {255, 0, 256},
        {256, 8, 65536},
        {300, 8, 65536},
        {65535, 8, 65536},
        {65536, 16, 1 << 24},
        {70000, 16, 1 << 24},
        {0xFFFFFF, 16, 1 << 24},
        {0x1000000, 24, INT32_MAX},
        {INT32_MAX, 24, INT32_MAX},
        {-5, 0, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.largest);
        VIndexedList list(c.largest);
        EXPECT_EQ(list.GetDepth(), c.depth);
        EXPECT_EQ(list.GetCapacity(), c.capacity);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetCount(), 0);
    }
}

class IndexedListAtDepth : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { gDeaths = 0; }
};

// Largest indices that give depths 0, 8, 16 and 24.
INSTANTIATE_TEST_SUITE_P(Depths, IndexedListAtDepth, testing::Values(200, 300, 70000, 0x1000000),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Largest" + std::to_string(info.param);
                         });

TEST_P(IndexedListAtDepth, StoresAndClearsWithPagesOnlyWhereFilled) {
    VIndexedList list(GetParam());
    const int32_t levels = list.GetDepth() / 8 + 1;
    const int32_t cap = list.GetCapacity();
    Items items;
    Item* a = items.Make(1);
    Item* b = items.Make(2);
    Item* c = items.Make(3);
    // Taken after the items are made, so that later differences count pages only.
    const size_t base = kzplat::ArenaBytesInUse();

    // One path of pages for index 1; a neighbour in the same lowest page costs nothing.
    ASSERT_EQ(list.SetItem(a, 1), 0);
    EXPECT_EQ(kzplat::ArenaBytesInUse() - base, levels * kPage);
    ASSERT_EQ(list.SetItem(b, 2), 0);
    EXPECT_EQ(kzplat::ArenaBytesInUse() - base, levels * kPage);
    // The last index shares only the root page with index 1 (none at depth 0).
    ASSERT_EQ(list.SetItem(c, cap), 0);
    // At depth 16 each path has 3 pages and the root is shared, so 2 * 3 - 1 = 5 are in use.
    EXPECT_EQ(kzplat::ArenaBytesInUse() - base, (levels == 1 ? 1 : 2 * levels - 1) * kPage);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(1), a);
    EXPECT_EQ(list.GetItem(2), b);
    EXPECT_EQ(list.GetItem(cap), c);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(cap - 1), nullptr);

    // Indices the depth cannot address change nothing.
    std::vector<int32_t> bad = {0, -1, INT32_MIN};
    // At depth 24 the capacity is INT32_MAX and adding 1 would overflow.
    if (cap < INT32_MAX) bad.push_back(cap + 1);
    for (int32_t i : bad) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.SetItem(a, i), paramErr);
        EXPECT_EQ(list.SetItem(nullptr, i), paramErr);
        EXPECT_EQ(list.GetItem(i), nullptr);
        list.DeleteItem(i, false);
    }
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(gDeaths, 0);

    // Replacing keeps the count; clearing what is empty does nothing.
    ASSERT_EQ(list.SetItem(c, 2), 0);
    EXPECT_EQ(list.GetCount(), 3);
    ASSERT_EQ(list.SetItem(nullptr, 5), 0);
    // From depth 8 up this index lies in a lowest page that was not made. The page count after the
    // next clear shows that clearing it made none.
    ASSERT_EQ(list.SetItem(nullptr, cap / 2), 0);
    EXPECT_EQ(list.GetCount(), 3);

    // Clearing the last entry of a page gives the page back, and so on up the path until a page
    // still in use: here those shared with index 1.
    ASSERT_EQ(list.SetItem(nullptr, cap), 0);
    EXPECT_EQ(kzplat::ArenaBytesInUse() - base, levels * kPage);
    ASSERT_EQ(list.SetItem(nullptr, 1), 0);
    ASSERT_EQ(list.SetItem(nullptr, 2), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
    EXPECT_EQ(gDeaths, 0);
}

TEST_P(IndexedListAtDepth, MissingPageStoresNothingAndLeaksNothing) {
    VIndexedList list(GetParam());
    const int32_t levels = list.GetDepth() / 8 + 1;
    Items items;
    Item* a = items.Make(1);
    const size_t base = kzplat::ArenaBytesInUse();
    // Room for every page but the last one of the path.
    kzplat::SetMemoryBudget(base + (levels - 1) * kPage);
    // The store fails at the last page of the path, and the pages made before it must be given
    // back. At depth 0 no page fits at all.
    EXPECT_NE(list.SetItem(a, 7), 0);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(7), nullptr);
    EXPECT_EQ(VIndexedIterator(&list).Next(), nullptr);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(list.SetItem(a, 7), 0);
    EXPECT_EQ(list.GetItem(7), a);
}

TEST_P(IndexedListAtDepth, IteratorWalksInIndexOrder) {
    VIndexedList list(GetParam());
    const int32_t cap = list.GetCapacity();
    std::mt19937 rng(GetParam());
    std::map<int32_t, int32_t> model;
    Items items;
    model[1] = 1;
    model[cap] = cap;
    for (int k = 0; k < 300; ++k) {
        // The remainder is at most cap - 1, so adding 1 stays within int32_t even when cap is
        // INT32_MAX. Repeated draws fall on one map key, so the expected count comes from the map,
        // not from the 300 rounds.
        int32_t i = static_cast<int32_t>(rng() % static_cast<uint32_t>(cap)) + 1;
        model[i] = i;
    }
    // Stored out of order so that the walk has to find them.
    std::vector<int32_t> order;
    for (const auto& e : model)
        order.push_back(e.first);
    std::shuffle(order.begin(), order.end(), rng);
    items.Fill(list, order);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(model.size()));
    Entries want(model.begin(), model.end());
    EXPECT_EQ(Walk(list), want);
}

TEST(VIndexedIterator, AnswersEntriesInOrderThenNullWithIndexZero) {
    VIndexedList list(1000);
    Items items;
    Item* at2 = items.Make(2);
    Item* at700 = items.Make(700);
    list.SetItem(at700, 700);
    list.SetItem(at2, 2);
    VIndexedIterator it(&list);
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(it.GetCurrent(), nullptr);
    EXPECT_EQ(it.Next(), at2);
    EXPECT_EQ(it.GetIndex(), 2);
    EXPECT_EQ(it.Next(), at700);
    EXPECT_EQ(it.GetIndex(), 700);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(it.Next(), nullptr);
    it.Reset(&list);
    EXPECT_EQ(it.Next(), at2);
    it.Reset(nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetIndex(), 0);
    VIndexedList empty(10);
    VIndexedIterator none(&empty);
    EXPECT_EQ(none.Next(), nullptr);
    EXPECT_EQ(none.GetCurrent(), nullptr);
}

TEST_F(IndexedList, InsertAndDeleteRanges) {
    enum Op { Insert, Delete };
    // Insert moves entries at or above index up by n: with 5 and 2 the item at 5 goes to 7 and 9
    // to 11. Delete removes n indices and closes the gap: 4 plus 0xFFFC is 0x10000, so the item
    // there lands on 4. For the Delete from 6 with INT32_MAX, index + n does not fit in int32_t,
    // yet the call must simply remove the tail. Insert is refused when an item would pass the
    // capacity: 250 + 10 is over 256.
    const struct {
        int32_t largest;
        std::vector<int32_t> filled;
        Op op;
        int32_t index, n;
        int32_t result;
        std::vector<int32_t> after; // where each filled item ends, 0 when removed
    } cases[] = {
        {300, {3, 5, 9}, Insert, 5, 2, 0, {3, 7, 11}},
        {300, {3, 5, 6, 9}, Delete, 5, 2, 0, {3, 0, 0, 7}},
        {300, {3, 5, 9}, Insert, 10, 3, 0, {3, 5, 9}},
        {300, {3, 5, 9}, Insert, 9, 0, 0, {3, 5, 9}},
        {300, {1, 256}, Insert, 1, 1, 0, {2, 257}},
        {300, {1, 2, 300}, Delete, 1, 1, 0, {0, 1, 299}},
        {300, {3, 5, 200}, Delete, 4, 100, 0, {3, 0, 100}},
        {300, {3, 5}, Delete, 6, 10, 0, {3, 5}},
        {70000, {3, 0x10000, 0x10001}, Delete, 4, 0xFFFC, 0, {3, 4, 5}},
        {0x1000000, {5, INT32_MAX}, Delete, 6, INT32_MAX, 0, {5, 0}},
        {0x1000000, {1, 0x1000000}, Insert, 1, 0x10000000, 0, {0x10000001, 0x11000000}},
        // Bad ranges change nothing.
        {300, {3, 5, 9}, Insert, 0, 1, paramErr, {3, 5, 9}},
        {300, {3, 5, 9}, Insert, -3, 1, paramErr, {3, 5, 9}},
        {300, {3, 5, 9}, Insert, 5, -1, paramErr, {3, 5, 9}},
        {300, {3, 5, 9}, Delete, 0, 2, paramErr, {3, 5, 9}},
        {300, {3, 5, 9}, Delete, 3, -2, paramErr, {3, 5, 9}},
        // Nothing is pushed past what the depth can address.
        {200, {250}, Insert, 1, 10, paramErr, {250}},
        {0x1000000, {INT32_MAX - 1}, Insert, 2, 2, paramErr, {INT32_MAX - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.op == Insert ? "insert " : "delete ") << c.index
                                        << "," << c.n << " over " << c.filled.size());
        // The items of the previous round died at the end of its scope and were counted.
        gDeaths = 0;
        VIndexedList list(c.largest);
        Items items;
        items.Fill(list, c.filled);
        Entries want;
        for (size_t k = 0; k < c.filled.size(); ++k)
            if (c.after[k] != 0) want.emplace_back(c.after[k], c.filled[k]);
        int32_t result =
            c.op == Insert ? list.InsertRange(c.index, c.n) : list.DeleteRange(c.index, c.n, true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Walk(list), want);
        EXPECT_EQ(list.GetCount(), static_cast<int32_t>(want.size()));
        EXPECT_EQ(gDeaths, 0);
    }
}

TEST_F(IndexedList, DeleteRangeWithoutKeepDeletesOnlyTheRemoved) {
    VIndexedList list(300);
    gDeaths = 0;
    for (int32_t i : {3, 5, 6, 9})
        list.SetItem(new Item(i), i);
    // The items at 5 and 6 die; 9 moves to 7 but keeps its id. No holder owns these items, so the
    // DeleteAll below frees the last two.
    ASSERT_EQ(list.DeleteRange(5, 2, false), 0);
    EXPECT_EQ(gDeaths, 2);
    EXPECT_EQ(Walk(list), (Entries{{3, 3}, {7, 9}}));
    list.DeleteAll(false);
    EXPECT_EQ(gDeaths, 4);
}

TEST_F(IndexedList, FailedRestructuringLosesNothing) {
    VIndexedList list(70000);
    Items items;
    items.Fill(list, {1, 300, 0x10000, 0x20000});
    const Entries before = Walk(list);
    const size_t base = kzplat::ArenaBytesInUse();
    // Three spare pages are too few for any of the calls below, and each must fail without a
    // change to the entries, the depth or the pages in use.
    kzplat::SetMemoryBudget(base + 3 * kPage);
    EXPECT_NE(list.InsertRange(2, 5), 0);
    EXPECT_NE(list.DeleteRange(1, 1, false), 0);
    EXPECT_NE(list.SetLargestIndex(0x1000000), 0);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
    EXPECT_EQ(list.GetDepth(), 16);
    EXPECT_EQ(Walk(list), before);
    EXPECT_EQ(gDeaths, 0);
}

TEST_F(IndexedList, SetLargestIndexRestoresEveryObjectAtItsIndex) {
    VIndexedList list(100);
    Items items;
    items.Fill(list, {1, 200, 256});
    const Entries all = Walk(list);
    // The steps run on one list, each from the depth the last one left. A largest index of 100 is
    // accepted although an item sits at 256, because depth 0 addresses 256. Unlike the
    // constructor, the call refuses a negative value.
    const struct {
        int32_t largest, result, depth;
    } steps[] = {
        {70000, 0, 16}, {0x7FFFFFFF, 0, 24}, {300, 0, 8},
        {100, 0, 0},    {255, 0, 0},         {-1, paramErr, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.largest);
        EXPECT_EQ(list.SetLargestIndex(s.largest), s.result);
        EXPECT_EQ(list.GetDepth(), s.depth);
        EXPECT_EQ(Walk(list), all);
    }
    // A depth that cannot address the highest object is refused.
    ASSERT_EQ(list.SetLargestIndex(70000), 0);
    ASSERT_EQ(list.SetItem(items.Make(300), 300), 0);
    const Entries more = Walk(list);
    // 10 asks for depth 0, which ends at 256, and the item at 300 would be lost.
    EXPECT_EQ(list.SetLargestIndex(10), paramErr);
    EXPECT_EQ(list.GetDepth(), 16);
    EXPECT_EQ(Walk(list), more);
    VIndexedList empty(10);
    EXPECT_EQ(empty.SetLargestIndex(0x1000000), 0);
    EXPECT_EQ(empty.GetDepth(), 24);
}

TEST_F(IndexedList, CopySharesObjectsButNotPages) {
    VIndexedList list(70000);
    Items items;
    items.Fill(list, {4, 1000, 66000});
    Item* extra = items.Make(5);
    const size_t base = kzplat::ArenaBytesInUse();
    const Entries original = Walk(list);
    {
        VIndexedList copy(list);
        EXPECT_EQ(kzplat::ArenaBytesInUse() - base, 6 * kPage); // root, 2 middle, 3 lowest
        EXPECT_EQ(copy.GetCount(), 3);
        EXPECT_EQ(copy.GetDepth(), 16);
        EXPECT_EQ(copy.GetItem(1000), list.GetItem(1000));
        copy.SetItem(nullptr, 4);
        copy.SetItem(extra, 5);
        EXPECT_EQ(Walk(list), original);
    }
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
    // The copy needs six pages and gets room for two. A constructor has no result to return, so
    // the failure shows as an empty list with its pages given back.
    kzplat::SetMemoryBudget(base + 2 * kPage);
    VIndexedList starved(list);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
    EXPECT_TRUE(starved.IsEmpty());
    EXPECT_EQ(VIndexedIterator(&starved).Next(), nullptr);
}

TEST_F(IndexedList, OwnershipOnDestructionDeleteItemAndDeleteAll) {
    gDeaths = 0;
    Item* survivor = new Item(1);
    {
        VIndexedList list(10);
        list.SetItem(survivor, 1);
    }
    EXPECT_EQ(gDeaths, 0); // destroying a list leaves its objects alive
    VIndexedList list(70000);
    list.SetItem(survivor, 1);
    list.SetItem(new Item(2), 2);
    list.SetItem(new Item(3), 0x12345);
    // The flag says whether to keep the object: false deletes it, true only empties the slot and
    // leaves the object to the caller.
    list.DeleteItem(2, false);
    EXPECT_EQ(gDeaths, 1);
    list.DeleteItem(1, true);
    EXPECT_EQ(gDeaths, 1);
    list.DeleteItem(1, false); // already empty
    EXPECT_EQ(gDeaths, 1);
    list.DeleteAll(false);
    EXPECT_EQ(gDeaths, 2);
    EXPECT_TRUE(list.IsEmpty());
    delete survivor;
    EXPECT_EQ(gDeaths, 3);
}

TEST_F(IndexedList, AnswersTheValueProtocolAsAContainer) {
    VIndexedList list(10);
    Items items;
    items.Fill(list, {2, 3});
    EXPECT_EQ(list.GetValueKind(), VValueKind::Empty);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetTotalCount(), 2);
    EXPECT_EQ(list.NewItemRef(), nullptr);
    EXPECT_EQ(list.Clone(), nullptr);
    EXPECT_EQ(list.CompareTo(&list, false, -1), kCompareNotComparable);
    // An object outside the arena has no 32-bit form and is refused.
    Item onStack(9);
    EXPECT_EQ(list.SetItem(&onStack, 4), paramErr);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(IndexedList, RandomWorkloadMatchesAModel) {
    VIndexedList list(1500);
    std::map<int32_t, Item*> model;
    Items items;
    std::mt19937 rng(7);
    const int kSteps = 4000;
    // One item per step is made up front, so that later changes in arena use come from pages
    // alone.
    for (int step = 0; step < kSteps; ++step)
        items.Make(0);
    const size_t base = kzplat::ArenaBytesInUse();
    for (int step = 0; step < kSteps; ++step) {
        uint32_t pick = rng() % 100;
        int32_t i = static_cast<int32_t>(rng() % 2000) + 1;
        if (pick < 55) {
            Item* o = items.owned[step].get();
            o->id = i;
            ASSERT_EQ(list.SetItem(o, i), 0);
            model[i] = o;
        } else if (pick < 90) {
            list.DeleteItem(i, true);
            model.erase(i);
        } else if (pick < 95) {
            int32_t n = static_cast<int32_t>(rng() % 20);
            int32_t highest = model.empty() ? 0 : model.rbegin()->first;
            // Refused only when an entry at or above i exists and the highest one would pass the
            // capacity. An empty model gives 0, which is below every i, so the call succeeds.
            int32_t want = highest >= i && highest + n > list.GetCapacity() ? paramErr : 0;
            ASSERT_EQ(list.InsertRange(i, n), want);
            if (want == 0) {
                // Built in a new map because shifting keys in place could overwrite an entry not
                // yet moved.
                std::map<int32_t, Item*> moved;
                for (const auto& e : model)
                    moved[e.first >= i ? e.first + n : e.first] = e.second;
                model = moved;
            }
        } else {
            int32_t n = static_cast<int32_t>(rng() % 40);
            ASSERT_EQ(list.DeleteRange(i, n, true), 0);
            // With i = 10 and n = 5, keys 10 to 14 are dropped and 15 becomes 10.
            std::map<int32_t, Item*> moved;
            for (const auto& e : model)
                if (e.first < i)
                    moved[e.first] = e.second;
                else if (e.first >= i + n)
                    moved[e.first - n] = e.second;
            model = moved;
        }
        if (step % 200 == 0) {
            ASSERT_EQ(list.GetCount(), static_cast<int32_t>(model.size()));
            for (const auto& e : model)
                ASSERT_EQ(list.GetItem(e.first), e.second);
            Entries want;
            for (const auto& e : model)
                want.emplace_back(e.first, e.second->id);
            ASSERT_EQ(Walk(list), want);
        }
    }
    for (const auto& e : model)
        list.DeleteItem(e.first, true);
    EXPECT_TRUE(list.IsEmpty());
    // An empty list must hold no pages, whatever the order of the work before.
    EXPECT_EQ(kzplat::ArenaBytesInUse(), base);
}

} // namespace
