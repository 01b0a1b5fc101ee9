// The pictures a hierarchical list shows before an item's text, named by a 32-bit reference:
// high word 1 an application 'PICT' (low word the id), high word 2 a structure 'PICT', 1 to
// 0xFFFF an icon of the application icon list.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

// The size of a picture reference; anything else, or a missing resource, is 0 by 0.
void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width);
// Draws a picture reference in rect (a picture at its own size from the top-left, an icon in the
// rectangle), icons disabled when enabled is false; the port's colours are kept.
void DrawIconOrPicture(int32_t reference, const Rect* rect, bool enabled, bool selected,
                       int16_t transfer);
