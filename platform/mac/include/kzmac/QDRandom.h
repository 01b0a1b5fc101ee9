// QuickDraw's pseudo-random numbers and their seed.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// The next number of the sequence, -32767 to 32767.
int16_t Random(void);
int32_t GetQDGlobalsRandomSeed(void);
void SetQDGlobalsRandomSeed(int32_t seed);

} // extern "C"
