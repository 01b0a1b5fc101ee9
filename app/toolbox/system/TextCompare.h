// Text comparison by the script's default sort rules.
#pragma once

#include <cstdint>

// 0 when the texts are identical, else 1. A negative length counts as 0.
int16_t CompareTextIdentical(const void* a, const void* b, int16_t lengthA, int16_t lengthB);
// -1, 0 or 1.
int16_t CompareTextOrder(const void* a, const void* b, int16_t lengthA, int16_t lengthB);
