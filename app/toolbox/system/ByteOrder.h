// Byte swaps in place and the 80-bit extended reals of the older stream format.
#pragma once

#include <cstdint>

void ByteSwap16InPlace(void* p);
void ByteSwap32InPlace(void* p);
void ByteSwap64InPlace(void* p);
// count consecutive values; nothing for a count of 0 or less.
void ByteSwap16Array(void* p, int32_t count);
void ByteSwap32Array(void* p, int32_t count);
void ByteSwap64Array(void* p, int32_t count);

// 10 big-endian bytes: sign and 15-bit exponent, then a 64-bit mantissa with its integer bit.
void DoubleToExtended80(const double* value, void* extended);
double Extended80ToDouble(const void* extended, double* value);
// count values, 10 bytes apart on the extended side; nothing for a count of 0 or less.
void DoublesToExtended80(const double* values, void* extended, int32_t count);
void Extended80ToDoubles(const void* extended, double* values, int32_t count);
