// Hierarchical lists as trees of items: the rows they show, the searches, copies and removals,
// the 'List' resources they are stored in, and the references they accept.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "HierListTestSupport.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ValueStream.h"
#include "dialogs/HierListDrawing.h"
#include "dialogs/HierLists.h"
#include "storage/Records.h"

namespace {

using kztest::Append;
using kztest::PStr;
using kztest::Rows;
using kztest::TextOf;

// A list: a (b (c), d), e.
HListRef SmallTree() {
    // The list's own firstItem and lastItem serve as the ends of the top-level chain, so they are
    // up to date after each Append. Children are gathered on a local pair of ends instead and hung
    // under their parent through firstChild afterwards.
    HListRef list = HListInit();
    HListItemHandle a = Append(list, "a", 1, &list->firstItem, &list->lastItem);
    HListItemHandle first = nullptr, last = nullptr;
    HListItemHandle b = Append(list, "b", 2, &first, &last);
    Append(list, "d", 4, &first, &last);
    (*a)->firstChild = first;
    // The local ends are cleared before they serve a second chain. Otherwise c would be linked on
    // behind d, as a child of a, and not start a chain of its own under b.
    first = last = nullptr;
    Append(list, "c", 3, &first, &last);
    (*b)->firstChild = first;
    // Going through the list's own ends again makes e the sibling of a and the new lastItem, which
    // the tests of the last item rely on.
    Append(list, "e", 5, &list->firstItem, &list->lastItem);
    return list;
}

// The chain is doubly linked and newest first: next leads to the older list, previous to the newer
// one. Both links are checked, because a disposal has to mend them on both sides.
TEST(HierListModelTest, ANewListHasTheInitialFieldsAndIsLinkedAtTheHeadOfTheChain) {
    HListRef older = HListInit();
    HListRef list = HListInit(true, 31);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list, gHListChain);
    EXPECT_EQ(older, list->next);
    EXPECT_EQ(list, older->previous);
    EXPECT_EQ(kHListMagic, list->magic);
    EXPECT_EQ(1, list->collapsible);
    EXPECT_EQ(31, list->maxTextLength);
    EXPECT_EQ(1, list->triangleLook);
    EXPECT_EQ(1, list->dialogMode);
    EXPECT_EQ(1, list->okItem);
    EXPECT_EQ(3, list->thirdItem);
    EXPECT_EQ(2, list->expandItem);
    EXPECT_EQ(1, list->dirty);
    EXPECT_EQ(1, list->enabled);
    EXPECT_EQ(1, list->doubleClickToggles);
    EXPECT_EQ(-4, list->backColour);
    EXPECT_EQ(1, list->centreOnSetup);
    // Disposing the head has to move gHListChain on to the next list and clear that list's
    // previous, or the chain would still lead into the disposed record.
    HListDispose(list);
    EXPECT_EQ(older, gHListChain);
    EXPECT_EQ(nullptr, older->previous);
    HListDispose(older);
}

// An item's block has a least size, kHListItemFixedSize + kHListItemTextRoom, and grows beyond it
// when the text needs more. The handle size is therefore checked after a text that fits, a longer
// one and a short one again.
TEST(HierListModelTest, ItemTextsAreCutToTheListsLimitAndTheirBlocksGrowWithThem) {
    HListRef list = HListInit(false, 31);
    HListItemHandle first = nullptr, last = nullptr;
    const std::string forty(40, 'x');
    HListItemHandle item = Append(list, forty.c_str(), 7, &first, &last);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(std::string(31, 'x'), TextOf(item));
    EXPECT_EQ(kHListItemFixedSize + kHListItemTextRoom,
              GetHandleSize(reinterpret_cast<Handle>(item)));
    EXPECT_EQ(-1, (*item)->colour);
    EXPECT_EQ(7, (*item)->number);
    EXPECT_EQ(1, (*item)->choosable);
    // The limit is applied when a text is set. Raising it does not bring back the nine characters
    // already cut from the 40, so the text has to be set again.
    list->maxTextLength = 255;
    HListSetItemText(list, item, PStr(forty.c_str()));
    EXPECT_EQ(forty, TextOf(item));
    // The 40 characters and their length byte make 41 bytes, so here the block is sized by the
    // text and not by the usual room.
    EXPECT_EQ(kHListItemFixedSize + 41, GetHandleSize(reinterpret_cast<Handle>(item)));
    HListSetItemText(list, item, PStr("short"));
    EXPECT_EQ(kHListItemFixedSize + kHListItemTextRoom,
              GetHandleSize(reinterpret_cast<Handle>(item)));
    // The item was chained on local ends, so the list does not know it yet. It is handed over here
    // for HListDispose to free it with the list.
    list->firstItem = first;
    list->lastItem = last;
    HListDispose(list);
}

// In the strings from Rows each leading space is one level of depth, so "  c" is an item two
// levels below the top. The flags of a and b are changed separately to show that an item's own
// flag outlives the collapse of its parent.
TEST(HierListModelTest, RowsShowExpandedChildrenAndCollapsingKeepsTheDescendantsFlags) {
    HListRef list = SmallTree();
    EXPECT_EQ((std::vector<std::string>{"a", "e"}), Rows(list));
    EXPECT_EQ(1, list->hasHierarchy);
    HListItemHandle a = HListFindItem(list, 1, true);
    HListItemHandle b = HListFindItem(list, 2, true);
    // Expanding b while a is still collapsed is allowed. The flag is kept on the item and shows in
    // the rows once a is expanded too.
    HListSetExpanded(b, list, true);
    HListSetExpanded(a, list, true);
    HListMarkDirty(list);
    EXPECT_EQ((std::vector<std::string>{"a", " b", "  c", " d", "e"}), Rows(list));
    // SmallTree sets firstChild but no parent, so this link was filled in by the list's own work
    // on the tree.
    EXPECT_EQ(a, (*b)->parent);
    // Of the siblings b and d just b has children, so the flag on b counts the item itself among
    // its siblings.
    EXPECT_EQ(1, (*b)->siblingsHaveChildren);
    HListSetExpanded(a, list, false);
    HListMarkDirty(list);
    EXPECT_EQ((std::vector<std::string>{"a", "e"}), Rows(list));
    EXPECT_TRUE(HListGetExpanded(b, list)) << "a collapse leaves the descendants' flags";
    HListSetExpanded(a, list, true);
    HListMarkDirty(list);
    EXPECT_EQ((std::vector<std::string>{"a", " b", "  c", " d", "e"}), Rows(list));
    // Not collapsible: every item is shown.
    HListSetExpanded(a, list, false);
    list->collapsible = 0;
    // Writing the field directly tells the list nothing. Without the mark the rows from the
    // collapsed state, a and e, would be taken as still current.
    HListMarkDirty(list);
    EXPECT_EQ(5u, Rows(list).size());
    // Rows has just brought the rows up to date, so a second update finds the list unmarked and
    // returns false.
    EXPECT_FALSE(HListUpdateRows(list)) << "nothing changed";
    // Rows are numbered from 1, so with five rows both 0 and 6 lie just outside the range and give
    // null.
    EXPECT_EQ(nullptr, HListGetItem(list, 0));
    EXPECT_EQ(nullptr, HListGetItem(list, 6));
    // Row 3 of a, b, c, d, e is c. The selected item follows from currentRow alone here, as no
    // selection call is made.
    list->currentRow = 3;
    EXPECT_EQ("c", TextOf(HListGetSelectedItem(list)));
    // The search is given the address of the item's record, the dereferenced handle, and not the
    // handle itself.
    EXPECT_EQ(3, HListFindRowOfData(*HListGetItem(list, 3), list));
    // The list's own address is not the record of an item, so the search answers 0, which cannot
    // be mistaken for a row.
    EXPECT_EQ(0, HListFindRowOfData(list, list));
    HListDispose(list);
}

TEST(HierListModelTest, SearchesCountsRemovalsInsertionsAndCopies) {
    HListRef list = SmallTree();
    // The count covers the whole tree whatever is shown: the list is collapsed to two rows here
    // and still counts five items.
    EXPECT_EQ(5, HListCountAllItems(list));
    // The search starts at the given item and goes down into children as well as along siblings: c
    // is reached through a and b.
    EXPECT_EQ("c", TextOf(HListFindItemByRef(list->firstItem, 3)));
    EXPECT_EQ(nullptr, HListFindItemByRef(list->firstItem, 9));
    // Reference 0 without forcing: the last top-level item, not a search.
    EXPECT_EQ("e", TextOf(HListFindItem(list, 0, false)));
    EXPECT_EQ(nullptr, HListFindItem(list, 0, true));
    EXPECT_EQ("e", TextOf(HListLastItem(list)));
    HListItemHandle parent = nullptr;
    bool found = false;
    // The predecessor is the sibling before, not the row above. For d that is b, although c stands
    // between them when all is shown.
    EXPECT_EQ("b", TextOf(HListFindPredecessor(list->firstItem, HListFindItem(list, 4, true),
                                               &parent, &found)));
    EXPECT_TRUE(found);
    EXPECT_EQ("a", TextOf(parent));
    // Parent is cleared so that the next check sees what the call writes and not the a left from
    // the call before.
    parent = nullptr;
    // c is the first child of b and has no sibling before it. A null result thus does not mean
    // that the item is missing: parent still comes back as b.
    EXPECT_EQ(nullptr,
              HListFindPredecessor(list->firstItem, HListFindItem(list, 3, true), &parent, &found));
    EXPECT_EQ("b", TextOf(parent));
    // A copy holds its own items.
    HListRef copy = HListInit();
    ASSERT_TRUE(HListCopy(list, copy));
    // Copying a list onto itself is refused. The later count of five items in list's tree less b
    // and c also depends on this call having changed nothing.
    EXPECT_FALSE(HListCopy(list, list));
    EXPECT_EQ(5, HListCountAllItems(copy));
    // Different handles at the head show that the copy does not share its items, which is what
    // lets list be edited below and both lists be disposed.
    EXPECT_NE(list->firstItem, copy->firstItem);
    EXPECT_EQ("e", TextOf(copy->lastItem));
    // Removing b takes c with it; inserting before the first item makes a new head.
    HListRemoveItem(list, HListFindItem(list, 2, true), true);
    EXPECT_EQ(3, HListCountAllItems(list));
    // HListCreateItem gives an item that is in no chain yet. It becomes part of the tree through
    // HListInsertBefore, which has to move firstItem as well when the place is before the head.
    HListItemHandle x = HListCreateItem(list, PStr("x"), 8, 0, 0, nullptr, 0, 0, 0);
    HListInsertBefore(list, list->firstItem, x);
    list->collapsible = 0;
    HListMarkDirty(list);
    // d was the second child and moves up to be a's first child once b is gone, so the link from a
    // had to be changed along with the removal.
    EXPECT_EQ((std::vector<std::string>{"x", "a", " d", "e"}), Rows(list));
    // Removing the last top-level item has to set lastItem back to a. A stale lastItem would make
    // the next append link onto a removed item.
    HListRemoveItem(list, HListFindItem(list, 5, true), false);
    EXPECT_EQ("a", TextOf(list->lastItem));
    EXPECT_EQ(5, HListCountAllItems(copy)) << "the copy is untouched";
    HListDispose(copy);
    HListDispose(list);
}

// An item matches when table and field agree on the same item: {1, 5} finds nothing although table
// 1 and field 5 each occur. With kHListAnyField the first item of the table in list order wins, so
// table 2 gives t2f5, which was appended before t2f3.
TEST(HierListModelTest, TableAndFieldSearchesAndTheAnyFieldNumber) {
    HListRef list = HListInit();
    Append(list, "t1f2", 2, &list->firstItem, &list->lastItem, 1);
    Append(list, "t2f5", 5, &list->firstItem, &list->lastItem, 2);
    Append(list, "t2f3", 3, &list->firstItem, &list->lastItem, 2);
    struct Row {
        int32_t table;
        int16_t field;
        const char* found;
    } const rows[] = {
        {2, 3, "t2f3"}, {2, kHListAnyField, "t2f5"}, {1, 2, "t1f2"}, {3, kHListAnyField, "-"},
        {1, 5, "-"},
    };
    // Both ways in, by the list and by its first item, have to give the same answer. A search
    // without a match shows up as "-" in the text from TextOf.
    for (const Row& r : rows) {
        EXPECT_EQ(r.found, TextOf(HListFindTableFieldInList(list, r.table, r.field)))
            << r.table << "/" << r.field;
        EXPECT_EQ(r.found, TextOf(HListFindTableField(list->firstItem, r.table, r.field)));
    }
    HListDispose(list);
}

TEST(HierListModelTest, TheEdgeCases) {
    // An empty list has no rows and no selected item.
    HListRef list = HListInit();
    EXPECT_EQ(0u, Rows(list).size());
    EXPECT_EQ(nullptr, HListGetSelectedItem(list));
    // The count of an empty list is a plain 0, so a caller needs no check of firstItem before
    // asking.
    EXPECT_EQ(0, HListCountAllItems(list));
    // Disposing twice: the second call finds the list no longer live.
    HListDispose(list);
    EXPECT_FALSE(HListIsValid(list));
    HListDispose(list);
}

// An item's number is its place in the tree read from the top down, children before the next
// sibling, counted from 1. Numbers shift as items are added: A and B are 1 and 2, then A1 goes in
// under A as 2 and B becomes 3. A caller must not keep a number across an insertion.
TEST(HierListModelTest, TheStoragesItemsAreNumberedByTheirPlaceInTheTree) {
    InstallStorageListServices();
    IStorageListServices& lists = StorageListServices();
    const int32_t number = lists.HListNew();
    EXPECT_EQ(1, lists.HListAppendItem(number, 0, PStr("A"), 10, 0));
    EXPECT_EQ(2, lists.HListAppendItem(number, 0, PStr("B"), 20, 0));
    EXPECT_EQ(2, lists.HListAppendItem(number, 1, PStr("A1"), 11, 5)) << "under A, before B";
    // HListGetItemIcon counts from 0, unlike the services, so A1 with the number 2 is asked for as
    // 1. A and B were given the icon 0, so the 5 can come from A1 alone.
    EXPECT_EQ(5, HListGetItemIcon(StorageListOf(number), 1));
    // The parent is given as 3 because B moved there when A1 was added. B1 follows directly after
    // it and gets 4.
    EXPECT_EQ(4, lists.HListAppendItem(number, 3, PStr("B1"), 21, 0));
    EXPECT_EQ(0, lists.HListAppendItem(number, 9, PStr("none"), 1, 0)) << "no item 9";
    RemoveStorageListServices();
}

// --- sublists ---

TEST(HierListModelTest, ASublistGivesItsItemsAsChildrenAndADeadOneIsDropped) {
    HListRef list = HListInit();
    HListRef sub = HListInit();
    HListItemHandle holder = Append(list, "holder", 1, &list->firstItem, &list->lastItem);
    Append(sub, "s1", 11, &sub->firstItem, &sub->lastItem);
    Append(sub, "s2", 12, &sub->firstItem, &sub->lastItem);
    (*holder)->sublist = sub;
    // The children are the sublist's own items and not copies, so the same handles are reached
    // from both lists.
    EXPECT_EQ(sub->firstItem, HListChildrenOf(holder));
    // One holder and the two items of the sublist make 3, before any rows have been built.
    EXPECT_EQ(3, HListCountAllItems(list));
    list->collapsible = 0;
    // No mark is needed after the direct write to collapsible, as a new list starts out dirty and
    // its rows have not been built yet.
    EXPECT_EQ((std::vector<std::string>{"holder", " s1", " s2"}), Rows(list));
    // Building the rows also puts the sublist's head into the holder's firstChild, and the next
    // check shows that the sublist's own row count is filled in on the way.
    EXPECT_EQ(sub->firstItem, (*holder)->firstChild);
    EXPECT_EQ(2, sub->rowCount);
    // The sublist is disposed behind the holder's back: sublist and firstChild in the holder still
    // carry the old values at this point. HListChildrenOf has to find out that the sublist is no
    // longer live before it uses either.
    HListDispose(sub);
    EXPECT_EQ(nullptr, HListChildrenOf(holder)) << "a sublist that is not live has no children";
    // The next building of the rows is what clears both stale links in the holder. The mark makes
    // sure that it takes place.
    HListMarkDirty(list);
    EXPECT_EQ((std::vector<std::string>{"holder"}), Rows(list));
    EXPECT_EQ(nullptr, (*holder)->sublist);
    EXPECT_EQ(nullptr, (*holder)->firstChild);
    HListDispose(list);
}

TEST(HierListModelTest, ASublistLeadingBackToAnAncestorEndsEveryWalk) {
    // The arena is measured before the first list exists, so that the comparison at the end shows
    // both a block left over and a byte count that does not return to its start.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    const size_t bytes = kzplat::ArenaBytesInUse();
    HListRef a = HListInit();
    HListRef b = HListInit();
    HListItemHandle x = Append(a, "x", 1, &a->firstItem, &a->lastItem);
    Append(a, "x2", 2, &a->firstItem, &a->lastItem);
    HListItemHandle y = Append(b, "y", 3, &b->firstItem, &b->lastItem);
    (*x)->sublist = b;
    (*y)->sublist = a;
    a->collapsible = 0;
    // The walk goes from x into b and stops at y, whose sublist is a, the list it came from. Each
    // item therefore appears once and x2 follows as usual.
    EXPECT_EQ((std::vector<std::string>{"x", " y", "x2"}), Rows(a));
    EXPECT_EQ(3, HListCountAllItems(a));
    // A search for a missing reference has to visit the whole tree, so it would go round for ever
    // if the cycle were followed.
    EXPECT_EQ(nullptr, HListFindItem(a, 99, true));
    HListRef copy = HListInit();
    ASSERT_TRUE(HListCopy(a, copy));
    EXPECT_EQ(3, HListCountAllItems(copy));
    // With false the greater text comes first, so x2 moves ahead of x. The sort has to come to an
    // end on the cycle like the other walks.
    HListSort(a, false);
    EXPECT_EQ("x2", TextOf(a->firstItem));
    // The copy holds blocks of its own and has to go before the arena is compared.
    HListDispose(copy);
    // Disposing a disposes b once, which no longer leads back to a.
    // Disposing a disposes b once, which no longer leads back to a: every block comes back
    // once.
    HListDispose(a);
    EXPECT_FALSE(HListIsValid(a));
    EXPECT_FALSE(HListIsValid(b));
    EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
}

// --- forged references ---

TEST(HierListModelTest, ForgedListReferencesAreRefusedEverywhere) {
    // A list that was disposed, and an address that never was one.
    HListRef live = SmallTree();
    HListRef gone = HListInit();
    HListDispose(gone);
    // The bytes are aligned and as large as a real record, so the address is refused for not being
    // a list and not for its form. The filling makes each pointer in it non-null, so that
    // following one by mistake would not pass for an empty list.
    alignas(8) unsigned char junk[sizeof(HListRecord)];
    std::memset(junk, 0x5A, sizeof junk);
    // The three kinds of reference are no list at all, the address of a list that was live once,
    // and an address that was never a list.
    HListRef forged[] = {nullptr, gone, reinterpret_cast<HListRef>(junk)};
    for (HListRef f : forged) {
        EXPECT_FALSE(HListIsValid(f));
        HListDispose(f);
        HListClear(f);
        EXPECT_FALSE(HListAttachOwner(f, &junk));
        HListClearOwner(f, kAnyHListOwner);
        EXPECT_EQ(nullptr, HListGetOwner(f));
        EXPECT_EQ(nullptr, HListCreateItem(f, PStr("x"), 1, 0, 0, nullptr, 0, 0, 0));
        HListItemHandle first = nullptr, last = nullptr;
        EXPECT_EQ(nullptr, HListAppendItem(f, PStr("x"), 1, 0, 0, nullptr, 0, 0, 0, &first, &last));
        EXPECT_FALSE(HListAppendItem(f, 0, PStr("x"), 1));
        EXPECT_EQ(nullptr, HListFindItem(f, 1, true));
        EXPECT_EQ(nullptr, HListFindTableFieldInList(f, 1, 1));
        EXPECT_EQ(nullptr, HListLastItem(f));
        EXPECT_EQ(nullptr, HListGetItem(f, 1));
        EXPECT_EQ(nullptr, HListGetSelectedItem(f));
        EXPECT_EQ(0, HListFindRowOfData(junk, f));
        EXPECT_EQ(0, HListCountAllItems(f));
        EXPECT_FALSE(HListUpdateRows(f));
        HListRebuildRows(f);
        HListMarkDirty(f);
        HListMarkLinkedDirty(f);
        HListScrollBy(f, -3);
        HListSort(f, true);
        // Here and in the next two calls real items of live are passed along with the forged list.
        // The refusal has to come before the items are touched, which the checks on live after the
        // loop rely on.
        HListRemoveItem(f, live->firstItem, true);
        HListInsertBefore(f, live->firstItem, live->lastItem);
        HListSetItemText(f, live->firstItem, PStr("changed"));
        // Both directions are tried, since source and target have to be checked separately.
        EXPECT_FALSE(HListCopy(live, f));
        EXPECT_FALSE(HListCopy(f, live));
        EXPECT_FALSE(HListGetItem(f, 0, nullptr, nullptr, nullptr));
        HListItemInfo info;
        EXPECT_FALSE(HListGetItemInfo(f, 0, &info));
        EXPECT_FALSE(HListSetItemIcon(f, 0, 3));
        EXPECT_EQ(0, HListGetItemIcon(f, 0));
        HListSetIconColumnWidth(f, 4);
        EXPECT_EQ(0, HListGetIconColumnWidth(f));
        EXPECT_EQ(0, HListGetCurrentRow(f));
        // The answer for nothing differs from call to call: -1 for the first item here, but 0 for
        // the current row just above. A caller cannot test them alike.
        EXPECT_EQ(-1, HListFirstItem(f));
        EXPECT_EQ(0, HListGetProperties(f).disclosurePicture);
        EXPECT_FALSE(WalkHierListItems([](const unsigned char*, const void*) { return true; }, f, 0,
                                       nullptr));
        EXPECT_NE(noErr, SaveHierListToResource(128, f));
        EXPECT_NE(noErr, LoadHierListFromResource(128, f, true));
        // A header of zeros and a closing word are a complete empty list, so the error below comes
        // from the forged list and not from the bytes.
        const uint8_t header[kListResourceHeaderSize + 2] = {};
        EXPECT_NE(noErr, LoadHierListFromBytes(header, sizeof header, f, true));
        EXPECT_EQ(nullptr, HListFromReference(HListReference(f)));
    }
    // A forged sublist is never followed.
    (*live->firstItem)->sublist = reinterpret_cast<HListRef>(junk);
    // a still has b as its firstChild, but a sublist that is set takes precedence even when it is
    // dead, so no children are given.
    EXPECT_EQ(nullptr, HListChildrenOf(live->firstItem));
    // That leaves a and e: b, c and d are not counted while the dead sublist stands in front of
    // them.
    EXPECT_EQ(2, HListCountAllItems(live)) << "nor the children it stands for";
    live->collapsible = 0;
    HListMarkDirty(live);
    EXPECT_EQ((std::vector<std::string>{"a", "e"}), Rows(live)) << "the dead sublist is dropped";
    EXPECT_EQ("a", TextOf(live->firstItem)) << "a forged list changes no item";
    EXPECT_EQ(0x5A, junk[0]) << "the forged record was never written";
    HListDispose(live);
}

// --- 'List' resources ---

void Put(kztest::Bytes& b, std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
}
// The text is written as a Pascal string, a length byte and then the characters, so it can hold at
// most 255 of them.
void PutText(kztest::Bytes& b, const std::string& text) {
    b.push_back(uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
}
void PutZeros(kztest::Bytes& b, size_t n) {
    b.insert(b.end(), n, 0);
}

// Each test gets a fresh file that is both the structure file and the current resource file, so
// lists are saved and loaded without naming a file.
class HierListResourceTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override {
        PseudoTest::SetUp();
        structure = CreateFile("Structure");
        ASSERT_NE(nullptr, structure);
        PseudoSetStructureFile(structure);
        PseudoUseResFile(structure->GetFileRef());
    }
    void TearDown() override {
        // The structure file is unset before the base class tears down, the reverse of the order
        // in SetUp, so the setting does not outlast the fixture's files.
        PseudoSetStructureFile(nullptr);
        PseudoTest::TearDown();
    }
    // A missing resource gives empty bytes. No stored list is empty, as even one without items has
    // a header and a closing word, so the two cannot be confused.
    kztest::Bytes Stored(int16_t id) {
        Handle h = structure->Get1Resource(kHierListResourceType, id, true);
        return h ? kztest::HandleBytes(h) : kztest::Bytes{};
    }
    CPseudoResFile* structure = nullptr;
};

// The two lengths lie on either side of a border in the layout: 31 characters with their length
// byte still go into the item's record, while 32 are written after it.
const std::string kText31(31, 'm');
const std::string kText32(32, 'p');

// Fruit (picture 0x00010080, bold): Apple (Green), 32 p's; then 31 m's, editable.
HListRef GoldenList() {
    HListRef list = HListInit();
    // The second argument is the reference of the parent, not a row or a place: 0 stands for the
    // top level, 1 for Fruit and 11 for Apple.
    EXPECT_TRUE(HListAppendItem(list, 0, PStr("Fruit"), 1));
    EXPECT_TRUE(HListAppendItem(list, 1, PStr("Apple"), 11));
    EXPECT_TRUE(HListAppendItem(list, 11, PStr("Green"), 111));
    // The four bytes of this reference all differ, so a wrong byte order would show in the stored
    // bytes. The -2 of the next item does the same for the sign.
    EXPECT_TRUE(HListAppendItem(list, 1, PStr(kText32.c_str()), 0x12345678));
    EXPECT_TRUE(HListAppendItem(list, 0, PStr(kText31.c_str()), -2));
    HListItemHandle fruit = HListFindItem(list, 1, true);
    (*fruit)->picture = 0x00010080;
    (*fruit)->style = 1;
    (*HListFindItem(list, -2, true))->editable = 1;
    list->disclosurePicture = 140;
    list->editable = 1;
    list->minLineHeight = 18;
    return list;
}

// The same, written by hand from the layout.
kztest::Bytes GoldenBytes() {
    // Numbers are stored with the high byte first. The header takes 32 + 12 = 44 bytes, each item
    // 52 with its leading word 0x0001, the long text 33 more and each of the three levels a
    // closing word: 44 + 5 * 52 + 33 + 3 * 2 = 343 bytes.
    kztest::Bytes b;
    // Header: an empty name in 32 bytes, the disclosure picture, 255, editable, line height, 0.
    PutZeros(b, 32);
    Put(b, {0x00, 0x00, 0x00, 0x8C, 0xFF, 0x01, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00});
    // Fruit: picture, reference, style 1, not editable, its text, has children.
    Put(b, {0x00, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00});
    PutText(b, "Fruit");
    // The text field is 36 bytes wide, and "Fruit" with its length byte uses 6 of them.
    PutZeros(b, 36 - 6);
    // The first of these four bytes says that a level of children follows directly. The second is
    // the long-text flag, set further down for the text of 32 characters.
    Put(b, {0x01, 0x00, 0x00, 0x00});
    //   Apple, with children.
    Put(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00});
    PutText(b, "Apple");
    PutZeros(b, 30);
    Put(b, {0x01, 0x00, 0x00, 0x00});
    //     Green, the third level.
    Put(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x00, 0x00});
    PutText(b, "Green");
    PutZeros(b, 30);
    Put(b, {0x00, 0x00, 0x00, 0x00});
    // A zero word stands where 0x0001 would announce another item and ends the level. This one
    // closes Green's level, so the next item is again a child of Fruit, beside Apple.
    Put(b, {0x00, 0x00});
    //   32 characters: the record's text empty, the long-text flag, the text after the record.
    Put(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00});
    PutZeros(b, 36);
    Put(b, {0x00, 0x01, 0x00, 0x00});
    PutText(b, kText32);
    // This closes the level under Fruit, and the item after it belongs to the top level.
    Put(b, {0x00, 0x00});
    // 31 characters fit the record; reference -2, editable.
    Put(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x01});
    PutText(b, kText31);
    // The 31 characters and the length byte fill 32 of the 36 bytes, so 4 are left.
    PutZeros(b, 4);
    Put(b, {0x00, 0x00, 0x00, 0x00});
    Put(b, {0x00, 0x00});
    return b;
}

// Each item becomes one string: a space per level, the text, the reference, the picture, then
// style and editable with nothing between them. Fruit is "Fruit=1/65664/10": picture 0x00010080,
// style 1, not editable. Collapsed items are included, as the walk uses the links and not the
// rows.
std::vector<std::string> Tree(HListRef list) {
    std::vector<std::string> out;
    // The lambda is handed to itself as an argument, since it has no name to call inside its own
    // body. The return type is written out because the recursive call needs it before it could be
    // deduced.
    auto walk = [&](auto& self, HListItemHandle first, int depth) -> void {
        for (HListItemHandle h = first; h; h = (*h)->next) {
            out.push_back(std::string(size_t(depth), ' ') + TextOf(h) + "=" +
                          std::to_string((*h)->reference) + "/" + std::to_string((*h)->picture) +
                          "/" + std::to_string((*h)->style) + std::to_string((*h)->editable));
            self(self, HListChildrenOf(h), depth + 1);
        }
    };
    walk(walk, list->firstItem, 0);
    return out;
}

TEST_F(HierListResourceTest, TheWrittenResourceEqualsTheLayoutAndReadsBackEqual) {
    HListRef list = GoldenList();
    ASSERT_EQ(noErr, SaveHierListToResource(300, list));
    const kztest::Bytes golden = GoldenBytes();
    EXPECT_EQ(kztest::Bytes(golden), Stored(300));
    HListRef read = HListInit();
    ASSERT_EQ(noErr, LoadHierListFromResource(300, read, true));
    EXPECT_EQ(Tree(list), Tree(read));
    EXPECT_EQ(140, read->disclosurePicture);
    EXPECT_EQ(18, read->minLineHeight);
    EXPECT_EQ(1, read->editable);
    EXPECT_EQ(1, read->triangleLook);
    // Read back, the list shows its top level collapsed with the first row current.
    EXPECT_EQ((std::vector<std::string>{"Fruit", kText31}), Rows(read));
    EXPECT_EQ(1, read->currentRow);
    EXPECT_EQ(1, (*HListGetItem(read, 1))->selected);
    // Written again, the same bytes.
    ASSERT_EQ(noErr, SaveHierListToResource(301, read));
    EXPECT_EQ(golden, Stored(301));
    // Without takeEditable the list's flag is not read.
    HListRef plain = HListInit();
    ASSERT_EQ(noErr, LoadHierListFromResource(300, plain, false));
    EXPECT_EQ(0, plain->editable);
    // plain still holds the five items of resource 300 here, so the failed load has to empty it
    // and not just leave it alone.
    EXPECT_NE(noErr, LoadHierListFromResource(999, plain, false));
    EXPECT_EQ(nullptr, plain->firstItem) << "a missing resource leaves the list empty";
    HListDispose(plain);
    HListDispose(read);
    HListDispose(list);
}

TEST_F(HierListResourceTest, AnEmptyListReadsWithNoCurrentRow) {
    HListRef list = HListInit();
    ASSERT_EQ(noErr, SaveHierListToResource(5, list));
    // Without items there is still the closing word of the top level, which makes the 2 bytes
    // after the header.
    EXPECT_EQ(size_t(kListResourceHeaderSize + 2), Stored(5).size());
    HListRef read = HListInit();
    ASSERT_EQ(noErr, LoadHierListFromResource(5, read, false));
    EXPECT_EQ(0, read->rowCount);
    // The current row is 0 and not 1, as there is no first row to select.
    EXPECT_EQ(0, read->currentRow);
    EXPECT_EQ(nullptr, HListGetSelectedItem(read));
    HListDispose(read);
    HListDispose(list);
}

// The error does not mean that nothing was read: the items completed before the cut stay in the
// list. The first row keeps Fruit's 52 bytes, Apple's leading word and 20 bytes of its record. The
// second ends 10 bytes into the 33 of the long text, and that item is dropped although its record
// is complete.
TEST_F(HierListResourceTest, AStreamCutMidItemKeepsTheItemsBefore) {
    const kztest::Bytes golden = GoldenBytes();
    struct Row {
        size_t keep;
        std::vector<std::string> tree;
    } const rows[] = {
        // Inside Apple's record: Fruit only.
        {size_t(kListResourceHeaderSize + 52 + 2 + 20), {"Fruit=1/65664/10"}},
        // Inside the 32-character text after its record: Fruit, Apple, Green.
        {size_t(kListResourceHeaderSize + 3 * 52 + 2 + 52 + 10),
         {"Fruit=1/65664/10", " Apple=11/0/00", "  Green=111/0/00"}},
        // The closing word missing: every item read.
        {golden.size() - 1,
         {"Fruit=1/65664/10", " Apple=11/0/00", "  Green=111/0/00",
          " " + kText32 + "=305419896/0/00", kText31 + "=-2/0/01"}},
    };
    // One list serves all the rows, so each load also has to replace what the load before it left
    // behind.
    HListRef list = HListInit();
    for (const Row& r : rows) {
        EXPECT_EQ(kListResourceShort,
                  LoadHierListFromBytes(golden.data(), int32_t(r.keep), list, false))
            << r.keep;
        EXPECT_EQ(r.tree, Tree(list)) << r.keep;
    }
    HListDispose(list);
}

// A resource of `levels` nested items, one per level.
kztest::Bytes Nested(int levels) {
    kztest::Bytes b(kListResourceHeaderSize, 0);
    for (int i = 0; i < levels; ++i) {
        Put(b, {0x00, 0x01});
        // The record begins after the leading word: the reference is at 4 to 7, the text's length
        // byte at 10, its characters from 11, and the children flag at 46, behind the 36 bytes of
        // text.
        kztest::Bytes record(kListResourceItemSize, 0);
        record[7] = uint8_t(i + 1);
        record[10] = 1;
        record[11] = 'n';
        // Each item but the innermost announces a level below it, and the next item in the stream
        // is then read as its child.
        record[46] = i + 1 < levels ? 1 : 0;
        b.insert(b.end(), record.begin(), record.end());
    }
    // No item has a sibling after it, so the closing words of all the levels come together at the
    // end, one for each.
    for (int i = 0; i < levels; ++i)
        Put(b, {0x00, 0x00});
    return b;
}

TEST_F(HierListResourceTest, TwoHundredFiftySevenLevelsAreTooDeep) {
    HListRef list = HListInit();
    // With one item on each level the count of items equals the depth, which is how the checks
    // below tell how far the reading went.
    kztest::Bytes bytes = Nested(kHListMaxDepth);
    EXPECT_EQ(noErr, LoadHierListFromBytes(bytes.data(), int32_t(bytes.size()), list, false));
    EXPECT_EQ(kHListMaxDepth, HListCountAllItems(list));
    ASSERT_EQ(noErr, SaveHierListToResource(7, list)) << "as deep as a list goes is written";
    EXPECT_EQ(bytes.size(), Stored(7).size());
    // One level more is an error, but as with a stream that is cut short the levels above it stay
    // in the list.
    bytes = Nested(kHListMaxDepth + 1);
    EXPECT_EQ(kListResourceShort,
              LoadHierListFromBytes(bytes.data(), int32_t(bytes.size()), list, false));
    EXPECT_EQ(kHListMaxDepth, HListCountAllItems(list)) << "the levels read are kept";
    // Appending below the deepest level is refused.
    EXPECT_FALSE(HListAppendItem(list, kHListMaxDepth, PStr("deeper"), 9999));
    HListDispose(list);
}

TEST_F(HierListResourceTest, ACycleThroughASublistIsNotWritten) {
    HListRef a = HListInit();
    HListRef b = HListInit();
    HListItemHandle x = Append(a, "x", 1, &a->firstItem, &a->lastItem);
    HListItemHandle y = Append(b, "y", 2, &b->firstItem, &b->lastItem);
    (*x)->sublist = b;
    (*y)->sublist = a;
    ASSERT_EQ(noErr, SaveHierListToResource(9, GoldenList()));
    const kztest::Bytes before = Stored(9);
    // Rows, counts and copies simply stop at a list they are already inside, but a save reports
    // the cycle as an error. It has to find it before the stored resource is replaced.
    EXPECT_EQ(kListResourceShort, SaveHierListToResource(9, a));
    EXPECT_EQ(before, Stored(9)) << "the stored list is untouched";
    HListDispose(a);
    // b went along with a, as it hangs under x as a sublist, so it must not be disposed again
    // here.
    EXPECT_FALSE(HListIsValid(b));
}

TEST_F(HierListResourceTest, AFailedSaveKeepsTheOldResource) {
    // The old list differs from the new one in one text of the same length, so that the
    // resource kept in memory has the same size either way.
    HListRef old = GoldenList();
    HListSetItemText(old, HListFindItem(old, 11, true), PStr("Pears"));
    ASSERT_EQ(noErr, SaveHierListToResource(12, old));
    const kztest::Bytes oldBytes = Stored(12);
    HListRef list = GoldenList();
    const kztest::Bytes newBytes = GoldenBytes();
    for (kzplat::StepKind kind : {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation}) {
        // One round fails allocations and the other fails file operations, and both have to keep
        // to the same rule about what is stored.
        kztest::FailEachStepSpec spec;
        spec.kind = kind;
        OSErr err = noErr;
        // The old bytes are put back under 12 before a run, so that it does not start from what an
        // earlier run stored.
        spec.prepare = [&] {
            ASSERT_TRUE(structure->AddResource(kztest::NewHandleWith(oldBytes),
                                               kHierListResourceType, 12, true));
        };
        spec.operation = [&] {
            // The result is kept outside the lambda because verify compares it with what is stored
            // afterwards.
            err = SaveHierListToResource(12, list);
            return err == noErr;
        };
        spec.verify = [&](const kztest::StepRun& run) {
            const kztest::Bytes stored = Stored(12);
            // Either whole version is accepted, but no mixture, no shortened resource and no
            // missing one, which Stored would give as empty bytes.
            EXPECT_TRUE(stored == oldBytes || stored == newBytes)
                << "step " << run.failingStep << ": " << stored.size() << " bytes";
            if (run.succeeded) {
                EXPECT_EQ(newBytes, stored);
            }
            // When the failure did take place the save has to report it. Without this check an
            // error that was swallowed would pass as long as the stored bytes were whole.
            if (run.reached) {
                EXPECT_NE(noErr, err) << "step " << run.failingStep;
            }
        };
        // A result above 0 is demanded so that a kind of step which the save does not use cannot
        // pass without having tested anything.
        EXPECT_GT(kztest::FailEachStep(spec), 0);
    }
    HListDispose(list);
    HListDispose(old);
}

} // namespace
