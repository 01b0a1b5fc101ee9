// Hierarchical lists as pop-up menus: the pop-up mode, the menus built from the items, the
// choice mapped back to a row, and the submenu ids kept clear of the installed menus.
#include <gtest/gtest.h>
#include <kzmac/Menus.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "HierListViewTest.h"
#include "dialogs/HierListPopUp.h"

namespace {

using kztest::HierListViewTest;
using kztest::TextOf;

class HierListPopUpTest : public HierListViewTest {
protected:
    void TearDown() override {
        for (MenuRef m : fInstalled) {
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
        }
        HierListViewTest::TearDown();
    }
    // An installed menu of the application.
    void Install(MenuID id) {
        const unsigned char title[2] = {1, 'M'};
        MenuRef m = NewMenu(id, title);
        InsertMenu(m, 0);
        fInstalled.push_back(m);
    }
    // a (a1 (a11), a2), b (b1, b2), c: in pop-up mode every item is a row, in that order.
    HListRef Tree() {
        HListRef list = NewList();
        fTop = Add(list, nullptr, {"a", "b", "c"}, 1);
        fA = Add(list, fTop[0], {"a1", "a2"}, 10);
        fA11 = Add(list, fA[0], {"a11"}, 20)[0];
        fB = Add(list, fTop[1], {"b1", "b2"}, 30);
        list->bounds = Rect{20, 30, 40, 150};
        HListSetupPopup(list);
        return list;
    }
    std::string Current(HListRef list) { return TextOf(HListGetSelectedItem(list)); }
    // Scripts a choice, runs the menu and answers the choice.
    MenuResult Choose(HListRef list, MenuID menu, uint16_t item) {
        kzplat::PopUpChoice choice;
        choice.menu = menu;
        choice.item = item;
        kzplat::ScriptPopUp(choice);
        return HListPopUpMenu(list, 0);
    }
    std::vector<MenuRef> fInstalled;
    std::vector<HListItemHandle> fTop, fA, fB;
    HListItemHandle fA11 = nullptr;
};

TEST_F(HierListPopUpTest, ThePopUpModeShowsEveryItemAndKeepsTheCurrentOne) {
    HListRef list = NewList();
    auto top = Add(list, nullptr, {"a", "b"}, 1);
    Add(list, top[0], {"a1"}, 10);
    list->bounds = Rect{20, 30, 40, 150};
    list->currentRow = 2; // "b" while "a" is collapsed
    HListUpdateRows(list);
    ASSERT_EQ(Current(list), "b");
    HListSetupPopup(list);
    EXPECT_EQ(list->collapsible, 0);
    EXPECT_EQ(kztest::Rows(list), (std::vector<std::string>{"a", " a1", "b"}));
    EXPECT_EQ(list->currentRow, 3);
    EXPECT_EQ(Current(list), "b");
    EXPECT_EQ(list->scrollBar, reinterpret_cast<void*>(intptr_t(-1)));
    EXPECT_EQ(HListScrollBarOf(list), nullptr);
    EXPECT_EQ(list->content.top, list->bounds.top);
    EXPECT_EQ(list->content.right, list->bounds.right);
    EXPECT_EQ(list->clickArea.bottom, list->bounds.bottom);
    EXPECT_EQ(gHListCurrent, list);
    EXPECT_TRUE(HListScrollToCurrent(list, true)) << "nothing scrolls in pop-up mode";
}

TEST_F(HierListPopUpTest, ChoicesAsRows) {
    struct Row {
        const char* name;
        int16_t current; // before the menu
        MenuID menu;     // 0 dismissed; 1 the submenu of "a", 2 of "b"; 990 the top menu
        uint16_t item;
        const char* after; // the current item afterwards
    };
    const Row rows[] = {
        {"dismissing keeps the row", 4, 0, 0, "a2"},
        {"the first child of the second item", 1, 2, 1, "b1"},
        {"a child after a grandchild", 1, 1, 2, "a2"},
        {"a top-level item after a grandchild", 1, kHListPopUpMenuID, 2, "b"},
        {"the last top-level item", 1, kHListPopUpMenuID, 3, "c"},
        {"past the submenu's items", 5, 2, 3, "b"},
        {"no current row, dismissed", 0, 0, 0, "-"},
    };
    for (const Row& row : rows) {
        HListRef list = Tree();
        list->currentRow = row.current;
        const MenuID menu = row.menu == 1 ? MenuID(1) : row.menu == 2 ? MenuID(2) : row.menu;
        Choose(list, menu, row.item);
        EXPECT_EQ(Current(list), row.after) << row.name;
        if (row.menu == 2 && row.item == 1) {
            EXPECT_EQ(list->currentRow, 5 + 1) << "the row right after \"b\"";
        }
    }
}

TEST_F(HierListPopUpTest, MarksBecomeSubmenuIdsClearOfTheInstalledMenus) {
    Install(1);
    Install(3);
    HListRef list = Tree();
    (*fTop[0])->mark = 77;
    (*fTop[2])->mark = 5;
    EXPECT_EQ(HListNextSubmenuID(0), 2);
    EXPECT_EQ(HListNextSubmenuID(2), 4);
    EXPECT_EQ(HListNextSubmenuID(kHListPopUpMenuID - 1), kHListPopUpMenuID + 1);
    EXPECT_EQ(HListNextSubmenuID(INT16_MAX), 0);
    EXPECT_EQ(Choose(list, 4, 2), MenuResult((4 << 16) | 2));
    EXPECT_EQ((*fTop[0])->mark, 2) << "replaced by its submenu's id";
    EXPECT_EQ((*fTop[1])->mark, 4);
    EXPECT_EQ((*fTop[2])->mark, 5) << "an item without children keeps its mark";
    EXPECT_EQ(Current(list), "b2");
    const auto& runs = kzplat::MenuRuns();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[runs.size() - 2].menu, kHListPopUpMenuID);
    EXPECT_EQ(runs.back().menu, 4);
    // The top menu opened at the bounds' corner, in global coordinates.
    Point corner{list->bounds.top, list->bounds.left};
    LocalToGlobal(&corner);
    EXPECT_EQ(runs[runs.size() - 2].bounds.top, corner.v);
    EXPECT_EQ(runs[runs.size() - 2].bounds.left, corner.h);
    // The menus are gone; the application's stay.
    EXPECT_EQ(GetMenuHandle(kHListPopUpMenuID), nullptr);
    EXPECT_EQ(GetMenuHandle(2), nullptr);
    EXPECT_EQ(GetMenuHandle(4), nullptr);
    EXPECT_NE(GetMenuHandle(1), nullptr);
    EXPECT_NE(GetMenuHandle(3), nullptr);
    // Menu 1 is the application's: a choice naming it chooses nothing in the list.
    Choose(list, 1, 1);
    EXPECT_EQ(Current(list), "b2");
}

TEST_F(HierListPopUpTest, AnEmptyListPopsAnEmptyMenu) {
    HListRef list = NewList();
    list->bounds = Rect{20, 30, 40, 150};
    HListSetupPopup(list);
    const size_t before = kzplat::MenuRuns().size();
    EXPECT_EQ(Choose(list, 0, 1), 0);
    ASSERT_EQ(kzplat::MenuRuns().size(), before + 1);
    EXPECT_EQ(kzplat::MenuRuns().back().menu, kHListPopUpMenuID);
    EXPECT_EQ(list->currentRow, 0);
    EXPECT_EQ(GetMenuHandle(kHListPopUpMenuID), nullptr);
    EXPECT_EQ(HListPopUpMenu(nullptr, 0), 0);
}

} // namespace
