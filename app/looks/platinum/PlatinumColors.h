// The Platinum look's colours: a fixed ramp of sixteen grays, eight accent colours taken once
// from the system, and shades of any colour that keep its hue and saturation and take the
// lightness of a gray.
//
// Gray N is kPlatinumGrays[N]: 0 black, 1 white, then 0x1111 x (16 - N) for N = 2..15, so the
// lightness of gray level N is that component. Accent indexes 0..13 map onto the grays 0 and 1
// and the accent table A0..A5 (A6 and A7 are loaded but never answered); index 13 is A3 darkened
// to the lightness of gray 13.
//
// Process-wide: the accent table and its loaded flag. The accents are asked of the system on the
// first accent request, once per run, and only when the Appearance Manager is 0x0101 or later;
// a missing, failed or short answer leaves the start values, which equal the theme's own.
#pragma once

#include <kzmac/ColorPicker.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

constexpr int kPlatinumGrayCount = 16;
constexpr int kPlatinumAccentCount = 8;
// The highest accent index GetPlatinumAccent answers.
constexpr int16_t kPlatinumLastAccentIndex = 13;
// The Appearance Manager version from which the system's accent colours are asked.
constexpr int32_t kAccentColorsAppearanceVersion = 0x0101;

extern const RGBColor kPlatinumGrays[kPlatinumGrayCount];

// Gray `index` (0..15); an index outside the ramp answers black.
void GetPlatinumGray(int16_t index, RGBColor* color);
// The accent colour of a gray-scale index 0..13 (see above), loading the accents first; an
// index outside 0..13 answers black.
void GetPlatinumAccent(int16_t index, RGBColor* color);
// Levels 0 and 1 (low 16 bits) are black and white whatever the colour; any other level keeps
// the colour's hue and saturation and takes the lightness of gray `level` (2..15).
void ShadeToGrayLevel(int32_t level, const RGBColor& color, RGBColor* shade);

void RGBToHSL(const RGBColor& rgb, HSLColor* hsl);
void HSLToRGB(const HSLColor& hsl, RGBColor* rgb);

// The current port's fore and back colours, and setting them again.
void SaveColors(RGBColor* fore, RGBColor* back);
void RestoreColors(const RGBColor& fore, const RGBColor& back);

// The colours of the port, put back when the scope ends.
class ColorScope {
public:
    ColorScope() { SaveColors(&fFore, &fBack); }
    ~ColorScope() { RestoreColors(fFore, fBack); }
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;

private:
    RGBColor fFore, fBack;
};

// Brings the accent table back to its start values, not loaded (the process-wide reset).
void ResetPlatinumAccents();
bool ArePlatinumAccentsAtStart();
