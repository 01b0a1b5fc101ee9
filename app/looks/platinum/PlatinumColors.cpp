/*
 * Supplies the gray levels and accent colours of the Platinum look and the helpers that shade,
 * convert, save and restore colours. GetPlatinumAccent has LoadAccents try the system's accents
 * once, then turns an index into a gray, an accent or a darkened accent from ShadeToGrayLevel. The
 * accents live in gAccents, shared by all callers, until ResetPlatinumAccents puts the start
 * values back and lets the next request load again.
 */
#include "looks/platinum/PlatinumColors.h"

#include <kzmac/Appearance.h>
#include <kzmac/Gestalt.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <iterator>

namespace {

// Higher indexes are darker: 2 gives 0xEEEE and 15 gives 0x1111. Index 0 would overflow 16 bits,
// and the table writes its black and white entries out directly.
constexpr uint16_t Gray(int index) {
    return static_cast<uint16_t>(0x1111 * (16 - index));
}

constexpr RGBColor kStartAccents[kPlatinumAccentCount] = {
    {0xEFEF, 0xEFEF, 0xEFEF}, {0xCECE, 0xCECE, 0xFFFF}, {0x9C9C, 0x9C9C, 0xFFFF},
    {0x6363, 0x6363, 0xCECE}, {0x3131, 0x3131, 0x9C9C}, {0x0000, 0x0000, 0x8C8C},
    {0x0000, 0x0000, 0x5252}, {0x0000, 0x0000, 0x0000},
};

constexpr OSType kAppearanceVersionSelector = 0x61707672; // 'apvr'
// The accent index 13 darkens A3 to this gray level.
constexpr int16_t kDarkAccentGrayLevel = 13;
constexpr int kDarkAccentEntry = 3;

// The accent colours in force, the start values until the system's are read once.
struct PlatinumAccents {
    RGBColor colors[kPlatinumAccentCount] = {
        kStartAccents[0], kStartAccents[1], kStartAccents[2], kStartAccents[3],
        kStartAccents[4], kStartAccents[5], kStartAccents[6], kStartAccents[7],
    };
    // Set once loading has been tried, whether or not it succeeded.
    bool loaded = false;
};
PlatinumAccents gAccents;

// Once per run; the start values stay whenever any step fails.
void LoadAccents() {
    if (gAccents.loaded) return;
    // Set before the first step that can fail, so a failure is not tried again at each request.
    gAccents.loaded = true;
    int32_t version = 0;
    if (Gestalt(kAppearanceVersionSelector, &version) != noErr ||
        version < kAccentColorsAppearanceVersion)
        return;
    CTabHandle table = nullptr;
    if (GetThemeAccentColors(&table) != noErr || !table) return;
    // ctSize is the number of entries less one. A shorter table is passed over whole, so system
    // and start colours never mix.
    if ((*table)->ctSize >= kPlatinumAccentCount - 1)
        for (int i = 0; i < kPlatinumAccentCount; ++i)
            gAccents.colors[i] = (*table)->ctTable[i].rgb;
    DisposeCTable(table);
}

// Accent index -> entry of gAccents.colors; -1 and -2 are the grays 0 and 1, 13 the dark A3.
constexpr int8_t kAccentEntryOfIndex[kPlatinumLastAccentIndex + 1] = {
    -1, -2, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, kDarkAccentEntry,
};

} // namespace

const RGBColor kPlatinumGrays[kPlatinumGrayCount] = {
    {0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF},
    {Gray(2), Gray(2), Gray(2)},
    {Gray(3), Gray(3), Gray(3)},
    {Gray(4), Gray(4), Gray(4)},
    {Gray(5), Gray(5), Gray(5)},
    {Gray(6), Gray(6), Gray(6)},
    {Gray(7), Gray(7), Gray(7)},
    {Gray(8), Gray(8), Gray(8)},
    {Gray(9), Gray(9), Gray(9)},
    {Gray(10), Gray(10), Gray(10)},
    {Gray(11), Gray(11), Gray(11)},
    {Gray(12), Gray(12), Gray(12)},
    {Gray(13), Gray(13), Gray(13)},
    {Gray(14), Gray(14), Gray(14)},
    {Gray(15), Gray(15), Gray(15)},
};

void GetPlatinumGray(int16_t index, RGBColor* color) {
    if (!color) return;
    *color = index >= 0 && index < kPlatinumGrayCount ? kPlatinumGrays[index] : kPlatinumGrays[0];
}

void GetPlatinumAccent(int16_t index, RGBColor* color) {
    if (!color) return;
    LoadAccents();
    if (index < 0 || index > kPlatinumLastAccentIndex) {
        *color = kPlatinumGrays[0];
        return;
    }
    const int entry = kAccentEntryOfIndex[index];
    // Maps -1 to gray 0 and -2 to gray 1, so accent index 0 is black and 1 is white.
    if (entry < 0) {
        *color = kPlatinumGrays[-1 - entry];
        return;
    }
    // Tested by index, because 8 and 9 share the same entry but take its colour undarkened.
    if (index == kPlatinumLastAccentIndex) {
        ShadeToGrayLevel(kDarkAccentGrayLevel, gAccents.colors[entry], color);
        return;
    }
    *color = gAccents.colors[entry];
}

// Keeps the hue and saturation of the colour and takes the lightness of the gray: level 13 sets it
// to 0x3333. Levels 0 and 1 give plain black and white.
void ShadeToGrayLevel(int32_t level, const RGBColor& color, RGBColor* shade) {
    if (!shade) return;
    // Only the low 16 bits count: -1 becomes 65535 and is then held to the last gray, while 65536
    // becomes 0 and gives black.
    const uint16_t low = static_cast<uint16_t>(level);
    if (low == 0 || low == 1) {
        *shade = kPlatinumGrays[low];
        return;
    }
    const int gray = low < kPlatinumGrayCount ? low : kPlatinumGrayCount - 1;
    HSLColor hsl;
    RGBToHSL(color, &hsl);
    // Any channel would do, since all three are equal in a gray.
    hsl.lightness = kPlatinumGrays[gray].blue;
    HSLToRGB(hsl, shade);
}

void RGBToHSL(const RGBColor& rgb, HSLColor* hsl) {
    RGB2HSL(&rgb, hsl);
}

void HSLToRGB(const HSLColor& hsl, RGBColor* rgb) {
    HSL2RGB(&hsl, rgb);
}

void SaveColors(RGBColor* fore, RGBColor* back) {
    if (fore) GetForeColor(fore);
    if (back) GetBackColor(back);
}

void RestoreColors(const RGBColor& fore, const RGBColor& back) {
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void ResetPlatinumAccents() {
    gAccents = PlatinumAccents{};
}

// False after any load attempt, even one that failed and left the start colours in place.
bool ArePlatinumAccentsAtStart() {
    if (gAccents.loaded) return false;
    for (int i = 0; i < kPlatinumAccentCount; ++i) {
        const RGBColor& c = gAccents.colors[i];
        const RGBColor& start = kStartAccents[i];
        if (c.red != start.red || c.green != start.green || c.blue != start.blue) return false;
    }
    return true;
}
