// A hierarchical list shown as a pop-up menu: closed, the shadowed box of HListDrawPopupBox
// (dialogs/HierListDrawing.h); clicked, a system pop-up menu whose items are the list's top-level
// items, each parent's children in a submenu. The choice becomes the current row.
//
// In pop-up mode the list is not collapsible (every item is a row, in tree order), has no scroll
// bar (scrollBar -1) and its click area and content are its bounds. A top-level item with
// children keeps its submenu's id in its mark once the menu has been shown.
//
// Menu ids: the top menu is kHListPopUpMenuID; the submenus count from 1 in the order of their
// parents, skipping every id that the Menu Manager has installed (and the top menu's), so that a
// submenu never stands in for a menu of the application. The menus live only while
// HListPopUpMenu runs.
#pragma once

#include <kzmac/Menus.h>

#include <cstdint>

#include "dialogs/HierLists.h"

constexpr MenuID kHListPopUpMenuID = 990;
// The longest item text a menu item shows.
constexpr int32_t kHListPopUpItemText = 80;

// Puts the list in pop-up mode: not collapsible, rows rebuilt, click area and content its bounds,
// the current item kept current at its new row (unless centreOnSetup is set, the current row is
// only kept within the rows), no scroll bar.
void HListSetupPopup(HListRef list);
// Runs the pop-up menu at the top-left corner of bounds (the current port's coordinates) and
// makes the chosen item's row current; a dismissed menu leaves the current row. encoding is the
// text encoding of the item texts for the menu (the owner's language). Answers the menu choice
// (menu id << 16 | item, 0 for none).
MenuResult HListPopUpMenu(HListRef list, int32_t encoding);
// The submenu id that follows `after` (0: the first): the next id from after + 1 that no
// installed menu has and that is not the top menu's; 0 when none is left.
MenuID HListNextSubmenuID(MenuID after);
