// The theme look's tab control drawing: the pane, each tab through the theme with its title
// drawn by the title callback, the torn edge of a cut last tab and the two scroll buttons.
#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstdint>

#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/TabStrip.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "looks/theme/RotatedLabels.h"
#include "looks/theme/ThemeTabs.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"

namespace {

using pen::I16;

bool Horizontal(int16_t side) {
    return side == kTabStripTop || side == kTabStripBottom;
}

// Tab styles of the theme's tabs.
constexpr ThemeTabStyle kTabStyles[2][2] = {
    // not current, current
    {kThemeTabNonFrontInactive, kThemeTabFrontInactive}, // inactive or not enabled
    {kThemeTabNonFront, kThemeTabFront},                 // enabled in an active state
};

// The torn edge's pens: dark shadow and dark highlight, active and inactive.
constexpr ThemeBrush kTornShadowActive = 32;
constexpr ThemeBrush kTornHighlightActive = 33;
constexpr ThemeBrush kTornShadowInactive = 36;
constexpr ThemeBrush kTornHighlightInactive = 37;
// The two zigzags lie this far before the back scroll button, and stop this far before the
// tab's far edge.
constexpr int32_t kTornShadowGap = 6;
constexpr int32_t kTornHighlightGap = 7;
constexpr int32_t kTornEndGap = 4;
// The panel of a tab control that shows only its tabs keeps this much of its top.
constexpr int16_t kTabsOnlyPanelTop = 9;

// How close to the back scroll button the last tab must reach to be shown torn.
int32_t TornDistance(const VI_TabInfoBlock& tabs) {
    return tabs.fTabHeight == kThemeSmallTabHeight ? 4 : 5;
}

// One zigzag of 3-pixel pieces across the tab, at offset `at` along the strip (the pieces step
// 0, +1, 0, -1 sideways), from the tab's near edge (plus start) to kTornEndGap before its far
// edge.
void Zigzag(const Rect& tab, bool horizontal, int32_t at, int32_t start) {
    const int32_t from = (horizontal ? tab.top : tab.left) + start;
    const int32_t to = (horizontal ? tab.bottom : tab.right) - kTornEndGap;
    int32_t band = 0;
    for (int32_t v = from; v < to; v += kTabZigzagStep, ++band) {
        const int32_t x = at + TabZigzagWave(band);
        const int32_t end = std::min(v + kTabZigzagStep - 1, to);
        if (horizontal)
            pen::Seg(x, v, x, end);
        else
            pen::Seg(v, x, end, x);
    }
}

} // namespace

void DrawThemeTabPaneBuffered(VI_Handler_MacTheme*, VIObj* object, const Rect* rect,
                              ThemeDrawState state) {
    if (!rect) return;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    if (!IsPortPictureBeingDefined(port)) {
        DrawThemeTabPane(rect, state);
        return;
    }
    const int16_t depth = object && object->fContext.fDepth > 0
                              ? static_cast<int16_t>(object->fContext.fDepth)
                              : int16_t(32);
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, rect, nullptr, nullptr, useTempMem) != noErr || !world) return;
    SetGWorld(world, nullptr);
    DrawThemeTabPane(rect, state);
    SetGWorld(port, device);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), rect, rect, srcCopy,
             nullptr);
    DisposeGWorld(world);
}

void VI_Handler_MacTheme::LayoutTabs(VIObj* object) {
    LayoutThemeTabStrip(object);
}

void VI_Handler_MacTheme::DrawTabControl(VIObj* object) {
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    VI_TabInfoBlock& tabs = *description;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    const int16_t savedSize = GetPortTextSize(port);
    LayoutTabs(object);
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    const ThemeDrawState s = GetThemeDrawState(object);
    const bool macOSX = gRunningOnMacOSX != 0;
    const bool active = IsDrawnActive(object);

    RgnHandle panelClip = nullptr;
    if (tabs.fTabsOnly && (panelClip = NewRgn()) != nullptr) {
        Rect below = tabs.fPanelBounds;
        below.top = I16(below.top + kTabsOnlyPanelTop);
        RectRgn(panelClip, &below);
        DiffRgn(saved, panelClip, panelClip);
        SetClip(panelClip);
    }
    DrawThemeTabPaneBuffered(this, object, &tabs.fPanelBounds, s);
    SetClip(saved);
    if (panelClip) DisposeRgn(panelClip);

    if (tabs.fItems) HLock(tabs.fItems);
    TextSize(tabs.fTextSize);
    RgnHandle strip = GetTabStripClipRegion(this, object);
    if (strip) {
        SectRgn(strip, saved, strip);
        SetClip(strip);
    }
    xMacThemeCallbackUserData data(object, this);
    const bool horizontal = Horizontal(tabs.fStripSide);
    const VI_TabItem* lastDrawn = nullptr;
    ThemeTabStyle lastStyle = kThemeTabNonFront;
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        VI_TabItem* item = UsableTab(tabs, i);
        if (!item) break;
        const int current = item->fIsCurrent ? 1 : 0;
        ThemeTabStyle style = kTabStyles[0][current];
        if (s != kThemeStateInactive) {
            if (item->fEnabled)
                style = kTabStyles[1][current];
            else if (macOSX)
                style = current ? kThemeTabFrontUnavailable : kThemeTabNonFrontUnavailable;
        }
        tabs.fDrawnItem = item;
        DrawThemeTab(&item->fTabBounds, style, tabs.fStripSide, fTabTitleProc, data.AsRefCon());
        lastDrawn = item;
        lastStyle = style;
    }

    bool torn = false;
    if (tabs.fOverflow && lastDrawn) {
        const Rect tab = lastDrawn->fTabBounds;
        const int32_t D = TornDistance(tabs);
        const int32_t button =
            horizontal ? int32_t(tabs.fScrollBackBounds.left) : tabs.fScrollBackBounds.top;
        if ((horizontal ? tab.right : tab.bottom) > button - D) {
            torn = true;
            RgnHandle region = NewRgn();
            RgnHandle clip = NewRgn();
            if (region && clip) {
                GetClip(clip);
                GetThemeTabRegion(&tab, lastStyle, tabs.fStripSide, region);
                SectRgn(region, clip, region);
                SetClip(region);
                const int16_t depth = ColorDepth(object);
                SetThemePen(active ? kTornShadowActive : kTornShadowInactive, depth,
                            IsColorDevice(object));
                Zigzag(tab, horizontal, button - kTornShadowGap, 0);
                SetThemePen(active ? kTornHighlightActive : kTornHighlightInactive, depth,
                            IsColorDevice(object));
                Zigzag(tab, horizontal, button - kTornHighlightGap, 1);
            }
            if (region) DisposeRgn(region);
            if (clip) DisposeRgn(clip);
        }
    }

    SetClip(saved);
    if (strip) DisposeRgn(strip);
    DisposeRgn(saved);
    if (tabs.fItems) HUnlock(tabs.fItems);
    tabs.fDrawnItem = nullptr;

    if (tabs.fOverflow) {
        const int16_t count = UsableTabCount(tabs);
        const ThemeDrawState back =
            tabs.fFirstVisible > 0 || !active ? s : ThemeDrawState(kThemeStateUnavailable);
        const ThemeDrawState forward =
            tabs.fLastVisible < count - 1 || (horizontal && torn) || !active
                ? s
                : ThemeDrawState(kThemeStateUnavailable);
        const ThemeButtonDrawInfo backInfo{back, kThemeButtonOff, kThemeAdornmentNone};
        const ThemeButtonDrawInfo forwardInfo{forward, kThemeButtonOff, kThemeAdornmentNone};
        DrawThemeButton(&tabs.fScrollBackBounds, kThemeSmallBevelButton, &backInfo, nullptr,
                        fEraseProc, fIconLabelProc,
                        URefCon(horizontal ? kTabIconBackHorizontal : kTabIconBackVertical));
        DrawThemeButton(&tabs.fScrollForwardBounds, kThemeSmallBevelButton, &forwardInfo, nullptr,
                        fEraseProc, fIconLabelProc,
                        URefCon(horizontal ? kTabIconForwardHorizontal : kTabIconForwardVertical));
    }
    TextSize(savedSize);
}

void VI_Handler_MacTheme::TabTitleCallback(const Rect* bounds, ThemeTabStyle style,
                                           ThemeTabDirection direction, int16_t depth,
                                           Boolean isColorDev, URefCon userData) {
    StNormalizeDrawingState normal;
    xMacThemeCallbackUserData* data = xMacThemeCallbackUserData::FromRefCon(userData);
    if (!bounds || !data || !data->fDrawnObject) return;
    VIObj* object = data->fDrawnObject;
    VI_TabInfoBlock* description = TabDescription(object);
    // The item is taken once: a second call for the same tab finds none and draws nothing.
    VI_TabItem* item = description ? description->fDrawnItem : nullptr;
    if (!item) return;
    VI_TabInfoBlock& tabs = *description;
    tabs.fDrawnItem = nullptr;

    TextSize(tabs.fTextSize);
    ThemeDrawState state = kThemeStateInactive;
    ThemeTextColor color = 0;
    bool setColor = true;
    if (gRunningOnMacOSX) {
        switch (style) {
        case kThemeTabNonFront:
            color = kThemeTextColorTabNonFrontActive, state = 0;
            break;
        case kThemeTabNonFrontPressed:
            color = kThemeTextColorTabNonFrontPressed, state = 2;
            break;
        case kThemeTabNonFrontInactive:
            color = kThemeTextColorTabNonFrontInactive, state = 0;
            break;
        case kThemeTabFrontInactive:
            color = kThemeTextColorTabFrontInactive, state = 0;
            break;
        case kThemeTabNonFrontUnavailable:
            color = kThemeTextColorTabNonFrontInactive, state = kThemeStateUnavailableInactive;
            break;
        case kThemeTabFrontUnavailable:
            color = kThemeTextColorTabFrontInactive, state = kThemeStateUnavailable;
            break;
        default:
            color = kThemeTextColorTabFrontActive, state = kThemeStateActive;
            break;
        }
    } else if (style == kThemeTabFrontInactive) {
        color = kThemeTextColorTabFrontInactive;
    } else if (style == kThemeTabNonFrontInactive) {
        color = kThemeTextColorTabNonFrontInactive;
    } else {
        setColor = false;
    }
    if (setColor) SetThemeTextColor(color, depth, isColorDev);

    const bool large = tabs.fTabHeight != kThemeSmallTabHeight;
    const int32_t gap = large ? 4 : 3;
    const Rect& strip = tabs.fStripBounds;
    const bool horizontal = direction == kThemeTabNorth || direction == kThemeTabSouth;
    Rect text = *bounds;
    if (item->fIcon != 0) {
        int16_t height = 0, width = 0;
        LooksResources().GetIconOrPictureSize(item->fIcon, &height, &width);
        Rect icon{};
        if (horizontal) {
            const int32_t top = strip.top + (int32_t(strip.bottom) - strip.top - height) / 2;
            icon = Rect{I16(top), bounds->left, I16(top + height), I16(bounds->left + width)};
            text.left = I16(icon.right + gap);
        } else {
            const int32_t left = strip.left + (int32_t(strip.right) - strip.left - width) / 2;
            icon = Rect{bounds->top, I16(left), I16(bounds->top + height), I16(left + width)};
            text.top = I16(icon.bottom + gap);
        }
        LooksResources().DrawIconOrPicture(item->fIcon, icon, item->fEnabled != 0, false);
    }
    if (!tabs.fLabelsHidden && item->fLabel[0] != 0) {
        Str255 label{};
        label[0] = static_cast<uint8_t>(std::min<int32_t>(item->fLabel[0], kTabLabelMax));
        std::copy(item->fLabel + 1, item->fLabel + 1 + label[0], label + 1);
        const TextEncoding encoding = object->GetTitleEncoding();
        if (horizontal) {
            CFStringRef string = CFStringCreateWithPascalString(nullptr, label, encoding);
            if (string) {
                Point size{0, 0};
                int16_t baseline = 0;
                GetThemeTextDimensions(string, kThemeCurrentPortFont, state, false, &size,
                                       &baseline);
                text.bottom = I16(int32_t(text.top) + size.v);
                const int32_t down =
                    (int32_t(bounds->bottom) - bounds->top - (size.v + baseline / 2)) / 2;
                OffsetRect(&text, 0, I16(down));
                DrawThemeTextBox(string, kThemeCurrentPortFont, state, false, &text, teCenter,
                                 nullptr);
                CFRelease(string);
            }
        } else {
            DrawRotatedLabel(label, &text, state, encoding,
                             direction == kThemeTabWest ? 90.0 : -90.0);
        }
    }
}
