/*
 * Wraps a root menu in a counted bar object, and keeps a numbered list of bars and the installed
 * bar, each holding a reference. Installing a bar makes its menu the system's root and applies the
 * stored Quit and Preferences switches. From then on the system's commands answer for their state;
 * for a bar that is not installed the fields do. The titles of a bar are the submenus of its
 * root's items, so searching, inserting and switching all work through those items.
 */
#include "shell/windows/VKzMenuBar.h"

#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <set>
#include <vector>

#include "dbfiles/PseudoResources.h"

namespace {

const unsigned char kEmptyTitle[1] = {0};
// The live menu bars and the one installed.
struct MenuBarState {
    // A bar in two entries that is also installed carries three references from here.
    VKzMenuBar* menuBarList[kMenuBarListSize] = {};
    VKzMenuBar* installedMenuBar = nullptr;
};
MenuBarState gMenuBars;

// The menu this bar's root names in item n, null when the item has none.
MenuRef TopMenu(MenuRef root, MenuItemIndex n) {
    MenuRef menu = nullptr;
    if (GetMenuItemHierarchicalMenu(root, n, &menu) != noErr) return nullptr;
    return menu;
}

// The Apple menu has only its first item switched, the others the whole menu.
MenuItemIndex SwitchedItem(MenuRef menu) {
    // Item 0 stands for the whole menu in the enable and disable calls.
    return GetMenuID(menu) == kAppleMenuId ? 1 : 0;
}

// The application menu's command, as the command calls find it.
void SwitchCommand(MenuCommand command, bool enabled, CharParameter key) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // A null menu starts the search at the system's root, so the setters call this only for an
    // installed bar.
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr) return;
    if (enabled) {
        SetItemCmd(menu, item, key);
        EnableMenuItem(menu, item);
    } else {
        DisableMenuItem(menu, item);
    }
}

bool HasApplicationMenu() {
    return GetIndMenuItemWithCommandID(nullptr, kHICommandQuit, 1, nullptr, nullptr) == noErr;
}

} // namespace

VKzMenuBar::VKzMenuBar(int32_t mode) {
    switch (mode) {
    case kNewEmpty:
        fMenu = NewMenu(0, kEmptyTitle);
        break;
    case kCopyOfRoot: {
        MenuRef root = AcquireRootMenu();
        // After a failed copy fMenu is null, which the methods that use it test for.
        if (DuplicateMenu(root, &fMenu) != noErr) fMenu = nullptr;
        ReleaseMenu(root);
        break;
    }
    case kCurrentRoot:
        // The acquired reference is kept here and given back by the destructor.
        fMenu = AcquireRootMenu();
        break;
    default:
        break;
    }
}

VKzMenuBar::~VKzMenuBar() {
    if (fMenu) ReleaseMenu(fMenu);
}

void VKzMenuBar::Release() {
    if (--fRefCount <= 0) delete this;
}

bool VKzMenuBar::IsInstalled() const {
    if (!fMenu) return false;
    // The system is asked, not installedMenuBar, so a root changed by other code is noticed.
    // Acquiring adds a reference that must be released again.
    MenuRef root = AcquireRootMenu();
    const bool installed = root == fMenu;
    ReleaseMenu(root);
    return installed;
}

void VKzMenuBar::Install() {
    if (fMenu) SetRootMenu(fMenu);
    if (gMenuBars.installedMenuBar != this) {
        // The new bar is retained and stored before the old one is released, since that release
        // may delete the old bar.
        Retain();
        VKzMenuBar* old = gMenuBars.installedMenuBar;
        gMenuBars.installedMenuBar = this;
        if (old) old->Release();
    }
    if (!HasApplicationMenu()) return;
    // With fPreferencesEnabled 1 and gStructureResFile -1 the command is disabled, but the field
    // keeps its 1.
    const bool preferences = fPreferencesEnabled != 0 && gStructureResFile >= 0;
    if (preferences)
        EnableMenuCommand(nullptr, kHICommandPreferences);
    else
        DisableMenuCommand(nullptr, kHICommandPreferences);
    if (fQuitEnabled)
        EnableMenuCommand(nullptr, kHICommandQuit);
    else
        DisableMenuCommand(nullptr, kHICommandQuit);
}

bool VKzMenuBar::IsQuitEnabled() const {
    return IsInstalled() ? IsMenuCommandEnabled(nullptr, kHICommandQuit) != 0 : fQuitEnabled != 0;
}

bool VKzMenuBar::IsPreferencesEnabled() const {
    return IsInstalled() ? IsMenuCommandEnabled(nullptr, kHICommandPreferences) != 0
                         : fPreferencesEnabled != 0;
}

bool VKzMenuBar::SetQuitEnabled(bool enabled) {
    // Read before the field changes, because a bar that is not installed answers from that field.
    const bool was = IsQuitEnabled();
    fQuitEnabled = enabled ? 1 : 0;
    if (IsInstalled()) SwitchCommand(kHICommandQuit, enabled, kQuitKey);
    return was;
}

bool VKzMenuBar::SetPreferencesEnabled(bool enabled) {
    const bool was = IsPreferencesEnabled();
    fPreferencesEnabled = enabled ? 1 : 0;
    if (IsInstalled()) SwitchCommand(kHICommandPreferences, enabled, kPreferencesKey);
    return was;
}

void VKzMenuBar::InsertMenu(MenuRef menu, MenuID beforeId) {
    if (!fMenu || !IsValidMenu(menu)) return;
    if (beforeId == hierMenu) {
        // The system call inserts into the current root, so this bar's root is swapped in for it.
        // The reference held on the previous root keeps it alive until it is put back.
        MenuRef previous = AcquireRootMenu();
        if (previous != fMenu) SetRootMenu(fMenu);
        ::InsertMenu(menu, hierMenu);
        if (previous != fMenu) SetRootMenu(previous);
        ReleaseMenu(previous);
        return;
    }
    const uint16_t count = CountMenuItems(fMenu);
    MenuItemIndex after = count;
    if (beforeId != 0) {
        after = 0;
        // Counting down, the last title with the id is the one found.
        for (MenuItemIndex i = count; i >= 1; --i) {
            MenuRef top = TopMenu(fMenu, i);
            if (top && GetMenuID(top) == beforeId) {
                after = i;
                break;
            }
        }
        // Items start at 1, so 0 means the id was not found, and nothing is inserted.
        if (after == 0) return;
        // Found at item 3, after becomes 2; the new item is then item 3, and the menu is attached
        // at after + 1.
        --after; // the new item takes the found item's place
    }
    Str255 title;
    GetMenuTitle(menu, title);
    if (InsertMenuItemText(fMenu, title, after) != noErr) return;
    SetMenuItemHierarchicalMenu(fMenu, static_cast<MenuItemIndex>(after + 1), menu);
}

MenuRef VKzMenuBar::GetMenuById(MenuID id) const {
    if (!fMenu) return nullptr;
    // Kept off the call stack and each menu visited once: a menu may list itself.
    std::set<MenuRef> seen{fMenu};
    struct Frame {
        MenuRef menu;
        MenuItemIndex next; // counts down; 0 when every item was looked at
    };
    std::vector<Frame> stack{{fMenu, CountMenuItems(fMenu)}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == 0) {
            stack.pop_back();
            continue;
        }
        // The count is lowered before the push below, which may move the stack's storage and leave
        // f dangling. Items are taken last to first and each submenu is searched before the next
        // item, so among equal ids the one under the last title wins.
        MenuRef sub = TopMenu(f.menu, f.next--);
        if (!sub || !seen.insert(sub).second) continue;
        if (GetMenuID(sub) == id) return sub;
        stack.push_back({sub, CountMenuItems(sub)});
    }
    return nullptr;
}

MenuRef VKzMenuBar::GetTopMenu(int16_t n) const {
    if (!fMenu || n < 1 || n > CountMenuItems(fMenu)) return nullptr;
    return TopMenu(fMenu, static_cast<MenuItemIndex>(n));
}

void VKzMenuBar::RedrawIfInstalled() const {
    if (IsInstalled()) DrawMenuBar();
}

void VKzMenuBar::DisableAllMenusExcept(MenuID id) {
    if (!fMenu) return;
    for (MenuItemIndex i = 1; i <= CountMenuItems(fMenu); ++i) {
        MenuRef menu = TopMenu(fMenu, i);
        // The menu with the id is only left as it is, not enabled.
        if (menu && GetMenuID(menu) != id) DisableMenuItem(menu, SwitchedItem(menu));
    }
    RedrawIfInstalled();
}

void VKzMenuBar::DisableMenusSaving(Handle list) {
    if (!fMenu) return;
    for (MenuItemIndex i = 1; i <= CountMenuItems(fMenu); ++i) {
        MenuRef menu = TopMenu(fMenu, i);
        if (!menu) continue;
        const MenuID id = GetMenuID(menu);
        if (id == kKeptEnabledMenuA || id == kKeptEnabledMenuB) continue;
        const MenuItemIndex item = SwitchedItem(menu);
        if (!IsMenuItemEnabled(menu, item)) continue; // nothing to give back later
        DisableMenuItem(menu, item);
        if (!list) continue;
        const Size old = GetHandleSize(list);
        SetHandleSize(list, old + kMenuPairSize);
        // If the list cannot grow it goes back to its old size, so it holds whole pairs only; the
        // menu stays disabled but unrecorded.
        if (MemError() != noErr || GetHandleSize(list) != old + kMenuPairSize) {
            SetHandleSize(list, old);
            continue;
        }
        const uint32_t pair[2] = {KzToRef32(menu), item};
        // The handle is dereferenced only after the resize, which may move its block.
        std::memcpy(*list + old, pair, sizeof pair);
    }
}

void VKzMenuBar::RestoreMenus(Handle list) {
    if (!list || !*list) return;
    const Size count = GetHandleSize(list) / kMenuPairSize;
    for (Size n = 0; n < count; ++n) {
        uint32_t pair[2];
        std::memcpy(pair, *list + n * kMenuPairSize, sizeof pair);
        auto menu = static_cast<MenuRef>(KzFromRef32(pair[0]));
        // Menus that are no longer valid are passed over. An item above 0xFFFF would be cut by the
        // cast: 0x10000 would become 0, the whole menu.
        if (!IsValidMenu(menu) || pair[1] > 0xFFFF) continue;
        EnableMenuItem(menu, static_cast<MenuItemIndex>(pair[1]));
    }
}

void VKzMenuBar::EnableAllMenus() {
    if (!fMenu) return;
    for (MenuItemIndex i = 1; i <= CountMenuItems(fMenu); ++i)
        if (MenuRef menu = TopMenu(fMenu, i)) EnableMenuItem(menu, SwitchedItem(menu));
    RedrawIfInstalled();
}

// The list is ignored: the bar's menus are enabled whether or not they were recorded.
void VKzMenuBar::EnableMenusFromList(Handle) {
    EnableAllMenus();
}

void SetMenuBarListEntry(int16_t n, VKzMenuBar* bar) {
    if (n < 1 || n > kMenuBarListSize) return;
    // Retaining first lets the same bar be set again in its entry without being deleted in
    // between.
    if (bar) bar->Retain();
    VKzMenuBar* old = gMenuBars.menuBarList[n - 1];
    gMenuBars.menuBarList[n - 1] = bar;
    if (old) old->Release();
}

VKzMenuBar* GetMenuBarListEntry(int16_t n) {
    return n >= 1 && n <= kMenuBarListSize ? gMenuBars.menuBarList[n - 1] : nullptr;
}

void DisposeMenuBarList() {
    // Going through the setter releases each bar and leaves null entries, so a second call does
    // nothing.
    for (int16_t n = 1; n <= kMenuBarListSize; ++n)
        SetMenuBarListEntry(n, nullptr);
}

int32_t gLastMenuChoice = 0;

void ClearLastMenuChoice() {
    gLastMenuChoice = 0;
}

VKzMenuBar* GetInstalledMenuBar() {
    return gMenuBars.installedMenuBar;
}

void ResetInstalledMenuBar() {
    VKzMenuBar* old = gMenuBars.installedMenuBar;
    // Cleared before the release, which may delete the bar; the system's root menu is not changed
    // here.
    gMenuBars.installedMenuBar = nullptr;
    if (old) old->Release();
}
