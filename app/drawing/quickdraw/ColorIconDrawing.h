// Colour icons drawn the ways their contexts need: plainly (on screen through PlotCIcon, into a
// picture being recorded as bit copies), engraved for a disabled state, lightened or darkened, and
// with their standard greys mapped to the look's colours. And the colour rules the icon drawing of
// the painters shares with them.
//
// An icon is a colour icon record in a live handle (a CIconHandle of GetCIcon or
// KzCIconFromImage): pixel map, mask bit map, one-bit bit map, the pixel data handle, then the
// mask rows followed by the one-bit rows. Colour changes are made on a copy of the icon's table
// that stands in its pixel map for the drawing; the icon's own table is always put back. The
// port's fore and back colours are put back too.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

// The colour rules, each on one colour in place (components unsigned 16-bit).
//
// Darkening: each component halved; then, unless the halves are within 511 of each other (red
// against green and red against blue: a grey), the two components that are not the dominant
// one are halved again. The dominant one is green, or red when it exceeds green by 512 or more,
// or blue when it exceeds that one by 512 or more. The painters' darkened icons use it too.
void DarkenColorComponents(RGBColor* color);
// The painters' name for the same rule: one function under two names.
inline constexpr auto& DarkenIconColor = DarkenColorComponents;
// Lightening: each component halfway to white, (c + 0xFFFF) / 2.
void LightenColorComponents(RGBColor* color);
// Engraving: white when (30 × red + 59 × green + 11 × blue) / 100 exceeds the threshold, else
// black.
constexpr uint32_t kEngraveThreshold = 32775;
void EngraveColorComponents(RGBColor* color);
// Theme mapping of a grey (red = green = blue): 0 to FrameBlack, 0xFFFF to LightWhite, a grey
// whose (value + 2048) AND 0xF000 is 0xC000 to FaceGray, 0x4000 to ShadowGray. Other colours
// and greys stay; answers whether the colour changed.
bool MapThemeGrey(RGBColor* color);

// Draws the icon at the rectangle's top-left at its natural size: the rectangle's bottom and
// right become its top-left plus the pixel map's size. On the current print job's port the
// one-bit image (printing in black and white) or the colour pixels are copied unmasked, no
// colour changed. While the port records a picture the mask and pixels are copied as bits (the
// picture cannot hold PlotCIcon); elsewhere it is drawn with PlotCIcon. A null or dead icon
// draws nothing and leaves the rectangle.
void DrawBitmapRecord(Rect* rect, CIconHandle icon);
// The icon engraved into the rectangle as given: the rectangle erased in the looks' emboss face
// colour (FaceGray by default), the icon's dark pixels in their shadow colour (ShadowGray) with
// the back colour one pixel down and right. memFullErr (nothing
// drawn) when the table cannot be copied, paramErr for a dead icon, else noErr.
OSErr DrawDisabledColorIcon(const Rect* rect, CIconHandle icon);
// The icon lightened or darkened, drawn as DrawBitmapRecord draws it.
void DrawTintedColorIcon(Rect* rect, CIconHandle icon, bool lighten);
// The icon with its greys mapped to the look colours, drawn as DrawBitmapRecord draws it; drawn
// unchanged when its table cannot be copied.
void DrawThemeMappedColorIcon(Rect* rect, CIconHandle icon);
