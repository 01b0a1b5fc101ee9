// The text font of the method and formula editor.
//
// The first call takes the font number from the preference 'fnum' 128 and the size from 'fsiz'
// 128 (defaults: the current port's text font and size); a non-empty name in 'fnam' 128
// replaces the number. While the size so kept is 0, each call computes both afresh from the
// application's 'Styl' 805:
//
//   offset 0    36-byte header (not read)
//   offset 36   68-byte records, numbered from 1; record 3 is read on Mac OS X (system version
//               0x1000 and above), record 2 before
//     +0        the font name: a length byte and up to 65 characters (a longer length is cut
//               to 65, so the name never reaches the size byte)
//     +66       the size (one unsigned byte)
//
// A resource too short to hold the whole record counts as missing. An empty name gives the
// theme's small system font at the record's size; without the resource, the theme's small
// system font and size (the Appearance Manager present), else font 1 at 9.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr uint32_t kFormulaFontNumberPref = 0x666E756D; // 'fnum'
constexpr uint32_t kFormulaFontSizePref = 0x6673697A;   // 'fsiz'
constexpr uint32_t kFormulaFontNamePref = 0x666E616D;   // 'fnam'
constexpr int16_t kFormulaFontPrefId = 128;
constexpr uint32_t kFormulaStyleType = 0x5374796C; // 'Styl'
constexpr int16_t kFormulaStyleId = 805;
constexpr int32_t kFormulaStyleHeaderSize = 36;
constexpr int32_t kFormulaStyleRecordSize = 68;
constexpr int32_t kFormulaStyleSizeOffset = 66;
constexpr int32_t kFormulaStyleMaxNameLength = 65;
constexpr int16_t kFormulaStyleRecordOSX = 3;
constexpr int16_t kFormulaStyleRecordClassic = 2;
constexpr int32_t kFormulaStyleOSXVersion = 0x1000;
constexpr int16_t kFallbackFormulaFont = 1;
constexpr int16_t kFallbackFormulaSize = 9;

// Reads record `record` (from 1) of a 'Styl' 805 resource's bytes: its name (cut at 65
// characters) and size; false, with nothing read, when the bytes do not hold the whole record.
bool ReadFormulaStyleRecord(const uint8_t* bytes, int32_t length, int16_t record, Str255 name,
                            int16_t* size);

void GetFormulaTextFont(int16_t* fontOut, int16_t* sizeOut);
// Plain style, the formula font and size in the current port.
void UseFormulaTextFont();
// Forgets the kept font (the process-wide reset).
void ResetFormulaTextFont();
