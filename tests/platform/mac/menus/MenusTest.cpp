// Menu Manager: menus, items and their metacharacters, submenus and menu fonts.
#include <gtest/gtest.h>
#include <kzmac/Menus.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"

namespace {

using kztest::PStr;

constexpr MenuCommand kOpen = 0x6F70656E; // 'open'
constexpr MenuCommand kNone = 0x6E6F6E65; // 'none'

// A Str255 keeps its length in byte 0 and its text from byte 1, with no terminating zero to rely
// on, so the string is built from pointer and length.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 s;
    GetMenuItemText(menu, item, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(Menus, AppendSplitsItemsAndTakesMetacharactersOut) {
    MenuRef menu = NewMenu(128, PStr("File").buf);
    ASSERT_TRUE(IsValidMenu(menu));
    // The slash and its letter, the leading parenthesis and the exclamation mark with its letter
    // are instructions to AppendMenu, so the texts read back are just Open, Close and Quit.
    AppendMenu(menu, PStr("Open/O;(Close;Quit!x").buf);
    AppendMenu(menu, PStr("").buf); // adds nothing
    ASSERT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(ItemText(menu, 1), "Open");
    EXPECT_EQ(ItemText(menu, 2), "Close");
    EXPECT_EQ(ItemText(menu, 3), "Quit");
    CharParameter cmd = -1;
    GetItemCmd(menu, 1, &cmd);
    EXPECT_EQ(cmd, 'O');
    // There is no item 9. Since cmd still holds 'O' from the call before, the 0 shows that the
    // result is written even then.
    GetItemCmd(menu, 9, &cmd);
    EXPECT_EQ(cmd, 0);
    DisposeMenu(menu);
}

TEST(Menus, SubmenusByCommandAndHierarchicalID) {
    MenuRef menu = NewMenu(1, PStr("M").buf);
    MenuRef sub = NewMenu(200, PStr("S").buf);
    AppendMenu(menu, PStr("A;B").buf);
    // A new menu is not found by its id until it is inserted in the bar or the submenu list.
    EXPECT_EQ(GetMenuHandle(200), nullptr);
    InsertMenu(sub, hierMenu);
    EXPECT_EQ(GetMenuHandle(200), sub);
    EXPECT_EQ(SetMenuItemHierarchicalID(menu, 2, 200), noErr);
    CharParameter cmd = 0;
    GetItemCmd(menu, 2, &cmd);
    // The command character doubles as the submenu mark: giving an item a submenu sets it to
    // hMenuCmd, and setting an ordinary key further down ends the link.
    EXPECT_EQ(cmd, hMenuCmd);
    MenuID id = -1;
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 2, &id), noErr);
    EXPECT_EQ(id, 200);
    // An item without a submenu is no error and answers id 0, unlike item 3, which does not exist.
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 1, &id), noErr);
    EXPECT_EQ(id, 0);
    SetItemCmd(menu, 2, 'K'); // no longer a submenu
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 2, &id), noErr);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(GetMenuItemHierarchicalID(menu, 3, &id), menuItemNotFoundErr);
    // Disposing also takes the menu out of the submenu list, so its id no longer leads to a dead
    // reference.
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
    // Calls on a disposed menu are harmless here: those with a status answer menuInvalidErr, the
    // count is 0 and appending does nothing.
    EXPECT_EQ(SetMenuFont(menu, 1, 1), menuInvalidErr);
    EXPECT_EQ(CountMenuItems(menu), 0);
    AppendMenu(menu, PStr("x").buf); // ignored
}

TEST(Menus, MenuBarOrderAndDelete) {
    MenuRef a = NewMenu(1, PStr("A").buf);
    MenuRef b = NewMenu(2, PStr("B").buf);
    InsertMenu(a, 0);
    // The second argument is the id of the menu to insert before, so this one goes in front of
    // menu 1; 0 would put it at the end.
    InsertMenu(b, 1);
    EXPECT_EQ(GetMenuHandle(1), a);
    EXPECT_EQ(GetMenuHandle(2), b);
    DeleteMenu(1);
    EXPECT_EQ(GetMenuHandle(1), nullptr);
    // DeleteMenu takes a menu out of the bar without disposing of it.
    EXPECT_TRUE(IsValidMenu(a));
}

// Reads a title the same way ItemText reads an item: length byte first, then the text.
std::string Title(MenuRef menu) {
    Str255 s;
    GetMenuTitle(menu, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The bar as a drawer reads it: each top menu's title and whether the menu is enabled.
std::vector<std::string> BarTitles() {
    std::vector<std::string> out;
    // AcquireRootMenu hands out a reference of its own, which the ReleaseMenu below gives back.
    // Without that the root would outlive a later exchange of the bar.
    MenuRef root = AcquireRootMenu();
    // Menu items count from 1, so the last index equals the count.
    for (MenuItemIndex i = 1; i <= CountMenuItems(root); ++i) {
        MenuRef menu = nullptr;
        EXPECT_EQ(GetMenuItemHierarchicalMenu(root, i, &menu), noErr);
        // Item 0 asks about the whole menu, whatever the state of its items.
        out.push_back(Title(menu) + (IsMenuItemEnabled(menu, 0) ? "" : " (off)"));
    }
    ReleaseMenu(root);
    return out;
}

TEST(Menus, TheRootMenuIsTheMenuBar) {
    MenuRef file = NewMenu(8000, PStr("File").buf);
    MenuRef edit = NewMenu(262, PStr("Edit").buf);
    MenuRef tools = NewMenu(8001, PStr("Tools").buf);
    InsertMenu(file, 0);
    InsertMenu(tools, 0);
    // Inserting before id 8001 puts Edit between File and Tools, although it is added last.
    InsertMenu(edit, 8001); // before Tools
    EXPECT_EQ(BarTitles(), (std::vector<std::string>{"File", "Edit", "Tools"}));
    DisableMenuItem(edit, 0);
    EXPECT_EQ(BarTitles(), (std::vector<std::string>{"File", "Edit (off)", "Tools"}));
    EnableMenuItem(edit, 0);
    EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
    // Every root item names its menu's id too.
    MenuRef root = AcquireRootMenu();
    MenuID id = 0;
    EXPECT_EQ(GetMenuItemHierarchicalID(root, 2, &id), noErr);
    EXPECT_EQ(id, 262);
    ReleaseMenu(root);
    DeleteMenu(262);
    EXPECT_EQ(BarTitles(), (std::vector<std::string>{"File", "Tools"}));
    // Emptying the bar ends the lookup by id but leaves the menus alive, so they still have to be
    // disposed of below.
    ClearMenuBar();
    EXPECT_TRUE(BarTitles().empty());
    EXPECT_EQ(GetMenuHandle(8000), nullptr);
    EXPECT_TRUE(IsValidMenu(file));
    DisposeMenu(file);
    DisposeMenu(edit);
    DisposeMenu(tools);
}

TEST(Menus, ADuplicatedRootIsACopyAndSetRootMenuExchangesTheBar) {
    // Taken before the first menu is made and compared near the end, to show that the references
    // and copies below are all given back.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    MenuRef file = NewMenu(8000, PStr("File").buf);
    MenuRef edit = NewMenu(262, PStr("Edit").buf);
    InsertMenu(file, 0);
    MenuRef root = AcquireRootMenu();
    MenuRef copy = nullptr;
    ASSERT_EQ(DuplicateMenu(root, &copy), noErr);
    ASSERT_NE(copy, root);
    // Added after the copy was made: the root now has two items and the copy still one, so the two
    // do not share an item list.
    InsertMenu(edit, 0);
    EXPECT_EQ(CountMenuItems(root), 2);
    EXPECT_EQ(CountMenuItems(copy), 1);
    // Counted relative to this point, because the insertions above may have drawn the bar as well.
    const size_t draws = kzplat::MenuBarDrawCount();
    EXPECT_EQ(SetRootMenu(copy), noErr);
    EXPECT_EQ(kzplat::MenuBarDrawCount(), draws + 1);
    EXPECT_EQ(GetMenuHandle(262), nullptr);
    // The copy lists the same File menu, not a duplicate of it; only the list of items was copied.
    EXPECT_EQ(GetMenuHandle(8000), file);
    EXPECT_EQ(BarTitles(), (std::vector<std::string>{"File"}));
    // The old root lives on through our reference, with its menus.
    EXPECT_EQ(CountMenuItems(root), 2);
    EXPECT_EQ(SetRootMenu(root), noErr);
    EXPECT_EQ(GetMenuHandle(262), edit);
    ReleaseMenu(copy); // the system still holds root, ours goes next
    EXPECT_FALSE(IsValidMenu(copy));
    ReleaseMenu(root);
    DisposeMenu(file);
    DisposeMenu(edit);
    // File was still in the bar when it was disposed of. Being listed there does not keep a menu
    // alive, unlike being the submenu of an ordinary item.
    EXPECT_FALSE(IsValidMenu(file));
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
    // Starts as a stale, non-null reference, so the null check below shows that a failed
    // DuplicateMenu clears its result.
    MenuRef none = file;
    EXPECT_EQ(DuplicateMenu(file, &none), menuInvalidErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(SetRootMenu(file), menuInvalidErr);
}

TEST(Menus, ItemsHoldTheirSubmenus) {
    MenuRef top = NewMenu(10, PStr("Top").buf);
    MenuRef sub = NewMenu(11, PStr("Sub").buf);
    AppendMenu(top, PStr("A;B").buf);
    // The count starts at 1 for the creator, and the item that takes the menu as its submenu adds
    // a second reference.
    EXPECT_EQ(GetMenuRetainCount(sub), 1);
    EXPECT_EQ(SetMenuItemHierarchicalMenu(top, 2, sub), noErr);
    EXPECT_EQ(GetMenuRetainCount(sub), 2);
    EXPECT_EQ(SetMenuItemHierarchicalMenu(top, 2, sub), noErr); // the same again: no change
    EXPECT_EQ(GetMenuRetainCount(sub), 2);
    MenuRef got = nullptr;
    EXPECT_EQ(GetMenuItemHierarchicalMenu(top, 2, &got), noErr);
    EXPECT_EQ(got, sub);
    CharParameter cmd = 0;
    GetItemCmd(top, 2, &cmd);
    EXPECT_EQ(cmd, hMenuCmd);
    DisposeMenu(sub); // the item keeps it
    EXPECT_TRUE(IsValidMenu(sub));
    // After DisposeMenu(sub) the item's reference was the last one. Disposing of the top menu
    // drops it, and the submenu goes too.
    DisposeMenu(top);
    EXPECT_FALSE(IsValidMenu(sub));
    EXPECT_EQ(GetMenuRetainCount(sub), 0);
    EXPECT_EQ(RetainMenu(sub), menuInvalidErr);

    // A menu that lists itself is held by itself; searches still end.
    MenuRef self = NewMenu(12, PStr("Self").buf);
    AppendMenu(self, PStr("x").buf);
    EXPECT_EQ(SetMenuItemHierarchicalMenu(self, 1, self), noErr);
    MenuRef found = nullptr;
    MenuItemIndex item = 0;
    // No item has this command, so the search has to go through everything, including the submenu
    // that is the menu itself, and still come back.
    EXPECT_EQ(GetIndMenuItemWithCommandID(self, kNone, 1, &found, &item), menuItemNotFoundErr);
    // The item's own reference has to go first. Otherwise DisposeMenu would take the count from 2
    // to 1 and the menu would stay alive.
    EXPECT_EQ(SetMenuItemHierarchicalMenu(self, 1, nullptr), noErr);
    DisposeMenu(self);
    EXPECT_FALSE(IsValidMenu(self));
}

TEST(Menus, TheApplicationMenuCommandsAndCommandIds) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // A null menu searches the whole bar, application menu included, and the index counts matches
    // from 1.
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandQuit, 1, &menu, &item), noErr);
    EXPECT_EQ(ItemText(menu, item), "Quit");
    CharParameter key = 0;
    GetItemCmd(menu, item, &key);
    EXPECT_EQ(key, 'Q');
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    // Preferences starts out disabled while Quit starts enabled, so the two are switched in
    // opposite directions.
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EnableMenuCommand(nullptr, kHICommandPreferences);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    DisableMenuCommand(nullptr, kHICommandQuit);
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandQuit));

    // The application menu stays when the bar is exchanged.
    MenuRef bar = NewMenu(0, PStr("").buf);
    EXPECT_EQ(SetRootMenu(bar), noErr);
    // Quit is still disabled under the new bar, so the application menu kept its state as well as
    // its items.
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    // Both result pointers may be null when the caller just wants to know whether the command
    // exists.
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandQuit, 1, nullptr, nullptr), noErr);

    // Command ids of the bar's items, found depth first; a disabled menu disables its commands.
    MenuRef file = NewMenu(8000, PStr("File").buf);
    MenuRef more = NewMenu(8003, PStr("More").buf);
    AppendMenu(file, PStr("Open;More").buf);
    AppendMenu(more, PStr("Deep").buf);
    EXPECT_EQ(SetMenuItemCommandID(file, 1, kOpen), noErr);
    EXPECT_EQ(SetMenuItemCommandID(more, 1, kOpen), noErr);
    EXPECT_EQ(SetMenuItemHierarchicalMenu(file, 2, more), noErr);
    InsertMenu(file, 0);
    MenuCommand command = 0;
    EXPECT_EQ(GetMenuItemCommandID(file, 1, &command), noErr);
    EXPECT_EQ(command, kOpen);
    EXPECT_EQ(GetMenuItemCommandID(file, 3, &command), menuItemNotFoundErr);
    // The first match is File's item 1; the second is the item inside More, reached through File's
    // item 2. Indexes 0 and 3 find nothing, and a failed search sets the menu to null.
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kOpen, 2, &menu, &item), noErr);
    EXPECT_EQ(menu, more);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, kOpen, 3, &menu, &item), menuItemNotFoundErr);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, kOpen, 0, &menu, &item), menuItemNotFoundErr);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kOpen));
    DisableMenuItem(file, 0);
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kOpen));
    EXPECT_TRUE(IsMenuItemEnabled(file, 1)); // the item keeps its own state
    // Gives back the test's own reference; the bar itself is still the root menu.
    ReleaseMenu(bar);
    DisposeMenu(file);
    DisposeMenu(more);
    EXPECT_EQ(GetIndMenuItemWithCommandID(file, kOpen, 1, &menu, &item), menuInvalidErr);
}

TEST(Menus, KeysOfADisabledMenuAreNotMenuKeys) {
    MenuRef file = NewMenu(8000, PStr("File").buf);
    AppendMenu(file, PStr("Open/O;(Print/P").buf);
    InsertMenu(file, 0);
    EventRecord e{};
    e.what = keyDown;
    e.modifiers = cmdKey;
    e.message = 'o';
    // The answer has the menu's id in the high 16 bits and the item in the low 16. The letter
    // arrives in lower case and still matches the key O.
    EXPECT_EQ(MenuEvent(&e), (8000u << 16) | 1u);
    e.message = 'p';
    EXPECT_EQ(MenuEvent(&e), 0u);
    e.message = 'o';
    DisableMenuItem(file, 0);
    // Open itself was not disabled; the state of its menu is enough to switch off its key.
    EXPECT_EQ(MenuEvent(&e), 0u);
    DisposeMenu(file);
}

TEST(Menus, TextsTitlesAndTheDrawingRecord) {
    MenuRef menu = NewMenu(3, PStr("Old").buf);
    EXPECT_EQ(SetMenuTitle(menu, PStr("New/;(").buf), noErr);
    // Titles are taken literally, and so is text given to InsertMenuItemText: the slash in "b/x"
    // stays and sets no key. AppendMenu would have split it.
    EXPECT_EQ(Title(menu), "New/;(");
    EXPECT_EQ(InsertMenuItemText(menu, PStr("b/x").buf, 0), noErr);
    EXPECT_EQ(InsertMenuItemText(menu, PStr("a").buf, 0), noErr);
    // The number is the item to insert after. 0 puts "a" in front of "b/x", and 99, past the end,
    // adds "c" last.
    EXPECT_EQ(InsertMenuItemText(menu, PStr("c").buf, 99), noErr);
    ASSERT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(ItemText(menu, 1), "a");
    EXPECT_EQ(ItemText(menu, 2), "b/x");
    SetMenuItemText(menu, 3, PStr("d").buf);
    EXPECT_EQ(ItemText(menu, 3), "d");
    DeleteMenuItem(menu, 1);
    // There is no item 7, so this changes nothing and two of the three items remain.
    DeleteMenuItem(menu, 7);
    EXPECT_EQ(CountMenuItems(menu), 2);
    EXPECT_EQ(ItemText(menu, 1), "b/x");
    DisposeMenu(menu);
    EXPECT_EQ(Title(menu), "");
    EXPECT_EQ(InsertMenuItemText(menu, PStr("z").buf, 0), menuInvalidErr);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 0));

    // Needs a draw count of zero when the test starts; nothing above touches the bar.
    EXPECT_EQ(kzplat::MenuBarDrawCount(), 0u);
    DrawMenuBar();
    InvalMenuBar();
    InvalMenuBar();
    // Invalidating is counted apart from drawing and does not draw by itself, hence one draw and
    // two invalidations.
    EXPECT_EQ(kzplat::MenuBarDrawCount(), 1u);
    EXPECT_EQ(kzplat::MenuBarInvalCount(), 2u);
    HiliteMenu(262);
    // This test puts no menu 262 in the bar; the highlighted id is noted all the same.
    EXPECT_EQ(kzplat::HilitedMenuID(), 262);
    HiliteMenu(0);
    EXPECT_EQ(kzplat::HilitedMenuID(), 0);
}

TEST(Menus, EachRootMenuHasItsOwnSubmenuList) {
    MenuRef pop = NewMenu(300, PStr("Pop").buf);
    // The menu goes into the submenu list of the root that is current now, and that list comes and
    // goes with its root.
    InsertMenu(pop, hierMenu);
    EXPECT_EQ(GetMenuHandle(300), pop);
    MenuRef other = NewMenu(0, PStr("").buf);
    // This reference keeps the first root, and with it the list holding menu 300, alive while the
    // other one is installed.
    MenuRef first = AcquireRootMenu();
    ASSERT_EQ(SetRootMenu(other), noErr);
    EXPECT_EQ(GetMenuHandle(300), nullptr);
    ASSERT_EQ(SetRootMenu(first), noErr);
    EXPECT_EQ(GetMenuHandle(300), pop);
    DisposeMenu(pop); // leaves the list it is in
    EXPECT_EQ(GetMenuHandle(300), nullptr);
    // The first root is installed again, so the system still holds it and this gives back just the
    // reference taken above.
    ReleaseMenu(first);
    ReleaseMenu(other);
}

} // namespace
