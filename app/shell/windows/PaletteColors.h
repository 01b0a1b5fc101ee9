// The colours of colour indexes: 0 to 7 the standard colours, 256 on the entries of the
// application's palette 'pltt' 1010, 1000 and 1001 the automatic colours of the current look.
#pragma once

#include <kzmac/MacTypes.h>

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

struct Rect;
typedef struct Picture** PicHandle;

// Sets the current port's colours from colour indexes: below 256 the QuickDraw colour
// constants of the standard colours (the background with 0 and 1 swapped; other small values
// give black and white), 1000 and 1001 the current look's automatic colours, others entry
// index - 256 of 'pltt' 1010 (255 from index 512 on), black and white without one.
void SetForeBackColorIndexes(int32_t fore, int32_t back);
// The colour SetForeBackColorIndexes gives a foreground index: below 256 a standard colour
// (black past 7), 1000 and 1001 the current look's automatic colours, others the palette's
// entry (black without one).
struct RGBColor;
RGBColor ColorIndexToRGB(int32_t index);
// Scrolls the rectangle of the current port; with useLookColors the uncovered part is erased
// in the current look's automatic colours. The port's colours are as they were afterwards.
void ScrollRectKeepColors(const Rect* rect, int16_t dh, int16_t dv, bool useLookColors);
// Prepares the port for the picture and draws it with the emergency reserve forbidden.
void DrawPictureNoReserve(PicHandle picture, const Rect* rect);
// Forgets the palette kept for SetForeBackColorIndexes, and a replacement.
void ReleaseApplicationPalette();
// The bytes of a 'pltt' (a copy is kept) stand for the application's palette from now on, in
// both readers above; null goes back to the application's own.
void ReplaceApplicationPalette(Handle palette);
