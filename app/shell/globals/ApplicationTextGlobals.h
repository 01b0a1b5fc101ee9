// The application's text globals that start-up sets from the resources and the system's
// international settings, and that the text comparison, the number texts and the value
// conversions read: the display format characters, the system decimal separator, the digit
// sets, the epsilon of real comparisons and the language's wildcard character. The sort
// tables that start-up builds with them are in TextSortTables.h.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The display format characters: the first ten bytes of 'COM#' 8 of the application's
// resources, each kept as a 16-bit value; all 0 when the resource is missing. The decimal point
// of formats is replaced by the system decimal separator.
constexpr ResType kFormatCharactersType = 0x434F4D23; // 'COM#'
constexpr int16_t kFormatCharactersId = 8;
constexpr int32_t kFormatCharacterCount = 10;
enum FormatCharacterRole : int32_t {
    kFormatDropPlaceholder = 0, // removed when no digit lands on it
    kFormatPadPlaceholder = 1,  // becomes the pad character when no digit lands on it
    kFormatFillPlaceholder = 2, // stays, and fills its run, when no digit lands on it
    kFormatKeepPlaceholder = 3, // stays as it is when no digit lands on it
    kFormatDecimalPoint = 4,
    kFormatSectionSeparator = 5, // positive section, negative section, zero section
    kFormatPadCharacter = 6,
    kFormatSpecialMark = 7, // starts the hexadecimal, time and scientific formats
    kFormatUnused = 8,
    kFormatTwoByteMinus = 9, // the minus character of two-byte scripts
};
extern uint16_t FormatCharacters[kFormatCharacterCount];

// The system decimal separator (the first byte of the international resource 0; "." without
// it), also as a one-character length-byte string.
extern uint8_t gDecimalSeparator;
extern Str15 gDecimalSeparatorText;

// The zero characters of the three digit sets; each starts a run of ten digit codes.
constexpr int32_t kDigitSetCount = 3;
extern uint16_t gDigitSetZeros[kDigitSetCount];
// Whether the code is a digit of one of the three sets.
bool IsDigitOfAnySet(uint16_t code);
// The digit's value 0 to 9, or -1 when the code is no digit of the sets.
int32_t DigitValueOfAnySet(uint16_t code);

// Two reals compare equal while they differ by no more than this (1e-6 at start-up).
constexpr double kDefaultRealEpsilon = 1e-6;
extern double gRealEpsilon;

// The wildcard of two-byte scripts and of sort kind 128: the first character of item 3 of
// 'STR#' 106 ("@" without it).
constexpr int16_t kLanguageCharactersList = 106;
constexpr int16_t kLanguageWildcardItem = 3;
extern uint8_t gScriptWildcard;

// Start-up: reads the format characters, the decimal separator and the wildcard from the
// resource chain, sets the digit sets to "0" and the epsilon to its default, and builds the
// default sort tables. Running it again reads everything again.
void InitApplicationTextGlobals();
// Puts back what the last InitApplicationTextGlobals set (for tests that changed them).
void RestoreApplicationTextGlobals();

// The entry of the process-wide table (kApplicationText): made by InitApplicationTextGlobals;
// its reset also removes custom and two-byte sort tables. RegisterShellState registers it too.
void RegisterApplicationTextState();
