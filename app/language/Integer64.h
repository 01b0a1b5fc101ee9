// The 64-bit integer value kind (kind 25 of the value cells): two's-complement arithmetic that
// wraps on overflow, division by 0 giving 0 (as for longs) and no trap on the most negative value
// divided by -1, conversions to and from reals (rounded as RoundToLong rounds, a NaN giving 0,
// out-of-range values saturating), narrowing to the low bits, and text as PStringToLong reads it.
// Values are kept as the cell's two 32-bit halves, high first.
#pragma once

#include <cstdint>

#include "toolbox/core/ValueCell.h"

int64_t Int64Value(const CellInteger64& v);
CellInteger64 Int64Halves(int64_t value);

// Decimal text, a "-" in front of negative values.
void Int64ToText(const CellInteger64* value, uint8_t* text);
// Digits, every "-" flipping the sign, other characters skipped; at most 80 characters read;
// wraps in 64 bits.
void Int64FromText(const uint8_t* text, CellInteger64* value);
// a + b.
void Int64Arithmetic(const CellInteger64* a, const CellInteger64* b, CellInteger64* result);
void Int64Subtract(const CellInteger64* a, const CellInteger64* b, CellInteger64* result);
void Int64Multiply(const CellInteger64* a, const CellInteger64* b, CellInteger64* result);
// Integer division toward zero.
void Int64Divide(const CellInteger64* a, const CellInteger64* b, CellInteger64* result);
double Int64ToReal(const CellInteger64* value);
// The low 16 and the low 32 bits.
int16_t Int64ToShort(const CellInteger64* value);
int32_t Int64ToLong(const CellInteger64* value);
void Int64Clear(CellInteger64* value);
void Int64FromReal(const double* real, CellInteger64* value);
// A comparison code: 0 equal, 1 a greater, 2 a smaller.
uint8_t Int64Compare(const CellInteger64* a, const CellInteger64* b);
bool Int64Equal(const CellInteger64* a, const CellInteger64* b);
