#include "dialogs/HierListPopUp.h"

#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dialogs/HierListDrawing.h"
#include "dialogs/HierListInput.h"
#include "shell/windows/WindowTable.h"

namespace {

// The row of item (0 when it has none).
int16_t RowOf(HListRef list, HListItemHandle item) {
    if (!item) return 0;
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (HListGetItem(list, row) == item) return int16_t(row);
    return 0;
}

// The item's text cut to what a menu item shows.
void MenuText(HListItemHandle item, Str255 out) {
    const uint8_t n = uint8_t(std::min<int32_t>((*item)->text[0], kHListPopUpItemText));
    out[0] = n;
    std::memcpy(out + 1, (*item)->text + 1, n);
}

// One item per text: a space first (an empty text stays a blank item), then the text itself.
void AppendItem(MenuRef menu, HListItemHandle item) {
    const unsigned char space[2] = {1, ' '};
    AppendMenu(menu, space);
    if ((*item)->text[0] == 0) return;
    Str255 text;
    MenuText(item, text);
    SetMenuItemText(menu, CountMenuItems(menu), text);
}

} // namespace

MenuID HListNextSubmenuID(MenuID after) {
    for (int32_t id = std::max<int32_t>(after, 0) + 1; id <= INT16_MAX; ++id)
        if (id != kHListPopUpMenuID && !GetMenuHandle(MenuID(id))) return MenuID(id);
    return 0;
}

void HListSetupPopup(HListRef list) {
    if (!HListIsValid(list)) return;
    gHListCurrent = list;
    HListItemHandle current = HListGetSelectedItem(list);
    list->collapsible = 0;
    HListRebuildRows(list);
    list->clickArea = list->bounds;
    list->content = list->bounds;
    if (WindowRef window = static_cast<WindowRef>(list->frameHolder))
        if (IsValidWindowPtr(window)) HListUpdateDialogButtons(list, window);
    if (!list->centreOnSetup) {
        const int16_t row = RowOf(list, current);
        if (row) list->currentRow = row;
    }
    list->currentRow = std::min(list->currentRow, list->rowCount);
    list->scrollBar = reinterpret_cast<void*>(intptr_t(-1));
}

MenuResult HListPopUpMenu(HListRef list, int32_t) {
    if (!HListIsValid(list)) return 0;
    HListUpdateRows(list);
    const unsigned char noTitle[1] = {0};
    MenuRef top = NewMenu(kHListPopUpMenuID, noTitle);
    if (!top) return 0;
    // The submenus made, with the top-level item each stands for.
    struct Submenu {
        MenuRef menu;
        HListItemHandle parent;
    };
    std::vector<Submenu> submenus;
    std::vector<HListItemHandle> topLevel;
    MenuID lastID = 0;
    for (HListItemHandle item = list->firstItem; item; item = (*item)->next) {
        topLevel.push_back(item);
        AppendItem(top, item);
        HListItemHandle child = HListChildrenOf(item);
        if (!child) continue;
        const MenuID id = HListNextSubmenuID(lastID);
        if (id == 0) continue; // no id left: the item stays a plain one
        lastID = id;
        (*item)->mark = id;
        MenuRef sub = NewMenu(id, noTitle);
        if (!sub) continue;
        for (; child; child = (*child)->next)
            AppendItem(sub, child);
        SetMenuItemHierarchicalID(top, CountMenuItems(top), id);
        submenus.push_back({sub, item});
    }
    InsertMenu(top, hierMenu);
    SetMenuFont(top, list->fontNumber, uint16_t(std::max<int16_t>(list->fontSize, 0)));
    for (const Submenu& s : submenus) {
        InsertMenu(s.menu, hierMenu);
        SetMenuFont(s.menu, list->fontNumber, uint16_t(std::max<int16_t>(list->fontSize, 0)));
    }
    // The item under the pointer: the current row's top-level item among the top-level items.
    int16_t under = 0;
    for (int32_t row = 1; row <= list->currentRow && row <= list->rowCount; ++row)
        if (HListItemHandle item = HListGetItem(list, row); item && !(*item)->parent) ++under;
    if (under == 0) under = 1;
    Point corner{list->bounds.top, list->bounds.left};
    LocalToGlobal(&corner);
    const MenuResult choice = PopUpMenuSelect(top, corner.v, corner.h, under);
    // The choice back to a row, found through the items themselves: a row number counted from a
    // parent's row would miss the rows of deeper descendants.
    const MenuID menu = MenuID(uint32_t(choice) >> 16);
    const int32_t chosen = choice & 0xFFFF;
    HListItemHandle picked = nullptr;
    if (menu == kHListPopUpMenuID) {
        if (chosen >= 1 && size_t(chosen) <= topLevel.size()) picked = topLevel[size_t(chosen - 1)];
    } else if (menu != 0) {
        for (const Submenu& s : submenus)
            if (GetMenuID(s.menu) == menu) {
                HListItemHandle child = HListChildrenOf(s.parent);
                for (int32_t n = 1; child && n < chosen; ++n)
                    child = (*child)->next;
                picked = chosen >= 1 ? child : nullptr;
            }
    }
    if (const int16_t row = RowOf(list, picked)) list->currentRow = row;
    // The menus go; the closed box is drawn again with its new text.
    for (const Submenu& s : submenus) {
        DeleteMenu(GetMenuID(s.menu));
        DisposeMenu(s.menu);
    }
    DeleteMenu(kHListPopUpMenuID);
    DisposeMenu(top);
    if (auto window = static_cast<WindowRef>(list->frameHolder); window && IsValidWindowPtr(window))
        InvalidateWindowRect(window, &list->bounds);
    else if (GrafPtr port = nullptr; (GetPort(&port), port))
        if (WindowRef w = GetWindowFromPort(port)) InvalidateWindowRect(w, &list->bounds);
    return choice;
}
