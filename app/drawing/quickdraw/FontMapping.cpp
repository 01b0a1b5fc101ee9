#include "drawing/quickdraw/FontMapping.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>

#include "shell/globals/AppGlobals.h"

namespace {

int16_t gSystemFont = kMappedSystemFont;
int16_t gApplicationFont = kMappedApplicationFont;

// The font number of a theme font; fallback when the theme has no such font.
int16_t ThemeFontNumber(ThemeFontID font, int16_t fallback) {
    Str255 name{};
    int16_t size = 0;
    Style style = 0;
    if (GetThemeFont(font, smSystemScript, name, &size, &style) != noErr) return fallback;
    int16_t number = fallback;
    GetFNum(name, &number);
    return number;
}

} // namespace

void SetTextFontMapped(int16_t font) {
    if (font == kMappedSystemFont)
        font = gSystemFont;
    else if (font == kMappedApplicationFont)
        font = gApplicationFont;
    TextFont(font);
}

void MapThemeFonts() {
    gSystemFont = ThemeFontNumber(kThemeSystemFont, kMappedSystemFont);
    gApplicationFont = ThemeFontNumber(kThemeApplicationFont, kMappedApplicationFont);
}

void SetMappedFontNumbers(int16_t systemFont, int16_t applicationFont) {
    gSystemFont = systemFont;
    gApplicationFont = applicationFont;
}

int16_t GetMappedSystemFont() {
    return gSystemFont;
}

int16_t GetMappedApplicationFont() {
    return gApplicationFont;
}

void ResetMappedFontNumbers() {
    gSystemFont = kMappedSystemFont;
    gApplicationFont = kMappedApplicationFont;
}

uint32_t GetSystemTextEncoding() {
    if (AppGlobals().hasIslaResource) return CFStringGetSystemEncoding();
    return static_cast<uint32_t>(static_cast<int32_t>(FontScript()));
}
