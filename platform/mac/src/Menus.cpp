// The Menu Manager's menus: live registry, items and the menu list.
#include <kzmac/LowAlloc.h>
#include <kzmac/Menus.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MenuItem {
    std::string text;
    CharParameter cmd = 0;
    MenuID hierID = 0;
    uint8_t mark = 0;
    uint8_t icon = 0;
    uint8_t style = 0;
    bool enabled = true;
};

constexpr size_t kMenuBlockSize = 16;

struct MenuState {
    void* self = nullptr;
    MenuID id = 0;
    std::string title;
    std::vector<MenuItem> items;
    int16_t font = 0;
    uint16_t size = 0;
};

// Each menu's address is a block of the low arena; its state lives here, in ordinary memory.
std::map<const void*, std::unique_ptr<MenuState>>& LiveMenus() {
    static std::map<const void*, std::unique_ptr<MenuState>> menus;
    return menus;
}

MenuRef AsMenu(MenuState* m) {
    return static_cast<MenuRef>(m->self);
}

// The menu bar's menus, then the submenu list.
std::vector<MenuState*> gMenuBar;
std::vector<MenuState*> gSubmenus;
MenuID gHilitedMenu = 0;

MenuState* Live(MenuRef menu) {
    auto it = LiveMenus().find(menu);
    return menu && it != LiveMenus().end() ? it->second.get() : nullptr;
}

MenuItem* ItemOf(MenuRef menu, MenuItemIndex item) {
    MenuState* m = Live(menu);
    if (!m || item < 1 || item > m->items.size()) return nullptr;
    return &m->items[item - 1u];
}

void Unlist(MenuState* m) {
    std::erase(gMenuBar, m);
    std::erase(gSubmenus, m);
}

void FreeMenu(MenuState* m) {
    Unlist(m);
    void* block = m->self;
    LiveMenus().erase(block);
    KzLowFree(block);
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

} // namespace

namespace kzplat::menus {

void Reset() {
    for (auto& [block, state] : LiveMenus())
        KzLowFree(const_cast<void*>(block));
    LiveMenus().clear();
    gMenuBar.clear();
    gSubmenus.clear();
}

} // namespace kzplat::menus

extern "C" {

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    void* block = KzLowAlloc(kMenuBlockSize);
    if (!block) return nullptr;
    auto m = std::make_unique<MenuState>();
    m->self = block;
    m->id = menuID;
    if (menuTitle) m->title.assign(reinterpret_cast<const char*>(menuTitle + 1), menuTitle[0]);
    LiveMenus()[block] = std::move(m);
    return static_cast<MenuRef>(block);
}

void DisposeMenu(MenuRef menu) {
    if (MenuState* m = Live(menu)) FreeMenu(m);
}

Boolean IsValidMenu(MenuRef menu) {
    return Live(menu) != nullptr;
}

void InsertMenu(MenuRef menu, MenuID beforeID) {
    MenuState* m = Live(menu);
    if (!m || GetMenuHandle(m->id)) return;
    if (beforeID == hierMenu) {
        gSubmenus.push_back(m);
        return;
    }
    auto at = std::find_if(gMenuBar.begin(), gMenuBar.end(),
                           [&](MenuState* other) { return other->id == beforeID; });
    gMenuBar.insert(at, m);
}

void DeleteMenu(MenuID menuID) {
    if (MenuState* m = Live(GetMenuHandle(menuID))) Unlist(m);
}

MenuRef GetMenuHandle(MenuID menuID) {
    for (const auto* list : {&gSubmenus, &gMenuBar})
        for (MenuState* m : *list)
            if (m->id == menuID) return AsMenu(m);
    return nullptr;
}

MenuID GetMenuID(MenuRef menu) {
    MenuState* m = Live(menu);
    return m ? m->id : 0;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
    MenuState* m = Live(menu);
    if (!m || !data || data[0] == 0) return;
    const std::string all(reinterpret_cast<const char*>(data + 1), data[0]);
    size_t start = 0;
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

void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString) {
    if (!itemString) return;
    itemString[0] = 0;
    const MenuItem* it = ItemOf(menu, item);
    if (!it) return;
    const size_t n = std::min<size_t>(it->text.size(), 255);
    itemString[0] = static_cast<uint8_t>(n);
    std::memcpy(itemString + 1, it->text.data(), n);
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar) {
    if (MenuItem* it = ItemOf(menu, item)) {
        it->cmd = static_cast<CharParameter>(cmdChar & 0xFF);
        if (it->cmd != hMenuCmd) it->hierID = 0;
    }
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar) {
    if (!cmdChar) return;
    const MenuItem* it = ItemOf(menu, item);
    *cmdChar = it ? it->cmd : 0;
}

OSErr SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID) {
    if (!Live(menu)) return menuInvalidErr;
    MenuItem* it = ItemOf(menu, item);
    if (!it) return menuItemNotFoundErr;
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
    if (it->cmd == hMenuCmd) *hierID = it->hierID;
    return noErr;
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

Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
    return inEvent && inEvent->what == mouseDown && (inEvent->modifiers & controlKey);
}

uint32_t MenuEvent(const EventRecord* inEvent) {
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey) ||
        !(inEvent->modifiers & cmdKey))
        return 0;
    const auto key = static_cast<unsigned char>(inEvent->message & charCodeMask);
    for (const MenuState* m : gMenuBar) {
        for (size_t i = 0; i < m->items.size(); ++i) {
            const auto cmd = static_cast<unsigned char>(m->items[i].cmd);
            if (cmd < 0x20 || !m->items[i].enabled) continue; // none, or a special mark
            if (std::tolower(cmd) == std::tolower(key))
                return (uint32_t(uint16_t(m->id)) << 16) | uint32_t(i + 1);
        }
    }
    return 0;
}

void HiliteMenu(MenuID menuID) {
    gHilitedMenu = menuID;
}

} // extern "C"
