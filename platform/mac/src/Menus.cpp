// The Menu Manager's menus: live registry with reference counts, items, the root menu that is
// the menu bar, the submenu list and the application menu.
#include <kzmac/CarbonEvents.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/Menus.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Modal.h"

namespace {

struct MenuState;

// Text and attributes of one menu row. A submenu can be attached in two ways: by reference through
// submenu, or by number through cmd and hierID. The setters keep the two from being active
// together, and SubmenuOf decides between them.
struct MenuItem {
    std::string text;
    // Holds either the command key character or hMenuCmd, which marks the row as leading to a
    // submenu.
    CharParameter cmd = 0;
    // Counts only while cmd is hMenuCmd. It is looked up afresh at each use, so the menu it names
    // need not exist when it is set. Zero means none.
    MenuID hierID = 0;
    // A submenu given by reference; the item holds one reference to it.
    MenuState* submenu = nullptr;
    // Zero means the row has no command, and FindCommand does not match such a row.
    MenuCommand command = 0;
    uint8_t mark = 0;
    uint8_t icon = 0;
    uint8_t style = 0;
    bool enabled = true;
};

// Size of the arena block behind a MenuRef. The code here uses only its address, as the menu's
// identity, and stores nothing in it.
constexpr size_t kMenuBlockSize = 16;

// The state behind a MenuRef. It lives as long as refCount stays above zero. The creator owns the
// first reference, and each item whose submenu points here owns another.
struct MenuState {
    // The address given out as the MenuRef, which is also this state's key in LiveMenus.
    void* self = nullptr;
    int32_t refCount = 1;
    MenuID id = 0;
    std::string title;
    std::vector<MenuItem> items;
    int16_t font = 0;
    uint16_t size = 0;
    bool enabled = true;
    // A custom menu's definition procedure (null: a standard menu) and the size last reckoned.
    MenuDefProcPtr defProc = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    // While the menu is a root menu: its submenu list (menus inserted with hierMenu, not
    // counted; a freed menu leaves every list).
    std::vector<MenuState*> hierList;
};

// Each menu's address is a block of the low arena; its state lives here, in ordinary memory.
std::map<const void*, std::unique_ptr<MenuState>>& LiveMenus() {
    // Each state is its own heap object, so the raw MenuState pointers in items, submenu lists and
    // globals stay good while other menus are added or removed.
    static std::map<const void*, std::unique_ptr<MenuState>> menus;
    return menus;
}

// The inverse of Live: turns internal state back into the reference the program knows.
MenuRef AsMenu(MenuState* m) {
    return static_cast<MenuRef>(m->self);
}

// The system's two menus take their addresses from here, so that they exist without taking an
// arena block (the arena's counts stay those of the program's own menus).
unsigned char gSystemMenuTokens[2];

// The bar owns one reference to this menu: the initial one when Root makes it, or the one
// SetRootMenu adds. It is null until something needs a root, and again once the root is freed.
MenuState* gRoot = nullptr;
MenuState* gApplicationMenu = nullptr;
MenuID gHilitedMenu = 0;
// Raised by DrawMenuBar and also by each successful SetRootMenu.
size_t gDrawCount = 0;
size_t gInvalCount = 0;
// Scripted answers, used first in, first out. Pop-up menus and menu bar clicks draw from the same
// queue, so they must be scripted in the order the program will open them.
std::deque<kzplat::PopUpChoice> gChoices;
std::vector<kzplat::MenuRun> gRuns;

// The fixed metrics of a standard menu.
constexpr int16_t kStandardItemHeight = 18;
// A nominal width per byte of text, not a font measurement, so sizes do not depend on the fonts
// present.
constexpr int16_t kStandardCharWidth = 8;
constexpr int16_t kStandardExtraWidth = 40;

// Checks a reference by looking its address up in the registry, without reading through it. A
// null, freed or foreign reference therefore gives null, and the public calls turn that into an
// error or do nothing.
MenuState* Live(MenuRef menu) {
    if (!menu) return nullptr;
    auto it = LiveMenus().find(menu);
    return it != LiveMenus().end() ? it->second.get() : nullptr;
}

// Enters a new menu with a count of one, owned by the caller. The block must be an address that is
// not in use as a key, since the assignment replaces whatever was stored there.
MenuState* Register(void* block, MenuID id, const std::string& title) {
    auto m = std::make_unique<MenuState>();
    m->self = block;
    m->id = id;
    m->title = title;
    MenuState* raw = m.get();
    LiveMenus()[block] = std::move(m);
    return raw;
}

// Makes the root menu on first need. Code that should not bring one into being, such as
// GetMenuHandle or ClearMenuBar, tests gRoot itself instead.
MenuState* Root() {
    if (!gRoot) gRoot = Register(&gSystemMenuTokens[0], 0, "");
    return gRoot;
}

void AddAppItem(MenuState* m, const char* text, MenuCommand command, CharParameter key,
                bool enabled) {
    MenuItem item;
    item.text = text;
    item.command = command;
    item.cmd = key;
    item.enabled = enabled;
    m->items.push_back(item);
}

// Made on first need, and again if it was freed. Preferences starts disabled; a program turns it
// on by command, for example EnableMenuCommand(nullptr, kHICommandPreferences), because a null
// menu makes LocateCommand search here first.
MenuState* ApplicationMenu() {
    if (!gApplicationMenu) {
        gApplicationMenu = Register(&gSystemMenuTokens[1], 0, "");
        AddAppItem(gApplicationMenu, "About", kHICommandAbout, 0, true);
        AddAppItem(gApplicationMenu, "Preferences\xC9", kHICommandPreferences, 0, false);
        AddAppItem(gApplicationMenu, "Quit", kHICommandQuit, 'Q', true);
    }
    return gApplicationMenu;
}

// Item numbers count from 1, and 0 gives null because it stands for the menu as a whole. The
// pointer leads into the items vector, so it must not be kept across an insertion or deletion.
MenuItem* ItemOf(MenuRef menu, MenuItemIndex item) {
    MenuState* m = Live(menu);
    if (!m || item < 1 || item > m->items.size()) return nullptr;
    return &m->items[item - 1u];
}

void Release(MenuState* m);

// Drops the item's submenu reference (the item keeps its text and place).
void DropSubmenu(MenuItem& item) {
    MenuState* sub = item.submenu;
    // Cleared before the release, so the item does not point at a menu that the release may free.
    item.submenu = nullptr;
    if (sub) Release(sub);
}

// Frees the menu and gives up the references its items held, without recursion: a chain of
// submenus may be long.
void Release(MenuState* first) {
    // Each entry stands for one reference still to be given up. A menu that two items share is
    // entered twice and loses two counts.
    std::vector<MenuState*> pending{first};
    while (!pending.empty()) {
        MenuState* m = pending.back();
        pending.pop_back();
        if (--m->refCount > 0) continue;
        for (MenuItem& item : m->items)
            if (item.submenu) pending.push_back(item.submenu);
        // Submenu lists hold uncounted pointers, so a dying menu must be removed from the list of
        // each live menu or those pointers would dangle.
        for (auto& [block, other] : LiveMenus())
            std::erase(other->hierList, m);
        if (m == gRoot) gRoot = nullptr;
        if (m == gApplicationMenu) gApplicationMenu = nullptr;
        // The address is saved first because erasing the registry entry destroys m, and with it
        // m->self.
        void* block = m->self;
        LiveMenus().erase(block); // m is gone from here on
        KzLowFree(block);         // the system's tokens are not arena blocks and are ignored
    }
}

// The root's items whose submenu is m leave the root.
void TakeOutOfRoot(MenuState* m) {
    if (!gRoot) return;
    // The references are collected and released only after erase_if has finished, so no menu is
    // freed while the root's items are still being moved.
    std::vector<MenuState*> dropped;
    std::erase_if(gRoot->items, [&](const MenuItem& item) {
        if (item.submenu != m) return false;
        dropped.push_back(item.submenu);
        return true;
    });
    for (MenuState* d : dropped)
        Release(d);
}

// The bar's menu of that id: the first item of the root menu whose submenu has it.
MenuState* BarMenu(MenuID id) {
    if (!gRoot) return nullptr;
    for (const MenuItem& item : gRoot->items)
        if (item.submenu && item.submenu->id == id) return item.submenu;
    return nullptr;
}

// A reference wins over a number. The number is resolved through GetMenuHandle, so it finds a menu
// only while that menu is in the current root's submenu list or in the bar.
MenuState* SubmenuOf(const MenuItem& item) {
    if (item.submenu) return item.submenu;
    if (item.cmd == hMenuCmd && item.hierID != 0) return Live(GetMenuHandle(item.hierID));
    return nullptr;
}

// The items with the command, in the order of a depth-first walk from the menu (each menu
// visited once, so a menu that lists itself ends the walk).
bool FindCommand(MenuState* start, MenuCommand command, uint32_t& index, MenuState** outMenu,
                 MenuItemIndex* outItem) {
    std::set<MenuState*> seen;
    struct Frame {
        MenuState* menu;
        size_t next;
    };
    std::vector<Frame> stack{{start, 0}};
    seen.insert(start);
    while (!stack.empty()) {
        // This reference into the stack is invalid after push_back, so the position is advanced
        // and the menu copied out before a submenu is pushed.
        Frame& f = stack.back();
        if (f.next >= f.menu->items.size()) {
            stack.pop_back();
            continue;
        }
        const size_t i = f.next++;
        MenuState* menu = f.menu;
        const MenuItem& item = menu->items[i];
        // index drops only when the command matches. The item itself is tested before its submenu
        // is entered, so a parent row comes ahead of the rows below it.
        if (command != 0 && item.command == command && --index == 0) {
            *outMenu = menu;
            *outItem = static_cast<MenuItemIndex>(i + 1);
            return true;
        }
        MenuState* sub = SubmenuOf(item);
        // insert reports whether the menu is new to this walk. One that two items share is walked
        // only the first time, so its items are counted once.
        if (sub && seen.insert(sub).second) stack.push_back({sub, 0});
    }
    return false;
}

bool LocateCommand(MenuRef menu, MenuCommand command, uint32_t index, MenuState** outMenu,
                   MenuItemIndex* outItem) {
    // Zero must be refused here, because the countdown in FindCommand would wrap it round to a
    // huge number.
    if (index < 1) return false;
    if (menu) {
        MenuState* m = Live(menu);
        return m && FindCommand(m, command, index, outMenu, outItem);
    }
    // With no menu given, the application menu is searched first and the root second, with one
    // running count. If index is 3 and the application menu holds one match, the search goes on
    // for the second match under the root.
    return FindCommand(ApplicationMenu(), command, index, outMenu, outItem) ||
           FindCommand(Root(), command, index, outMenu, outItem);
}

// The first byte of a Pascal string is its length. A null pointer is read as an empty string.
std::string FromPString(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Cuts the text to 255 bytes, the most a length byte can state. The buffer must have room for 256.
void ToPString(const std::string& text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text.data(), n);
}

// One item of AppendMenu's data, its metacharacters taken out.
MenuItem ParseItem(const std::string& spec) {
    MenuItem item;
    for (size_t i = 0; i < spec.size(); ++i) {
        const char c = spec[i];
        const bool hasNext = i + 1 < spec.size();
        const auto next = hasNext ? static_cast<uint8_t>(spec[i + 1]) : uint8_t{0};
        switch (c) {
        case '/':
            item.cmd = next;
            // Skips the character just used as the argument. When the metacharacter is the last
            // one, the argument is 0 and there is nothing to skip.
            i += hasNext;
            break;
        case '^':
            item.icon = next;
            i += hasNext;
            break;
        case '!':
            item.mark = next;
            i += hasNext;
            break;
        case '<':
            item.style = next;
            i += hasNext;
            break;
        case '(':
            item.enabled = false;
            break;
        default:
            item.text.push_back(c);
        }
    }
    return item;
}

// The first enabled item of the bar's menus whose command character is the key, in either case.
MenuResult CommandKeyChoice(unsigned char key) {
    if (!gRoot) return 0;
    for (const MenuItem& top : gRoot->items) {
        const MenuState* m = top.submenu;
        if (!m || !m->enabled) continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const auto cmd = static_cast<unsigned char>(m->items[i].cmd);
            if (cmd < 0x20 || !m->items[i].enabled) continue; // none, or a special mark
            // The menu ID goes in the high 16 bits and the item in the low 16: item 3 of menu 129
            // gives 0x00810003. The cast to uint16_t keeps a negative ID within its half.
            if (std::tolower(cmd) == std::tolower(key))
                return MenuResult((uint32_t(uint16_t(m->id)) << 16) | uint32_t(i + 1));
        }
    }
    return 0;
}

// A custom menu's procedure is asked to reckon the size, and nothing is stored here for it; it can
// record the result with SetMenuWidth and SetMenuHeight. For a standard menu the stored size is
// overwritten each time.
void CalcSize(MenuState* m) {
    if (m->defProc) {
        Rect none{0, 0, 0, 0};
        int16_t item = 0;
        m->defProc(kMenuSizeMsg, AsMenu(m), &none, Point{0, 0}, &item);
        return;
    }
    size_t longest = 0;
    for (const MenuItem& item : m->items)
        longest = std::max(longest, item.text.size());
    // A longest text of 10 bytes gives 10 * 8 + 40 = 120, and three items give a height of 54. The
    // cap of 32000 keeps both values within int16_t.
    m->width = int16_t(std::min<size_t>(longest * kStandardCharWidth + kStandardExtraWidth, 32000));
    m->height = int16_t(std::min<size_t>(m->items.size() * kStandardItemHeight, 32000));
}

// Follows the mouse until the button is released, as a menu's tracking does.
void FollowMouseToRelease() {
    // Starts as a press so that the loop asks for the mouse at least once. A tracking error ends
    // the wait, so a failing call cannot loop forever.
    MouseTrackingResult result = kMouseTrackingMouseDown;
    Point where{};
    while (result != kMouseTrackingMouseUp) {
        if (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &where, nullptr,
                                          &result) != noErr)
            return;
    }
}

// A standard menu's rows from its top.
void DrawStandardMenu(MenuState* m, const Rect& r) {
    EraseRect(&r);
    FrameRect(&r);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        // The text baseline, 5 above the bottom of the row: with the top at 100, the first row is
        // drawn at 113 and the second at 131. It is reckoned in int because a long menu could pass
        // the int16_t range before the check below ends the loop.
        const int v = r.top + int(i) * kStandardItemHeight + kStandardItemHeight - 5;
        if (v > r.bottom) break;
        MoveTo(int16_t(r.left + 20), int16_t(v));
        DrawText(item.text.data(), 0, int16_t(std::min<size_t>(item.text.size(), 255)));
    }
}

// A disabled menu refuses each item. Item numbers beyond the list are accepted only for a custom
// menu, which may show cells that have no item.
bool IsChoosable(MenuState* m, MenuItemIndex item) {
    if (item == 0 || !m->enabled) return false;
    if (item <= m->items.size()) return m->items[item - 1u].enabled;
    return m->defProc != nullptr; // a custom menu's cells are its procedure's
}

// One run of an open menu at (left, top): sized, placed, drawn offscreen and given the scripted
// choice; the answer is the menu choice.
MenuResult RunMenu(MenuState* m, int16_t top, int16_t left, int16_t popUpItem,
                   const kzplat::PopUpChoice& choice) {
    kzplat::MenuRun run;
    run.menu = m->id;
    run.scripted = true;
    // The size must be fresh here, because the rectangle below is built from the width and height
    // it leaves in the menu.
    CalcSize(m);
    Rect r{top, left, int16_t(top + m->height), int16_t(left + m->width)};
    // The procedure's last parameter is typed as a pointer to int16_t, but what it points to
    // depends on the message. This record is passed for drawing and for finding an item, and
    // whatever the procedure writes in it is kept between the two.
    MenuTrackingData tracking{};
    tracking.menu = AsMenu(m);
    if (m->defProc) {
        int16_t wanted = popUpItem;
        // The placement message swaps the point: h holds the top, v the left.
        m->defProc(kMenuPopUpMsg, AsMenu(m), &r, Point{left, top}, &wanted);
    }
    // The program's port and device are saved because drawing switches to the offscreen world.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    // An empty rectangle or a failed allocation leaves world null. The run then goes on without a
    // picture: the choice is still worked out, but nothing is drawn, highlighted or copied.
    if (r.right > r.left && r.bottom > r.top &&
        NewGWorld(&world, 32, &r, nullptr, nullptr, 0) == noErr) {
        SetGWorld(world, nullptr);
        if (m->defProc)
            m->defProc(kMenuDrawMsg, AsMenu(m), &r, Point{0, 0},
                       reinterpret_cast<int16_t*>(&tracking));
        else
            DrawStandardMenu(m, r);
    }
    MenuItemIndex item = choice.item;
    if (choice.byPoint) {
        item = 0;
        if (m->defProc) {
            // The procedure turns the point into an item and reports it in tracking.itemSelected,
            // which is read just below.
            m->defProc(kMenuFindItemMsg, AsMenu(m), &r, choice.where,
                       reinterpret_cast<int16_t*>(&tracking));
            item = tracking.itemSelected;
        } else if (choice.where.h >= r.left && choice.where.h < r.right &&
                   choice.where.v >= r.top && choice.where.v < r.bottom) {
            // Rows count from 1: with the top at 100, a point at 135 gives 35 / 18 + 1 = 2. The
            // check after it drops a row past the last item.
            item = MenuItemIndex((choice.where.v - r.top) / kStandardItemHeight + 1);
            if (item > m->items.size()) item = 0;
        }
    }
    // A disabled or absent item becomes 0, so the run answers that nothing was chosen.
    if (!IsChoosable(m, item)) item = 0;
    if (item != 0 && m->defProc && world) {
        // If tracking already names the chosen item, the previous item is given as 0, so the
        // procedure is still asked to highlight it. Otherwise the item named in tracking is passed
        // as the one to restore.
        MDEFHiliteItemData hilite{tracking.itemSelected == item ? MenuItemIndex(0)
                                                                : tracking.itemSelected,
                                  item, nullptr};
        if (hilite.previousItem != hilite.newItem)
            m->defProc(kMenuHiliteItemMsg, AsMenu(m), &r, Point{0, 0},
                       reinterpret_cast<int16_t*>(&hilite));
    }
    if (world) {
        PixMapHandle map = GetGWorldPixMap(world);
        const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(map));
        // A row in memory may be longer than its visible pixels, so rows are copied one at a time.
        // Requiring at least w * 4 bytes keeps each copy within its row.
        const int32_t rowBytes = GetPixRowBytes(map);
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (base && rowBytes >= w * 4) {
            run.pixels.resize(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&run.pixels[size_t(y) * size_t(w)], base + size_t(y) * size_t(rowBytes),
                            size_t(w) * 4);
        }
        // The saved port must be current again before the world is disposed of, or the current
        // port would be the one being destroyed.
        SetGWorld(savedPort, savedDevice);
        DisposeGWorld(world);
    }
    // Taken after the placement message, so these are the bounds the procedure settled on, not
    // just those first asked for.
    run.bounds = r;
    run.answer = item ? MenuResult((uint32_t(uint16_t(m->id)) << 16) | item) : 0;
    gRuns.push_back(std::move(run));
    return gRuns.back().answer;
}

// The next scripted choice; false (reported, and the run recorded) when there is none.
bool TakeChoice(MenuID menu, const std::string& what, kzplat::PopUpChoice* out) {
    if (!gChoices.empty()) {
        *out = gChoices.front();
        gChoices.pop_front();
        return true;
    }
    kzplat::modal::ReportUnscripted(what);
    kzplat::MenuRun run;
    run.menu = menu;
    gRuns.push_back(std::move(run));
    return false;
}

} // namespace

namespace kzplat {

// Queues a choice by item number. The choice's menu field keeps its default, so a menu bar choice,
// which must name its menu, needs the overload that takes a whole PopUpChoice.
void ScriptPopUp(uint16_t item) {
    PopUpChoice choice;
    choice.item = item;
    gChoices.push_back(choice);
}

// Queues a choice by position. RunMenu compares the point with the menu's rectangle, so it uses
// the same coordinates as the bounds, not an offset from the menu's corner.
void ScriptPopUp(Point where) {
    PopUpChoice choice;
    choice.byPoint = true;
    choice.where = where;
    gChoices.push_back(choice);
}

void ScriptPopUp(const PopUpChoice& choice) {
    gChoices.push_back(choice);
}

size_t PopUpChoicesLeft() {
    return gChoices.size();
}

// The reference follows the live record. A later run may move the elements, so do not hold a
// pointer to one while menus are still being opened.
const std::vector<MenuRun>& MenuRuns() {
    return gRuns;
}

// Takes the coordinates of the run's bounds. With bounds from (10, 20) and 100 wide, h 12 and v 21
// read element 1 * 100 + 2 = 102. A point outside, or a run without a picture, gives 0xFFFFFFFF.
uint32_t MenuRun::PixelAt(int16_t h, int16_t v) const {
    const int w = bounds.right - bounds.left;
    if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom)
        return 0xFFFFFFFFu;
    const size_t at = size_t(v - bounds.top) * size_t(w) + size_t(h - bounds.left);
    return at < pixels.size() ? pixels[at] : 0xFFFFFFFFu;
}

size_t MenuBarDrawCount() {
    return gDrawCount;
}

size_t MenuBarInvalCount() {
    return gInvalCount;
}

int16_t HilitedMenuID() {
    return gHilitedMenu;
}

namespace menus {

// Drops all menus whatever their counts, so a MenuRef from before the call is no longer live. The
// blocks are freed first because the registry's keys are the only record of them.
void Reset() {
    for (auto& [block, state] : LiveMenus())
        KzLowFree(const_cast<void*>(block));
    LiveMenus().clear();
    gRoot = nullptr;
    gApplicationMenu = nullptr;
    gHilitedMenu = 0;
    gDrawCount = 0;
    gInvalCount = 0;
    gChoices.clear();
    gRuns.clear();
}

} // namespace menus
} // namespace kzplat

extern "C" {

// The caller owns the single reference, and a null title gives an empty one. The menu is not in
// the bar until InsertMenu puts it there.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    void* block = KzLowAlloc(kMenuBlockSize);
    if (!block) return nullptr;
    return AsMenu(Register(block, menuID, FromPString(menuTitle)));
}

void DisposeMenu(MenuRef menu) {
    MenuState* m = Live(menu);
    if (!m) return;
    // Taken off the submenu list even when other references keep the menu alive, so GetMenuHandle
    // no longer finds it there.
    if (gRoot) std::erase(gRoot->hierList, m);
    if (m != gRoot && m != gApplicationMenu) {
        // Keep m alive while its root items go, then give up the caller's reference.
        ++m->refCount;
        TakeOutOfRoot(m);
        --m->refCount;
    }
    Release(m);
}

OSStatus CreateCustomMenu(const MenuDefSpec* inDefSpec, MenuID inMenuID, MenuAttributes,
                          MenuRef* outMenu) {
    if (!outMenu) return paramErr;
    *outMenu = nullptr;
    if (!inDefSpec || inDefSpec->defType != kMenuDefProcPtr || !inDefSpec->defProc) return paramErr;
    void* block = KzLowAlloc(kMenuBlockSize);
    if (!block) return memFullErr;
    // Registered before the procedure runs, so that the procedure can already use the menu in
    // calls that need a live reference.
    MenuState* m = Register(block, inMenuID, "");
    m->defProc = inDefSpec->defProc;
    OSErr refusal = noErr;
    Rect none{0, 0, 0, 0};
    // The procedure refuses the menu by writing an error through the last argument. The menu is
    // then disposed of, the error is returned and the caller's reference stays null.
    m->defProc(kMenuInitMsg, AsMenu(m), &none, Point{0, 0}, &refusal);
    if (refusal != noErr) {
        DisposeMenu(AsMenu(m));
        return refusal;
    }
    *outMenu = AsMenu(m);
    return noErr;
}

Boolean IsValidMenu(MenuRef menu) {
    return Live(menu) != nullptr;
}

OSStatus RetainMenu(MenuRef menu) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    ++m->refCount;
    return noErr;
}

OSStatus ReleaseMenu(MenuRef menu) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    Release(m);
    return noErr;
}

// Gives 0 for a menu that is not live, so it can be asked about any reference.
int32_t GetMenuRetainCount(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? m->refCount : 0;
}

void InsertMenu(MenuRef menu, MenuID beforeID) {
    MenuState* m = Live(menu);
    // An ID already found through the root blocks the insertion. This also stops the same menu
    // from going in twice.
    if (!m || m == gRoot || GetMenuHandle(m->id)) return;
    MenuState* root = Root();
    if (beforeID == hierMenu) {
        // Only listed, not counted: the program's own reference must keep the menu alive, and
        // Release takes it off the list when it dies.
        root->hierList.push_back(m);
        return;
    }
    MenuItem item;
    // A copy of the title at this moment. A later SetMenuTitle does not change the text of the
    // root's item.
    item.text = m->title;
    item.submenu = m;
    ++m->refCount;
    // If no bar menu has that ID, the search ends at the end of the items and the new menu goes
    // last.
    auto at = std::find_if(root->items.begin(), root->items.end(), [&](const MenuItem& other) {
        return other.submenu && other.submenu->id == beforeID;
    });
    root->items.insert(at, item);
}

void DeleteMenu(MenuID menuID) {
    MenuState* m = Live(GetMenuHandle(menuID));
    if (!m) return;
    // gRoot cannot be null here, since GetMenuHandle finds nothing without a root. A menu on the
    // submenu list is only unlisted, as the list holds no reference; one in the bar gives up the
    // root's reference and may be freed.
    if (std::find(gRoot->hierList.begin(), gRoot->hierList.end(), m) != gRoot->hierList.end()) {
        std::erase(gRoot->hierList, m);
        return;
    }
    TakeOutOfRoot(m);
}

void ClearMenuBar() {
    if (!gRoot) return;
    std::vector<MenuItem> items;
    // The root is emptied before any release, so a menu is not freed while the root still shows
    // it. The submenu list is left as it was.
    items.swap(gRoot->items);
    for (MenuItem& item : items)
        DropSubmenu(item);
}

// The submenu list is searched before the bar, and only the bar's direct menus count, not submenus
// attached to their items by reference.
MenuRef GetMenuHandle(MenuID menuID) {
    if (!gRoot) return nullptr;
    for (MenuState* m : gRoot->hierList)
        if (m->id == menuID) return AsMenu(m);
    MenuState* m = BarMenu(menuID);
    return m ? AsMenu(m) : nullptr;
}

MenuID GetMenuID(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? m->id : 0;
}

// Makes the root if there is none, and adds a reference that the caller must give back with
// ReleaseMenu.
MenuRef AcquireRootMenu() {
    MenuState* root = Root();
    ++root->refCount;
    return AsMenu(root);
}

OSStatus SetRootMenu(MenuRef menu) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    if (m != Root()) {
        // The new root is counted before the old one goes, because it may be a submenu that only
        // the old root keeps alive. gRoot is changed before the release as well, so that Release
        // does not clear it.
        ++m->refCount;
        MenuState* old = gRoot;
        gRoot = m;
        Release(old);
    }
    ++gDrawCount;
    return noErr;
}

OSStatus DuplicateMenu(MenuRef inSourceMenu, MenuRef* outMenu) {
    if (!outMenu) return paramErr;
    *outMenu = nullptr;
    MenuState* source = Live(inSourceMenu);
    if (!source) return menuInvalidErr;
    void* block = KzLowAlloc(kMenuBlockSize);
    if (!block) return memFullErr;
    MenuState* copy = Register(block, source->id, source->title);
    copy->items = source->items;
    copy->font = source->font;
    copy->size = source->size;
    copy->enabled = source->enabled;
    copy->hierList = source->hierList;
    // The copied items point at the same submenus as the source, so each needs its own reference.
    // Without it, freeing either menu would take away references the other still relies on.
    for (MenuItem& item : copy->items)
        if (item.submenu) ++item.submenu->refCount;
    *outMenu = AsMenu(copy);
    return noErr;
}

// Returns the buffer it was given. A menu that is not live gives an empty title.
StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
    if (!title) return title;
    title[0] = 0;
    if (MenuState* m = Live(menu)) ToPString(m->title, title);
    return title;
}

OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    m->title = FromPString(title);
    return noErr;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
    MenuState* m = Live(menu);
    if (!m || !data || data[0] == 0) return;
    const std::string all = FromPString(data);
    size_t start = 0;
    // The test includes the end of the text, so a closing separator adds an empty item: "A;B;"
    // appends "A", "B" and "". Splitting comes before parsing, so a semicolon cannot serve as the
    // argument of a metacharacter.
    while (start <= all.size()) {
        size_t end = all.find_first_of(";\r", start);
        if (end == std::string::npos) end = all.size();
        m->items.push_back(ParseItem(all.substr(start, end - start)));
        start = end + 1;
    }
}

uint16_t CountMenuItems(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? static_cast<uint16_t>(m->items.size()) : 0;
}

// Takes the text as it is: unlike AppendMenu, it leaves "Cut/X" as one literal title. With items A
// and B, an afterItem of 1 puts the new item between them, 0 puts it first, and a number past the
// end puts it last.
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    // Keeps the count within 16 bits, so that the last item's number still fits.
    if (m->items.size() >= 0xFFFF) return paramErr;
    MenuItem item;
    item.text = FromPString(inString);
    const size_t at = std::min<size_t>(afterItem, m->items.size());
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    MenuState* m = Live(menu);
    if (!m || !ItemOf(menu, item)) return;
    // Copying and erasing an item do not touch reference counts. The copy keeps the submenu
    // pointer so that its one reference is given up after the items are in order.
    MenuItem gone = m->items[item - 1u];
    m->items.erase(m->items.begin() + (item - 1));
    DropSubmenu(gone);
}

void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString) {
    if (!itemString) return;
    itemString[0] = 0;
    if (const MenuItem* it = ItemOf(menu, item)) ToPString(it->text, itemString);
}

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString) {
    if (MenuItem* it = ItemOf(menu, item)) it->text = FromPString(itemString);
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar) {
    if (MenuItem* it = ItemOf(menu, item)) {
        it->cmd = static_cast<CharParameter>(cmdChar & 0xFF);
        // An ordinary key and a submenu share the cmd field, so setting a key detaches the submenu
        // whichever way it was attached.
        if (it->cmd != hMenuCmd) {
            it->hierID = 0;
            DropSubmenu(*it);
        }
    }
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar) {
    if (!cmdChar) return;
    const MenuItem* it = ItemOf(menu, item);
    *cmdChar = it ? it->cmd : 0;
}

// Attaches a submenu by number in place of any held by reference. The number is not checked, and
// SubmenuOf resolves it later. Zero detaches the submenu and clears the key.
OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID) {
    if (!Live(menu)) return menuInvalidErr;
    MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    DropSubmenu(*it);
    it->hierID = hierID;
    it->cmd = hierID ? hMenuCmd : 0;
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* hierID) {
    if (!hierID) return paramErr;
    *hierID = 0;
    if (!Live(menu)) return menuInvalidErr;
    const MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    // A submenu held by reference reports its own current ID, since its item keeps hierID at 0.
    if (it->submenu)
        *hierID = it->submenu->id;
    else if (it->cmd == hMenuCmd)
        *hierID = it->hierID;
    return noErr;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef hierMenu) {
    if (!Live(menu)) return menuInvalidErr;
    MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    MenuState* sub = nullptr;
    if (hierMenu) {
        sub = Live(hierMenu);
        if (!sub) return menuInvalidErr;
        ++sub->refCount; // before the old one goes: it may be the same menu
    }
    MenuItem& target = *it;
    // With the new submenu already counted, dropping the old reference is harmless even when both
    // are the same menu: the count goes up by one and back down. A null menu only detaches.
    DropSubmenu(target);
    target.submenu = sub;
    target.hierID = 0;
    target.cmd = sub ? hMenuCmd : 0;
    return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outHierMenu) {
    if (!outHierMenu) return paramErr;
    *outHierMenu = nullptr;
    if (!Live(menu)) return menuInvalidErr;
    const MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    // Also resolves a submenu attached by number. If no such menu is reachable, the call still
    // succeeds with a null result. No reference is added for the caller.
    if (MenuState* sub = SubmenuOf(*it)) *outHierMenu = AsMenu(sub);
    return noErr;
}

// Item 0 addresses the menu's own flag and leaves the items' flags alone, so they show again as
// they were when a disabled menu is enabled.
void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (item == 0) {
        if (MenuState* m = Live(menu)) m->enabled = true;
    } else if (MenuItem* it = ItemOf(menu, item)) {
        it->enabled = true;
    }
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (item == 0) {
        if (MenuState* m = Live(menu)) m->enabled = false;
    } else if (MenuItem* it = ItemOf(menu, item)) {
        it->enabled = false;
    }
}

// For an item, only its own flag is reported, even if the menu is disabled. IsMenuCommandEnabled
// asks for both.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (item == 0) {
        const MenuState* m = Live(menu);
        return m && m->enabled;
    }
    const MenuItem* it = ItemOf(menu, item);
    return it && it->enabled;
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
    if (!Live(menu)) return menuInvalidErr;
    MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    it->command = commandID;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
    if (!outCommandID) return paramErr;
    *outCommandID = 0;
    if (!Live(menu)) return menuInvalidErr;
    const MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
    *outCommandID = it->command;
    return noErr;
}

// A null menu searches the application menu and then the root, while a reference that is not live
// is an error. The results are cleared first, so after a failure they hold null and 0; either
// pointer may be null.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, uint32_t index,
                                     MenuRef* outMenu, MenuItemIndex* outIndex) {
    if (outMenu) *outMenu = nullptr;
    if (outIndex) *outIndex = 0;
    if (menu && !Live(menu)) return menuInvalidErr;
    MenuState* found = nullptr;
    MenuItemIndex item = 0;
    if (!LocateCommand(menu, commandID, index, &found, &item)) return menuItemNotFoundErr;
    if (outMenu) *outMenu = AsMenu(found);
    if (outIndex) *outIndex = item;
    return noErr;
}

// Changes only the first match in search order, and does nothing if there is none. Other items
// with the same command keep their state.
void EnableMenuCommand(MenuRef menu, MenuCommand commandID) {
    MenuState* found = nullptr;
    MenuItemIndex item = 0;
    if (LocateCommand(menu, commandID, 1, &found, &item)) found->items[item - 1u].enabled = true;
}

void DisableMenuCommand(MenuRef menu, MenuCommand commandID) {
    MenuState* found = nullptr;
    MenuItemIndex item = 0;
    if (LocateCommand(menu, commandID, 1, &found, &item)) found->items[item - 1u].enabled = false;
}

Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand commandID) {
    MenuState* found = nullptr;
    MenuItemIndex item = 0;
    return LocateCommand(menu, commandID, 1, &found, &item) && found->enabled &&
           found->items[item - 1u].enabled;
}

OSStatus SetMenuFont(MenuRef menu, int16_t inFontID, uint16_t inFontSize) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    m->font = inFontID;
    m->size = inFontSize;
    return noErr;
}

OSStatus GetMenuFont(MenuRef menu, int16_t* outFontID, uint16_t* outFontSize) {
    MenuState* m = Live(menu);
    if (!m) return menuInvalidErr;
    if (outFontID) *outFontID = m->font;
    if (outFontSize) *outFontSize = m->size;
    return noErr;
}

// A contextual click is a press of the mouse button with the Control key held.
Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
    return inEvent && inEvent->what == mouseDown && (inEvent->modifiers & controlKey);
}

// Accepts a key press or its auto-repeat, and only with the Command key held. MenuKey makes the
// same search but leaves the test of the modifiers to its caller.
uint32_t MenuEvent(const EventRecord* inEvent) {
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey) ||
        !(inEvent->modifiers & cmdKey))
        return 0;
    return uint32_t(CommandKeyChoice(static_cast<unsigned char>(inEvent->message & charCodeMask)));
}

MenuResult MenuKey(CharParameter ch) {
    return CommandKeyChoice(static_cast<unsigned char>(ch & 0xFF));
}

void CalcMenuSize(MenuRef menu) {
    if (MenuState* m = Live(menu)) CalcSize(m);
}

// The size last reckoned or set, and 0 before that. It does not follow changes to the items until
// the size is reckoned again.
int16_t GetMenuWidth(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? m->width : 0;
}

int16_t GetMenuHeight(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? m->height : 0;
}

// Lets a custom menu's procedure report its size during the size message. On a standard menu the
// value lasts only until the next reckoning.
void SetMenuWidth(MenuRef menu, int16_t width) {
    if (MenuState* m = Live(menu)) m->width = width;
}

void SetMenuHeight(MenuRef menu, int16_t height) {
    if (MenuState* m = Live(menu)) m->height = height;
}

MenuResult PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem) {
    MenuState* m = Live(menu);
    if (!m) return 0;
    // The mouse is followed before the script is consulted, so the release must be available to
    // the tracking call even when the choice is scripted.
    FollowMouseToRelease();
    kzplat::PopUpChoice choice;
    if (!TakeChoice(m->id, "pop-up menu " + std::to_string(m->id) + " \"" + m->title + "\"",
                    &choice))
        return 0;
    // The run may dispose of nothing, but keep the menu alive across the procedure's calls.
    ++m->refCount;
    MenuResult answer = 0;
    if (choice.menu != 0 && choice.menu != m->id) {
        // A choice in a submenu: the menu opens, then the submenu of its item that names that
        // menu opens beside it. A menu no item of this one leads to chooses nothing.
        kzplat::PopUpChoice none;
        // The parent's run is recorded with its picture and its answer is thrown away. It must
        // come first, because it also sets the m->width used to place the submenu.
        RunMenu(m, top, left, popUpItem, none);
        MenuState* sub = nullptr;
        MenuItemIndex parentItem = 0;
        for (size_t i = 0; i < m->items.size() && !sub; ++i)
            if (MenuState* s = SubmenuOf(m->items[i]); s && s->id == choice.menu && s != m) {
                sub = s;
                parentItem = MenuItemIndex(i + 1);
            }
        // A disabled parent item, or a disabled menu, does not open its submenu, and the answer
        // stays 0.
        if (sub && IsChoosable(m, parentItem)) {
            ++sub->refCount;
            // Level with the parent's row, reckoned with the standard height: item 3 of a menu
            // whose top is 50 opens its submenu at 86.
            const int16_t subTop = int16_t(top + (parentItem - 1) * kStandardItemHeight);
            answer = RunMenu(sub, subTop, int16_t(left + m->width), 0, choice);
            Release(sub);
        }
    } else {
        answer = RunMenu(m, top, left, popUpItem, choice);
    }
    Release(m);
    return answer;
}

// The scripted choice names the menu, and the click gives only the left edge at which it opens,
// just under the bar. The highlight is cleared first and set only by an actual choice, after which
// it stays until HiliteMenu or another click changes it.
MenuResult MenuSelect(Point startPt) {
    FollowMouseToRelease();
    gHilitedMenu = 0;
    kzplat::PopUpChoice choice;
    if (!TakeChoice(
            0, "menu bar click at " + std::to_string(startPt.h) + "," + std::to_string(startPt.v),
            &choice))
        return 0;
    MenuState* m = Live(GetMenuHandle(choice.menu));
    // A choice naming a menu that the root does not lead to is still recorded, as a scripted run
    // without bounds or a picture.
    if (!m) {
        kzplat::MenuRun run;
        run.menu = choice.menu;
        run.scripted = true;
        gRuns.push_back(std::move(run));
        return 0;
    }
    // Held across the run because the menu's procedure may make calls that give up other
    // references to it.
    ++m->refCount;
    const MenuResult answer = RunMenu(m, GetMBarHeight(), startPt.h, 0, choice);
    Release(m);
    if (answer != 0) gHilitedMenu = choice.menu;
    return answer;
}

void HiliteMenu(MenuID menuID) {
    gHilitedMenu = menuID;
}

// Draws nothing; the request is only counted, and MenuBarDrawCount reports it.
void DrawMenuBar() {
    ++gDrawCount;
}

void InvalMenuBar() {
    ++gInvalCount;
}

} // extern "C"
