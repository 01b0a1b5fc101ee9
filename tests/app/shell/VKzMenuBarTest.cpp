// Menu bars: the three ways of making one, the Quit and Preferences flags and their commands,
// the menu operations of a bar, saving and restoring disabled menus, the standard action flags,
// what a process that does not own the bar may change, and the formula editor's font.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/FormulaTextFont.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/VKzMenuItemIterator.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::Bytes;
using kztest::PStr;

// A menu of the id with n items "1" … "n".
MenuRef MakeMenu(MenuID id, const char* title, int n = 0) {
    // `PStr` makes a temporary whose buffer lives until the end of the full expression, long
    // enough for the call that reads it.
    MenuRef menu = NewMenu(id, PStr(title).buf);
    // With the default n of 0 the loop adds nothing and the menu stays empty. The item texts are
    // bare digits, which hold none of the metacharacters that `AppendMenu` would act on.
    for (int i = 1; i <= n; ++i)
        AppendMenu(menu, PStr(std::to_string(i)).buf);
    return menu;
}

// Gives the ids in bar order, counting positions from 1 until `GetTopMenu` answers null. A bar
// without a menu gives an empty list.
std::vector<MenuID> TopIds(const VKzMenuBar& bar) {
    std::vector<MenuID> ids;
    for (int16_t n = 1; MenuRef m = bar.GetTopMenu(n); ++n)
        ids.push_back(GetMenuID(m));
    return ids;
}

// A null menu makes the Menu Manager search from the system's root menu. So this reads the state
// of the command itself, which can differ from the flag that `IsQuitEnabled` answers for a bar not
// installed.
bool QuitCommandEnabled() {
    return IsMenuCommandEnabled(nullptr, kHICommandQuit) != 0;
}

bool PreferencesCommandEnabled() {
    return IsMenuCommandEnabled(nullptr, kHICommandPreferences) != 0;
}

// Owns the menus that a test makes through `Menu`. They have to outlast the bars that refer to
// them, and `TearDown` runs after the test body, when bars on the test's stack are already gone.
class MenuBarTest : public kztest::ShellTest {
protected:
    void TearDown() override {
        for (MenuRef m : fMenus)
            DisposeMenu(m);
        // A global that outlives the test, so it goes back to -1, the value with which the
        // Preferences cases expect the command to stay off.
        gStructureResFile = -1;
        ShellTest::TearDown();
    }
    // Makes the menu and notes it for disposal in one step, so a test must not dispose of the
    // result itself. The order of creation is kept: `fMenus[0]` is the first menu the test made.
    MenuRef Menu(MenuID id, const char* title, int n = 0) {
        fMenus.push_back(MakeMenu(id, title, n));
        return fMenus.back();
    }
    std::vector<MenuRef> fMenus;
};

TEST_F(MenuBarTest, TheThreeModes) {
    // Goes into the system's root before the bars are made, so that the copying mode has something
    // to copy. A position id of 0 puts a menu after those already there.
    InsertMenu(Menu(kFileMenuId, "File"), 0);
    auto* copy = new VKzMenuBar(VKzMenuBar::kCopyOfRoot);
    auto* same = new VKzMenuBar(VKzMenuBar::kCurrentRoot);
    auto* empty = new VKzMenuBar(VKzMenuBar::kNewEmpty);
    // 7 is none of the three modes, and the bar is left with a null root menu. The calls further
    // down show that such a bar can still be asked and changed without effect.
    auto* unset = new VKzMenuBar(7);
    // `AcquireRootMenu` hands out a reference of its own, which the `ReleaseMenu` at the end gives
    // back.
    MenuRef root = AcquireRootMenu();
    EXPECT_NE(copy->GetRootMenu(), root);
    EXPECT_EQ(same->GetRootMenu(), root);
    EXPECT_EQ(CountMenuItems(empty->GetRootMenu()), 0);
    EXPECT_EQ(GetMenuID(empty->GetRootMenu()), 0);
    EXPECT_EQ(unset->GetRootMenu(), nullptr);
    EXPECT_TRUE(same->IsInstalled());
    EXPECT_FALSE(copy->IsInstalled());
    // Changing the system's root afterwards leaves the copy as it was.
    InsertMenu(Menu(kEditMenuId, "Edit"), 0);
    EXPECT_EQ(TopIds(*copy), (std::vector<MenuID>{kFileMenuId}));
    EXPECT_EQ(TopIds(*same), (std::vector<MenuID>{kFileMenuId, kEditMenuId}));
    // A bar without menu does nothing.
    unset->InsertMenu(fMenus[0], 0);
    unset->DisableAllMenusExcept(0);
    unset->EnableAllMenus();
    EXPECT_EQ(unset->GetMenuById(kFileMenuId), nullptr);
    EXPECT_EQ(unset->GetTopMenu(1), nullptr);
    ReleaseMenu(root);
    // The bars are counted references, so each is let go with `Release` and not with `delete`.
    for (VKzMenuBar* b : {copy, same, empty, unset})
        b->Release();
}

TEST_F(MenuBarTest, QuitOffOnABarNotInstalledTakesEffectWhenInstalled) {
    auto* bar = new VKzMenuBar;
    EXPECT_TRUE(bar->IsQuitEnabled());
    // The setter answers the state before the change: true here, and false further down, when Quit
    // is switched on again.
    EXPECT_TRUE(bar->SetQuitEnabled(false));
    EXPECT_FALSE(bar->IsQuitEnabled());
    EXPECT_TRUE(QuitCommandEnabled()); // only the flag changed
    // Installing carries the bar's flag over to the command. Until then the command kept its state
    // although the flag was off.
    bar->Install();
    EXPECT_TRUE(bar->IsInstalled());
    EXPECT_EQ(GetInstalledMenuBar(), bar);
    EXPECT_FALSE(QuitCommandEnabled());
    EXPECT_FALSE(bar->IsQuitEnabled());
    // On the installed bar the command itself changes, and gets its key back.
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandQuit, 1, &menu, &item), noErr);
    // Takes the key away first, so that finding `kQuitKey` afterwards proves that enabling the
    // command put it back.
    SetItemCmd(menu, item, 0);
    EXPECT_FALSE(bar->SetQuitEnabled(true));
    EXPECT_TRUE(QuitCommandEnabled());
    CharParameter key = 0;
    GetItemCmd(menu, item, &key);
    EXPECT_EQ(key, kQuitKey);
    // Another bar installed: the first one answers its flag again.
    auto* other = new VKzMenuBar;
    other->Install();
    EXPECT_FALSE(bar->IsInstalled());
    // The flag was last seen false, set while the bar was not installed. That it is true now shows
    // that switching Quit on while installed reached the bar's own state as well as the command.
    EXPECT_TRUE(bar->IsQuitEnabled());
    bar->Release();
    other->Release();
    ResetInstalledMenuBar();
}

TEST_F(MenuBarTest, PreferencesOnlyWhileADatabasesResourceFileIsOpen) {
    struct Case {
        int16_t resFile;
        bool flag;
        bool enabled;
    };
    // The command ends up enabled in one combination only: a resource file other than -1 together
    // with a set flag. With {-1, true} the flag alone is not enough, and with {3, false} the open
    // file alone is not.
    const Case cases[] = {
        {-1, true, false}, {3, true, true}, {3, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resFile << " " << c.flag);
        gStructureResFile = c.resFile;
        auto* bar = new VKzMenuBar;
        bar->SetPreferencesEnabled(c.flag);
        bar->Install();
        EXPECT_EQ(PreferencesCommandEnabled(), c.enabled);
        // Once the bar is installed the getter answers the command's state and not the flag: for
        // {-1, true} it gives false although the flag was set to true.
        EXPECT_EQ(bar->IsPreferencesEnabled(), c.enabled);
        bar->Release();
        ResetInstalledMenuBar();
    }
    // Enabling on the installed bar gives the command its key.
    auto* bar = new VKzMenuBar;
    // `gStructureResFile` is still -1 from the last case, so Preferences is off after installing.
    // Enabling it directly on the installed bar works all the same: the file counts when a bar is
    // installed, not in this call.
    bar->Install();
    EXPECT_FALSE(bar->SetPreferencesEnabled(true));
    EXPECT_TRUE(PreferencesCommandEnabled());
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandPreferences, 1, &menu, &item), noErr);
    CharParameter key = 0;
    GetItemCmd(menu, item, &key);
    EXPECT_EQ(key, kPreferencesKey);
    bar->Release();
    ResetInstalledMenuBar();
}

TEST_F(MenuBarTest, InsertingMenusAndFindingThemTwoLevelsDeep) {
    VKzMenuBar bar;
    MenuRef file = Menu(kFileMenuId, "File", 2);
    MenuRef edit = Menu(kEditMenuId, "Edit", 3);
    MenuRef tools = Menu(kMaintenanceMenuId, "Tools", 1);
    // The second argument is the id of the menu to insert before, with 0 for the end. File and
    // Tools are appended, then Edit goes in before Tools, which gives File, Edit, Tools.
    bar.InsertMenu(file, 0);
    bar.InsertMenu(tools, 0);
    bar.InsertMenu(edit, kMaintenanceMenuId);
    bar.InsertMenu(Menu(77, "Lost"), 9999); // no menu has that id: nothing
    EXPECT_EQ(TopIds(bar), (std::vector<MenuID>{kFileMenuId, kEditMenuId, kMaintenanceMenuId}));
    Str255 title;
    // The top menus are the items of the root menu, so item 2 carries the title of the second
    // menu. It is a Pascal string, with the length in byte 0 and the text from byte 1.
    GetMenuItemText(bar.GetRootMenu(), 2, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Edit");
    // File item 2 → 8100, whose item 1 → 8200; an 8200 also under Edit item 3, found first
    // because the search runs from the last item.
    MenuRef level1 = Menu(8100, "Sub", 1);
    MenuRef level2 = Menu(8200, "Deep", 1);
    MenuRef other2 = Menu(8200, "Other deep");
    ASSERT_EQ(SetMenuItemHierarchicalMenu(file, 2, level1), noErr);
    ASSERT_EQ(SetMenuItemHierarchicalMenu(level1, 1, level2), noErr);
    // At this point 8200 can be reached in one way only, through File item 2 and then item 1 of
    // 8100. That makes it two levels below the top menu.
    EXPECT_EQ(bar.GetMenuById(8200), level2);
    EXPECT_EQ(bar.GetMenuById(8100), level1);
    ASSERT_EQ(SetMenuItemHierarchicalMenu(edit, 3, other2), noErr);
    EXPECT_EQ(bar.GetMenuById(8200), other2);
    EXPECT_EQ(bar.GetMenuById(kEditMenuId), edit);
    EXPECT_EQ(bar.GetMenuById(4242), nullptr);
    // A menu that lists itself ends the search.
    ASSERT_EQ(SetMenuItemHierarchicalMenu(level2, 1, level2), noErr);
    EXPECT_EQ(bar.GetMenuById(4242), nullptr);
    // Takes the loop out again before the menus are disposed of in `TearDown`.
    ASSERT_EQ(SetMenuItemHierarchicalMenu(level2, 1, nullptr), noErr);
    // Positions run from 1 to the number of top menus, three here. 0 and 4 lie just outside and
    // give null.
    EXPECT_EQ(bar.GetTopMenu(0), nullptr);
    EXPECT_EQ(bar.GetTopMenu(4), nullptr);
    // A menu put in the bar's submenu list belongs to that bar, not to the system's root.
    MenuRef pop = Menu(300, "Pop");
    // The root is taken before and after the insertion, because comparing the two shows whether
    // inserting a submenu exchanged the system's root. Both references have to be released.
    MenuRef before = AcquireRootMenu();
    bar.InsertMenu(pop, hierMenu);
    MenuRef after = AcquireRootMenu();
    EXPECT_EQ(after, before);
    // `GetMenuHandle` looks in the bar the system is using. Menu 300 is therefore unknown there
    // until this bar is installed, and found right after.
    EXPECT_EQ(GetMenuHandle(300), nullptr);
    bar.Install();
    EXPECT_EQ(GetMenuHandle(300), pop);
    EXPECT_EQ(GetMenuHandle(kEditMenuId), edit);
    ReleaseMenu(before);
    ReleaseMenu(after);
    // The bar lives on the stack, so it stops being the installed bar before its scope ends.
    ResetInstalledMenuBar();
}

TEST_F(MenuBarTest, DisableMenusSavingThenRestoreGivesBackExactlyWhatItTook) {
    VKzMenuBar bar;
    MenuRef apple = Menu(kAppleMenuId, "\x14", 2);
    MenuRef file = Menu(kFileMenuId, "File", 2);
    MenuRef edit = Menu(kEditMenuId, "Edit", 2);
    MenuRef keptA = Menu(kKeptEnabledMenuA, "A", 1);
    MenuRef keptB = Menu(kKeptEnabledMenuB, "B", 1);
    MenuRef off = Menu(kMaintenanceMenuId, "Off", 1);
    for (MenuRef m : {apple, file, edit, keptA, keptB, off})
        bar.InsertMenu(m, 0);
    // Item 0 stands for the menu as a whole. A menu that is already off must not be put in the
    // list, or restoring would switch on something this call never switched off.
    DisableMenuItem(off, 0);   // already disabled: stays so
    DisableMenuItem(keptB, 0); // left as it is
    Handle list = NewHandle(0);
    ASSERT_NE(list, nullptr);
    bar.DisableMenusSaving(list);
    EXPECT_TRUE(IsMenuItemEnabled(apple, 0));
    // The Apple menu is treated apart: its item 1 is disabled while the title and item 2 stay
    // usable. Its pair therefore names item 1, where File and Edit are listed with item 0.
    EXPECT_FALSE(IsMenuItemEnabled(apple, 1));
    EXPECT_TRUE(IsMenuItemEnabled(apple, 2));
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
    EXPECT_TRUE(IsMenuItemEnabled(keptA, 0));
    EXPECT_FALSE(IsMenuItemEnabled(keptB, 0));
    // Three pairs: the menu's 32-bit reference, then its item.
    ASSERT_EQ(GetHandleSize(list), 3 * kMenuPairSize);
    // Three pairs of two 32-bit words. They follow the order of the bar, so Apple is at words 0
    // and 1, File at 2 and 3, Edit at 4 and 5.
    uint32_t pairs[6];
    std::memcpy(pairs, *list, sizeof pairs);
    EXPECT_EQ(pairs[0], KzToRef32(apple));
    EXPECT_EQ(pairs[1], 1u);
    EXPECT_EQ(pairs[2], KzToRef32(file));
    EXPECT_EQ(pairs[3], 0u);
    EXPECT_EQ(pairs[4], KzToRef32(edit));
    // A forged reference and a cut pair at the end are passed by.
    SetHandleSize(list, 4 * kMenuPairSize + 3);
    const uint32_t forged[2] = {0x00123450, 0};
    std::memcpy(*list + 3 * kMenuPairSize, forged, sizeof forged);
    // Switches on just what the pairs name. `off` and `keptB` were disabled before the list was
    // made, are not in it, and so stay disabled.
    VKzMenuBar::RestoreMenus(list);
    EXPECT_TRUE(IsMenuItemEnabled(apple, 1));
    EXPECT_TRUE(IsMenuItemEnabled(file, 0));
    EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
    EXPECT_FALSE(IsMenuItemEnabled(off, 0));
    EXPECT_TRUE(IsMenuItemEnabled(keptA, 0));
    EXPECT_FALSE(IsMenuItemEnabled(keptB, 0));
    VKzMenuBar::RestoreMenus(nullptr);
    DisposeHandle(list);

    // A list that cannot grow keeps its pairs; the menus are disabled all the same.
    Handle small = NewHandle(kMenuPairSize);
    ASSERT_NE(small, nullptr);
    std::memset(*small, 0x5A, kMenuPairSize);
    // With the budget set to what is already in use, nothing is left for the list to grow into.
    // The three menus were enabled again by the restore above, so the checks below see this call's
    // own work.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    HLock(small); // no move to a bigger block either
    bar.DisableMenusSaving(small);
    HUnlock(small);
    kzplat::SetMemoryBudget(0);
    // The 0x5A filling is a pattern that any write into the block would disturb, so equality shows
    // that neither the size nor the contents changed.
    EXPECT_EQ(kztest::HandleBytes(small), Bytes(kMenuPairSize, 0x5A));
    EXPECT_FALSE(IsMenuItemEnabled(apple, 1));
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
    DisposeHandle(small);
    bar.DisableMenusSaving(nullptr); // no list
    // Unlike restoring from a list, this makes no difference between what was taken and what was
    // off before: `off` and `keptB` come on too.
    bar.EnableAllMenus();
    EXPECT_TRUE(IsMenuItemEnabled(apple, 1));
    EXPECT_TRUE(IsMenuItemEnabled(off, 0));
    EXPECT_TRUE(IsMenuItemEnabled(keptB, 0));
    // The exception is given by menu id. Apple again loses its item 1 and keeps its title enabled.
    bar.DisableAllMenusExcept(kEditMenuId);
    EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    EXPECT_FALSE(IsMenuItemEnabled(apple, 1));
    EXPECT_TRUE(IsMenuItemEnabled(apple, 0));
    // With no list there is no pair to name File, yet it is enabled again: a null list does not
    // mean that nothing is to be done.
    bar.EnableMenusFromList(nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(file, 0));
}

TEST_F(MenuBarTest, OnlyTheInstalledBarIsRedrawn) {
    VKzMenuBar bar;
    const size_t draws = kzplat::MenuBarDrawCount();
    bar.EnableAllMenus();
    bar.DisableAllMenusExcept(0);
    EXPECT_EQ(kzplat::MenuBarDrawCount(), draws);
    bar.Install();
    // Counted afresh after installing, since installing may draw as well. The next check is then
    // about `EnableAllMenus` alone, which has to draw exactly once.
    const size_t installed = kzplat::MenuBarDrawCount();
    bar.EnableAllMenus();
    EXPECT_EQ(kzplat::MenuBarDrawCount(), installed + 1);
    ResetInstalledMenuBar();
}

// The application's bar (list entry 1) with an Edit menu of `items` items.
class ActionFlagsTest : public MenuBarTest {
protected:
    void Build(int items) {
        auto* bar = new VKzMenuBar;
        fEdit = Menu(kEditMenuId, "Edit", items);
        bar->InsertMenu(fEdit, 0);
        // The list entry keeps the bar in use after this function has given up its own reference.
        // The tests go on to reach it through entry 1.
        SetMenuBarListEntry(1, bar);
        bar->Release();
    }
    MenuRef fEdit = nullptr;
};

TEST_F(ActionFlagsTest, FlagsSetAndReadTheFixedItems) {
    Build(10);
    struct Case {
        int8_t flag;
        bool before;
        bool after;
    };
    // -1 leaves an item as it is, 1 enables it, and the other values tried, 0 and 2, disable it.
    // So 2 does not count as true: {2, true} ends disabled.
    const Case cases[] = {{-1, true, true}, {-1, false, false}, {1, false, true},
                          {1, true, true},  {0, true, false},   {2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flag) << " " << c.before);
        int8_t flags[kStandardActionCount];
        // Filling with -1 first means that only actions 23 and 18, set next, can change an item.
        std::memset(flags, -1, sizeof flags);
        flags[23] = c.flag;
        flags[18] = c.flag;
        for (MenuItemIndex i : {MenuItemIndex(10), MenuItemIndex(4)}) {
            if (c.before)
                EnableMenuItem(fEdit, i);
            else
                DisableMenuItem(fEdit, i);
        }
        SetStandardActionFlags(flags);
        EXPECT_EQ(IsMenuItemEnabled(fEdit, 10), c.after); // action 23 is Edit item 10
        EXPECT_EQ(IsMenuItemEnabled(fEdit, 4), c.after);  // action 18 is cut
        // Item 9 belongs to none of the actions, so it has to stay enabled in the cases that
        // disable its neighbour, item 10.
        EXPECT_TRUE(IsMenuItemEnabled(fEdit, 9));
        int8_t wanted[kStandardActionCount] = {};
        wanted[23] = 1;
        wanted[1] = 1; // no fixed item
        // Action 22 is not asked for, so its answer keeps the -1 put there beforehand. A 0 would
        // mean that the item had been looked up and found disabled.
        wanted[22] = 0;
        int8_t answer[kStandardActionCount];
        std::memset(answer, -1, sizeof answer);
        answer[5] = 7; // not asked for: untouched
        wanted[5] = 1;
        GetStandardActionFlags(wanted, answer);
        EXPECT_EQ(answer[23], c.after ? 1 : 0);
        EXPECT_EQ(answer[1], 0);
        EXPECT_EQ(answer[22], -1);
        EXPECT_EQ(answer[5], 7);
    }
    // The item numbers are not consecutive: items 2, 3 and 9 have no action, so an item cannot be
    // worked out from its action by subtracting a constant.
    const std::vector<std::pair<int, MenuItemIndex>> table = {{17, 1}, {18, 4}, {19, 5}, {20, 6},
                                                              {21, 7}, {22, 8}, {23, 10}};
    for (const auto& [action, item] : table) {
        MenuID menu = 0;
        MenuItemIndex got = 0;
        ASSERT_TRUE(GetStandardActionItem(action, &menu, &got));
        EXPECT_EQ(menu, kEditMenuId);
        EXPECT_EQ(got, item);
    }
    MenuID menu = 0;
    MenuItemIndex got = 0;
    // Quit has no fixed place in a menu, because it is found by its command. 16 lies just below
    // the first action that has an item.
    EXPECT_FALSE(GetStandardActionItem(kActionQuit, &menu, &got));
    EXPECT_FALSE(GetStandardActionItem(16, &menu, &got));
}

TEST_F(ActionFlagsTest, AnItemPastItsMenusEndIsAbsent) {
    // Nine items leave item 10, which action 23 needs, just past the end, while item 8 for action
    // 22 is there. The answers are thus 0 and 1, though both actions were switched on.
    Build(9);
    int8_t flags[kStandardActionCount];
    std::memset(flags, 1, sizeof flags);
    SetStandardActionFlags(flags); // nothing to enable for 23, and no crash
    int8_t wanted[kStandardActionCount];
    std::memset(wanted, 1, sizeof wanted);
    int8_t answer[kStandardActionCount];
    std::memset(answer, -1, sizeof answer);
    GetStandardActionFlags(wanted, answer);
    EXPECT_EQ(answer[23], 0);
    EXPECT_EQ(answer[22], 1);
    SetMenuBarListEntry(1, nullptr); // without the application's bar every item is absent
    std::memset(answer, -1, sizeof answer);
    GetStandardActionFlags(wanted, answer);
    EXPECT_EQ(answer[22], 0);
}

TEST_F(ActionFlagsTest, ItemsNameTheirActionsAndTheItemWalkStartsWithNoMenu) {
    Build(10);
    struct Case {
        MenuID menu;
        MenuItemIndex item;
        MenuCommand command;
        int action;
    };
    // Edit items are recognised by menu and position, and carry command 0. Quit and Preferences
    // are recognised by their command wherever they are, even with menu id 0 in the last row.
    const Case cases[] = {{kEditMenuId, 1, 0, 17},
                          {kEditMenuId, 4, 0, 18},
                          {kEditMenuId, 10, 0, 23},
                          {kEditMenuId, 2, 0, 0},
                          {kFileMenuId, 4, 0, 0},
                          {kFileMenuId, 9, kHICommandQuit, kActionQuit},
                          {0, 3, kHICommandPreferences, kActionPreferences}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " " << c.item);
        EXPECT_EQ(StandardActionOfItem(c.menu, c.item, c.command), c.action);
    }
    // Nothing gives the walk a menu: a bar full of items yields none.
    VKzMenuItemIterator walk(GetMenuBarListEntry(1));
    EXPECT_FALSE(walk.Next());
    EXPECT_EQ(walk.GetMenu(), nullptr);
    EXPECT_EQ(walk.GetItem(), 0);
    EXPECT_EQ(walk.GetStandardAction(), 0);
}

// Two processes, the first the default one; each has a bar of its own with an Edit menu.
class ProcessMenusTest : public MenuBarTest {
protected:
    // Gives both processes an Edit menu with the same id but a menu of its own, so a lookup by id
    // is right only if it goes through the bar of the running process.
    void SetUp() override {
        MenuBarTest::SetUp();
        fFront = StartProcess('f');
        fBack = StartProcess('b');
        for (int16_t slot : {fFront, fBack}) {
            auto* bar = new VKzMenuBar;
            bar->InsertMenu(Menu(kEditMenuId, slot == fFront ? "Front" : "Back", 10), 0);
            SetProcessMenuBar(slot, bar);
            bar->Release();
        }
        // The default process is the one that owns the bar on screen. Its bar is installed here by
        // hand, so that the two agree before the first pass.
        EventGlobals().defaultProcess = fFront;
        GetProcessMenuBar(fFront)->Install();
    }
    void TearDown() override {
        // The scripts return false on their next turn, and the processes are ended before the bars
        // go. Their functions hold `this`, so none may run once the fixture is gone.
        fStop = true;
        kztest::EndAllScriptedProcesses();
        ResetInstalledMenuBar();
        MenuBarTest::TearDown();
    }
    // Answers the slot and not the process number that starting gives, because the menu bar
    // functions go by slot. On each turn the script notes which bar it sees, runs any waiting job
    // meant for it, and yields.
    int16_t StartProcess(char c) {
        const int16_t n = kztest::StartScriptedProcess(std::string(1, c), [this, c] {
            const int16_t running = GetCurrentProcessSlot();
            fSeen.push_back({c, GetProcessMenuBar(running)});
            if (fTurn && fTurnOf == c) {
                // The job is copied out and the member cleared before it runs. It therefore runs
                // once, the copy keeps its captures alive meanwhile, and the empty member tells
                // `InTurnOf` that the job was picked up.
                auto turn = fTurn;
                fTurn = nullptr;
                turn();
            }
            YieldNow();
            return !fStop;
        });
        return GetLiveProcessRecord(n)->fiberSlot;
    }
    // Runs f in the turn of process c.
    void InTurnOf(char c, std::function<void()> f) {
        fTurnOf = c;
        fTurn = std::move(f);
        kztest::RunPassesUntil([this] { return !fTurn; }, 50);
        ASSERT_FALSE(fTurn);
    }
    int16_t fFront = 0, fBack = 0;
    bool fStop = false;
    char fTurnOf = 0;
    std::function<void()> fTurn;
    // One entry for each turn: the letter of the process and the bar its slot had at that moment.
    std::vector<std::pair<char, VKzMenuBar*>> fSeen;
};

TEST_F(ProcessMenusTest, AProcessNotOwningTheBarChangesNothingOnScreen) {
    MenuRef shown = GetMenuHandle(kEditMenuId);
    ASSERT_EQ(shown, GetProcessMenuBar(fFront)->GetMenuById(kEditMenuId));
    InTurnOf('b', [&] {
        EXPECT_FALSE(RunningProcessOwnsMenuBar());
        const size_t draws = kzplat::MenuBarDrawCount();
        HiliteProcessMenu(kEditMenuId);
        RefreshMenuBar();
        // 0 means that no menu is highlighted. The request came from a process that does not own
        // the bar, so neither it nor the redraw may show.
        EXPECT_EQ(kzplat::HilitedMenuID(), 0);
        EXPECT_EQ(kzplat::MenuBarDrawCount(), draws);
        EXPECT_EQ(GetProcessMenuHandle(kEditMenuId),
                  GetProcessMenuBar(fBack)->GetMenuById(kEditMenuId));
        EXPECT_NE(GetProcessMenuHandle(kEditMenuId), shown);
        // The setter again answers the old state, true. Only the back bar's own flag goes off, as
        // checked after the turn, and the command on screen stays enabled.
        EXPECT_TRUE(SetProcessQuitEnabled(false));
        EXPECT_TRUE(QuitCommandEnabled());
    });
    EXPECT_FALSE(GetProcessMenuBar(fBack)->IsQuitEnabled());
    InTurnOf('f', [&] {
        EXPECT_TRUE(RunningProcessOwnsMenuBar());
        const size_t draws = kzplat::MenuBarDrawCount();
        HiliteProcessMenu(kEditMenuId);
        RefreshMenuBar();
        EXPECT_EQ(kzplat::HilitedMenuID(), kEditMenuId);
        // The same two calls, now from the owner, highlight the menu and add one draw between
        // them.
        EXPECT_EQ(kzplat::MenuBarDrawCount(), draws + 1);
        EXPECT_EQ(GetProcessMenuHandle(kEditMenuId), shown);
        EXPECT_TRUE(SetProcessQuitEnabled(false));
        EXPECT_FALSE(QuitCommandEnabled());
    });
}

TEST_F(ProcessMenusTest, BarsFollowTheirSlotsAcrossSwitches) {
    VKzMenuBar* front = GetProcessMenuBar(fFront);
    VKzMenuBar* back = GetProcessMenuBar(fBack);
    fSeen.clear();
    // Six entries cover several turns, so each bar is seen again after the other process has run.
    // The list is cleared first, to leave out turns taken earlier.
    kztest::RunPassesUntil([this] { return fSeen.size() >= 6; }, 50);
    ASSERT_GE(fSeen.size(), 6u);
    for (const auto& [c, bar] : fSeen)
        EXPECT_EQ(bar, c == 'f' ? front : back) << c;
    EXPECT_EQ(GetInstalledMenuBar(), front);
    // The back process, given a new bar in its turn, keeps it to itself.
    auto* mine = new VKzMenuBar;
    InTurnOf('b', [&] { SetCurrentProcessMenuBar(mine); });
    EXPECT_EQ(GetProcessMenuBar(fBack), mine);
    EXPECT_EQ(GetInstalledMenuBar(), front);
    // Made the default process, its bar is the one shown.
    EventGlobals().defaultProcess = fBack;
    // Sets the same bar a second time. The first time the back process did not own the screen and
    // the bar stayed in its slot; now that it does, the call also installs it.
    InTurnOf('b', [&] { SetCurrentProcessMenuBar(mine); });
    EXPECT_EQ(GetInstalledMenuBar(), mine);
    EXPECT_TRUE(mine->IsInstalled());
    fSeen.clear();
    kztest::RunPassesUntil([this] { return fSeen.size() >= 4; }, 50);
    for (const auto& [c, bar] : fSeen)
        EXPECT_EQ(bar, c == 'f' ? front : mine) << c;
    mine->Release();
}

// The formula font: preferences in a preferences file of a temporary home, 'Styl' 805 in a
// resource file on top of the chain.
class FormulaFontTest : public MenuBarTest {
protected:
    void SetUp() override {
        // The application's resources are on the chain, and serve the name conversions.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        MenuBarTest::SetUp();
        CreateIntlManagerRoot(kLanguageNotSet); // folder names are texts
        // The preferences, the folders and the font are kept between calls, so they are dropped
        // before the folders of this test are put in place.
        ResetPreferenceResources();
        ResetSpecialFolders();
        ResetFormulaTextFont();
        fApp = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fApp, 0);
        std::filesystem::create_directories(fFolder.Path("home/.local/share/Kz/Preferences"));
        kzplat::SetDomainRoot(kUserDomain, fFolder.Path("home").c_str());
        std::filesystem::create_directories(fFolder.Path("local"));
        kzplat::SetDomainRoot(kLocalDomain, fFolder.Path("local").c_str());
    }
    void TearDown() override {
        // `Style` is not called by every test, and `SetUp` can stop early, so a file is closed
        // only if it was opened. The style file was opened last and is closed first.
        if (fStyle > 0) CloseResFile(fStyle);
        ResetPreferenceResources();
        ResetSpecialFolders();
        ResetFormulaTextFont();
        if (fApp > 0) CloseResFile(fApp);
        DisposeIntlManagerRoot();
        MenuBarTest::TearDown();
    }
    // A resource file holding 'Styl' 805 with these bytes, or none.
    void Style(const Bytes* bytes) {
        const std::string path = fFolder.Path("style.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        // Opening a file makes it the current resource file, on top of the chain. `AddResource`
        // then puts the new 'Styl' there, and a lookup finds it before the application's own.
        fStyle = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fStyle, 0);
        if (bytes)
            AddResource(kztest::NewHandleWith(*bytes), kFormulaStyleType, kFormulaStyleId,
                        PStr("").buf);
    }
    std::pair<int16_t, int16_t> Font() {
        // Starting at -1 makes it show when the call leaves one of the two unset.
        int16_t font = -1, size = -1;
        GetFormulaTextFont(&font, &size);
        return {font, size};
    }
    kztest::TempFolder fFolder{"menus"};
    short fApp = -1;
    short fStyle = -1;
};

// A 'Styl' 805 of `records` records, record 3 naming the font at the size.
Bytes StyleBytes(int records, const std::string& name, uint8_t size, int cut = 0) {
    // `cut` takes bytes off the end, to make a resource in which record 3 is not complete.
    Bytes b(kFormulaStyleHeaderSize + records * kFormulaStyleRecordSize - cut, 0);
    // Two whole records lie before record 3. If it does not fit entirely, the bytes are returned
    // as zeros, with neither name nor size written.
    const size_t at = kFormulaStyleHeaderSize + 2 * kFormulaStyleRecordSize;
    if (at + kFormulaStyleRecordSize > b.size()) return b;
    b[at] = static_cast<uint8_t>(name.size());
    // At most 65 bytes are copied, so that the name cannot spread beyond its field.
    std::memcpy(&b[at + 1], name.data(), std::min<size_t>(name.size(), 65));
    b[at + kFormulaStyleSizeOffset] = size;
    return b;
}

TEST_F(FormulaFontTest, ThePreferencesGiveTheFontOnce) {
    ASSERT_EQ(SetPrefShort(kFormulaFontNumberPref, kFormulaFontPrefId, 22), noErr);
    ASSERT_EQ(SetPrefShort(kFormulaFontSizePref, kFormulaFontPrefId, 14), noErr);
    EXPECT_EQ(Font(), std::make_pair(int16_t(22), int16_t(14)));
    // Kept: a later change of the preferences is not read.
    ASSERT_EQ(SetPrefShort(kFormulaFontNumberPref, kFormulaFontPrefId, 4), noErr);
    EXPECT_EQ(Font(), std::make_pair(int16_t(22), int16_t(14)));
    ResetFormulaTextFont();
    ASSERT_EQ(SetPrefPString(kFormulaFontNamePref, kFormulaFontPrefId, PStr("Monaco").buf), noErr);
    EXPECT_EQ(Font(), std::make_pair(int16_t(4), int16_t(14))); // the name wins over 'fnum'
    ResetFormulaTextFont();
    ASSERT_EQ(SetPrefPString(kFormulaFontNamePref, kFormulaFontPrefId, PStr("").buf), noErr);
    ASSERT_EQ(SetPrefShort(kFormulaFontNumberPref, kFormulaFontPrefId, 20), noErr);
    EXPECT_EQ(Font(), std::make_pair(int16_t(20), int16_t(14))); // an empty name is passed by
}

TEST_F(FormulaFontTest, SizeZeroTakesRecordThreeOfTheStyle) {
    // Size 0 in the preferences is what sends the lookup on to the style resource.
    ASSERT_EQ(SetPrefShort(kFormulaFontSizePref, kFormulaFontPrefId, 0), noErr);
    // The application's own resource: record 3.
    EXPECT_EQ(Font(), std::make_pair(int16_t(4), int16_t(10)));
    struct Case {
        const char* what;
        Bytes bytes;
        std::pair<int16_t, int16_t> font;
    };
    // A record 3 that is there gives its own size, even when its name is empty: {0, 10}. If it is
    // missing or one byte short, font 0 at size 11 is the answer.
    const Case cases[] = {
        {"record 3", StyleBytes(3, "Courier", 12), {22, 12}},
        {"more records", StyleBytes(5, "Times", 18), {20, 18}},
        {"an empty name is the theme's small font", StyleBytes(3, "", 10), {0, 10}},
        {"one byte short of record 3 is missing", StyleBytes(3, "Courier", 12, 1), {0, 11}},
        {"two records are missing", StyleBytes(2, "", 0), {0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The font is kept once found, so without this the later cases would get the first one's
        // answer. The file is closed and removed as well, so that each case has a single 'Styl'
        // 805.
        ResetFormulaTextFont();
        if (fStyle > 0) CloseResFile(fStyle);
        std::filesystem::remove(fFolder.Path("style.rsrc"));
        Style(&c.bytes);
        EXPECT_EQ(Font(), c.font);
    }
}

TEST_F(FormulaFontTest, ANameLongerThan65BytesIsCutThere) {
    // The length byte says 255: a name running past the size byte and past the resource's end.
    Bytes b = StyleBytes(3, "", 9);
    const size_t at = kFormulaStyleHeaderSize + 2 * kFormulaStyleRecordSize;
    b[at] = 255;
    // Fills the whole name field, bytes 1 to 65 of the record, so that a byte too many would show
    // in the name read back.
    for (size_t i = 1; i <= 65; ++i)
        b[at + i] = 'a';
    Str255 name;
    int16_t size = 0;
    ASSERT_TRUE(ReadFormulaStyleRecord(b.data(), static_cast<int32_t>(b.size()),
                                       kFormulaStyleRecordOSX, name, &size));
    EXPECT_EQ(name[0], kFormulaStyleMaxNameLength);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), std::string(65, 'a'));
    EXPECT_EQ(size, 9);
    // The data ends exactly with record 3, so the full length is just enough and one byte less
    // makes the record unreadable.
    EXPECT_FALSE(ReadFormulaStyleRecord(b.data(), static_cast<int32_t>(b.size()) - 1,
                                        kFormulaStyleRecordOSX, name, &size));
    // Two records are enough for the classic one. Its bytes are all zero here, so it reads
    // successfully with an empty name.
    EXPECT_TRUE(ReadFormulaStyleRecord(b.data(),
                                       kFormulaStyleHeaderSize + 2 * kFormulaStyleRecordSize,
                                       kFormulaStyleRecordClassic, name, &size));
    EXPECT_EQ(name[0], 0);
    // Through the resource: no read past its end, the unknown name gives font 0.
    ASSERT_EQ(SetPrefShort(kFormulaFontSizePref, kFormulaFontPrefId, 0), noErr);
    Style(&b);
    EXPECT_EQ(Font(), std::make_pair(int16_t(0), int16_t(9)));
}

TEST_F(FormulaFontTest, UseSetsPlainStyleFontAndSizeInThePort) {
    ASSERT_EQ(SetPrefShort(kFormulaFontNumberPref, kFormulaFontPrefId, 4), noErr);
    ASSERT_EQ(SetPrefShort(kFormulaFontSizePref, kFormulaFontPrefId, 9), noErr);
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    GrafPtr old = nullptr;
    GetPort(&old);
    SetPort(port);
    // Starts from bold, so that finding the plain style afterwards is the work of
    // `UseFormulaTextFont` and not the state of a new port.
    TextFace(bold);
    UseFormulaTextFont();
    EXPECT_EQ(GetPortTextFont(port), 4);
    EXPECT_EQ(GetPortTextSize(port), 9);
    EXPECT_EQ(GetPortTextFace(port), normal);
    // The former port is made current again before the test's own is disposed of, so that the
    // current port is never a dead one.
    SetPort(old);
    DisposePort(port);
}

// The shell's standard menu handler takes the about box and every item of the help menu.
TEST(StandardMenuCommands, TheAboutBoxAndTheHelpMenuAreTheShells) {
    const struct {
        MenuID menu;
        MenuItemIndex item;
        bool taken;
    } rows[] = {
        {kAppleMenuId, kAboutItem, true}, {kAppleMenuId, 2, false}, {kHelpMenuId, 1, true},
        {kHelpMenuId, 7, true},           {kFileMenuId, 3, false},  {0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.menu) + "/" + std::to_string(row.item));
        // The menu id goes in the upper 16 bits and the item in the lower, as in a `MenuSelect`
        // result: menu 2 with item 3 would be 0x00020003. The shift binds tighter than the `|`, so
        // no brackets are needed.
        EXPECT_EQ(HandleStandardMenuCommand(int32_t(row.menu) << 16 | row.item), row.taken);
    }
}

} // namespace
