// The two symbolic font numbers: 0 stands for the system font and 1 for the application font.
// Every text routine of the application sets fonts through SetTextFontMapped. The start-up maps
// them to the theme's system and application fonts; until then 0 is 0 and 1 is 1.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int16_t kMappedSystemFont = 0;
constexpr int16_t kMappedApplicationFont = 1;

// TextFont of the number, 0 and 1 replaced by the mapped font numbers.
void SetTextFontMapped(int16_t font);
// The start-up's mapping: the font numbers of the theme's system font (0) and application font
// (5).
void MapThemeFonts();
void SetMappedFontNumbers(int16_t systemFont, int16_t applicationFont);
int16_t GetMappedSystemFont();
int16_t GetMappedApplicationFont();
// Back to the numbers before the start-up (tests).
void ResetMappedFontNumbers();

// With 'ISLA' 128 among the application's resources at start-up (the flag the application
// globals keep, AppGlobals().hasIslaResource) the system's Core Foundation encoding, else the font
// script.
uint32_t GetSystemTextEncoding();
