/*
 * Checks the chained list for plain int32_t items and for object pointers, mostly with tables
 * whose rows run one operation on a freshly filled list and compare the resulting order. Positions
 * count from 1, and a failed lookup answers the null item, 0 or a null pointer. The additions
 * share the unique flag and the behaviour on refused memory, while the removals differ in whether
 * they also delete the object. Order is read through Items, and one test also walks the nodes
 * backwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ListTestSupport.h"
#include "toolbox/core/VChainList.h"

using listtest::Fill;
using listtest::Items;
using listtest::NoMoreMemory;
using listtest::Tracked;

namespace {

using Longs = std::vector<int32_t>;

TEST(VChainList, EmptyListAnswersTheNullItem) {
    VChainListPtrOf<VObject*> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetItem(1), nullptr);
    // Position 0 means not found, which cannot be confused with a real position.
    EXPECT_EQ(list.FindPos(nullptr), 0);
    list.DeleteItem(1, false);
    list.DeleteAll(false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetValueKind(), VValueKind::Empty);
    EXPECT_EQ(list.GetListKind(), kDefaultListKind);
    VChainListOf<int32_t> kinded(7);
    EXPECT_EQ(kinded.GetListKind(), 7);
}

TEST(VChainList, AdditionsAndPositions) {
    using Op = std::function<void(VChainListOf<int32_t>&)>;
    struct Case {
        const char* name;
        Op op;
        Longs expected;
    };
    // Insert with 0 or 1 puts the item at the head. Insert at 3, the position of the last item,
    // appends behind 30 instead of going in front of it, so only positions before the last one
    // insert ahead of their item. An absent neighbour makes InsertAfter and InsertBefore append,
    // while SetItem and the deletions ignore what they cannot find.
    const Case cases[] = {
        {"Insert 0", [](auto& l) { l.Insert(5, 0); }, {5, 10, 20, 30}},
        {"Insert 1", [](auto& l) { l.Insert(5, 1); }, {5, 10, 20, 30}},
        {"Insert 2", [](auto& l) { l.Insert(5, 2); }, {10, 5, 20, 30}},
        {"Insert 3 appends", [](auto& l) { l.Insert(5, 3); }, {10, 20, 30, 5}},
        {"Insert 10", [](auto& l) { l.Insert(5, 10); }, {10, 20, 30, 5}},
        {"AddHead", [](auto& l) { l.AddHead(5); }, {5, 10, 20, 30}},
        {"AddTail", [](auto& l) { l.AddTail(5); }, {10, 20, 30, 5}},
        {"InsertAfter 30", [](auto& l) { l.InsertAfter(5, 30); }, {10, 20, 30, 5}},
        {"InsertAfter 10", [](auto& l) { l.InsertAfter(5, 10); }, {10, 5, 20, 30}},
        {"InsertBefore 10", [](auto& l) { l.InsertBefore(5, 10); }, {5, 10, 20, 30}},
        {"InsertBefore 30", [](auto& l) { l.InsertBefore(5, 30); }, {10, 20, 5, 30}},
        {"InsertAfter absent", [](auto& l) { l.InsertAfter(5, 99); }, {10, 20, 30, 5}},
        {"InsertBefore absent", [](auto& l) { l.InsertBefore(5, 99); }, {10, 20, 30, 5}},
        {"SetItem 2", [](auto& l) { l.SetItem(5, 2); }, {10, 5, 30}},
        {"SetItem 0", [](auto& l) { l.SetItem(5, 0); }, {10, 20, 30}},
        {"SetItem 4", [](auto& l) { l.SetItem(5, 4); }, {10, 20, 30}},
        {"DeleteItem 1", [](auto& l) { l.DeleteItem(1, false); }, {20, 30}},
        {"DeleteItem 2", [](auto& l) { l.DeleteItem(2, false); }, {10, 30}},
        {"DeleteItem 3", [](auto& l) { l.DeleteItem(3, false); }, {10, 20}},
        {"DeleteItem 4", [](auto& l) { l.DeleteItem(4, false); }, {10, 20, 30}},
        {"DeleteByValue 30", [](auto& l) { l.DeleteItemByValue(30, true); }, {10, 20}},
        {"DeleteByValue absent", [](auto& l) { l.DeleteItemByValue(99, true); }, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        VChainListOf<int32_t> list;
        Fill<int32_t>(list, {10, 20, 30});
        c.op(list);
        EXPECT_EQ(Items<int32_t>(list), c.expected) << c.name;
        // The links agree in both directions.
        Longs backwards;
        // Follows only the previous links from the last node and puts each item at the front,
        // which restores head-to-tail order. An operation that repairs next but forgets previous
        // passes the check above and is caught here.
        for (const VChainNode* n = list.Nodes().LastNode(); n; n = n->previous)
            backwards.insert(backwards.begin(), *static_cast<const int32_t*>(n->Item()));
        EXPECT_EQ(backwards, c.expected) << c.name;
    }
}

TEST(VChainList, LookupsAndPositionsFromBothEnds) {
    VChainListOf<int32_t> list;
    Fill<int32_t>(list, {10, 20, 30, 40, 50});
    struct Case {
        const char* name;
        int32_t answer;
        int32_t expected;
    };
    // The calls run while the table is being built, before any row is compared, which works
    // because none of them changes the list. GetNext and GetPrevious take an item's value, not a
    // position, and answer 0 at the ends as well as for an absent value, so the answer alone does
    // not tell these apart.
    const Case cases[] = {
        {"GetItem 1", list.GetItem(1), 10},
        {"GetItem 2", list.GetItem(2), 20},
        {"GetItem 3", list.GetItem(3), 30},
        {"GetItem 4", list.GetItem(4), 40},
        {"GetItem 5", list.GetItem(5), 50},
        {"GetItem 6", list.GetItem(6), 0},
        {"GetItem 0", list.GetItem(0), 0},
        {"GetItem -3", list.GetItem(-3), 0},
        {"FindPos 40", list.FindPos(40), 4},
        {"FindPos absent", list.FindPos(99), 0},
        {"Find 20", list.Find(20), 20},
        {"Find absent", list.Find(99), 0},
        {"GetNext 10", list.GetNext(10), 20},
        {"GetNext 50", list.GetNext(50), 0},
        {"GetNext absent", list.GetNext(99), 0},
        {"GetPrevious 20", list.GetPrevious(20), 10},
        {"GetPrevious 10", list.GetPrevious(10), 0},
        {"GetPrevious absent", list.GetPrevious(99), 0},
        {"GetFirst", list.GetFirst(), 10},
        {"GetLast", list.GetLast(), 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;
}

TEST(VChainList, UniqueFlag) {
    using Op = std::function<void(VChainListOf<int32_t>&)>;
    struct Case {
        const char* name;
        Op op;
        Longs expected;
    };
    // Refused additions leave the present item where it is: adding 30 at the head does not move it
    // there. InsertAfter and InsertBefore place duplicates when their neighbour is found, but with
    // an absent neighbour they fall back to appending, where the flag counts again.
    const Case cases[] = {
        {"Add present", [](auto& l) { l.Add(10); }, {10, 20, 30}},
        {"AddHead present", [](auto& l) { l.AddHead(30); }, {10, 20, 30}},
        {"Insert present", [](auto& l) { l.Insert(20, 2); }, {10, 20, 30}},
        {"Add zero always adds",
         [](auto& l) {
             // Zero is the null item of this list, and the flag does not hold it to one
             // occurrence, so both additions stay.
             l.Add(0);
             l.Add(0);
         },
         {10, 20, 30, 0, 0}},
        {"InsertAfter ignores the flag", [](auto& l) { l.InsertAfter(10, 20); }, {10, 20, 10, 30}},
        {"InsertBefore ignores the flag",
         [](auto& l) { l.InsertBefore(30, 10); },
         {30, 10, 20, 30}},
        {"InsertAfter absent applies it", [](auto& l) { l.InsertAfter(10, 99); }, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        VChainListOf<int32_t> list;
        Fill<int32_t>(list, {10, 20, 30});
        // Set only after filling, so the flag acts on the operation under test alone.
        list.SetUnique(true);
        c.op(list);
        EXPECT_EQ(Items<int32_t>(list), c.expected) << c.name;
    }
}

TEST(VChainListPtr, DeletesObjectsOnlyOnRemovalWithDisposal) {
    // Collects the numbers of the Tracked objects in the order they are destroyed. It is declared
    // ahead of them because they keep its address.
    std::vector<int> deaths;
    auto* p = new Tracked(1, &deaths);
    auto* q = new Tracked(2, &deaths);
    auto* r = new Tracked(3, &deaths);
    {
        VChainListPtrOf<VObject*> list;
        Fill<VObject*>(list, {p, q, p, r});
        // With false the object itself is deleted too. The list held p twice, so its second
        // pointer to p now dangles and may be compared but not followed.
        list.DeleteItemByValue(p, false); // the occurrence nearest the head, once
        EXPECT_EQ(deaths, (std::vector<int>{1}));
        EXPECT_EQ(Items<VObject*>(list), (std::vector<VObject*>{q, p, r}));
        // True removes the node and leaves the object alone. Passing false here would delete p a
        // second time.
        list.DeleteItem(2, true); // the dangling pointer goes without being deleted again
        list.SetItem(nullptr, 1); // replaced, not disposed
        EXPECT_EQ(deaths, (std::vector<int>{1}));
        // Replacing an item never disposed of q, so it can go back into the list, which ends up
        // holding q and r.
        list.SetItem(q, 1);
    }
    EXPECT_EQ(deaths, (std::vector<int>{1})); // destroying the list deletes nothing
    auto* s = new Tracked(4, &deaths);
    {
        VChainListPtrOf<VObject*> list;
        Fill<VObject*>(list, {q, r, s});
        // The second list takes q, r and s, and disposal from head to tail appends 2, 3 and 4 to
        // the 1 already recorded. Nothing is left to free afterwards.
        list.DeleteAll(false); // from the first to the last
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetFirst(), nullptr);
    }
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 4}));
}

TEST(VChainList, RefusedNodeLeavesTheListAsItWas) {
    VChainListOf<int32_t> list;
    Fill<int32_t>(list, {10, 20, 30, 40});
    {
        // Allocations are refused while the guard lives, so each addition must give up before it
        // changes a link or the count. The inner block ends the guard before the contents are
        // compared.
        NoMoreMemory guard;
        list.Add(1);
        list.AddHead(2);
        list.Insert(3, 2);
        list.InsertAfter(4, 20);
        list.InsertBefore(5, 20);
        EXPECT_EQ(list.NewIterator(-1), nullptr);
        EXPECT_EQ(list.NewItemRefAt(1, 0), nullptr);
    }
    EXPECT_EQ(Items<int32_t>(list), (Longs{10, 20, 30, 40}));
    EXPECT_EQ(list.GetCount(), 4);
    // Adding works again once memory is back, and the new item becomes the last, which shows that
    // the refused calls left the tail usable.
    list.Add(50);
    EXPECT_EQ(list.GetLast(), 50);
}

} // namespace
