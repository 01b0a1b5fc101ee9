// The standard colours and the look colour table that the looks, icons and form drawing share,
// the conversions between packed colours and QuickDraw colours, and the colour pair saver.
//
// Process-wide: eight standard colours, the seven-entry LookColorTable (packed 0x00BBGGRR), and
// the Windows 2000 look's set: the first time the resource colours load, HighlightWhite,
// LightWhite, FrameBlack, ShadowGray, MidGray and the table are saved as defaults (a flag
// records it, never cleared) and 'RGB ' 0, 1 and 2 are read once for the run.
#pragma once

#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"

enum class StandardColor : uint8_t {
    kStdBlack,       // fore colour of ResetPenAndColors
    kStdWhite,       // back colour of ResetPenAndColors; white erase of pictures and icons
    kFrameBlack,     // frames and text of the looks; black icon pixels
    kShadowGray,     // 3D shadow; engraved shadow of disabled artwork
    kFaceGray,       // 3D face; erase colour of disabled artwork
    kHighlightWhite, // 3D highlight
    kLightWhite,     // 3D light edge; white icon pixels
    kMidGray,        // intermediate grey
};
constexpr int kStandardColorCount = 8;
constexpr int16_t kLookColorTableSize = 7;

// The start-up's values: the eight colours and the table filled from them.
void FillStandardColors();
// The values before the start-up, the saved defaults and the resource colours forgotten (tests).
void ResetStandardColorsForTest();
// Whether the colours are as before the start-up, nothing saved or read.
bool AreStandardColorsAtStart();
const RGBColor& GetStandardColor(StandardColor which);
void SetStandardColor(StandardColor which, const RGBColor& color);

// Entry 0 to 6 of the table; kNone for any other index.
PackedColor GetLookTableColor(int16_t index);

// Each byte times 257, red from the lowest byte.
void ColorLongToRGB(PackedColor color, RGBColor* rgb);
void SetForeColorLong(PackedColor color);
void SetBackColorLong(PackedColor color);

// Back colour then fore colour of a port, kept by the caller.
struct ColorPair {
    RGBColor back;
    RGBColor fore;
};
void ColorPairSave(ColorPair* pair);
// Sets the back colour, then the fore colour, each only when it differs from the port's.
void ColorPairRestore(const ColorPair* pair);

// Normal pen, white back pattern, StdBlack on StdWhite.
void ResetPenAndColors();

// After the current form-object look changed: the structure's 'Look' 128 at 3 (Windows 2000)
// loads the resource colours; any other look puts the saved defaults back when there are any.
void UpdateLookColors();
// True when the structure's current look ('Look' 128, loaded) is one of the two Windows looks
// (2 or 3); false without that resource.
bool IsWindowsLook();
// See the file comment. A missing or short 'RGB ' resource changes nothing.
void LoadResourceLookColors();
void RestoreDefaultLookColors();
bool HaveSavedLookColors();

// The resource type and ids of the Windows 2000 look's colours.
constexpr ResType kLookColorResourceType = 0x52474220; // 'RGB '
constexpr int16_t kLookColorHighlightId = 0;
constexpr int16_t kLookColorMidId = 1;
constexpr int16_t kLookColorShadowId = 2;
