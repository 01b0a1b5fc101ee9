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

namespace {

// The theme's tab strip as it is laid out: its size, its side and the run of the tabs along it.
struct ThemeStripLayout {
    VI_TabInfoBlock& tabs;
    bool macOSX = false;
    int16_t side = kTabStripTop;
    bool horizontal = true;
    bool large = false;
    int32_t tabHeight = 0;
    int32_t thickness = 0;
    int16_t count = 0;
    Rect strip{};
    int32_t start = 0, end = 0; // the strip's extent along its side
    int64_t room = 0;
    int32_t margin = 0; // before the first tab and after the last
    int32_t inner = 0;  // inside a tab, at each end
    int32_t gap = 0;    // between a tab's icon and its text
};

// Large tabs when the text or the tallest icon needs them; their text is larger too when the
// font is.
void ChooseTabSize(ThemeStripLayout& l, int16_t justification) {
    FontInfo font{};
    GetFontInfo(&font);
    const int32_t lineHeight = int32_t(font.ascent) + font.descent + font.leading;
    l.side = ThemeTabStripSide(justification);
    l.horizontal = Horizontal(l.side);
    const int32_t need =
        (l.horizontal ? int32_t(l.tabs.fMaxIconHeight) : int32_t(l.tabs.fMaxIconWidth)) + 2;
    l.large = std::max(lineHeight, need) >= kThemeLargeTabFrom;
    l.tabHeight = l.large ? kThemeLargeTabHeight : kThemeSmallTabHeight;
    l.thickness = l.large ? kThemeLargeTabStrip : kThemeSmallTabStrip;
    if (l.large && lineHeight >= kThemeLargeTextFrom) {
        l.tabs.fTextSize = l.macOSX ? kThemeLargeTabTextSizeX : kThemeLargeTabTextSize;
        TextSize(l.tabs.fTextSize);
    }
    l.tabs.fTabHeight = I16(l.tabHeight);
}

// The strip along its side of the bounds; the panel the rest, from the strip's last line on Mac OS
// X and past the tabs' height otherwise.
void PlaceStripAndPanel(ThemeStripLayout& l, const Rect& bounds) {
    const int32_t T = bounds.top, L = bounds.left, B = bounds.bottom, R = bounds.right;
    const int32_t P = l.macOSX ? l.thickness - 1 : l.tabHeight;
    const int32_t S = l.thickness;
    Rect panel{};
    switch (l.side) {
    case kTabStripTop:
        l.strip = Rect{I16(T), I16(L), I16(T + S), I16(R)};
        panel = Rect{I16(T + P), I16(L), I16(B), I16(R)};
        break;
    case kTabStripBottom:
        l.strip = Rect{I16(B - S), I16(L), I16(B), I16(R)};
        panel = Rect{I16(T), I16(L), I16(B - P), I16(R)};
        break;
    case kTabStripLeft:
        l.strip = Rect{I16(T), I16(L), I16(B), I16(L + S)};
        panel = Rect{I16(T), I16(L + P), I16(B), I16(R)};
        break;
    default:
        l.strip = Rect{I16(T), I16(R - S), I16(B), I16(R)};
        panel = Rect{I16(T), I16(L), I16(B), I16(R - P)};
        break;
    }
    l.tabs.fStripBounds = l.strip;
    l.tabs.fPanelBounds = panel;
    l.tabs.fStripSide = l.side;
    l.start = l.horizontal ? l.strip.left : l.strip.top;
    l.end = l.horizontal ? l.strip.right : l.strip.bottom;
    l.room = int64_t{l.end} - l.start;
    l.margin = !l.macOSX ? 4 : l.large ? 6 : 5;
    l.inner = l.macOSX && !l.large ? 10 : 12;
    l.gap = l.large ? 4 : 3;
}

// Measures every tab's label; the length of the whole run, and of the run with icons only.
void MeasureTabs(ThemeStripLayout& l, TextEncoding encoding, int64_t* total, int64_t* iconsOnly) {
    const int32_t shared = l.macOSX && l.count > 0 ? l.count - 1 : 0;
    *total = 2 * l.margin - shared;
    *iconsOnly = 2 * l.margin - shared;
    for (int16_t i = 0; i < l.count; ++i) {
        VI_TabItem& item = *l.tabs.GetItem(i);
        item.fTextWidth = 0;
        const int32_t icon = IconLength(item, l.horizontal);
        int32_t text = 0;
        if (item.fLabel[0] != 0) {
            text = ThemeLabelWidth(item, encoding);
            item.fTextWidth = text;
            if (l.macOSX && text != 0) text += 2;
        }
        *total += TabLength(icon, text, l.gap, l.inner);
        *iconsOnly += icon + 2 * l.inner;
    }
}

// A run too long for the strip drops its labels when every tab has an icon; a run that fits
// starts at the first tab. The length of the run as it stays.
int64_t FitTabs(ThemeStripLayout& l, int64_t total, int64_t iconsOnly) {
    VI_TabInfoBlock& tabs = l.tabs;
    if (tabs.fFirstVisible == 0 && total <= l.room) return total;
    if (total < l.room) {
        tabs.fFirstVisible = 0;
    } else if (tabs.fIconTabCount == l.count) {
        total = iconsOnly;
        if (total < l.room && tabs.fFirstVisible != 0) tabs.fFirstVisible = 0;
        tabs.fLabelsHidden = 1;
    }
    return total;
}

// The visible tabs one after the other from the origin (sharing an edge on Mac OS X); whether the
// last runs past the strip.
bool PlaceTabs(ThemeStripLayout& l, int64_t origin) {
    VI_TabInfoBlock& tabs = l.tabs;
    bool overflow = false;
    int64_t at = origin + l.margin;
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        VI_TabItem& item = *tabs.GetItem(i);
        const int32_t text = tabs.fLabelsHidden ? 0 : item.fTextWidth;
        const int64_t tabEnd = at + TabLength(IconLength(item, l.horizontal), text, l.gap, l.inner);
        if (l.horizontal)
            item.fTabBounds = Rect{l.strip.top, Coord(at), l.strip.bottom, Coord(tabEnd)};
        else
            item.fTabBounds = Rect{Coord(at), l.strip.left, Coord(tabEnd), l.strip.right};
        if (tabEnd > l.end) {
            tabs.fLastVisible = i;
            overflow = true;
        }
        at = l.macOSX ? tabEnd - 1 : tabEnd;
    }
    return overflow;
}

// The two scroll buttons at the strip's far end; the last visible tab is the first that
// reaches into their room.
void PlaceScrollButtons(ThemeStripLayout& l) {
    VI_TabInfoBlock& tabs = l.tabs;
    const Rect& strip = l.strip;
    const int32_t Z = l.large ? kThemeLargeTabScroll : kThemeSmallTabScroll;
    Rect forward{};
    switch (l.side) {
    case kTabStripTop:
        forward = Rect{strip.top, I16(strip.right - Z), I16(strip.top + Z), strip.right};
        break;
    case kTabStripBottom:
        forward = Rect{I16(strip.bottom - Z), I16(strip.right - Z), strip.bottom, strip.right};
        break;
    case kTabStripLeft:
        forward = Rect{I16(strip.bottom - Z), strip.left, strip.bottom, I16(strip.left + Z)};
        break;
    default:
        forward = Rect{I16(strip.bottom - Z), I16(strip.right - Z), strip.bottom, strip.right};
        break;
    }
    Rect back = forward;
    if (l.horizontal)
        OffsetRect(&back, I16(-Z), 0);
    else
        OffsetRect(&back, 0, I16(-Z));
    tabs.fScrollForwardBounds = forward;
    tabs.fScrollBackBounds = back;
    const int32_t limit = l.end - (l.large ? kThemeLargeTabScrollRoom : kThemeSmallTabScrollRoom);
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        const Rect& tab = tabs.GetItem(i)->fTabBounds;
        if ((l.horizontal ? tab.right : tab.bottom) > limit) {
            tabs.fLastVisible = i;
            break;
        }
    }
}

} // namespace

void LayoutThemeTabStrip(VIObj* object) {
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    ThemeStripLayout l{*description};
    VI_TabInfoBlock& tabs = *description;
    l.macOSX = gRunningOnMacOSX != 0;

    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    const int16_t savedSize = GetPortTextSize(port);
    tabs.fTextSize = savedSize;
    ChooseTabSize(l, object->fJustification);

    l.count = UsableTabCount(tabs);
    tabs.fLastVisible = static_cast<int16_t>(l.count - 1);
    // A first visible tab kept from a longer list of tabs is no tab at all.
    if (tabs.fFirstVisible < 0 || tabs.fFirstVisible >= l.count) tabs.fFirstVisible = 0;
    PlaceStripAndPanel(l, object->fBounds);

    if (tabs.fItems) HLock(tabs.fItems);
    tabs.fLabelsHidden = 0;
    int64_t total = 0, iconsOnly = 0;
    MeasureTabs(l, object->GetTitleEncoding(), &total, &iconsOnly);
    total = FitTabs(l, total, iconsOnly);
    int64_t origin = l.start;
    if (l.macOSX && total < l.room) origin += (l.room - total) / 2;
    const bool overflow = PlaceTabs(l, origin);
    tabs.fOverflow = overflow || tabs.fFirstVisible != 0;
    if (tabs.fOverflow) PlaceScrollButtons(l);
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
