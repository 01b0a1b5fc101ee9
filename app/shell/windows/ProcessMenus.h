// The menu operations of the running process. The bar shown on screen is the default
// process's (the owner of the front document or modal window); main code outside every process
// owns it too. A process that does not own it changes only its own bar, never what is shown.
#pragma once

#include <kzmac/Menus.h>

#include <cstdint>

#include "shell/windows/ProcessMenuBar.h"

class VKzMenuBar;

// Standard actions: byte n (1 to 33) of a flags array belongs to action n; byte 0 is unused.
constexpr int kStandardActionCount = 34;
// Setting: 1 enables, 255 (-1) leaves as it is, anything else disables.
constexpr int8_t kStandardActionEnable = 1;
constexpr int8_t kStandardActionUnchanged = -1;
// Reading: -1 marks the actions to be answered (1 enabled, 0 not).
constexpr int8_t kStandardActionAsked = -1;
constexpr int kActionQuit = 27;
constexpr int kActionPreferences = 32;

// The menu id and item of an action bound to a fixed item; false for the others (Quit and
// Preferences included, which are commands).
bool GetStandardActionItem(int action, MenuID* menu, MenuItemIndex* item);
// The standard action of a menu item, found by its menu id and number or by its command
// ('quit', 'pref'); 0 when the item has none.
int StandardActionOfItem(MenuID menu, MenuItemIndex item, MenuCommand command);

// Gives the running process the bar (retained; null: a new empty one); shown at once when the
// process is the default process.
void SetCurrentProcessMenuBar(VKzMenuBar* bar);
// Highlights the title when the running process owns the bar; else nothing.
void HiliteProcessMenu(MenuID id);
// The system's menu of the id when the running process owns the bar, else the one of its own
// bar; null when there is none.
MenuRef GetProcessMenuHandle(MenuID id);
// On the running process's bar; answer the previous state (false without a bar).
bool SetProcessQuitEnabled(bool enabled);
bool SetProcessPreferencesEnabled(bool enabled);

// Applies flags[1..33]: Quit and Preferences to the running process's bar, the fixed items in
// the application's bar (menu-bar list entry 1); an item past its menu's end counts as absent.
void SetStandardActionFlags(const int8_t flags[kStandardActionCount]);
// For each action n with wanted[n] non-zero and flags[n] still -1: 1 when enabled, else 0 (also
// for an absent item and for actions without a fixed item).
void GetStandardActionFlags(const int8_t wanted[kStandardActionCount],
                            int8_t flags[kStandardActionCount]);

// The shell's standard menu handler: the about box (menu 1 item 1) and the help menu (-16490)
// are its own; true when the choice (menu id high, item low) was one of them. Neither the
// about box nor the help is shown yet: the choice is only taken.
constexpr MenuID kHelpMenuId = -16490;
constexpr MenuItemIndex kAboutItem = 1;
bool HandleStandardMenuCommand(int32_t choice);
