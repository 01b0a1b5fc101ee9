// A process's menu bar: each scheduler slot holds one, the menu-bar list holds the
// application's. The bar is a root menu whose items carry the bar's menus as submenus, with the
// Quit and Preferences flags that are applied each time the bar is installed.
//
// Menu references: a bar holds one reference to its root menu; the root menu's items hold
// theirs to the menus of the bar. The lists of DisableMenusSaving hold 8-byte pairs in host
// order: the menu as its 32-bit arena reference, then the item (1 for the Apple menu, whose
// first item alone is disabled; 0 for a whole menu). RestoreMenus enables only pairs whose
// reference is a live menu.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Menus.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// Menus of the application's bar that the standard actions and the menu operations name.
constexpr MenuID kAppleMenuId = 1;
constexpr MenuID kEditMenuId = 262;
constexpr MenuID kFileMenuId = 8000;
constexpr MenuID kMaintenanceMenuId = 8001;
constexpr MenuID kFurtherMenuId = 8002;
// Menus DisableMenusSaving leaves as they are.
constexpr MenuID kKeptEnabledMenuA = 1500;
constexpr MenuID kKeptEnabledMenuB = 151;
// The command keys given when the command is enabled on the installed bar.
constexpr CharParameter kQuitKey = 'Q';
constexpr CharParameter kPreferencesKey = ',';
// One pair of a menu list: two 4-byte fields.
constexpr int32_t kMenuPairSize = 8;

class VKzMenuBar : public VObject {
public:
    // How the root menu is made.
    enum Mode : int32_t {
        kNewEmpty = 0,    // a new empty root menu (id 0, empty title)
        kCopyOfRoot = 1,  // a duplicate of the current root menu
        kCurrentRoot = 2, // the current root menu itself (acquired)
    };
    // Any other mode leaves the menu unset.
    explicit VKzMenuBar(int32_t mode = kNewEmpty);
    ~VKzMenuBar() override;
    VKzMenuBar(const VKzMenuBar&) = delete;
    VKzMenuBar& operator=(const VKzMenuBar&) = delete;

    void Retain() { ++fRefCount; }
    // Deletes the bar when the count reaches 0 or less.
    void Release();
    int32_t GetRefCount() const { return fRefCount; }

    MenuRef GetRootMenu() const { return fMenu; }
    // The bar's root menu is the system's root menu.
    bool IsInstalled() const;
    // Makes the bar's menu the root menu and the bar the one shown (retained; the one shown
    // before released), then applies the flags: Preferences only while a database's resource
    // file is open, Quit by its flag.
    void Install();

    // Store the flag; on the installed bar, also give the command its key when enabling and
    // enable or disable it. Answer the previous state (as IsQuitEnabled answered it).
    bool SetQuitEnabled(bool enabled);
    bool SetPreferencesEnabled(bool enabled);
    // The command's state on the installed bar, else the stored flag.
    bool IsQuitEnabled() const;
    bool IsPreferencesEnabled() const;

    // beforeId 0 appends an item titled like the menu with the menu as its submenu; hierMenu
    // puts the menu in the bar's submenu list (the bar is the root menu meanwhile); another id
    // inserts the item before the last item whose submenu has that id (nothing when none has).
    void InsertMenu(MenuRef menu, MenuID beforeId);
    // Depth first from the root through the submenus, each item from the last to the first;
    // null when no menu has the id.
    MenuRef GetMenuById(MenuID id) const;
    // The submenu of item n (from 1) of the root menu; null past the end.
    MenuRef GetTopMenu(int16_t n) const;

    // Every top menu but the one of that id is disabled (the Apple menu: its first item); the
    // installed bar is redrawn.
    void DisableAllMenusExcept(MenuID id);
    // Every top menu but 1500 and 151 is disabled as above. Each menu (or Apple item) this
    // disables, and only those, is appended to the list as a pair when the list can grow; a
    // list that cannot keeps the pairs it had. A null list is allowed.
    void DisableMenusSaving(Handle list);
    // Enables every pair of such a list.
    static void RestoreMenus(Handle list);
    // Every top menu enabled (the Apple menu: its first item); the installed bar is redrawn.
    void EnableAllMenus();
    // Enables the items of a list of (menu index, item) pairs when the running process shows
    // one of the database's menu bars; this program has none, so every menu is enabled.
    void EnableMenusFromList(Handle list);

private:
    void RedrawIfInstalled() const;

    MenuRef fMenu = nullptr;
    int32_t fRefCount = 1;
    uint8_t fQuitEnabled = 1;
    uint8_t fPreferencesEnabled = 1;
};

// The menu-bar list: the application's menu bars by number, the application's own first.
// An entry holds one reference.
constexpr int16_t kMenuBarListSize = 16;
// Stores the bar as entry n (1-based; retained, the previous one released); null empties it.
void SetMenuBarListEntry(int16_t n, VKzMenuBar* bar);
// Entry n, null when there is none or n is out of range.
VKzMenuBar* GetMenuBarListEntry(int16_t n);
void DisposeMenuBarList();

// The last menu choice (menu id in the high word, item in the low word), cleared at quit.
extern int32_t gLastMenuChoice;
void ClearLastMenuChoice();

// The menu bar shown (null: none).
VKzMenuBar* GetInstalledMenuBar();
void ResetInstalledMenuBar();
