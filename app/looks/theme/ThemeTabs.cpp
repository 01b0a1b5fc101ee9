// The theme look's tab layout and the clip its tabs are drawn in.
#include "looks/theme/ThemeTabs.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>

#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/TabStrip.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "shell/globals/StartupValues.h"

namespace {

using pen::I16;

int16_t Coord(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool Horizontal(int16_t side) {
    return side == kTabStripTop || side == kTabStripBottom;
}

// The label's width in the theme's text of the current port's font.
int32_t ThemeLabelWidth(const VI_TabItem& item, TextEncoding encoding) {
    if (item.fLabel[0] == 0) return 0;
    Str255 label{};
    label[0] = static_cast<uint8_t>(std::min<int32_t>(item.fLabel[0], kTabLabelMax));
    std::copy(item.fLabel + 1, item.fLabel + 1 + label[0], label + 1);
    CFStringRef text = CFStringCreateWithPascalString(nullptr, label, encoding);
    if (!text) return 0;
    Point size{0, 0};
    GetThemeTextDimensions(text, kThemeCurrentPortFont, kThemeStateActive, false, &size, nullptr);
    CFRelease(text);
    return std::max<int32_t>(size.h, 0);
}

// The icon's length along the strip: its width on the top and bottom, its height on the sides.
int32_t IconLength(const VI_TabItem& item, bool horizontal) {
    if (item.fIcon == 0) return 0;
    int16_t height = 0, width = 0;
    LooksResources().GetIconOrPictureSize(item.fIcon, &height, &width);
    return std::max<int32_t>(horizontal ? width : height, 0);
}

// A tab's length along the strip for its icon and text lengths.
int32_t TabLength(int32_t icon, int32_t text, int32_t gap, int32_t inner) {
    const int32_t content = icon != 0 && text != 0 ? icon + text + gap : icon != 0 ? icon : text;
    return content + 2 * inner;
}

} // namespace

int16_t ThemeTabStripSide(int16_t justification) {
    switch (justification) {
    case kTabJustifyTop:
        return kTabStripTop;
    case kTabJustifyBottom:
        return kTabStripBottom;
    case kTabJustifyLeft:
        return kTabStripLeft;
    default:
        return kTabStripRight;
    }
}

void LayoutThemeTabStrip(VIObj* object) {
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    VI_TabInfoBlock& tabs = *description;
    const bool macOSX = gRunningOnMacOSX != 0;

    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    const int16_t savedSize = GetPortTextSize(port);
    tabs.fTextSize = savedSize;

    FontInfo font{};
    GetFontInfo(&font);
    const int32_t lineHeight = int32_t(font.ascent) + font.descent + font.leading;
    const int16_t side = ThemeTabStripSide(object->fJustification);
    const bool horizontal = Horizontal(side);
    const int32_t need =
        (horizontal ? int32_t(tabs.fMaxIconHeight) : int32_t(tabs.fMaxIconWidth)) + 2;
    const bool large = std::max(lineHeight, need) >= kThemeLargeTabFrom;
    const int32_t tabHeight = large ? kThemeLargeTabHeight : kThemeSmallTabHeight;
    const int32_t thickness = large ? kThemeLargeTabStrip : kThemeSmallTabStrip;
    if (large && lineHeight >= kThemeLargeTextFrom) {
        tabs.fTextSize = macOSX ? kThemeLargeTabTextSizeX : kThemeLargeTabTextSize;
        TextSize(tabs.fTextSize);
    }
    tabs.fTabHeight = I16(tabHeight);

    const int16_t count = UsableTabCount(tabs);
    tabs.fLastVisible = static_cast<int16_t>(count - 1);
    // A first visible tab kept from a longer list of tabs is no tab at all.
    if (tabs.fFirstVisible < 0 || tabs.fFirstVisible >= count) tabs.fFirstVisible = 0;

    const Rect& bounds = object->fBounds;
    const int32_t T = bounds.top, L = bounds.left, B = bounds.bottom, R = bounds.right;
    const int32_t P = macOSX ? thickness - 1 : tabHeight;
    const int32_t S = thickness;
    Rect strip{}, panel{};
    switch (side) {
    case kTabStripTop:
        strip = Rect{I16(T), I16(L), I16(T + S), I16(R)};
        panel = Rect{I16(T + P), I16(L), I16(B), I16(R)};
        break;
    case kTabStripBottom:
        strip = Rect{I16(B - S), I16(L), I16(B), I16(R)};
        panel = Rect{I16(T), I16(L), I16(B - P), I16(R)};
        break;
    case kTabStripLeft:
        strip = Rect{I16(T), I16(L), I16(B), I16(L + S)};
        panel = Rect{I16(T), I16(L + P), I16(B), I16(R)};
        break;
    default:
        strip = Rect{I16(T), I16(R - S), I16(B), I16(R)};
        panel = Rect{I16(T), I16(L), I16(B), I16(R - P)};
        break;
    }
    tabs.fStripBounds = strip;
    tabs.fPanelBounds = panel;
    tabs.fStripSide = side;

    if (tabs.fItems) HLock(tabs.fItems);
    tabs.fLabelsHidden = 0;
    const int32_t start = horizontal ? strip.left : strip.top;
    const int32_t end = horizontal ? strip.right : strip.bottom;
    const int64_t room = int64_t{end} - start;

    const int32_t M = !macOSX ? 4 : large ? 6 : 5;
    const int32_t Q = macOSX && !large ? 10 : 12;
    const int32_t Y = large ? 4 : 3;
    const TextEncoding encoding = object->GetTitleEncoding();
    const int32_t shared = macOSX && count > 0 ? count - 1 : 0;
    int64_t total = 2 * M - shared;
    int64_t iconsOnly = 2 * M - shared;
    for (int16_t i = 0; i < count; ++i) {
        VI_TabItem& item = *tabs.GetItem(i);
        item.fTextWidth = 0;
        const int32_t icon = IconLength(item, horizontal);
        int32_t text = 0;
        if (item.fLabel[0] != 0) {
            text = ThemeLabelWidth(item, encoding);
            item.fTextWidth = text;
            if (macOSX && text != 0) text += 2;
        }
        total += TabLength(icon, text, Y, Q);
        iconsOnly += icon + 2 * Q;
    }

    if (tabs.fFirstVisible != 0 || total > room) {
        if (total < room) {
            tabs.fFirstVisible = 0;
        } else if (tabs.fIconTabCount == count) {
            total = iconsOnly;
            if (total < room && tabs.fFirstVisible != 0) tabs.fFirstVisible = 0;
            tabs.fLabelsHidden = 1;
        }
    }
    int64_t origin = start;
    if (macOSX && total < room) origin += (room - total) / 2;

    bool overflow = false;
    int64_t at = origin + M;
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        VI_TabItem& item = *tabs.GetItem(i);
        const int32_t text = tabs.fLabelsHidden ? 0 : item.fTextWidth;
        const int64_t tabEnd = at + TabLength(IconLength(item, horizontal), text, Y, Q);
        if (horizontal)
            item.fTabBounds = Rect{strip.top, Coord(at), strip.bottom, Coord(tabEnd)};
        else
            item.fTabBounds = Rect{Coord(at), strip.left, Coord(tabEnd), strip.right};
        if (tabEnd > end) {
            tabs.fLastVisible = i;
            overflow = true;
        }
        at = macOSX ? tabEnd - 1 : tabEnd;
    }

    tabs.fOverflow = overflow || tabs.fFirstVisible != 0;
    if (tabs.fOverflow) {
        const int32_t Z = large ? kThemeLargeTabScroll : kThemeSmallTabScroll;
        Rect forward{}, back{};
        switch (side) {
        case kTabStripTop:
            forward = Rect{strip.top, I16(strip.right - Z), I16(strip.top + Z), strip.right};
            back = forward;
            OffsetRect(&back, I16(-Z), 0);
            break;
        case kTabStripBottom:
            forward = Rect{I16(strip.bottom - Z), I16(strip.right - Z), strip.bottom, strip.right};
            back = forward;
            OffsetRect(&back, I16(-Z), 0);
            break;
        case kTabStripLeft:
            forward = Rect{I16(strip.bottom - Z), strip.left, strip.bottom, I16(strip.left + Z)};
            back = forward;
            OffsetRect(&back, 0, I16(-Z));
            break;
        default:
            forward = Rect{I16(strip.bottom - Z), I16(strip.right - Z), strip.bottom, strip.right};
            back = forward;
            OffsetRect(&back, 0, I16(-Z));
            break;
        }
        tabs.fScrollForwardBounds = forward;
        tabs.fScrollBackBounds = back;
        const int32_t limit = end - (large ? kThemeLargeTabScrollRoom : kThemeSmallTabScrollRoom);
        for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
            const Rect& tab = tabs.GetItem(i)->fTabBounds;
            if ((horizontal ? tab.right : tab.bottom) > limit) {
                tabs.fLastVisible = i;
                break;
            }
        }
    }

    if (tabs.fItems) HUnlock(tabs.fItems);
    tabs.fDrawnItem = nullptr;
    TextSize(savedSize);
}

RgnHandle GetTabStripClipRegion(VI_Handler*, VIObj* object) {
    RgnHandle region = NewRgn();
    VI_TabInfoBlock* description = TabDescription(object);
    RgnHandle clip = NewRgn();
    RgnHandle scratch = NewRgn();
    if (!region || !clip || !scratch || !description) {
        if (clip) DisposeRgn(clip);
        if (scratch) DisposeRgn(scratch);
        return region;
    }
    const VI_TabInfoBlock& tabs = *description;
    GetClip(clip);
    const Rect& strip = tabs.fStripBounds;
    if (!tabs.fOverflow) {
        RectRgn(region, &strip);
    } else {
        // The polygon of the zigzag, filled band by band: each 3-pixel band reaches from the
        // strip's start to the zigzag's place for that band.
        const int32_t D = tabs.fTabHeight == kThemeSmallTabHeight ? 4 : 5;
        const bool horizontal = Horizontal(tabs.fStripSide);
        const int32_t edge =
            (horizontal ? int32_t(tabs.fScrollBackBounds.left) : tabs.fScrollBackBounds.top) - D;
        const int32_t from = horizontal ? strip.top : strip.left;
        const int32_t to = horizontal ? strip.bottom : strip.right;
        int32_t band = 0;
        for (int32_t v = from; v < to; v += kTabZigzagStep, ++band) {
            const int32_t reach = edge + TabZigzagWave(band);
            const int32_t bandEnd = std::min(v + kTabZigzagStep, to);
            if (horizontal && reach > strip.left)
                SetRectRgn(scratch, strip.left, I16(v), I16(reach), I16(bandEnd));
            else if (!horizontal && reach > strip.top)
                SetRectRgn(scratch, I16(v), strip.top, I16(bandEnd), I16(reach));
            else
                continue;
            UnionRgn(region, scratch, region);
        }
    }
    SectRgn(region, clip, region);
    DisposeRgn(scratch);
    DisposeRgn(clip);
    return region;
}
