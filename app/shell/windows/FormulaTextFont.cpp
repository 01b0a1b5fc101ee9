/*
 * Finds the font and size for formula text and keeps them until they are reset. The preferences
 * come first, with the current port's font and size as defaults. If that leaves a size of 0, the
 * style resource decides, then the theme's small system font, then fixed fallback values. Both
 * results live in one shared state, which the first request fills.
 */
#include "shell/windows/FormulaTextFont.h"

#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/Gestalt.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>

#include "dbfiles/PreferenceResources.h"
#include "toolbox/system/SystemVersion.h"

namespace {

constexpr OSType kAppearanceSelector = 0x61707072; // 'appr'

// The formula editor's font, read from the preferences once.
struct FormulaFontState {
    bool formulaFontLoaded = false;
    int16_t formulaFont = 0;
    int16_t formulaSize = 0;
};
FormulaFontState gFormulaFontState;

// The theme's small system font; false without the Appearance Manager.
bool ThemeSmallFont(int16_t* font, int16_t* size) {
    int32_t response = 0;
    if (Gestalt(kAppearanceSelector, &response) != noErr) return false;
    Str255 name = {0};
    int16_t themeSize = 0;
    Style style = 0;
    if (GetThemeFont(kThemeSmallSystemFont, smSystemScript, name, &themeSize, &style) != noErr)
        return false;
    GetFNum(name, font);
    if (size) *size = themeSize;
    return true;
}

void LoadFromPreferences() {
    GrafPtr port = nullptr;
    GetPort(&port);
    // Without a port the defaults are 0, so a missing size preference leads on to the style
    // resource.
    const int16_t portFont = port ? GetPortTextFont(port) : 0;
    const int16_t portSize = port ? GetPortTextSize(port) : 0;
    gFormulaFontState.formulaFont =
        GetPrefShort(kFormulaFontNumberPref, kFormulaFontPrefId, portFont);
    gFormulaFontState.formulaSize =
        GetPrefShort(kFormulaFontSizePref, kFormulaFontPrefId, portSize);
    Str255 name = {0};
    // A stored font name wins over the stored font number read above.
    if (GetPrefPString(kFormulaFontNamePref, kFormulaFontPrefId, name) == 0 && name[0] > 0)
        GetFNum(name, &gFormulaFontState.formulaFont);
}

void LoadFromStyle() {
    const int16_t record = GetSystemVersion() >= kFormulaStyleOSXVersion
                               ? kFormulaStyleRecordOSX
                               : kFormulaStyleRecordClassic;
    Handle style = GetResource(kFormulaStyleType, kFormulaStyleId);
    Str255 name;
    int16_t size = 0;
    if (style && *style &&
        ReadFormulaStyleRecord(reinterpret_cast<const uint8_t*>(*style), GetHandleSize(style),
                               record, name, &size)) {
        // The record's size is kept even when its name is empty; only the font then comes from the
        // theme or the fallback, which is why no theme size is asked for.
        gFormulaFontState.formulaSize = size;
        if (name[0] > 0) {
            GetFNum(name, &gFormulaFontState.formulaFont);
            return;
        }
        int16_t font = 0;
        gFormulaFontState.formulaFont =
            ThemeSmallFont(&font, nullptr) ? font : kFallbackFormulaFont;
        return;
    }
    int16_t font = 0;
    if (ThemeSmallFont(&font, &size)) {
        gFormulaFontState.formulaFont = font;
        gFormulaFontState.formulaSize = size;
    } else {
        gFormulaFontState.formulaFont = kFallbackFormulaFont;
        gFormulaFontState.formulaSize = kFallbackFormulaSize;
    }
}

} // namespace

bool ReadFormulaStyleRecord(const uint8_t* bytes, int32_t length, int16_t record, Str255 name,
                            int16_t* size) {
    if (!bytes || record < 1) return false;
    // Records count from 1, so record 3 starts two record sizes after the header. The 64-bit sum
    // cannot overflow, and the next test requires the whole record to lie within the block.
    const int64_t start = kFormulaStyleHeaderSize + int64_t(record - 1) * kFormulaStyleRecordSize;
    if (length < start + kFormulaStyleRecordSize) return false;
    const uint8_t* r = bytes + start;
    // The stored length is capped, so a bad length byte cannot make the copy read past the name's
    // part of the record.
    const uint8_t n = std::min<uint8_t>(r[0], kFormulaStyleMaxNameLength);
    name[0] = n;
    std::memcpy(name + 1, r + 1, n);
    *size = r[kFormulaStyleSizeOffset];
    return true;
}

void GetFormulaTextFont(int16_t* fontOut, int16_t* sizeOut) {
    if (!gFormulaFontState.formulaFontLoaded) {
        LoadFromPreferences();
        gFormulaFontState.formulaFontLoaded = true;
    }
    // This test stands outside the loaded check: a size of 0 means undecided, whether it came from
    // the preferences or from the port. The style step then replaces the font as well. Either
    // output pointer may be null.
    if (gFormulaFontState.formulaSize == 0) LoadFromStyle();
    if (fontOut) *fontOut = gFormulaFontState.formulaFont;
    if (sizeOut) *sizeOut = gFormulaFontState.formulaSize;
}

void UseFormulaTextFont() {
    int16_t font = 0, size = 0;
    GetFormulaTextFont(&font, &size);
    // These calls change the current port and do not put its old settings back, so the caller must
    // set the right port first and save what it needs.
    TextFace(normal);
    TextFont(font);
    TextSize(size);
}

void ResetFormulaTextFont() {
    // The next request reads the preferences again, with the port current at that time supplying
    // the defaults.
    gFormulaFontState.formulaFontLoaded = false;
    gFormulaFontState.formulaFont = 0;
    gFormulaFontState.formulaSize = 0;
}
