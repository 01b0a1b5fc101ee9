/*
 * Steps through the items of one menu and maps the current one to a standard action number through
 * its command ID.
 */
#include "shell/windows/VKzMenuItemIterator.h"

#include "shell/windows/ProcessMenus.h"

bool VKzMenuItemIterator::Next() {
    if (!fMenu || fItem >= CountMenuItems(fMenu)) return false;
    ++fItem;
    return true;
}

int VKzMenuItemIterator::GetStandardAction() const {
    if (!fMenu || fItem == 0) return 0;
    MenuCommand command = 0;
    GetMenuItemCommandID(fMenu, fItem, &command);
    return StandardActionOfItem(GetMenuID(fMenu), fItem, command);
}
