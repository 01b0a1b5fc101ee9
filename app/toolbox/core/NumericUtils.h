// The 16-bit XOR checksum, counters, thin wrappers of the platform's mathematics and rounding,
// and decimal conversions of length-byte strings.
#pragma once

#include <kzmac/MacFP.h>

#include <cstdint>

// XOR of the block's big-endian 16-bit words (an odd last byte is ignored; only the low 16
// bits of the length count), sign-extended. Stored by the maintenance tools.
int16_t XorChecksum16(const void* block, int32_t length);

// Serial of record buffers: advanced by NextBufferSerial and by record-buffer construction.
extern uint32_t gBufferSerial;
uint16_t NextBufferSerial();
// A 64-bit counter kept as two 32-bit words, high word first; answers the counter.
uint32_t* IncrementWide(uint32_t* counter);

double NaturalLog(const double* x);
double Exponential(const double* x);
double Cosine(const double* x);
double Sine(const double* x);
double Tangent(const double* x);
double ArcTangent(const double* x);
double RaiseToPower(const double* x, const double* y);
// An integral double in the current rounding mode.
double RoundToNearestInt(const double* x);
int32_t RoundToLong(const double* x);
// RoundToLong cut to its low 16 bits.
int16_t RoundToShort(const double* x);

// Rounding modes of SetRoundingMode.
constexpr int16_t kRoundToNearest = 0;
constexpr int16_t kRoundUpward = 1;
constexpr int16_t kRoundDownward = 2;
constexpr int16_t kRoundTowardZero = 3;
// An index outside 0 to 3 changes nothing.
void SetRoundingMode(int16_t index);

// string receives the number in the given form (a 256-byte length-byte buffer).
void NumberToDecimalString(const decform* form, double x, unsigned char* string);
// The number read from the start of the length-byte string.
double DecimalStringToNumber(const unsigned char* string);
// Finds the longest number starting at the 1-based *position, moves *position past it and
// stores the platform's valid-prefix flag. A position outside 1 to length + 1 changes nothing
// and stores false.
void ScanDecimalNumber(const unsigned char* string, int16_t* position, void* unused,
                       uint8_t* validPrefix);
