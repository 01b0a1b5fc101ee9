// Menu Manager: menus and their items, hierarchical items, the menu list and menu fonts.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef int16_t MenuID;
typedef uint16_t MenuItemIndex;
typedef int16_t CharParameter;

// The command character of an item that has a submenu.
constexpr CharParameter hMenuCmd = 0x1B;
// InsertMenu's before-id that puts a menu in the submenu list.
constexpr MenuID hierMenu = -1;

enum : OSStatus {
    menuPropertyInvalidErr = -5603,
    menuNotFoundErr = -5620,
    menuItemNotFoundErr = -5621,
    menuInvalidErr = -5623,
};

// Menus live in the low arena and are checked against the live menus before use.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
// Also takes the menu out of the menu list.
void DisposeMenu(MenuRef menu);
Boolean IsValidMenu(MenuRef menu);
// beforeID 0 appends to the menu bar, hierMenu puts it in the submenu list.
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// The inserted menu of that id, or null.
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);

// Items separated by ';' or a return; metacharacters: '/' command key, '^' icon, '!' mark,
// '<' style (each with the character after it), '(' disabled.
void AppendMenu(MenuRef menu, ConstStr255Param data);
uint16_t CountMenuItems(MenuRef menu);
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString);
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar);
// Gives the item a submenu (command character hMenuCmd); id 0 takes it away.
OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
// 0 when the item has no submenu.
OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* hierID);

OSStatus SetMenuFont(MenuRef menu, int16_t inFontID, uint16_t inFontSize);
OSStatus GetMenuFont(MenuRef menu, int16_t* outFontID, uint16_t* outFontSize);

// Whether the event asks for a contextual menu: a mouse-down with the Control key held.
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
// The menu choice (menu id × 65536 + item) of a Command-key event: the first enabled item of
// the menu bar's menus whose command character is the key, in either case; 0 for none.
uint32_t MenuEvent(const EventRecord* inEvent);
// Highlights a menu title of the menu bar (0: none).
void HiliteMenu(MenuID menuID);

} // extern "C"
