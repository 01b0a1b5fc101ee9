// Hierarchical lists, least form, and the user lists they give database access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "access/AccessServices.h"
#include "dialogs/AccessDialogs.h"
#include "dialogs/HierLists.h"
#include "storage/StorageErrors.h"
#include "storage/internal/descriptors/FieldLists.h"

namespace {

using kztest::PStr;

// Walks the list by a flat index from 0 and gives one string per item, so a single comparison
// checks order, references and nesting. An item "b" with reference 20 under the item with
// reference 2 becomes "b=20<2"; a parent of 0 means the top level and adds nothing.
std::vector<std::string> Items(HListRef list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < HListCountAllItems(list); ++i) {
        unsigned char text[256];
        int32_t reference = 0, parent = 0;
        EXPECT_TRUE(HListGetItem(list, i, text, &reference, &parent));
        out.push_back(kztest::PascalText(text) + "=" + std::to_string(reference) +
                      (parent ? "<" + std::to_string(parent) : ""));
    }
    return out;
}

TEST(HierListsTest, ItemsKeepTheirOrderUntilSortedUnderTheirParents) {
    HListRef list = HListInit();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(HListAppendItem(list, 0, PStr("Zed"), 2));
    EXPECT_TRUE(HListAppendItem(list, 0, PStr("Designer"), 1));
    // A parent is named by its reference, not by its position, so "Zed" with reference 2 has to be
    // in the list before its children are appended.
    EXPECT_TRUE(HListAppendItem(list, 2, PStr("b"), 20));
    EXPECT_TRUE(HListAppendItem(list, 0, PStr("Remote"), -11));
    EXPECT_TRUE(HListAppendItem(list, 2, PStr("a"), 21));
    EXPECT_FALSE(HListAppendItem(list, 99, PStr("orphan"), 3)) << "no such parent";
    // Items come in the tree's order: each item, then its children, then its next sibling.
    EXPECT_EQ((std::vector<std::string>{"Zed=2", "b=20<2", "a=21<2", "Designer=1", "Remote=-11"}),
              Items(list));
    // Sorting compares siblings only: "Zed" moves to the end and takes its children along, and
    // these are sorted among themselves.
    HListSort(list, true);
    EXPECT_EQ((std::vector<std::string>{"Designer=1", "Remote=-11", "Zed=2", "a=21<2", "b=20<2"}),
              Items(list));
    HListSort(list, false);
    EXPECT_EQ((std::vector<std::string>{"Zed=2", "b=20<2", "a=21<2", "Remote=-11", "Designer=1"}),
              Items(list));
    // Five items have the indexes 0 to 4, so 5 is the first index past the end. The call must
    // refuse it, here without anywhere to put results.
    EXPECT_FALSE(HListGetItem(list, 5, nullptr, nullptr, nullptr));
    HListDispose(list);
    EXPECT_EQ(0, HListCountAllItems(nullptr));
}

TEST(HierListsTest, DatabaseAccessBuildsItsListsThroughThem) {
    InstallAccessDialogServices();
    IAccessDialogServices& dialogs = AccessDialogServices();
    HListRef list = dialogs.NewList();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(dialogs.AppendListItem(list, PStr("b"), 2));
    EXPECT_TRUE(dialogs.AppendListItem(list, PStr("a"), 1));
    dialogs.SortList(list, true);
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), Items(list));
    int dialog = 0;
    EXPECT_FALSE(dialogs.SetDialogList(&dialog, PStr("listpass"), list))
        << "no dialog variables yet";
    dialogs.DisposeList(list);
    // The alerts: the error alert leaves its number as the last error.
    gLastError = 0;
    // The last error was cleared just before, so -39 can only have come from this call.
    dialogs.ErrorAlertMessage(kAlertPasswordTablesUnreadable, -39);
    EXPECT_EQ(-39, gLastError);
    dialogs.AccessDeniedAlert();
    RemoveAccessDialogServices();
    EXPECT_EQ(nullptr, AccessDialogServices().NewList()) << "the default makes no list";
}

} // namespace

namespace {

// The field lists of the storage engine, built through the lists installed for it.
TEST(HierListsTest, TheEnginesFieldListsAreBuiltInThem) {
    InstallStorageListServices();
    kzstoragetest::FixtureDescriptors f;
    DataFileContext db;
    kzstoragetest::GiveTables(db, {f.table}, {"Invoices"});
    *(*f.table + 30 + 66 * 6 + 50) = 0; // the subtable field shown
    FieldListOptions options;
    options.fSubtables = true;
    options.fIcons = true;
    // The mask names the types to leave out, one bit for each type number. Its complement keeps
    // bits 0, 7 and 8, so only fields of those three types reach the list.
    options.fExcludedTypes = ~((1u << 7) | (1u << 8) | (1u << 0));
    const int32_t number = BuildFieldList(db, f.table, options);
    HListRef list = StorageListOf(number);
    ASSERT_NE(nullptr, list);
    // References of the table's own fields have 65536 added: 65543 is 65536 + 7. Fields inside the
    // subtables carry their plain numbers, so 1 occurs twice here, under 65543 and under 2, and
    // only the parent tells the two apart.
    EXPECT_EQ((std::vector<std::string>{"Name=65537", "Lines=65543", "Qty=1<65543", "Parts=2<65543",
                                        "Part=1<2", "Count=65544"}),
              Items(list));
    // Icons are asked for by the same flat index as the items: 1 is "Lines", of type 7, and 0 is
    // "Name", of type 0.
    EXPECT_EQ(kFieldIconBase + 7, HListGetItemIcon(list, 1));
    EXPECT_EQ(kFieldIconBase + 0, HListGetItemIcon(list, 0));
    EXPECT_EQ(kFieldIconColumnMargin, HListGetIconColumnWidth(list)) << "no field icons here";
    StorageListServices().HListDispose(number);
    EXPECT_EQ(nullptr, StorageListOf(number)) << "a disposed list's number is not followed";
    // Disposing of the number again must do nothing, and appending through it must return 0
    // instead of reaching freed memory.
    StorageListServices().HListDispose(number);
    EXPECT_EQ(0, StorageListServices().HListAppendItem(number, 0, PStr("x"), 1, 0));
    kzstoragetest::DisposeTables(db);
    RemoveStorageListServices();
}

} // namespace
