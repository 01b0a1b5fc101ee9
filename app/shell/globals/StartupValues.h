// Process-wide values that start-up sets once and the drawing code reads: whether the system is
// Mac OS X (and 10.3 or later), and the short separator strings of the formats.
#pragma once

#include <cstdint>

// The system version (GetSystemVersion) from which each flag is set.
constexpr int32_t kMacOSXSystemVersion = 0x1000;
constexpr int32_t kMacOSX103SystemVersion = 0x1030;

extern uint8_t gRunningOnMacOSX;
extern uint8_t gRunningOnMacOSX103;
// Sets both flags from the system version.
void SetSystemVersionFlags();

// The short separator strings: items 1 to 31 of the application's string list 104, each a
// length byte and at most three characters (longer items are cut). Item 1 separates the numbers
// of range, button-grid and bevel-button formats. Item k is gSeparatorStrings[k - 1]; a missing
// item is empty.
constexpr int16_t kSeparatorStringsList = 104;
constexpr int32_t kSeparatorStringCount = 31;
constexpr int32_t kSeparatorStringMax = 3;
constexpr int32_t kFormatNumberSeparator = 1;
extern uint8_t gSeparatorStrings[kSeparatorStringCount][kSeparatorStringMax + 1];
// Reads them from the current resource chain.
void LoadSeparatorStrings();
// Item (1 to 31) as a length-byte string; an empty string for any other item.
const uint8_t* SeparatorString(int32_t item);

// Both flags clear and every separator empty.
void ResetStartupValues();
