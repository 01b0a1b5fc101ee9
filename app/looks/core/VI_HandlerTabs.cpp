// The tab control of the base look: the strip layout the looks share, the base drawing (panel,
// tabs in framework colours, torn edge and scroll buttons) and the click, which every look keeps.
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdint>

#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/TabStrip.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/WindowTable.h"

namespace {

// Framework colour codes of the base tab control.
constexpr int32_t kCodeHighlight = 20;
constexpr int32_t kCodeShadow = 21;
constexpr int32_t kCodeDarkShadow = 22;
constexpr int32_t kCodeButtonText = 26;
constexpr int32_t kCodeDisabledText = 29;

// The base tab is this much taller than its content.
constexpr int16_t kBaseTabMargin = 7;
// Between the scroll buttons and the end of the last tab the right button keeps shifting for.
constexpr int32_t kShiftRoom = 32;

using pen::I16;
using pen::On;
using pen::Seg;

// fLabel holds its length in the first byte and the characters from fLabel + 1. The length is
// capped at kTabLabelMax here and in DrawTabLabel alike, so the measured text is the drawn text.
// The result depends on the font of the current port, which must be set before the layout.
int32_t LabelWidth(const VI_TabItem& item) {
    if (item.fLabel[0] == 0) return 0;
    const int32_t length = std::min<int32_t>(item.fLabel[0], kTabLabelMax);
    int32_t width = TextWidth(item.fLabel + 1, 0, static_cast<int16_t>(length));
    if (gRunningOnMacOSX) width += 2;
    return width;
}

// A tab without an icon takes no width, and neither does one whose size stays at the zeros set
// here. A negative width is raised to 0 so that it can't shrink the tab.
int32_t IconWidth(const VI_TabItem& item) {
    if (item.fIcon == 0) return 0;
    int16_t height = 0, width = 0;
    LooksResources().GetIconOrPictureSize(item.fIcon, &height, &width);
    return std::max<int32_t>(width, 0);
}

// The width of a tab's contents: label, icon and the 4-pixel gap when it has both.
int32_t TabContentWidth(const VI_TabItem& item, bool labelsHidden) {
    // A 40-pixel label with a 16-pixel icon gives 40 + 16 + 4 = 60. With the labels hidden the
    // same tab gives 16, because the gap counts only when both parts have a width.
    const int32_t label = labelsHidden ? 0 : LabelWidth(item);
    const int32_t icon = IconWidth(item);
    return label + icon + (label != 0 && icon != 0 ? 4 : 0);
}

// The form's window goes before the window of the drawing context. Either may be null, which
// InvalidateRect checks for.
WindowRef ObjectWindow(VIObj* object) {
    if (object->fFormContext) return LooksFormObjects().GetWindow(object->fFormContext);
    return object->fContext.fWindow;
}

void InvalidateRect(VIObj* object, const Rect& rect) {
    WindowRef window = ObjectWindow(object);
    if (window) InvalidateWindowRect(window, &rect);
}

// The negative inset grows the strip by one pixel on each side. That takes in the extra row at the
// bottom of the front tab, which LayoutTabStrip places just below the strip.
void InvalidateStrip(VIObj* object, const VI_TabInfoBlock& tabs) {
    Rect strip = tabs.fStripBounds;
    InsetRect(&strip, -1, -1);
    InvalidateRect(object, strip);
}

// Rows of the current port that a clip can reach: the port's bounds within the clip's.
void ReachableRows(RgnHandle clip, int32_t* top, int32_t* bottom) {
    // When clip and port share no rows, top comes out at or below bottom; the caller has to test
    // for that before it walks the rows.
    Rect bounds{}, port{};
    GetRegionBounds(clip, &bounds);
    GrafPtr current = nullptr;
    GetPort(&current);
    GetPortBounds(reinterpret_cast<CGrafPtr>(current), &port);
    *top = std::max<int32_t>(bounds.top, port.top);
    *bottom = std::min<int32_t>(bounds.bottom, port.bottom);
}

// An empty rectangle adds nothing. The caller lends scratch, and its old contents are lost.
void AddRows(RgnHandle region, RgnHandle scratch, int32_t left, int32_t top, int32_t right,
             int32_t bottom) {
    if (right <= left || bottom <= top) return;
    SetRectRgn(scratch, I16(left), I16(top), I16(right), I16(bottom));
    UnionRgn(region, scratch, region);
}

} // namespace

// The kind is checked before the cast because fData is read as a tab description for tab controls
// only. Callers can pass any object, or null, and test the result.
VI_TabInfoBlock* TabDescription(VIObj* object) {
    if (!object || object->fKind != kVIKindTabControl) return nullptr;
    return static_cast<VI_TabInfoBlock*>(object->fData);
}

int16_t UsableTabCount(const VI_TabInfoBlock& tabs) {
    return tabs.StoredItemCount();
}

// Index -1 stands for the current tab. fCurrentTab goes through the same range check, so a stored
// number that fits no tab gives null instead of an item outside the list.
VI_TabItem* UsableTab(VI_TabInfoBlock& tabs, int16_t index) {
    if (index == -1) index = tabs.fCurrentTab;
    if (index < 0 || index >= UsableTabCount(tabs)) return nullptr;
    return tabs.GetItem(index);
}

// Sets the port's clip to the part of tab i that may be drawn and leaves it set, so the caller has
// to put the clip back. The region own is overwritten on the way. When there is no such tab it
// returns null and the clip stays as it was.
VI_TabItem* ClipToVisibleTab(VI_TabInfoBlock& tabs, int16_t i, RgnHandle strip, RgnHandle own) {
    VI_TabItem* item = UsableTab(tabs, i);
    if (!item) return nullptr;
    Rect bounds = item->fTabBounds;
    const VI_TabItem* previous = i > tabs.fFirstVisible ? UsableTab(tabs, i - 1) : nullptr;
    const VI_TabItem* next = i < tabs.fLastVisible ? UsableTab(tabs, i + 1) : nullptr;
    // The front tab overlaps its neighbours by 2 pixels, so they give way to it whatever the
    // drawing order. A tab ending at 60 beside a front tab that starts at 58 is clipped at 58.
    if (previous && previous->fIsCurrent) bounds.left = previous->fTabBounds.right;
    if (next && next->fIsCurrent) bounds.right = next->fTabBounds.left;
    RectRgn(own, &bounds);
    SectRgn(own, strip, own);
    SetClip(own);
    return item;
}

// fDrawnItem names the tab only while its text is being drawn and is null again on return. The
// text mode is left at srcCopy, whatever it was before.
void DrawTabLabel(VI_TabInfoBlock& tabs, VI_TabItem& item, const Rect& content, int32_t left,
                  const FontInfo& font) {
    tabs.fDrawnItem = &item;
    const int32_t height = int32_t(content.bottom) - content.top;
    // Centres the line of text in the content. With content from 10 to 30, ascent 12, leading 1
    // and descent 3, the spare height is 4, half of it goes above, and the baseline is 10 + 12 + 2
    // = 24.
    const int32_t baseline =
        content.top + font.ascent + (height - font.ascent - font.leading - font.descent) / 2;
    TextMode(srcOr);
    MoveTo(I16(left), I16(baseline));
    DrawText(item.fLabel + 1, 0, std::min<int16_t>(item.fLabel[0], kTabLabelMax));
    TextMode(srcCopy);
    tabs.fDrawnItem = nullptr;
}

bool CurrentTabVisible(VI_TabInfoBlock& tabs) {
    return UsableTab(tabs, -1) && tabs.fCurrentTab >= tabs.fFirstVisible &&
           tabs.fCurrentTab <= tabs.fLastVisible;
}

// The mask repeats the wave every four bands, so band 5 gives 1 and band 7 gives -1. The strip's
// clip and the torn edge both take their offsets from here, which keeps their shapes alike.
int16_t TabZigzagWave(int32_t band) {
    static constexpr int16_t kWave[4] = {0, 1, 0, -1};
    return kWave[band & 3];
}

// Measures every tab in the current port's font, settles where the strip starts and whether labels
// show, then places the tabs from fFirstVisible on. Drawing and hit testing read the bounds stored
// here, so it has to run again after a change to the tabs, the font or the object's bounds.
void LayoutTabStrip(VIObj* object, int16_t heightMargin) {
    if (!object) return;
    object->fJustification = 0;
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    VI_TabInfoBlock& tabs = *description;

    GrafPtr port = nullptr;
    GetPort(&port);
    const int16_t savedSize = GetPortTextSize(reinterpret_cast<CGrafPtr>(port));
    tabs.fTextSize = savedSize;

    FontInfo font{};
    GetFontInfo(&font);
    const Rect& bounds = object->fBounds;
    const int32_t T = bounds.top, L = bounds.left, B = bounds.bottom, R = bounds.right;
    // The taller of the icons plus 2 and the line of text decides the height. Icons of 16 and a
    // 16-pixel line give 18, and a margin of 7 makes h 25. With T at 100 the strip covers 100 to
    // 125 and the panel starts at 125.
    const int32_t d = std::max<int32_t>(int32_t(tabs.fMaxIconHeight) + 2,
                                        int32_t(font.ascent) + font.descent + font.leading);
    const int32_t h = d + heightMargin;
    tabs.fTabHeight = I16(h);
    tabs.fStripBounds = Rect{I16(T), I16(L), I16(T + h), I16(R)};
    tabs.fPanelBounds = Rect{I16(T + h), I16(L), I16(B), I16(R)};
    tabs.fStripSide = kTabStripTop;

    const int16_t count = UsableTabCount(tabs);
    // Without tabs this is -1 while fFirstVisible is 0, so the loops over the visible tabs don't
    // run at all.
    tabs.fLastVisible = static_cast<int16_t>(count - 1);
    tabs.fLabelsHidden = 0;
    // A stored first tab outside the tabs starts at the nearest one.
    tabs.fFirstVisible = static_cast<int16_t>(
        std::clamp<int32_t>(tabs.fFirstVisible, 0, std::max<int32_t>(count - 1, 0)));
    if (tabs.fItems) HLock(tabs.fItems);

    // Both sums start at 4, for the 2 pixels at each end of the strip, and add 8 a tab for the
    // space around its contents. On Mac OS X one pixel comes off for each boundary between tabs:
    // three tabs with 40-pixel contents need 148, or 146 there.
    const int32_t shared = gRunningOnMacOSX && count > 0 ? count - 1 : 0;
    int64_t total = 4 - shared;
    int64_t icons = 4 - shared;
    for (int16_t i = 0; i < count; ++i) {
        VI_TabItem& item = *tabs.GetItem(i);
        item.fTextWidth = LabelWidth(item);
        total += TabContentWidth(item, false) + 8;
        icons += IconWidth(item) + 8;
    }
    // The room is compared unsigned, so an object narrower than nothing holds every strip.
    const uint64_t room = static_cast<uint32_t>(R - L);
    const uint64_t needed = static_cast<uint64_t>(std::max<int64_t>(total, 0));
    // A strip that starts at tab 0 and fits stays as it is. A scrolled one goes back to tab 0 only
    // when there is room to spare, so an exact fit isn't enough for it. Labels are given up only
    // when fIconTabCount equals the tab count, since a tab without an icon would then show
    // nothing.
    if (tabs.fFirstVisible == 0 && needed <= room) {
    } else if (needed < room) {
        tabs.fFirstVisible = 0;
    } else if (tabs.fIconTabCount == count) {
        if (static_cast<uint64_t>(std::max<int64_t>(icons, 0)) < room && tabs.fFirstVisible != 0)
            tabs.fFirstVisible = 0;
        tabs.fLabelsHidden = 1;
    }

    bool overflow = false;
    int32_t x = L;
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        VI_TabItem& item = *tabs.GetItem(i);
        const int32_t width = TabContentWidth(item, tabs.fLabelsHidden != 0);
        if (i == tabs.fFirstVisible) x += 2;
        int32_t left = x, right = x + width + 8, top = T + 2, bottom = T + h;
        // x moves on by the plain width, before the front tab is widened. With L at 10 and two
        // 40-pixel contents the tabs take 12 to 60 and 60 to 108; if the first is in front it
        // takes 10 to 62 and the second doesn't move.
        x = right;
        if (item.fIsCurrent) {
            left -= 2;
            right += 2;
            top = T;
            // One row below the strip is the first row of the panel. The front tab covers it, so
            // that tab and panel look joined.
            bottom = T + h + 1;
        }
        if (right > tabs.fStripBounds.right) {
            // This also lowers the loop's own limit, so the tab that runs past the strip is the
            // last one placed. Tabs after it keep the bounds of an earlier layout and must not be
            // read as visible.
            tabs.fLastVisible = i;
            overflow = true;
        }
        item.fTabBounds = Rect{I16(top), I16(left), I16(bottom), I16(right)};
    }

    // A scrolled strip counts as overflowing even when its remaining tabs fit, because the back
    // button is then the way to the hidden tabs on the left.
    tabs.fOverflow = overflow || tabs.fFirstVisible != 0;
    if (tabs.fOverflow) {
        tabs.fScrollForwardBounds =
            Rect{I16(T), I16(R - kTabScrollButtonSize), I16(T + kTabScrollButtonSize), I16(R)};
        tabs.fScrollBackBounds = Rect{I16(T), I16(R - 2 * kTabScrollButtonSize),
                                      I16(T + kTabScrollButtonSize), I16(R - kTabScrollButtonSize)};
        // The buttons take room at the right end, so the visible tabs are cut again. The first tab
        // that reaches into the margin stays visible as the last one, and the torn edge is drawn
        // across it.
        for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
            if (tabs.GetItem(i)->fTabBounds.right > R - kTabOverflowMargin) {
                tabs.fLastVisible = i;
                break;
            }
        }
    }

    if (tabs.fItems) HUnlock(tabs.fItems);
    tabs.fDrawnItem = nullptr;
    TextSize(savedSize);
}

// The caller owns the returned region. It is null if it could not be made, and empty if only a
// helper region failed, so nothing gets drawn through it. The port's clip is read and not changed;
// the result never reaches outside it.
RgnHandle MakeTabStripClip(VI_TabInfoBlock& tabs, bool frontTabBelow) {
    RgnHandle region = NewRgn();
    RgnHandle clip = NewRgn();
    RgnHandle scratch = NewRgn();
    if (!region || !clip || !scratch) {
        if (clip) DisposeRgn(clip);
        if (scratch) DisposeRgn(scratch);
        return region;
    }
    GetClip(clip);
    const Rect& strip = tabs.fStripBounds;
    VI_TabItem* current = CurrentTabVisible(tabs) ? UsableTab(tabs, -1) : nullptr;
    if (!tabs.fOverflow) {
        RectRgn(region, &strip);
        // The front tab reaches one row below the strip and would lose that row without this
        // union.
        if (current) {
            RectRgn(scratch, &current->fTabBounds);
            UnionRgn(region, scratch, region);
        }
    } else {
        // The polygon of the zigzag, filled row band by row band: each 3-pixel band reaches
        // from the strip's left to the zigzag's offset for that band. Only the rows the clip
        // and the port can show are built.
        int32_t first = 0, last = 0;
        ReachableRows(clip, &first, &last);
        // With the back button at 300, the bands end at 295, 296, 295 and 294 in turn, which
        // leaves the buttons outside the clip.
        const int32_t edge = int32_t(tabs.fScrollBackBounds.left) - 5;
        const int32_t top = strip.top;
        int32_t bottom = strip.bottom;
        if (frontTabBelow && current)
            bottom = std::max<int32_t>(bottom, current->fTabBounds.bottom);
        first = std::max(first, top);
        last = std::min(last, bottom);
        if (first < last) {
            // Bands are counted from the strip's top, not from the first row shown, so a partial
            // redraw meets the same zigzag. With steps of 3 and a first row 10 below the top, the
            // walk starts at band 3, 9 below the top, and std::max trims that band to the row
            // wanted.
            int32_t band = (first - top) / kTabZigzagStep;
            for (int32_t v = top + band * kTabZigzagStep; v < last; v += kTabZigzagStep, ++band)
                AddRows(region, scratch, strip.left, std::max(v, first), edge + TabZigzagWave(band),
                        std::min(v + kTabZigzagStep, last));
        }
    }
    SectRgn(region, clip, region);
    DisposeRgn(scratch);
    DisposeRgn(clip);
    return region;
}

// For an object that is no tab control the caller gets a copy of the current clip, so it can use
// and dispose of the result in the same way.
RgnHandle MakeTabStripClipOf(VIObj* object, bool frontTabBelow) {
    VI_TabInfoBlock* tabs = TabDescription(object);
    if (tabs) return MakeTabStripClip(*tabs, frontTabBelow);
    RgnHandle region = NewRgn();
    if (region) GetClip(region);
    return region;
}

// Sets the clip to outside without the front tab's rectangle. If the front tab is scrolled out of
// view or memory runs out, the clip is left alone. SetClip copies the region, so cut can be
// disposed of at once.
void ClipOutFrontTab(VI_TabInfoBlock& tabs, RgnHandle outside) {
    VI_TabItem* front = CurrentTabVisible(tabs) ? UsableTab(tabs, -1) : nullptr;
    if (!front) return;
    RgnHandle cut = NewRgn();
    if (!cut) return;
    RectRgn(cut, &front->fTabBounds);
    DiffRgn(outside, cut, cut);
    SetClip(cut);
    DisposeRgn(cut);
}

// The caller sets the colour and calls this once for each pass. Nothing is drawn unless the last
// visible tab really reaches the zigzag; a shorter tab ends with its own right side.
void DrawTabTornEdge(VI_TabInfoBlock& tabs, bool darkPass) {
    if (!tabs.fOverflow) return;
    VI_TabItem* last = UsableTab(tabs, tabs.fLastVisible);
    if (!last) return;
    const Rect tab = last->fTabBounds;
    const int32_t edge = tabs.fScrollBackBounds.left;
    if (tab.right <= edge - 5) return;
    int32_t band = 0;
    for (int32_t v = tab.top; v < int32_t(tab.bottom) - 4; v += kTabZigzagStep, ++band) {
        // With the back button at 300 the dark pass draws at 294, 295, 294 and 293. The other pass
        // follows one pixel to the left and one row lower.
        const int32_t x = edge + TabZigzagWave(band) - 6;
        if (darkPass)
            Seg(x, v, x, v + kTabZigzagStep - 1);
        else
            Seg(x - 1, v + 1, x - 1, v + kTabZigzagStep);
    }
}

// --- The base look. ---

void VI_Handler::LayoutTabs(VIObj* object) {
    LayoutTabStrip(object, kBaseTabMargin);
}

RgnHandle VI_Handler::MakeTabClip(VIObj* object) {
    return MakeTabStripClipOf(object, true);
}

// LayoutTabs has to run first, since everything here reads stored bounds. The steps are shared and
// look supplies the drawing: the panel, then each visible tab within its own clip, then the torn
// edge over the tabs, and the scroll buttons last. The clip found on entry is back in place on
// return.
void VI_Handler::DrawTabStrip(VIObj* object, TabStripDrawing& look) {
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    // The panel's top line would otherwise run under the front tab and separate the two.
    ClipOutFrontTab(*description, saved);
    look.DrawPanel(description->fPanelBounds);
    SetClip(saved);

    if (UsableTabCount(*description) == 0) {
        DisposeRgn(saved);
        return;
    }
    VI_TabInfoBlock& tabs = *description;
    FontInfo font{};
    GetFontInfo(&font);
    // The clip has to be back at saved by now: the base look's strip clip is cut to the current
    // one, and the hole made for the front tab would be missing from it too.
    RgnHandle strip = look.MakeStripClip();
    RgnHandle own = NewRgn();
    if (strip && own) {
        HLock(tabs.fItems);
        for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
            VI_TabItem* item = ClipToVisibleTab(tabs, i, strip, own);
            if (!item) break;
            look.DrawTab(tabs, *item, font);
            // Each tab leaves its own clip behind. Going back to the strip's clip lets the torn
            // edge, drawn after the loop, use the whole strip.
            SetClip(strip);
        }
        SetForeFromFramework(kCodeDarkShadow);
        DrawTabTornEdge(tabs, true);
        SetForeFromFramework(kCodeShadow);
        DrawTabTornEdge(tabs, false);
        HUnlock(tabs.fItems);
    }
    if (own) DisposeRgn(own);
    if (strip) DisposeRgn(strip);
    SetClip(saved);
    DisposeRgn(saved);
    // The strip's clip ends to the left of the buttons, so they can be drawn only after the saved
    // clip is back.
    if (tabs.fOverflow) look.DrawScrollButtons(tabs);
}

void VI_Handler::DrawTabControl(VIObj* object) {
    LayoutTabs(object);
    // The panel and tabs in the framework's colours, the base look's scroll buttons.
    class BaseTabs final : public TabStripDrawing {
    public:
        BaseTabs(VI_Handler& look, VIObj* object) : fLook(look), fObject(object) {}
        void DrawPanel(const Rect& panel) override {
            const int32_t t = panel.top, l = panel.left, b = panel.bottom, r = panel.right;
            fLook.SetForeFromFramework(kCodeHighlight);
            Seg(l, b - 1, l, t);
            On(r - 2, t);
            // The shadow lies one pixel inside the dark shadow. For a panel whose right is 200
            // they take columns 198 and 199, the last two within the rectangle.
            fLook.SetForeFromFramework(kCodeShadow);
            Seg(r - 2, t + 1, r - 2, b - 2);
            On(l + 1, b - 2);
            fLook.SetForeFromFramework(kCodeDarkShadow);
            Seg(r - 1, t, r - 1, b - 1);
            On(l, b - 1);
        }
        RgnHandle MakeStripClip() override { return fLook.MakeTabClip(fObject); }
        void DrawTab(VI_TabInfoBlock& tabs, VI_TabItem& item, const FontInfo& font) override {
            const Rect& tab = item.fTabBounds;
            const int32_t u = tab.top, m = tab.left, o = tab.bottom, n = tab.right;
            // The sides run down to the tab's bottom or beyond, and the clip from ClipToVisibleTab
            // ends them at the tab's bounds. No line closes the bottom.
            const int32_t e = o + (item.fIsCurrent ? 2 : 0);
            fLook.SetForeFromFramework(kCodeHighlight);
            Seg(m, e, m, u + 2);
            On(m + 2, u);
            On(n - 3, u);
            fLook.SetForeFromFramework(kCodeShadow);
            Seg(n - 2, e, n - 2, u + 2);
            fLook.SetForeFromFramework(kCodeDarkShadow);
            Seg(n - 1, e, n - 1, u + 2);
            On(n - 2, u + 1);

            // The 4 pixels left free on each side are the 8 that LayoutTabStrip adds to the width
            // of the contents.
            const Rect content{I16(u + 2), I16(m + 4), I16(o - 3), I16(n - 4)};
            int32_t textLeft = content.left;
            if (item.fIcon != 0) {
                LooksResources().DrawIconOrPicture(item.fIcon, content, item.fEnabled != 0, false);
                const int32_t width = IconWidth(item);
                if (width != 0) textLeft += width + 2;
            }
            if (!tabs.fLabelsHidden && item.fLabel[0] != 0) {
                fLook.SetForeFromFramework(item.fEnabled ? kCodeButtonText : kCodeDisabledText);
                DrawTabLabel(tabs, item, content, textLeft, font);
            }
        }
        void DrawScrollButtons(VI_TabInfoBlock& tabs) override {
            fLook.DrawScrollButton(&tabs.fScrollForwardBounds, kScrollArrowRight, true);
            fLook.DrawScrollButton(&tabs.fScrollBackBounds, kScrollArrowLeft, true);
        }

    private:
        VI_Handler& fLook;
        VIObj* fObject;
    } drawing(*this, object);
    DrawTabStrip(object, drawing);
}

// Lays the tabs out again so the point is tested against current bounds. Only a click on an
// enabled tab other than the current one puts its index in fPressed and *tab; the scroll buttons,
// a disabled tab, the current tab and a miss leave both at -1. The object must not be null, but
// tab may be.
void VI_Handler::ClickTab(VIObj* object, Point point, int32_t* tab) {
    LayoutTabs(object);
    VI_TabInfoBlock* description = TabDescription(object);
    object->fPressed = -1;
    if (tab) *tab = -1;
    if (!description || UsableTabCount(*description) == 0) return;
    VI_TabInfoBlock& tabs = *description;
    HLock(tabs.fItems);
    object->fPressed = tabs.fCurrentTab;

    // The buttons are tested before the tabs, because the bounds of the last visible tab can run
    // on beneath them.
    if (tabs.fOverflow && PtInRect(point, &tabs.fScrollBackBounds)) {
        if (tabs.ScrollBack()) InvalidateStrip(object, tabs);
        HUnlock(tabs.fItems);
        object->fPressed = -1;
        return;
    }
    if (tabs.fOverflow && PtInRect(point, &tabs.fScrollForwardBounds)) {
        if (!tabs.ScrollForward()) {
            // Every tab shows already: the strip moves left one tab at a time until the last
            // tab ends well clear of the scroll buttons.
            const int16_t count = UsableTabCount(tabs);
            VI_TabItem* last = UsableTab(tabs, static_cast<int16_t>(count - 1));
            auto tooClose = [&] {
                return int32_t(tabs.fStripBounds.right) - last->fTabBounds.right <= kShiftRoom;
            };
            if (last && tooClose()) {
                // With the strip's right at 300, the last tab ending at 290 and a first tab 50
                // wide, the room of 10 is too little; one step moves the end to 240 and the room
                // of 60 stops the loop. The last tab is never scrolled away. Only fFirstVisible
                // outlives the next layout, which works out the bounds anew.
                while (tooClose() && tabs.fFirstVisible < count - 1) {
                    const Rect& first = UsableTab(tabs, tabs.fFirstVisible)->fTabBounds;
                    const int16_t width = I16(int32_t(first.right) - first.left);
                    for (int16_t i = tabs.fFirstVisible; i < count; ++i)
                        OffsetRect(&UsableTab(tabs, i)->fTabBounds, static_cast<int16_t>(-width),
                                   0);
                    ++tabs.fFirstVisible;
                }
            }
        }
        InvalidateStrip(object, tabs);
        HUnlock(tabs.fItems);
        object->fPressed = -1;
        return;
    }

    int16_t chosen = -1;
    for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
        VI_TabItem* item = UsableTab(tabs, i);
        if (!item) break;
        // The first hit wins, so where the front tab overlaps the tab before it, that earlier tab
        // gets the click: with tabs at 12 to 60 and 58 to 110, a click at 59 goes to the first.
        if (!PtInRect(point, &item->fTabBounds)) continue;
        if (item->fEnabled) {
            chosen = i;
            // The chosen tab comes to the front and the one it replaces goes back: one front
            // tab, which the layout below makes taller and wider.
            if (i != tabs.fCurrentTab) {
                // Index -1 still finds the old front tab here, because fCurrentTab changes only
                // further down.
                if (VI_TabItem* current = UsableTab(tabs, -1)) current->fIsCurrent = 0;
                item->fIsCurrent = 1;
            }
        }
        break;
    }
    HUnlock(tabs.fItems);
    tabs.fDrawnItem = nullptr;

    if (chosen < 0 || chosen == tabs.fCurrentTab) {
        object->fPressed = -1;
        return;
    }
    VI_TabItem* old = UsableTab(tabs, -1);
    // The bounds are copied because the layout below overwrites them in place. They are the front
    // tab's larger size, so the redraw also covers the pixels the old tab gives up.
    const Rect oldBounds = old ? old->fTabBounds : Rect{};
    tabs.fCurrentTab = chosen;
    LayoutTabs(object);
    if (old) InvalidateRect(object, oldBounds);
    InvalidateRect(object, UsableTab(tabs, chosen)->fTabBounds);
    object->fPressed = chosen;
    if (tab) *tab = chosen;
}
