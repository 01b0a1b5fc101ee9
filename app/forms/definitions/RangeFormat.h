// The display format of the range kinds (three-dimensional buttons, check boxes and radio
// buttons): items separated by ";".
#pragma once

#include <cstdint>

// Pads format (a Str255) with empty items until it holds total items; first and count say
// which items the caller expects filled (kept for the look's defaults, not used here).
void CompleteRangeFormat(uint8_t* format, int32_t first, int32_t count, int32_t total);
