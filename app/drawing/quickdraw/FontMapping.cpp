/*
 * Keeps one process-wide pair of font numbers and substitutes them whenever a font is set by
 * symbolic number. MapThemeFonts or SetMappedFontNumbers fills the pair, and later
 * SetTextFontMapped calls use it; text already set up in a port is not revisited.
 */
#include "drawing/quickdraw/FontMapping.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>

#include "shell/globals/AppGlobals.h"

namespace {

// The font numbers that fonts 0 and 1 stand for; themselves until the theme's are mapped.
struct MappedFonts {
    int16_t system = kMappedSystemFont;
    int16_t application = kMappedApplicationFont;
};
MappedFonts gMapped;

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
    // The substitution happens once: with the system font mapped to 1, font 0 sets font 1 itself,
    // not the application font's number.
    if (font == kMappedSystemFont)
        font = gMapped.system;
    else if (font == kMappedApplicationFont)
        font = gMapped.application;
    TextFont(font);
}

void MapThemeFonts() {
    gMapped.system = ThemeFontNumber(kThemeSystemFont, kMappedSystemFont);
    gMapped.application = ThemeFontNumber(kThemeApplicationFont, kMappedApplicationFont);
}

void SetMappedFontNumbers(int16_t systemFont, int16_t applicationFont) {
    gMapped.system = systemFont;
    gMapped.application = applicationFont;
}

int16_t GetMappedSystemFont() {
    return gMapped.system;
}

int16_t GetMappedApplicationFont() {
    return gMapped.application;
}

void ResetMappedFontNumbers() {
    gMapped = MappedFonts{};
}

uint32_t GetSystemTextEncoding() {
    if (AppGlobals().hasIslaResource) return CFStringGetSystemEncoding();
    // FontScript follows the current port's font, so this answer can change with it. A negative
    // script code keeps its sign in 32 bits: -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int32_t>(FontScript()));
}
