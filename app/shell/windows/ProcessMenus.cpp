/*
 * Sends the running process's menu work either to the system menu bar or to the process's own
 * stored bar, depending on whether that process owns the bar on screen. A small table ties the
 * fixed edit actions to a menu id and item, while Quit and Preferences go through the bar object.
 * The flag routines walk the action numbers and join both ways, looking up fixed items in menu-bar
 * list entry 1 whichever process runs. No state is kept here: each call asks again for the current
 * slot and its bar.
 */
#include "shell/windows/ProcessMenus.h"

#include "shell/processes/ProcessEvents.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/VKzMenuBar.h"

namespace {

struct ActionItem {
    int action;
    MenuID menu;
    MenuItemIndex item;
};

// Items are 1-based positions in the edit menu, so a change to that menu's order must be followed
// here.
constexpr ActionItem kActionItems[] = {
    {17, kEditMenuId, 1}, // undo
    {18, kEditMenuId, 4}, // cut
    {19, kEditMenuId, 5}, // copy
    {20, kEditMenuId, 6}, // paste
    {21, kEditMenuId, 7}, // clear
    {22, kEditMenuId, 8}, // select all
    {23, kEditMenuId, 10},
};

VKzMenuBar* RunningBar() {
    return GetProcessMenuBar(GetCurrentProcessSlot());
}

// The action's item in the application's bar; false when the bar, the menu or the item is
// missing.
bool FindActionItem(int action, MenuRef* menu, MenuItemIndex* item) {
    MenuID id = 0;
    if (!GetStandardActionItem(action, &id, item)) return false;
    VKzMenuBar* bar = GetMenuBarListEntry(1);
    *menu = bar ? bar->GetMenuById(id) : nullptr;
    // A table row may name an item the menu does not have: item 10 in a menu of 8 items answers
    // false. The outputs may already be written then, so they count only after true.
    return *menu && *item >= 1 && *item <= CountMenuItems(*menu);
}

} // namespace

bool GetStandardActionItem(int action, MenuID* menu, MenuItemIndex* item) {
    for (const ActionItem& a : kActionItems) {
        if (a.action != action) continue;
        *menu = a.menu;
        *item = a.item;
        return true;
    }
    return false;
}

int StandardActionOfItem(MenuID menu, MenuItemIndex item, MenuCommand command) {
    // Commands are tested before the table, so an item with the Quit command is Quit wherever it
    // stands.
    if (command == kHICommandQuit) return kActionQuit;
    if (command == kHICommandPreferences) return kActionPreferences;
    for (const ActionItem& a : kActionItems)
        if (a.menu == menu && a.item == item) return a.action;
    return 0;
}

bool RunningProcessOwnsMenuBar() {
    // With default process 3, running slot 2 does not own the bar. With no default process (0),
    // slot 1 does.
    const int16_t running = GetCurrentProcessSlot();
    return running == 0 || running == EventGlobals().defaultProcess ||
           (EventGlobals().defaultProcess == 0 && running == 1);
}

void SetCurrentProcessMenuBar(VKzMenuBar* bar) {
    SetProcessMenuBar(GetCurrentProcessSlot(), bar);
}

void RefreshMenuBar() {
    if (RunningProcessOwnsMenuBar()) DrawMenuBar();
}

void HiliteProcessMenu(MenuID id) {
    if (RunningProcessOwnsMenuBar()) HiliteMenu(id);
}

MenuRef GetProcessMenuHandle(MenuID id) {
    if (RunningProcessOwnsMenuBar()) return GetMenuHandle(id);
    VKzMenuBar* bar = RunningBar();
    return bar ? bar->GetMenuById(id) : nullptr;
}

bool SetProcessQuitEnabled(bool enabled) {
    VKzMenuBar* bar = RunningBar();
    return bar && bar->SetQuitEnabled(enabled);
}

bool SetProcessPreferencesEnabled(bool enabled) {
    VKzMenuBar* bar = RunningBar();
    return bar && bar->SetPreferencesEnabled(enabled);
}

void SetStandardActionFlags(const int8_t flags[kStandardActionCount]) {
    if (!flags) return;
    for (int n = 1; n < kStandardActionCount; ++n) {
        const int8_t flag = flags[n];
        if (flag == kStandardActionUnchanged) continue;
        const bool enable = flag == kStandardActionEnable;
        // Quit and Preferences have no table row, so FindActionItem would fail for them and they
        // must branch off first.
        if (n == kActionQuit) {
            SetProcessQuitEnabled(enable);
        } else if (n == kActionPreferences) {
            SetProcessPreferencesEnabled(enable);
        } else {
            MenuRef menu = nullptr;
            MenuItemIndex item = 0;
            if (!FindActionItem(n, &menu, &item)) continue;
            if (enable)
                EnableMenuItem(menu, item);
            else
                DisableMenuItem(menu, item);
        }
    }
}

void GetStandardActionFlags(const int8_t wanted[kStandardActionCount],
                            int8_t flags[kStandardActionCount]) {
    if (!wanted || !flags) return;
    for (int n = 1; n < kStandardActionCount; ++n) {
        // An answer replaces the -1 mark, so the caller must set the mark again before asking a
        // second time.
        if (wanted[n] == 0 || flags[n] != kStandardActionAsked) continue;
        bool enabled = false;
        if (n == kActionQuit || n == kActionPreferences) {
            VKzMenuBar* bar = RunningBar();
            enabled =
                bar && (n == kActionQuit ? bar->IsQuitEnabled() : bar->IsPreferencesEnabled());
        } else {
            MenuRef menu = nullptr;
            MenuItemIndex item = 0;
            enabled = FindActionItem(n, &menu, &item) && IsMenuItemEnabled(menu, item);
        }
        flags[n] = enabled ? 1 : 0;
    }
}

bool HandleStandardMenuCommand(int32_t choice) {
    // Menu ids are signed 16-bit values: 0xBF960003 splits into menu -16490, the help menu, and
    // item 3.
    const MenuID menu = MenuID(choice >> 16);
    const MenuItemIndex item = MenuItemIndex(choice & 0xFFFF);
    return (menu == kAppleMenuId && item == kAboutItem) || menu == kHelpMenuId;
}
