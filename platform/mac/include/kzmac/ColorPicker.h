// The Color Picker's colour-space conversions between RGB and hue, saturation and lightness.
#pragma once

#include <kzmac/QuickDraw.h>

extern "C" {

#pragma pack(push, 2)
// Three unsigned 16-bit fractions: hue as a part of a full turn (0 red, 21845 green, 43691
// blue), saturation and lightness from 0 to 65535.
struct HSLColor {
    uint16_t hue;
    uint16_t saturation;
    uint16_t lightness;
};
static_assert(sizeof(HSLColor) == 6, "HSLColor");
#pragma pack(pop)

// The standard HSL conversions, each result component rounded to the nearest fraction. A gray
// has hue and saturation 0. Null arguments do nothing.
void RGB2HSL(const RGBColor* rColor, HSLColor* hColor);
void HSL2RGB(const HSLColor* hColor, RGBColor* rColor);

} // extern "C"
