// A process's menu bar: each scheduler slot holds one. Only its empty form exists yet: a root
// menu without menus and the Quit and Preferences flags.
#pragma once

#include <kzmac/Menus.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VKzMenuBar : public VObject {
public:
    // Mode 0 makes a new empty root menu (id 0, empty title); other modes leave it unset until
    // the application's menus exist.
    explicit VKzMenuBar(int32_t mode = 0);
    ~VKzMenuBar() override;
    VKzMenuBar(const VKzMenuBar&) = delete;
    VKzMenuBar& operator=(const VKzMenuBar&) = delete;

    void Retain() { ++fRefCount; }
    // Deletes the bar when the count reaches 0 or less.
    void Release();
    int32_t GetRefCount() const { return fRefCount; }

    // Answer the previous state.
    bool SetQuitEnabled(bool enabled);
    bool SetPreferencesEnabled(bool enabled);
    bool IsQuitEnabled() const { return fQuitEnabled != 0; }
    bool IsPreferencesEnabled() const { return fPreferencesEnabled != 0; }

    MenuRef GetRootMenu() const { return fMenu; }
    // Makes this the menu bar shown (retained; the one shown before released).
    void Install();

private:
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

// The menu bar shown (null: none), and the count of menu-bar refreshes asked for.
VKzMenuBar* GetInstalledMenuBar();
void RefreshMenuBar();
int32_t GetMenuBarRefreshCount();
void ResetInstalledMenuBar();
