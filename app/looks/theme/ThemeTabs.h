// The theme look's tab control: tabs along any of the object's four sides, measured with the
// theme's text, drawn with the theme's tabs and pane, titles turned a quarter turn on the left
// and right sides, a torn edge on a cut last tab and two small bevel scroll buttons when the
// tabs do not fit. The layout is written into the tab description, where the clicks and the
// tab tracker find it.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

class VIObj;
class VI_Handler;
class VI_Handler_MacTheme;
class VI_TabInfoBlock;

// Tab sizes: small tabs 16 high in a strip 19 thick, large ones 21 in 24.
constexpr int16_t kThemeSmallTabHeight = 16;
constexpr int16_t kThemeSmallTabStrip = 19;
constexpr int16_t kThemeLargeTabHeight = 21;
constexpr int16_t kThemeLargeTabStrip = 24;
// Tabs are large from this line height or icon room on; from the second line height on the
// text size changes to one of the two below.
constexpr int32_t kThemeLargeTabFrom = 16;
constexpr int32_t kThemeLargeTextFrom = 21;
constexpr int16_t kThemeLargeTabTextSizeX = 13;
constexpr int16_t kThemeLargeTabTextSize = 14;
// The scroll buttons' side, and the room before the strip's end that the last visible tab
// keeps free for them.
constexpr int16_t kThemeLargeTabScroll = 16;
constexpr int16_t kThemeSmallTabScroll = 14;
constexpr int16_t kThemeLargeTabScrollRoom = 37;
constexpr int16_t kThemeSmallTabScrollRoom = 32;
// The icons of the scroll buttons: back and forward, vertical and horizontal strips.
constexpr int32_t kTabIconBackVertical = 9000;
constexpr int32_t kTabIconBackHorizontal = 9001;
constexpr int32_t kTabIconForwardVertical = 9002;
constexpr int32_t kTabIconForwardHorizontal = 9003;
// The descriptor's justification codes of the strip's sides (anything else is the right side).
constexpr int16_t kTabJustifyTop = 0;
constexpr int16_t kTabJustifyBottom = 9;
constexpr int16_t kTabJustifyLeft = 11;

// The strip side of a descriptor justification.
int16_t ThemeTabStripSide(int16_t justification);

// The layout of the theme look's tabs for the object's rectangle and the current port's font:
// text size, tab height, strip and panel, the tabs' rectangles and text widths, the visible
// range, labels hidden when only icons fit, the overflow and the two scroll buttons. A first
// visible tab outside the tabs is taken as the first. The port's text size is put back.
void LayoutThemeTabStrip(VIObj* object);

// The region the tabs are drawn in, a new region the caller disposes of: the strip, or with an
// overflow the strip cut off by a zigzag a little before the back scroll button; within the
// current clip.
RgnHandle GetTabStripClipRegion(VI_Handler* handler, VIObj* object);

// The theme's tab pane over rect; while the port records a picture it is drawn into an
// offscreen world first and copied, and nothing is drawn when that world cannot be made.
void DrawThemeTabPaneBuffered(VI_Handler_MacTheme* handler, VIObj* object, const Rect* rect,
                              ThemeDrawState state);
