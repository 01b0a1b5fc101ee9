// Menu Manager: menus and their items, hierarchical items, the root menu (the menu bar), the
// application menu's commands and menu fonts.
//
// Menus are counted: NewMenu and DuplicateMenu answer a menu with one reference, RetainMenu and
// ReleaseMenu count up and down, and the menu is freed at 0. An item with a submenu given by
// reference (SetMenuItemHierarchicalMenu, and every item of the root menu) holds one reference
// to it; the system holds one to the root menu. DisposeMenu also takes the menu out of the
// submenu list and out of the root menu's items before it gives up the caller's reference.
//
// The menu bar is the root menu: its items, in order, carry the menus of the bar as submenus,
// each item titled like its menu. Each root menu has its own submenu list (menus inserted with
// hierMenu, not counted). InsertMenu, DeleteMenu, ClearMenuBar, GetMenuHandle and MenuEvent
// work on the current root menu and its list, so SetRootMenu exchanges the whole bar. A caller that
// draws the bar reads it through AcquireRootMenu: CountMenuItems, then per item
// GetMenuItemHierarchicalMenu, GetMenuTitle and IsMenuItemEnabled (item 0: the whole menu).
//
// The application menu is the system's and stays across SetRootMenu: items "About",
// "Preferences…" (command 'pref', disabled at the start, no key) and "Quit" (command 'quit',
// key Q). The command calls given no menu search it first, then the root menu and its submenus.
//
// Menu tracking runs on scripted input (kzplat::ScriptPopUp in kzmac/Test.h): PopUpMenuSelect and
// MenuSelect take one scripted choice each, after following the mouse to its release. The menu
// is sized, placed and drawn into an offscreen world over its rectangle (global coordinates are
// the world's local ones); a custom menu's definition procedure gets those messages itself, and
// the find-item message for a choice given as a point. A run with no choice scripted is reported
// as an unscripted request and chooses nothing.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef int16_t MenuID;
typedef uint16_t MenuItemIndex;
typedef int16_t CharParameter;
typedef uint32_t MenuCommand;

// The command character of an item that has a submenu.
constexpr CharParameter hMenuCmd = 0x1B;
// InsertMenu's before-id that puts a menu in the submenu list.
constexpr MenuID hierMenu = -1;

// The commands of the application menu.
constexpr MenuCommand kHICommandAbout = 0x61626F75;       // 'abou'
constexpr MenuCommand kHICommandPreferences = 0x70726566; // 'pref'
constexpr MenuCommand kHICommandQuit = 0x71756974;        // 'quit'

// A menu choice: the menu id in the high 16 bits, the item in the low 16 bits; 0 for none.
typedef int32_t MenuResult;

// The messages of a custom menu definition procedure.
enum : int16_t {
    kMenuDrawMsg = 0,
    kMenuSizeMsg = 2,
    kMenuPopUpMsg = 3,
    kMenuInitMsg = 8,
    kMenuFindItemMsg = 10,
    kMenuHiliteItemMsg = 11,
};

// What the find-item message reads and answers: the item selected (in: the one before, out:
// the one the point selects, 0 none), the item under the mouse and its rectangle (global).
struct MenuTrackingData {
    MenuRef menu;
    MenuItemIndex itemSelected;
    MenuItemIndex itemUnderMouse;
    Rect itemRect;
    int32_t virtualMenuTop;
    int32_t virtualMenuBottom;
};

// What the highlight message reads: the item highlighted until now and the one to highlight
// (0: none).
struct MDEFHiliteItemData {
    MenuItemIndex previousItem;
    MenuItemIndex newItem;
    void* context;
};

// message, menu, menu rectangle (global), hit point and the message's data: draw (0) and find
// item (10) a MenuTrackingData*, size (2) nothing, pop-up placement (3) the item wanted under
// the point (the point swapped: h holds the wanted top, v the wanted left; the procedure writes
// the placed rectangle), init (8) an OSErr* the procedure may set to refuse the menu, highlight
// (11) an MDEFHiliteItemData*.
typedef void (*MenuDefProcPtr)(int16_t message, MenuRef theMenu, Rect* menuRect, Point hitPt,
                               int16_t* whichItem);
typedef MenuDefProcPtr MenuDefUPP;
typedef uint32_t MenuDefType;
constexpr MenuDefType kMenuDefProcPtr = 0;
struct MenuDefSpec {
    MenuDefType defType;
    MenuDefUPP defProc;
};
typedef uint32_t MenuAttributes;

enum : OSStatus {
    menuPropertyInvalidErr = -5603,
    menuNotFoundErr = -5620,
    menuItemNotFoundErr = -5621,
    menuInvalidErr = -5623,
};

// Menus live in the low arena and are checked against the live menus before use.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
// A menu without title or items drawn by the procedure its definition names (kind
// kMenuDefProcPtr), which gets the init message at once: a non-zero answer there disposes of the
// menu again and is the result. paramErr for no definition, another kind, no procedure or
// no out.
OSStatus CreateCustomMenu(const MenuDefSpec* inDefSpec, MenuID inMenuID,
                          MenuAttributes inMenuAttributes, MenuRef* outMenu);
// Also takes the menu out of the menu list.
void DisposeMenu(MenuRef menu);
Boolean IsValidMenu(MenuRef menu);
// beforeID 0 appends to the menu bar, hierMenu puts it in the submenu list.
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// The inserted menu of that id, or null.
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);
// The bar's menus leave the root menu (the menus themselves stay).
void ClearMenuBar();

OSStatus RetainMenu(MenuRef menu);
OSStatus ReleaseMenu(MenuRef menu);
// 0 for a menu that is not live.
int32_t GetMenuRetainCount(MenuRef menu);

// The root menu, with a reference the caller gives back with ReleaseMenu.
MenuRef AcquireRootMenu();
// Makes the menu the root menu (the menu bar), retained; the previous root is released.
OSStatus SetRootMenu(MenuRef menu);
// A new menu with the source's id, title, font, enabled state, items and submenu list; the
// copy's items share the source's submenus (each retained once more).
OSStatus DuplicateMenu(MenuRef inSourceMenu, MenuRef* outMenu);

// The title as a length-byte string (empty for a menu that is not live); answers title.
StringPtr GetMenuTitle(MenuRef menu, Str255 title);
OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title);

// Items separated by ';' or a return; metacharacters: '/' command key, '^' icon, '!' mark,
// '<' style (each with the character after it), '(' disabled.
void AppendMenu(MenuRef menu, ConstStr255Param data);
uint16_t CountMenuItems(MenuRef menu);
// One item of the text as it stands (no metacharacters) after item afterItem (0: first; past
// the end: last).
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString);
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString);
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar);
// Gives the item a submenu (command character hMenuCmd); id 0 takes it away.
OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
// 0 when the item has no submenu.
OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* hierID);
// Gives the item a submenu by reference (retained; the one it had released); null takes it
// away. An item given its submenu by id answers the menu of that id in the menu list.
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef hierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outHierMenu);

// Item 0 is the whole menu: disabling it disables the menu's title and every item's use,
// while each item keeps its own state for when the menu is enabled again.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
// The item's own state (item 0: the menu's); false for a missing item or menu.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

// Command ids of items (0: none).
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// The index-th item (from 1) with the command in the menu and its submenus, depth first; a
// null menu searches the application menu and then the root menu. menuItemNotFoundErr when
// there are fewer.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, uint32_t index,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);
// On the first item with the command, as GetIndMenuItemWithCommandID finds it.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID);
void DisableMenuCommand(MenuRef menu, MenuCommand commandID);
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID);

OSStatus SetMenuFont(MenuRef menu, int16_t inFontID, uint16_t inFontSize);
OSStatus GetMenuFont(MenuRef menu, int16_t* outFontID, uint16_t* outFontSize);

// The menu's size: a custom menu's procedure answers the size message (it calls SetMenuWidth
// and SetMenuHeight); a standard menu is 18 pixels an item high and 8 pixels a character of its
// longest item plus 40 wide. The width and height are those of the last calculation or setting
// (0 before any).
void CalcMenuSize(MenuRef menu);
int16_t GetMenuWidth(MenuRef menu);
int16_t GetMenuHeight(MenuRef menu);
void SetMenuWidth(MenuRef menu, int16_t width);
void SetMenuHeight(MenuRef menu, int16_t height);

// Pops the menu up with its top-left at (left, top), global; the item given is the one wanted
// under the point. Answers (menu id << 16) | item for the scripted choice; 0 when nothing is
// chosen, the choice is a disabled item, or the menu is disabled or not live. The items of a
// custom menu are its procedure's: one past the menu's own items counts as enabled.
MenuResult PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem);
// A click in the menu bar: the scripted choice names a menu of the bar (or of the submenu list)
// and its item. The menu's title stays highlighted when an item was chosen (HiliteMenu(0)
// takes it off); 0 as for PopUpMenuSelect.
MenuResult MenuSelect(Point startPt);
// The choice of the Command key with that character, as MenuEvent finds it.
MenuResult MenuKey(CharParameter ch);

// Whether the event asks for a contextual menu: a mouse-down with the Control key held.
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
// The menu choice (menu id × 65536 + item) of a Command-key event: the first enabled item of
// the menu bar's menus whose command character is the key, in either case; 0 for none.
uint32_t MenuEvent(const EventRecord* inEvent);
// Highlights a menu title of the menu bar (0: none).
void HiliteMenu(MenuID menuID);
// Draws the menu bar at once; InvalMenuBar asks for it to be drawn at the next event poll.
// The strip itself is drawn by the screen composite from the root menu; both are counted.
void DrawMenuBar();
void InvalMenuBar();

} // extern "C"
