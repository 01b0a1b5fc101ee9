/*
 * Wraps QuickDraw and Menu Manager calls for port buffers, region bounds, text, highlighting,
 * patterns and menu fonts. The drawing helpers act on whatever port is current, so the caller sets
 * that first. The pattern getters hand out pointers into one static record, which
 * InitStandardPatterns must have filled beforehand.
 */
#include "toolbox/system/PortHelpers.h"

#include <kzmac/Fonts.h>

#include <set>
#include <vector>

#include "toolbox/core/VString.h"

namespace {

struct StandardPatterns {
    bool ready = false;
    Pattern darkGray{}, lightGray{}, gray{}, black{}, white{};
};

StandardPatterns gPatterns;

// The getter copies the port's region into a scratch region that is owned and disposed of here.
// When no region can be allocated, bounds keeps its old contents.
void RegionBounds(CGrafPtr port, Rect* bounds, RgnHandle (*get)(CGrafPtr, RgnHandle)) {
    if (!port || !bounds) return;
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    get(port, rgn);
    GetRegionBounds(rgn, bounds);
    DisposeRgn(rgn);
}

// Every menu reachable from the root, each once, a menu before the submenus first found
// through it. Kept off the call stack: a chain of submenus may be long.
std::vector<MenuRef> ReachableMenus(MenuRef root) {
    std::vector<MenuRef> order;
    std::set<MenuRef> seen;
    std::vector<MenuRef> pending{root};
    while (!pending.empty()) {
        MenuRef menu = pending.back();
        pending.pop_back();
        // Menus are marked as seen when popped, not when pushed, so one may wait in the list twice
        // but is recorded once; this also ends cycles.
        if (!IsValidMenu(menu) || !seen.insert(menu).second) continue;
        order.push_back(menu);
        const uint16_t count = CountMenuItems(menu);
        // Pushing from the last item back makes the first item's submenu pop first: with submenus
        // at items 2 and 5, 5 is pushed, then 2, and 2 is visited next. A count of 0 skips the
        // loop.
        for (uint16_t item = count; item >= 1; --item) {
            // By reference or by id: a submenu held by reference need not be in the menu list.
            MenuRef sub = nullptr;
            if (GetMenuItemHierarchicalMenu(menu, item, &sub) == noErr && sub)
                pending.push_back(sub);
        }
    }
    return order;
}

} // namespace

void SetCurrentGWorld(CGrafPtr port) {
    SetGWorld(port, nullptr);
}

void FlushPortBuffer(CGrafPtr port) {
    if (QDIsPortBuffered(port)) QDFlushPortBuffer(port, nullptr);
}

void FlushCurrentPortBuffer() {
    GrafPtr port = nullptr;
    GetPort(&port);
    FlushPortBuffer(port);
}

void FlushWindowPortBuffer(WindowRef window) {
    if (window)
        FlushPortBuffer(GetWindowPort(window));
    else
        FlushCurrentPortBuffer();
}

void GetPortVisibleBounds(CGrafPtr port, Rect* bounds) {
    RegionBounds(port, bounds, GetPortVisibleRegion);
}

void GetPortClipBounds(CGrafPtr port, Rect* bounds) {
    RegionBounds(port, bounds, GetPortClipRegion);
}

void DrawTextAntialiased(const void* text, int16_t length, int16_t h, int16_t v) {
    if (!text || length <= 0) return;
    MoveTo(h, v);
    DrawText(text, 0, length);
}

void InvertHighlightRect(const Rect* r) {
    // Clearing this bit makes the next inversion swap the background and highlight colours instead
    // of inverting every pixel. QuickDraw sets the bit again after drawing, so it is cleared on
    // each call.
    LMSetHiliteMode(static_cast<uint8_t>(LMGetHiliteMode() & ~(1u << kHiliteBit)));
    InvertRect(r);
}

void InitStandardPatterns() {
    if (gPatterns.ready) return;
    GetQDGlobalsDarkGray(&gPatterns.darkGray);
    GetQDGlobalsLightGray(&gPatterns.lightGray);
    GetQDGlobalsGray(&gPatterns.gray);
    GetQDGlobalsBlack(&gPatterns.black);
    GetQDGlobalsWhite(&gPatterns.white);
    gPatterns.ready = true;
}

const Pattern* GetDarkGrayPattern() {
    return &gPatterns.darkGray;
}
const Pattern* GetLightGrayPattern() {
    return &gPatterns.lightGray;
}
const Pattern* GetGrayPattern() {
    return &gPatterns.gray;
}
const Pattern* GetBlackPattern() {
    return &gPatterns.black;
}
const Pattern* GetWhitePattern() {
    return &gPatterns.white;
}

void DrawTextAt(const void* bytes, int16_t length, int16_t h, int16_t v) {
    // The pen moves even when there is nothing to draw, unlike in DrawTextAntialiased, which then
    // leaves it where it was.
    MoveTo(h, v);
    if (bytes && length > 0) DrawText(bytes, 0, length);
}

void SetMenuFontDeep(MenuRef menu, int16_t fontID, uint16_t size) {
    const std::vector<MenuRef> menus = ReachableMenus(menu);
    // Walking the list backwards leaves the root for last: root, A, B is set as B, A, root.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        SetMenuFont(*it, fontID, size);
}

int16_t GetFontNumberByName(const VString& name) {
    Str255 pascalName{};
    name.ToPString(pascalName, 255, kCharSetMac);
    int16_t number = 0;
    GetFNum(pascalName, &number);
    return number;
}
