// The theme look's range objects (progress bars, sliders, scroll bars): what their theme track
// descriptions are made of.
#pragma once

#include <cstdint>

// A range's real (minimum, maximum or value) as the track's whole number: truncated toward
// zero, held to the 32-bit range, a NaN giving 0.
int32_t TruncateRangeReal(double value);
