// The colours of colour indexes: 0 to 7 the standard colours, 256 on the entries of the
// application's palette 'pltt' 1010, 1000 and 1001 the automatic colours of the current look.
#pragma once

#include <cstdint>

constexpr int16_t kApplicationPaletteId = 1010;
constexpr int32_t kAutomaticForeIndex = 1000;
constexpr int32_t kAutomaticBackIndex = 1001;
constexpr int32_t kFirstPaletteIndex = 256;
// GetPaletteColorPair's answers for the automatic colours.
constexpr int32_t kAutomaticForeColor = -1;
constexpr int32_t kAutomaticBackColor = -2;

// 0xRRGGBB of a standard colour 0 to 7.
uint32_t StandardColor(int32_t index);
// The pair of colours as 0xRRGGBB (or the automatic markers). A background index of 0 gives
// white and 1 black. Palette entries past the palette give its last entry; without a palette,
// or with an empty one, the foreground is black and the background white.
void GetPaletteColorPair(int32_t fore, int32_t back, int32_t* outFore, int32_t* outBack);
