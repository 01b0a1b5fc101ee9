// The theme's menus and separators: the menu-bar background, menu titles and items, and the
// etched separator, painted as plain renditions and recorded (ThemeRecorder.h).
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "QuickDrawState.h"
#include "ThemePaint.h"
#include "ThemeRecorder.h"
#include "WindowPorts.h"

using kzplat::appearance::Record;
using kzplat::appearance::RectText;
using kzplat::appearance::ThemePaint;

namespace {

constexpr RGBColor Grey(uint16_t g) {
    return RGBColor{g, g, g};
}

constexpr RGBColor kMenuBarBand = Grey(0xF4F4);
constexpr RGBColor kMenuBarLine = Grey(0xA5A5);
constexpr RGBColor kMenuBackground = Grey(0xFAFA);
constexpr RGBColor kMenuSelection{0x3838, 0x7575, 0xD7D7};
constexpr RGBColor kSeparatorDark = Grey(0x9C9C);
constexpr RGBColor kSeparatorDarkInactive = Grey(0xC6C6);
constexpr RGBColor kSeparatorLight = Grey(0xFFFF);

bool KnownMenuState(ThemeMenuState state) {
    return state == kThemeMenuActive || state == kThemeMenuSelected || state == kThemeMenuDisabled;
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

int16_t CurrentDepth() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return kzplat::ports::PortDepth(port);
}

// Both rectangles' common part, empty (at a's top-left) when they do not meet.
Rect Common(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
    if (r.right < r.left || r.bottom < r.top) r = Rect{a.top, a.left, a.top, a.left};
    return r;
}

} // namespace

OSStatus DrawThemeMenuBarBackground(const Rect* inBounds, ThemeMenuBarState inState,
                                    uint32_t inAttributes) {
    if (!inBounds) {
        Record("DrawThemeMenuBarBackground", "null -> error -50", nullptr, 0, true);
        return paramErr;
    }
    const Rect r = *inBounds;
    Record("DrawThemeMenuBarBackground",
           RectText(r) + " state " + std::to_string(inState) + " attributes " + Hex(inAttributes),
           &r, 0, true);
    if (r.right <= r.left || r.bottom <= r.top) return noErr;
    ThemePaint p;
    if (inAttributes & kThemeMenuSquareMenuBar)
        p.Fill(r, kMenuBarBand);
    else
        p.FillRound(r, 8, kMenuBarBand);
    p.Line(r.left, int32_t{r.bottom} - 1, int32_t{r.right} - 1, int32_t{r.bottom} - 1,
           kMenuBarLine);
    return noErr;
}

OSStatus DrawThemeMenuTitle(const Rect* inMenuBarRect, const Rect* inTitleRect,
                            ThemeMenuState inState, uint32_t inAttributes,
                            MenuTitleDrawingUPP inTitleProc, URefCon inTitleData) {
    if (!inMenuBarRect || !inTitleRect || !KnownMenuState(inState)) {
        Record("DrawThemeMenuTitle",
               (inTitleRect ? RectText(*inTitleRect) : std::string("null")) + " state " +
                   std::to_string(inState) + " -> error -50",
               inTitleRect, inTitleData, true);
        return paramErr;
    }
    const Rect bar = *inMenuBarRect;
    const Rect title = *inTitleRect;
    Record("DrawThemeMenuTitle",
           RectText(title) + " bar " + RectText(bar) + " state " + std::to_string(inState) +
               " attributes " + Hex(inAttributes) + (inTitleProc ? " draw" : ""),
           &title, inTitleData, true);
    {
        ThemePaint p;
        p.Fill(title, inState == kThemeMenuSelected ? kMenuSelection : kMenuBarBand);
    }
    if (inTitleProc) {
        const int16_t depth = CurrentDepth();
        Record("InvokeMenuTitleDrawingUPP",
               RectText(title) + " depth " + std::to_string(depth) + " color " +
                   (depth > 7 ? "1" : "0"),
               &title, inTitleData);
        inTitleProc(&title, depth, depth > 7, inTitleData);
    }
    return noErr;
}

OSStatus DrawThemeMenuItem(const Rect* inMenuRect, const Rect* inItemRect, int16_t inVirtualMenuTop,
                           int16_t inVirtualMenuBottom, ThemeMenuState inState,
                           ThemeMenuItemType inItemType, MenuItemDrawingUPP inDrawProc,
                           URefCon inUserData) {
    if (!inMenuRect || !inItemRect || !KnownMenuState(inState) ||
        inItemType != kThemeMenuItemPlain) {
        Record("DrawThemeMenuItem",
               (inItemRect ? RectText(*inItemRect) : std::string("null")) + " state " +
                   std::to_string(inState) + " type " + std::to_string(inItemType) +
                   " -> error -50",
               inItemRect, inUserData, true);
        return paramErr;
    }
    const Rect menu = *inMenuRect;
    const Rect item = *inItemRect;
    Record("DrawThemeMenuItem",
           RectText(item) + " menu " + RectText(menu) + " virtual " +
               std::to_string(inVirtualMenuTop) + "," + std::to_string(inVirtualMenuBottom) +
               " state " + std::to_string(inState) + " type " + std::to_string(inItemType) +
               (inDrawProc ? " draw" : ""),
           &item, inUserData, true);
    {
        ThemePaint p;
        p.Fill(Common(item, menu),
               inState == kThemeMenuSelected ? kMenuSelection : kMenuBackground);
    }
    if (inDrawProc) {
        const int16_t depth = CurrentDepth();
        Record("InvokeMenuItemDrawingUPP",
               RectText(item) + " depth " + std::to_string(depth) + " color " +
                   (depth > 7 ? "1" : "0"),
               &item, inUserData);
        inDrawProc(&item, depth, depth > 7, inUserData);
    }
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* inBounds, ThemeDrawState inState) {
    if (!inBounds) {
        Record("DrawThemeSeparator", "null -> error -50", nullptr, 0, true);
        return paramErr;
    }
    const Rect r = *inBounds;
    Record("DrawThemeSeparator", RectText(r) + " state " + std::to_string(inState), &r, 0, true);
    const int32_t w = int32_t{r.right} - r.left, h = int32_t{r.bottom} - r.top;
    if (w <= 0 && h <= 0) return noErr;
    ThemePaint p;
    const bool active = inState == kThemeStateActive || inState == kThemeStatePressed;
    const RGBColor dark = active ? kSeparatorDark : kSeparatorDarkInactive;
    if (w < h) {
        const int32_t x = r.left + std::max<int32_t>(0, w / 2 - 1);
        p.Line(x, r.top, x, int32_t{r.bottom} - 1, dark);
        if (w > 1) p.Line(x + 1, r.top, x + 1, int32_t{r.bottom} - 1, kSeparatorLight);
    } else {
        const int32_t y = r.top + std::max<int32_t>(0, h / 2 - 1);
        p.Line(r.left, y, int32_t{r.right} - 1, y, dark);
        if (h > 1) p.Line(r.left, y + 1, int32_t{r.right} - 1, y + 1, kSeparatorLight);
    }
    return noErr;
}
