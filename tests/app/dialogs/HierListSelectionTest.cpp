// Hierarchical lists: making an item current, the multiple selection, and sorting.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "HierListTestSupport.h"
#include "PascalStrings.h"
#include "dialogs/HierLists.h"

namespace {

using kztest::Append;
using kztest::PStr;
using kztest::Rows;
using kztest::TextOf;

// Follows the raw next links and not the rows, so the order it gives does not depend on what is
// expanded or on when the rows were last rebuilt. A null first item gives an empty vector.
std::vector<std::string> Chain(HListItemHandle first) {
    std::vector<std::string> out;
    for (HListItemHandle h = first; h; h = (*h)->next)
        out.push_back(TextOf(h));
    return out;
}

// Children texts appended under item.
void Children(HListRef list, HListItemHandle item, std::vector<const char*> texts,
              int32_t reference) {
    // Both ends start null, so Append builds a chain of its own instead of extending the list's
    // top level. The chain is hooked under the item only at the end and replaces any firstChild
    // the item had.
    HListItemHandle first = nullptr, last = nullptr;
    for (const char* t : texts)
        Append(list, t, reference++, &first, &last);
    (*item)->firstChild = first;
}

// a (b (c), d), e: every item collapsed.
HListRef SmallTree() {
    // References here are not unique: a is 1, b is 2, d is 3, c is also 3, and e is 5. A search
    // for 3 that goes down before it goes sideways meets c first, and the first edge case relies
    // on that.
    HListRef list = HListInit();
    HListItemHandle a = Append(list, "a", 1, &list->firstItem, &list->lastItem);
    Children(list, a, {"b", "d"}, 2);
    Children(list, (*a)->firstChild, {"c"}, 3);
    Append(list, "e", 5, &list->firstItem, &list->lastItem);
    return list;
}

// Top-level items of the given texts, references from 1.
HListRef FlatList(std::vector<const char*> texts) {
    // References count up with the position, so in a flat list an item's reference equals its row
    // number until something reorders the chain.
    HListRef list = HListInit();
    int32_t reference = 1;
    for (const char* t : texts)
        Append(list, t, reference++, &list->firstItem, &list->lastItem);
    return list;
}

// A view of three exact rows of 10 pixels.
void LayOut(HListRef list) {
    // The three values have to agree: a content height of 30 divided by rows of 10 gives exactly
    // the 3 page rows. Tests set them by hand because no window lays the list out.
    list->rowHeight = 10;
    list->pageRows = 3;
    list->content = Rect{0, 0, 30, 100};
}

// The name goes into the failure trace, and the check builds and disposes its own lists, so cases
// can be added, removed or reordered freely.
struct EdgeCase {
    const char* name;
    std::function<void()> check;
};

// Each case is a lambda that captures nothing. An ASSERT that fails inside one returns from that
// lambda alone, so the cases after it still run.
TEST(HierListSelectionTest, TheEdgeCases) {
    const std::vector<EdgeCase> cases = {
        {"selecting inside collapsed parents expands them and rebuilds the rows first",
         [] {
             HListRef list = SmallTree();
             // Taking the rows here fixes the starting point: with a collapsed, b, c and d have no
             // rows, so the selection below has to open both a and b before c can have one.
             EXPECT_EQ((std::vector<std::string>{"a", "e"}), Rows(list));
             HListItemHandle c = HListFindItem(list, 3, true);
             EXPECT_TRUE(HListSelectItem(list, c, false, 0));
             EXPECT_EQ((std::vector<std::string>{"a", " b", "  c", " d", "e"}), Rows(list));
             // Counted over the rebuilt rows a, b, c, d, e. In the old rows a and e there was no
             // row 3, so the row can only be worked out after the rebuild.
             EXPECT_EQ(3, list->currentRow);
             EXPECT_EQ(c, HListGetSelectedItem(list));
             HListDispose(list);
         }},
        {"expandItself opens the item's own children",
         [] {
             HListRef list = SmallTree();
             // Only the item itself opens: b stays collapsed, which is why c is absent from the
             // rows expected next.
             EXPECT_TRUE(HListSelectItem(list, list->firstItem, true, 0));
             EXPECT_EQ((std::vector<std::string>{"a", " b", " d", "e"}), Rows(list));
             EXPECT_EQ(1, list->currentRow);
             HListDispose(list);
         }},
        {"an item not in the list answers false and changes nothing",
         [] {
             HListRef list = SmallTree();
             HListRef other = FlatList({"x"});
             // Brings the rows up to date before the rebuild count is read, so a rebuild that was
             // already due cannot be mistaken for one caused by the refused calls.
             Rows(list);
             list->currentRow = 2;
             const int32_t rebuilds = list->rebuildCount;
             // Expanding and token -1 ask for the most side effects, so a refusal that came after
             // the expanding or the scrolling would show in the checks below.
             EXPECT_FALSE(HListSelectItem(list, other->firstItem, true, -1));
             EXPECT_FALSE(HListSelectItem(list, nullptr, true, -1));
             EXPECT_EQ(2, list->currentRow);
             EXPECT_EQ(rebuilds, list->rebuildCount);
             // No rebuild may be left pending either; the count alone would not show one that was
             // only put off.
             EXPECT_EQ(0, list->dirty);
             HListDispose(other);
             HListDispose(list);
         }},
        {"the same scroll token twice scrolls only the first time; -1 always scrolls",
         [] {
             HListRef list = FlatList({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
             LayOut(list);
             // The comma expression runs Rows first and then passes the list on, because
             // HListGetItem looks items up by row and needs the rows to exist.
             HListItemHandle eighth = HListGetItem((Rows(list), list), 8);
             EXPECT_TRUE(HListSelectItem(list, eighth, false, 5));
             // topRow is the number of rows above the view. Row 8 becomes the last of 3 shown, so
             // 8 - 3 = 5.
             EXPECT_EQ(5, list->topRow) << "rows 6 to 8 shown";
             // Moving the view back by hand puts row 8 out of sight again, so the next call shows
             // whether it scrolled or not.
             list->topRow = 0;
             EXPECT_TRUE(HListSelectItem(list, eighth, false, 5));
             EXPECT_EQ(0, list->topRow) << "the same token does not scroll";
             EXPECT_TRUE(HListSelectItem(list, eighth, false, -1));
             EXPECT_EQ(5, list->topRow);
             list->topRow = 0;
             EXPECT_TRUE(HListSelectItem(list, eighth, false, -1));
             EXPECT_EQ(5, list->topRow) << "-1 twice scrolls twice";
             // The token of the latest call is remembered, even when it is -1; that value is still
             // never treated as a repeat.
             EXPECT_EQ(-1, list->scrollToken);
             // Above the view: the row becomes the first shown.
             EXPECT_TRUE(HListSelectItem(list, HListGetItem(list, 2), false, 7));
             // Row 2 lies above a view that starts at row 6, so it is brought to the top edge with
             // one row above it: 2 - 1 = 1. Token 7 is new, so the scroll is not skipped.
             EXPECT_EQ(1, list->topRow);
             // A partial last row does not count as shown.
             list->content.bottom = 35;
             list->topRow = 0;
             EXPECT_TRUE(HListSelectItem(list, HListGetItem(list, 3), false, 8));
             // A height of 35 is no longer an exact 3 rows of 10, so only two of the page rows
             // count as full and row 3 must end up second: 3 - 2 = 1.
             EXPECT_EQ(1, list->topRow);
             HListDispose(list);
         }},
        {"the current item stays current after a sort",
         [] {
             HListRef list = FlatList({"c", "a", "b", "a", "d"});
             Rows(list);
             // The handle is kept because a sort moves items between rows. With five texts b is
             // the middle one in both directions, so row 3 is right after either sort, and the
             // handle is compared as well as the row.
             HListItemHandle b = HListGetItem(list, 3);
             ASSERT_TRUE(HListSelectItem(list, b, false, 0));
             HListSort(list, true);
             EXPECT_EQ((std::vector<std::string>{"a", "a", "b", "c", "d"}), Rows(list));
             EXPECT_EQ(b, HListGetSelectedItem(list));
             EXPECT_EQ(3, list->currentRow);
             HListSort(list, false);
             EXPECT_EQ((std::vector<std::string>{"d", "c", "b", "a", "a"}), Rows(list));
             EXPECT_EQ(b, HListGetSelectedItem(list));
             // A sort has to renew lastItem too, or a later append would link its item behind one
             // that is no longer at the end.
             EXPECT_EQ("a", TextOf(list->lastItem));
             HListDispose(list);
         }},
        {"sorting a list made over an item's children updates that item's first child",
         [] {
             HListRef owner = FlatList({"p", "q"});
             HListItemHandle p = owner->firstItem;
             Children(owner, p, {"z", "y", "x"}, 10);
             HListSetExpanded(p, owner, true);
             EXPECT_EQ((std::vector<std::string>{"p", " z", " y", " x", "q"}), Rows(owner));
             HListRef over = HListInit();
             over->keepSublists = 1;
             // The second list shares the very handles of p's children and copies nothing, so
             // relinking them through one list changes what the other one sees.
             over->firstItem = (*p)->firstChild;
             over->lastItem = HListLastItem(over);
             // The list's own rows leave its top-level items without a parent.
             EXPECT_EQ((std::vector<std::string>{"z", "y", "x"}), Rows(over));
             HListSort(over, true);
             // Without this update p would still point at z, which is last after the sort, and y
             // and x could no longer be reached from the owner.
             EXPECT_EQ(over->firstItem, (*p)->firstChild);
             EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Chain((*p)->firstChild));
             // The sort ran on the other list, so the owner's rows are marked stale by hand to
             // have them rebuilt from the new chain.
             owner->dirty = 1;
             EXPECT_EQ((std::vector<std::string>{"p", " x", " y", " z", "q"}), Rows(owner));
             // The items belong to the owner. Emptying this list first keeps its disposal away
             // from them, as the owner's disposal reaches the same handles right afterwards.
             over->firstItem = over->lastItem = nullptr;
             HListDispose(over);
             HListDispose(owner);
         }},
        {"a sorted sublist gets its new first item and its owner item the new first child",
         [] {
             HListRef list = FlatList({"p"});
             // The chain is reachable two ways, through the sublist's firstItem and through the
             // owner item's firstChild. Both must name the new first item after a sort, or one of
             // them would start in the middle of the chain.
             HListRef sub = FlatList({"b", "c", "a"});
             (*list->firstItem)->sublist = sub;
             (*list->firstItem)->firstChild = sub->firstItem;
             HListSort(list, true);
             EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Chain(sub->firstItem));
             EXPECT_EQ("c", TextOf(sub->lastItem));
             EXPECT_EQ(sub->firstItem, (*list->firstItem)->firstChild);
             // Disposing the outer list takes the sublist with it, as keepSublists was not set
             // here. Disposing sub separately would be a second disposal.
             HListDispose(list);
             EXPECT_FALSE(HListIsValid(sub));
         }},
        {"leaving multiple selection clears the flags of every row but the current one",
         [] {
             HListRef list = FlatList({"a", "b", "c", "d"});
             list->multiAllowed = 1;
             Rows(list);
             list->currentRow = 2;
             (*HListGetItem(list, 2))->selected = 1;
             (*HListGetItem(list, 4))->selected = 1;
             // Row 2 is current and rows 2 and 4 are flagged. Entering the mode leaves only the
             // current row's flag, so old flags do not turn up as part of a new multiple
             // selection.
             HListSetMultipleSelection(list, true);
             EXPECT_TRUE(HListMultiActive(list));
             EXPECT_EQ(0, (*HListGetItem(list, 4))->selected) << "entering clears too";
             HListSelectAll(list);
             for (int32_t row = 1; row <= 4; ++row)
                 EXPECT_EQ(1, (*HListGetItem(list, row))->selected) << row;
             // The two answers differ on purpose: with all four rows flagged the position is the
             // current row, 2, while the first selected row is the lowest flagged one, 1.
             EXPECT_EQ(2, HListSelectionPosition(list));
             EXPECT_EQ(1, HListFirstSelectedRow(list));
             HListSetMultipleSelection(list, false);
             EXPECT_FALSE(HListMultiActive(list));
             std::vector<int> flags;
             for (int32_t row = 1; row <= 4; ++row)
                 flags.push_back((*HListGetItem(list, row))->selected);
             EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), flags);
             // With the mode off this must change nothing, so row 1 keeps the cleared flag it got
             // when the mode was left.
             HListSelectAll(list);
             EXPECT_EQ(0, (*HListGetItem(list, 1))->selected) << "only in multiple selection";
             HListDispose(list);
         }},
        {"selecting another row leaves multiple selection; the same row keeps it",
         [] {
             HListRef list = FlatList({"a", "b", "c"});
             list->multiAllowed = 1;
             Rows(list);
             list->currentRow = 1;
             (*HListGetItem(list, 1))->selected = 1;
             HListSetMultipleSelection(list, true);
             HListSelectAll(list);
             // Row 1 is already current, so choosing it is no move and the mode survives. Row 3
             // below is a real change of row and ends it.
             EXPECT_TRUE(HListSelectItem(list, HListGetItem(list, 1), false, 0));
             EXPECT_TRUE(HListMultiActive(list));
             EXPECT_TRUE(HListSelectItem(list, HListGetItem(list, 3), false, 0));
             EXPECT_FALSE(HListMultiActive(list));
             EXPECT_EQ(0, (*HListGetItem(list, 2))->selected);
             // Row 1 was current when the mode was left, so its flag is the one spared; row 2 lost
             // its flag in the same step.
             EXPECT_EQ(1, (*HListGetItem(list, 1))->selected) << "the current row's flag stays";
             HListDispose(list);
         }},
        {"the selection's position and first row in multiple selection with none selected",
         [] {
             HListRef list = FlatList({"a", "b"});
             Rows(list);
             list->currentRow = 2;
             // Outside multiple selection both questions are answered from currentRow alone; no
             // flag is set on either item here.
             EXPECT_EQ(2, HListSelectionPosition(list));
             EXPECT_EQ(2, HListFirstSelectedRow(list));
             list->multiAllowed = 1;
             HListSetMultipleSelection(list, true);
             // In the mode the flags decide, and as none is set the answer is 0, which is no row,
             // since rows count from 1.
             EXPECT_EQ(0, HListSelectionPosition(list));
             EXPECT_EQ(0, HListFirstSelectedRow(list));
             // Withdrawing the permission is enough to bring back the answer from currentRow,
             // without leaving the mode first.
             list->multiAllowed = 0;
             EXPECT_EQ(2, HListSelectionPosition(list)) << "not allowed: the current row";
             EXPECT_FALSE(HListMultiAllowed(list));
             HListDispose(list);
         }},
        {"moving the selected flag ignores rows outside the list",
         [] {
             HListRef list = FlatList({"a", "b"});
             Rows(list);
             (*HListGetItem(list, 1))->selected = 1;
             HListMoveSelectionFlag(list, 1, 2);
             EXPECT_EQ(0, (*HListGetItem(list, 1))->selected);
             EXPECT_EQ(1, (*HListGetItem(list, 2))->selected);
             // Row 9 does not exist, so the flag has nowhere to go, yet row 2 still loses it:
             // source and target are checked separately. The next call has both rows outside the
             // list and touches nothing.
             HListMoveSelectionFlag(list, 2, 9);
             HListMoveSelectionFlag(list, -1, 0);
             EXPECT_EQ(0, (*HListGetItem(list, 2))->selected);
             HListDispose(list);
         }},
        {"table and field selection",
         [] {
             HListRef list = HListInit();
             Append(list, "t1", 1, &list->firstItem, &list->lastItem, 100);
             // The last argument is the table and the reference serves as the field, so the items
             // are 100/1, 100/2 and 200/3.
             HListItemHandle f2 = Append(list, "f2", 2, &list->firstItem, &list->lastItem, 100);
             HListItemHandle g = Append(list, "g", 3, &list->firstItem, &list->lastItem, 200);
             HListRef other = FlatList({"x"});
             // The given item matches: it stays.
             EXPECT_TRUE(HListSelectTableFieldItem(list, 100, 2, f2, false));
             EXPECT_EQ(f2, HListGetSelectedItem(list));
             // The given item does not match: the item of table and field is selected.
             EXPECT_TRUE(HListSelectTableFieldItem(list, 200, 3, f2, false));
             EXPECT_EQ(g, HListGetSelectedItem(list));
             // No item, or one not in the list: found by table and field, else false.
             EXPECT_TRUE(HListSelectTableFieldItem(list, 100, 2, nullptr, false));
             EXPECT_EQ(f2, HListGetSelectedItem(list));
             // With any field allowed, the first item of table 100 is taken, which is t1 in row 1.
             // The item passed in belongs to another list and must not be selected.
             EXPECT_TRUE(
                 HListSelectTableFieldItem(list, 100, kHListAnyField, other->firstItem, false));
             EXPECT_EQ(1, list->currentRow);
             // Neither the item nor table 300 is in this list, so the answer is false and the
             // earlier selection stays.
             EXPECT_FALSE(HListSelectTableFieldItem(list, 300, 1, other->firstItem, false));
             EXPECT_EQ(1, list->currentRow);
             HListDispose(other);
             HListDispose(list);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// The sort works on a plain array of handles and leaves the next links alone, so the results are
// read from the array and not from the list.
TEST(HierListSelectionTest, QuickSortOrdersBothWaysAndKeepsEqualTextsTogether) {
    HListRef list = FlatList({"pear", "Apple", "fig", "apple", "kiwi", "fig", "banana"});
    std::vector<HListItemHandle> items;
    for (HListItemHandle h = list->firstItem; h; h = (*h)->next)
        items.push_back(h);
    // Both bounds are inclusive, hence the size less one.
    HListQuickSort(items.data(), 0, int32_t(items.size()) - 1, kHListSortAscending);
    std::vector<std::string> texts;
    for (HListItemHandle h : items)
        texts.push_back(TextOf(h));
    // The language's comparison ignores case: the two apples are equal.
    EXPECT_EQ("banana", texts[2]);
    // The apples fill places 0 and 1 in an order the sort does not promise, so exact texts are
    // checked only from place 2 on.
    EXPECT_EQ((std::vector<std::string>{"fig", "fig", "kiwi", "pear"}),
              std::vector<std::string>(texts.begin() + 3, texts.end()));
    HListQuickSort(items.data(), 0, int32_t(items.size()) - 1, kHListSortDescending);
    EXPECT_EQ("pear", TextOf(items.front()));
    // Descending gives pear, kiwi, fig, fig, banana and then the two apples, which puts banana at
    // index 4.
    EXPECT_EQ("banana", TextOf(items[4]));
    // One item, none, and no block.
    HListQuickSort(items.data(), 3, 3, kHListSortAscending);
    // An upper bound below the lower one is an empty range. The null array in the next call comes
    // with a range that is not empty, so it has to be caught before any element is read.
    HListQuickSort(items.data(), 0, -1, kHListSortAscending);
    HListQuickSort(nullptr, 0, 5, kHListSortAscending);
    HListDispose(list);
}

// The sort is repeated with a different allocation failing each time, to show that a failure costs
// one chain its order but neither an item nor the sorting of the other chains.
TEST(HierListSelectionTest, ASortWhoseBlockCannotBeAllocatedKeepsThatChainsOrder) {
    const std::vector<std::string> top = {"c", "a", "b"};
    const std::vector<std::string> children = {"3", "1", "2"};
    HListRef list = nullptr;
    kztest::FailEachStepSpec spec;
    spec.prepare = [&] {
        // Every run needs a fresh unsorted tree, so the list of the run before is disposed here;
        // on the first run that is a null reference.
        HListDispose(list);
        list = HListInit();
        int32_t reference = 1;
        for (const std::string& t : top) {
            HListItemHandle item =
                Append(list, t.c_str(), reference++, &list->firstItem, &list->lastItem);
            std::vector<const char*> texts;
            for (const std::string& c : children)
                texts.push_back(c.c_str());
            Children(list, item, texts, reference);
            // The step of 10 leaves room for the three children's references: the top items get 1,
            // 12 and 23, the children 2 to 4, 13 to 15 and 24 to 26.
            reference += 10;
        }
    };
    spec.operation = [&] {
        HListSort(list, true);
        // Success is reported even when an allocation failed, since the result is judged by the
        // chains in the verification.
        return true;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // Which chains kept their order: the top one, then the children of a, b and c (the
        // order the sort reaches them in, the top chain sorted or not).
        const bool topKept = Chain(list->firstItem) == top;
        if (!topKept) {
            EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Chain(list->firstItem));
        }
        int kept = topKept ? 1 : 0;
        for (HListItemHandle h = list->firstItem; h; h = (*h)->next) {
            const std::vector<std::string> chain = Chain((*h)->firstChild);
            if (chain == children) {
                ++kept;
            } else {
                EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), chain) << TextOf(h);
            }
        }
        // If the failing step was reached, exactly one chain kept its order; in a run with no
        // failure none did. A count of two or more would mean that one failure stopped other
        // chains from being sorted.
        EXPECT_EQ(run.reached ? 1 : 0, kept);
        if (run.failingStep == 1) {
            EXPECT_TRUE(topKept) << "the first block is the top chain's";
        }
        // Three top items with three children each make 3 + 9 = 12.
        EXPECT_EQ(12, HListCountAllItems(list)) << "no item lost";
    };
    const long steps = kztest::FailEachStep(spec);
    // One block for the top chain and one for the children of each of its three items: 1 + 3 = 4.
    EXPECT_EQ(4, steps) << "one block per chain";
    HListDispose(list);
}

TEST(HierListSelectionTest, EveryWalkKeepsTheDepthCap) {
    // A chain of children 300 levels deep, linked by hand past what an append accepts.
    HListRef list = HListInit();
    // Holds every handle made, because the items below the cap can later be freed only through
    // this vector.
    std::vector<HListItemHandle> all;
    all.push_back(Append(list, "0", 1, &list->firstItem, &list->lastItem));
    HListItemHandle deepest = all.back();
    for (int32_t level = 1; level < 300; ++level) {
        HListItemHandle first = nullptr, last = nullptr;
        // The "b" item carries the next level and its reference equals its depth, so a search for
        // a number asks for that depth. The "a" items start at 1001 to stay clear of those
        // numbers.
        all.push_back(Append(list, "b", level + 1, &first, &last));
        all.push_back(Append(list, "a", 1000 + level, &first, &last));
        (*deepest)->firstChild = first;
        deepest = first;
    }
    HListItemHandle atCap = HListFindItem(list, kHListMaxDepth, true);
    ASSERT_NE(nullptr, atCap) << "level 255 is walked";
    EXPECT_EQ(nullptr, HListFindItem(list, kHListMaxDepth + 1, true));
    EXPECT_TRUE(HListSelectItem(list, atCap, false, 0));
    // Each "b" is the first child, ahead of its "a", so the rows run straight down the chain and
    // the item at depth 255 is in row 255.
    EXPECT_EQ(kHListMaxDepth, list->currentRow);
    EXPECT_FALSE(HListSelectItem(list, deepest, false, 0)) << "past the cap it is not found";
    HListSort(list, true);
    // Chains down to the cap are sorted ("a" first); the ones below are left alone.
    HListItemHandle h = list->firstItem;
    for (int32_t level = 1; level < 300 && h; ++level) {
        HListItemHandle first = (*h)->firstChild;
        ASSERT_NE(nullptr, first);
        // The children of the item at a given level lie one level deeper. Those of level 254 are
        // at depth 255 and still sorted; those of level 255 are at depth 256 and keep "b" first.
        EXPECT_EQ(level < kHListMaxDepth ? "a" : "b", TextOf(first)) << level;
        // Go down through the "b" item, which holds the next level.
        h = TextOf(first) == "b" ? first : (*first)->next;
    }
    // What lies past the cap no walk reaches, the disposal neither: the items go by hand.
    list->firstItem = list->lastItem = nullptr;
    HListDispose(list);
    for (HListItemHandle item : all)
        DisposeHandle(reinterpret_cast<Handle>(item));
}

TEST(HierListSelectionTest, AListOfTheMostRowsIsSearchedToItsEnd) {
    // 32,768 items: the rows stop at 32,767, and every search over the rows ends there.
    HListRef list = HListInit();
    HListItemHandle lastItem = nullptr;
    // The loop includes 32767 and starts at 0, so it adds one item more than there can be rows.
    for (int32_t i = 0; i <= 32767; ++i)
        lastItem = Append(list, i % 2 ? "b" : "a", i + 1, &list->firstItem, &list->lastItem);
    ASSERT_NE(nullptr, lastItem);
    Rows(list);
    ASSERT_EQ(32767, list->rowCount);
    EXPECT_FALSE(HListSelectItem(list, lastItem, false, -1)) << "found, but it has no row";
    // Row 0 means not found. The item is in the chain, but the rows ended one item before it.
    EXPECT_EQ(0, HListFindRowOfData(*lastItem, list));
    EXPECT_EQ(32767, HListFindRowOfData(*HListGetItem(list, 32767), list));
    list->multiAllowed = 1;
    HListSetMultipleSelection(list, true);
    // With no flag set the search passes over all 32,767 rows and has to stop by itself. That is
    // the largest int16_t value, so a counter of that type could never exceed it.
    EXPECT_EQ(0, HListSelectionPosition(list));
    EXPECT_EQ(0, HListFirstSelectedRow(list));
    HListSelectAll(list);
    EXPECT_EQ(1, HListFirstSelectedRow(list));
    HListDispose(list);
}

TEST(HierListSelectionTest, ForgedListReferencesAreRefused) {
    HListRef live = FlatList({"a"});
    HListRef gone = HListInit();
    HListDispose(gone);
    // The block is as large as a record and aligned for one, so reading its fields as if it were a
    // list stays inside the array.
    alignas(8) unsigned char junk[sizeof(HListRecord)];
    std::memset(junk, 0x5A, sizeof junk);
    for (HListRef f : {HListRef(nullptr), gone, reinterpret_cast<HListRef>(junk)}) {
        // The item is a real one of a live list, so the list reference is the only reason for the
        // refusal.
        EXPECT_FALSE(HListSelectItem(f, live->firstItem, true, -1));
        EXPECT_FALSE(HListSelectTableFieldItem(f, 0, 1, live->firstItem, true));
        // The calls without a checked answer pass by returning: they must turn the reference down
        // before using anything it points to.
        HListMoveSelectionFlag(f, 1, 2);
        HListSetMultipleSelection(f, true);
        HListSelectAll(f);
        EXPECT_FALSE(HListMultiAllowed(f));
        EXPECT_FALSE(HListMultiActive(f));
        EXPECT_EQ(0, HListSelectionPosition(f));
        EXPECT_EQ(0, HListFirstSelectedRow(f));
        HListSort(f, true);
    }
    EXPECT_EQ(nullptr, HListSortChain(nullptr, kHListSortAscending));
    HListDispose(live);
}

} // namespace
