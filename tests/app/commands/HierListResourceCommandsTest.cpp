// The list commands that store lists as the structure's list resources and load them back, over
// the sample database: a list saved under a name (a new directory entry, then the same one
// again) loads into a new list with its items, sublist and looks; a name without a resource
// gives no list and leaves none behind.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "OperatorCells.h"
#include "PascalStrings.h"
#include "SampleOpenFixture.h"
#include "commands/CommandCall.h"
#include "commands/HierarchicalListCommands.h"
#include "commands/ListServices.h"
#include "dialogs/HierLists.h"
#include "dialogs/ListCommandServices.h"
#include "language/ListResources.h"

namespace {

using kztest::LiteralCell;
using kztest::LongCell;
using kztest::PStr;

class HierListResourceCommandsTest : public kzsampletest::SampleOpen {
protected:
    void SetUp() override {
        kzsampletest::SampleOpen::SetUp();
        InstallLanguageListStreams();
        InstallListCommandServices();
    }
    void TearDown() override {
        RemoveListCommandServices();
        RemoveLanguageListStreams();
        kzsampletest::SampleOpen::TearDown();
    }
};

// Runs the command on value parameters; its long result.
int32_t RunCommand(int16_t number, std::vector<ValueCell> parameters) {
    std::vector<void*> records;
    for (ValueCell& cell : parameters)
        records.push_back(&cell);
    ValueCell result = LongCell(-1);
    CommandCall call{number, &result, 0, 0, 0, nullptr, records.data(), int16_t(records.size())};
    HierarchicalListCommand(&call);
    return result.uValue.fLongint;
}

int32_t LiveListCount() {
    int32_t n = 0;
    for (HListRef l = gHListChain; l; l = l->next)
        ++n;
    return n;
}

TEST_F(HierListResourceCommandsTest, ASavedListLoadsBackWithItsItemsSublistAndLooks) {
    Make();
    Opened([&](DatabaseOpenState&) {
        IListCommandServices& lists = ListCommandServices();
        const int32_t before = LiveListCount();
        const int32_t list = lists.NewList(kCommandListTextLength);
        const int32_t sublist = lists.NewList(kCommandListTextLength);
        lists.AppendItem(list, PStr("one"), 1, {});
        lists.AppendItem(sublist, PStr("inner"), 21, {});
        lists.AppendItem(list, PStr("two"), 2, ListSublistGiven{true, sublist, false});
        ListLook look;
        look.look = 2;
        look.icon = 500;
        look.rowHeight = 18;
        lists.SetListLook(list, look, 3);
        EXPECT_EQ(0, CountListEntries());
        RunCommand(384, {LongCell(list), LiteralCell("Colours")});
        EXPECT_EQ(1, CountListEntries());
        const int16_t id = FindListIdByName(PStr("Colours"));
        // Saved again: the same entry, the same id.
        RunCommand(384, {LongCell(list), LiteralCell("Colours")});
        EXPECT_EQ(1, CountListEntries());
        EXPECT_EQ(id, FindListIdByName(PStr("Colours")));

        const int32_t loaded = RunCommand(383, {LiteralCell("Colours")});
        ASSERT_TRUE(lists.IsLive(loaded));
        lists.UpdateRows(loaded);
        EXPECT_EQ(3, lists.ItemCount(loaded));
        EXPECT_EQ(1, lists.CurrentRow(loaded));
        ListItemRead item;
        ASSERT_TRUE(lists.ReadRow(loaded, 2, false, &item));
        EXPECT_EQ(2, item.reference);
        EXPECT_EQ("two", std::string(reinterpret_cast<char*>(item.text + 1), item.text[0]));
        const ListLook read = lists.GetListLook(loaded);
        EXPECT_EQ(500, read.icon);
        EXPECT_EQ(18, read.rowHeight);

        // A name without a list resource: no list, none left behind.
        EXPECT_EQ(0, RunCommand(383, {LiteralCell("Shapes")}));
        lists.Free(loaded, false);
        lists.Free(list, true);
        EXPECT_EQ(before, LiveListCount());
    });
}

} // namespace
