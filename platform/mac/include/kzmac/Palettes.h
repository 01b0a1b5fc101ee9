// Palette Manager: palettes read from 'pltt' resources, attached to windows, and the current
// port's colours taken from their entries.
#pragma once

#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#pragma pack(push, 2)

struct ColorInfo {
    RGBColor ciRGB;
    int16_t ciUsage;
    int16_t ciTolerance;
    int16_t ciDataFields[3];
};
static_assert(sizeof(ColorInfo) == 16, "ColorInfo");

// In memory the fields are in host order; the 'pltt' resource holds the same layout
// big-endian: the entry count, 14 bytes not used, then one 16-byte ColorInfo per entry.
struct Palette {
    int16_t pmEntries;
    int16_t pmDataFields[7];
    ColorInfo pmInfo[1];
};
static_assert(sizeof(Palette) == 32, "Palette");
typedef Palette* PalettePtr;
typedef PalettePtr* PaletteHandle;

#pragma pack(pop)

// The window that stands for the application's default palette in SetPalette and GetPalette.
inline WindowRef const kPaletteAppDefaultWindow = kFirstWindowOfClass;

constexpr ResType kPaletteResourceType = 0x706C7474; // 'pltt'
constexpr int kPaletteHeaderSize = 16;
constexpr int kPaletteEntrySize = 16;

enum : int16_t {
    pmCourteous = 0,
    pmTolerant = 2,
    pmAnimated = 4,
    pmExplicit = 8,
};

extern "C" {

// A new palette from 'pltt' paletteID of the resource chain; null when there is none, when it
// is shorter than its entry count says or the count is negative, or when memory runs out.
PaletteHandle GetNewPalette(int16_t paletteID);
// Detaches the palette from every window first. Anything that is not a live palette is ignored.
void DisposePalette(PaletteHandle srcPalette);
// The entry's colour; an entry outside the palette, or a palette that is not live, leaves
// *dstRGB as it was.
void GetEntryColor(PaletteHandle srcPalette, int16_t srcEntry, RGBColor* dstRGB);
// Attaches the palette to the window (kPaletteAppDefaultWindow: the application's default).
void SetPalette(WindowRef dstWindow, PaletteHandle srcPalette, Boolean cUpdates);
PaletteHandle GetPalette(WindowRef srcWindow);
// The current port's fore or back colour from an entry of the palette of the port's window,
// else of the application's default palette, else of the system palette (entry 0 white,
// 1 black). An entry outside the palette leaves the colour as it was.
void PmForeColor(int16_t dstEntry);
void PmBackColor(int16_t dstEntry);

} // extern "C"
