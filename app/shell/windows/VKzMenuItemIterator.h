// Walks the items of a menu bar's menus by menu and item, answering for each item its standard
// action number (0 when the item has none). The walk starts with no current menu; Next answers
// false until a menu is given to it.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Menus.h>

#include "toolbox/core/VObject.h"

class VKzMenuBar;

class VKzMenuItemIterator : public VObject {
public:
    explicit VKzMenuItemIterator(const VKzMenuBar* bar) : fBar(bar) {}
    ~VKzMenuItemIterator() override = default;
    VKzMenuItemIterator(const VKzMenuItemIterator&) = delete;
    VKzMenuItemIterator& operator=(const VKzMenuItemIterator&) = delete;

    // Moves to the next item of the current menu; false when there is none.
    bool Next();
    MenuRef GetMenu() const { return fMenu; }
    MenuItemIndex GetItem() const { return fItem; }
    // The current item's standard action (1 to 33), 0 when it has none or there is no item.
    int GetStandardAction() const;
    const VKzMenuBar* GetBar() const { return fBar; }

private:
    const VKzMenuBar* fBar;
    MenuRef fMenu = nullptr;
    MenuItemIndex fItem = 0;
};
