// In-place quicksorts of 4-, 8- and 12-byte elements by a signed 32-bit key. They allocate
// nothing; a count below 2 leaves the array as it is.
#pragma once

#include <cstdint>

void SortLongs(int32_t* array, int32_t n);
// 8-byte elements, by their second 32-bit word.
void SortAddressPairs(int32_t* array, int32_t n);
// 12-byte elements, by their third 32-bit word.
void SortAddressTriples(int32_t* array, int32_t n);
