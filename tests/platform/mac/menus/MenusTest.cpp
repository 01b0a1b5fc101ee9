// Menu Manager: menus, items and their metacharacters, submenus and menu fonts.
#include <gtest/gtest.h>
#include <kzmac/Menus.h>

#include <cstring>
#include <string>

#include "PascalStrings.h"

namespace {

using kztest::PStr;

std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 s;
    GetMenuItemText(menu, item, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(Menus, AppendSplitsItemsAndTakesMetacharactersOut) {
    MenuRef menu = NewMenu(128, PStr("File").buf);
    ASSERT_TRUE(IsValidMenu(menu));
    AppendMenu(menu, PStr("Open/O;(Close;Quit!x").buf);
    AppendMenu(menu, PStr("").buf); // adds nothing
    ASSERT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(ItemText(menu, 1), "Open");
    EXPECT_EQ(ItemText(menu, 2), "Close");
    EXPECT_EQ(ItemText(menu, 3), "Quit");
    CharParameter cmd = -1;
    GetItemCmd(menu, 1, &cmd);
    EXPECT_EQ(cmd, 'O');
    GetItemCmd(menu, 9, &cmd);
    EXPECT_EQ(cmd, 0);
    DisposeMenu(menu);
}

TEST(Menus, SubmenusByCommandAndHierarchicalID) {
    MenuRef menu = NewMenu(1, PStr("M").buf);
    MenuRef sub = NewMenu(200, PStr("S").buf);
    AppendMenu(menu, PStr("A;B").buf);
    EXPECT_EQ(GetMenuHandle(200), nullptr);
    InsertMenu(sub, hierMenu);
    EXPECT_EQ(GetMenuHandle(200), sub);
    EXPECT_EQ(SetMenuItemHierarchicalID(menu, 2, 200), noErr);
    CharParameter cmd = 0;
    GetItemCmd(menu, 2, &cmd);
    EXPECT_EQ(cmd, hMenuCmd);
    MenuID id = -1;
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 2, &id), noErr);
    EXPECT_EQ(id, 200);
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 1, &id), noErr);
    EXPECT_EQ(id, 0);
    SetItemCmd(menu, 2, 'K'); // no longer a submenu
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 2, &id), noErr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 3, &id), menuItemNotFoundErr);
    DisposeMenu(sub);
    EXPECT_EQ(GetMenuHandle(200), nullptr);
    EXPECT_FALSE(IsValidMenu(sub));
    EXPECT_EQ(SetMenuItemHierarchicalID(sub, 1, 3), menuInvalidErr);
}

TEST(Menus, FontsAndStaleMenus) {
    MenuRef menu = NewMenu(5, PStr("F").buf);
    EXPECT_EQ(SetMenuFont(menu, 3, 10), noErr);
    int16_t font = 0;
    uint16_t size = 0;
    EXPECT_EQ(GetMenuFont(menu, &font, &size), noErr);
    EXPECT_EQ(font, 3);
    EXPECT_EQ(size, 10);
    DisposeMenu(menu);
    EXPECT_EQ(SetMenuFont(menu, 1, 1), menuInvalidErr);
    EXPECT_EQ(CountMenuItems(menu), 0);
    AppendMenu(menu, PStr("x").buf); // ignored
}

TEST(Menus, MenuBarOrderAndDelete) {
    MenuRef a = NewMenu(1, PStr("A").buf);
    MenuRef b = NewMenu(2, PStr("B").buf);
    InsertMenu(a, 0);
    InsertMenu(b, 1);
    EXPECT_EQ(GetMenuHandle(1), a);
    EXPECT_EQ(GetMenuHandle(2), b);
    DeleteMenu(1);
    EXPECT_EQ(GetMenuHandle(1), nullptr);
    EXPECT_TRUE(IsValidMenu(a));
}

} // namespace
