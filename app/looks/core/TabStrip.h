// The layout of a tab control's strip that the looks share: the tabs' rectangles in a row along
// the top of the object, the visible range, the overflow and the two scroll buttons at the
// strip's right end, and the clip region the tabs are drawn in (the strip, or with an overflow
// the strip cut off by a zigzag edge left of the scroll buttons).
//
// The looks differ only in the tab height (the larger of the tallest icon + 2 and the font's
// line height, plus the look's own margin) and in how the overflow clip reaches the front tab.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

class VIObj;
class VI_TabInfoBlock;
struct VI_TabItem;

// The scroll buttons are square, this big, at the strip's top right.
constexpr int16_t kTabScrollButtonSize = 16;
// With an overflow the last visible tab is the first whose right passes R - 37.
constexpr int16_t kTabOverflowMargin = 37;
// The zigzag of the torn edge steps this many pixels down at a time.
constexpr int16_t kTabZigzagStep = 3;

// The tab description of a tab-control descriptor, or null.
VI_TabInfoBlock* TabDescription(VIObj* object);
// The tabs that can be read: fTabCount, kept within what the items handle holds (0 without it).
int16_t UsableTabCount(const VI_TabInfoBlock& tabs);
// The item, or null outside 0..UsableTabCount-1 (-1: the current tab when there is one).
VI_TabItem* UsableTab(VI_TabInfoBlock& tabs, int16_t index);
// True when the current tab exists and lies within the visible range.
bool CurrentTabVisible(VI_TabInfoBlock& tabs);
// Clips the port to visible tab i's own part of the strip (own receives it): its bounds, less
// what a current neighbour covers, within strip. The item, or null when there is none.
VI_TabItem* ClipToVisibleTab(VI_TabInfoBlock& tabs, int16_t i, RgnHandle strip, RgnHandle own);
// Draws the item's label in the current fore colour from left, centred down content for the
// font, with the description's fDrawnItem set to the item while it draws.
void DrawTabLabel(VI_TabInfoBlock& tabs, VI_TabItem& item, const Rect& content, int32_t left,
                  const FontInfo& font);
// The horizontal offset of the zigzag at band k (0, 1, 0, -1 repeating).
int16_t TabZigzagWave(int32_t band);

// Lays out the description of a tab-control descriptor in the current port's font, the tab
// height being the larger of the tallest icon + 2 and the line height, plus heightMargin.
// fJustification becomes 0. Nothing but that without a description.
void LayoutTabStrip(VIObj* object, int16_t heightMargin);

// A new region the caller disposes of: without an overflow the strip united with the visible
// current tab; with one, the strip left of the zigzag at the left scroll button's left - 5
// (reaching down to the current tab's bottom on the left when frontTabBelow is set and the
// current tab is visible). Always intersected with the current clip.
RgnHandle MakeTabStripClip(VI_TabInfoBlock& tabs, bool frontTabBelow);

// MakeTabStripClip of the descriptor's description; without one, a copy of the current clip.
RgnHandle MakeTabStripClipOf(VIObj* object, bool frontTabBelow);

// Clips to `outside` less the visible current tab, so that the panel's frame stops at the
// front tab; nothing changes when no current tab shows.
void ClipOutFrontTab(VI_TabInfoBlock& tabs, RgnHandle outside);

// What a look draws of its tab control, in the walk every look keeps (VI_Handler::DrawTabStrip):
// the panel with the front tab cut out of the clip, each visible tab clipped to its own part of
// the strip, the torn edge of an overflow, and then the scroll buttons.
class TabStripDrawing {
public:
    virtual ~TabStripDrawing() = default;
    // The panel's frame.
    virtual void DrawPanel(const Rect& panel) = 0;
    // The region the tabs are drawn in, made for the caller (null: no tab is drawn).
    virtual RgnHandle MakeStripClip() = 0;
    // One tab: its edges, its icon and label.
    virtual void DrawTab(VI_TabInfoBlock& tabs, VI_TabItem& item, const FontInfo& font) = 0;
    // The two scroll buttons of an overflow.
    virtual void DrawScrollButtons(VI_TabInfoBlock& tabs) = 0;
};

// One pass of the torn edge over the last visible tab, in the current fore colour: the dark pass
// draws pieces 3 pixels long down the tab at the left scroll button's left + wave - 6; the
// shadow pass the same from one pixel lower and one pixel to the left. Nothing without an
// overflow or when the last visible tab ends before the left scroll button's left - 5.
void DrawTabTornEdge(VI_TabInfoBlock& tabs, bool darkPass);
