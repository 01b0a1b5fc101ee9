// Numbers, dates and times as the language writes and reads them. Texts are length-byte
// strings in the Mac set; buffers hold 256 bytes.
#pragma once

#include <cstdint>

#include "language/DateRecord.h"

// The roles of the display format characters.
constexpr uint8_t kFormatDrop = '#';    // removed when no digit lands on it
constexpr uint8_t kFormatPad = '^';     // becomes the pad character when empty
constexpr uint8_t kFormatFill = '*';    // stays and fills its run when empty
constexpr uint8_t kFormatKeep = '0';    // stays as it is when empty
constexpr uint8_t kFormatSection = ';'; // positive;negative;zero
constexpr uint8_t kFormatPadChar = ' ';
constexpr uint8_t kFormatSpecial = '&'; // starts the hexadecimal, time and scientific formats

// Trailing digits of the 19-digit conversion that RealToText treats as noise.
constexpr int32_t kRealNoiseDigits = 5;
// Longest number text.
constexpr int32_t kNumberTextMax = 80;
// Longest display format taken into account.
constexpr int32_t kDisplayFormatMax = 80;
// Real carried after a number text: its 8 bytes follow the last character.
constexpr int32_t kCarriedRealSize = 8;

// The decimal text of *value (flag 0: the system's decimal separator, else '.'), followed by
// the value's 8 bytes; a NaN gives the empty text.
void RealToText(const double* value, uint8_t* text, int16_t flag);
// Stores and answers the real read from the text; what is no number reads as 0.
double TextToReal(const uint8_t* text, double* value);

// Decimal digits with every '-' flipping the sign; other characters are skipped.
int32_t PStringToLong(const uint8_t* text);
// Upper-case hexadecimal digits, the value unsigned; with prefix "0x" and 4 or 8 digits.
void LongToHexText(uint32_t value, uint8_t* text, bool prefix);

void DateToText(const DateRecord& date, uint8_t* text, int32_t format);
void DateToIsoText(const DateRecord& date, uint8_t* text, int32_t seconds);
void TimeToText(int32_t seconds, uint8_t* text, int32_t format);

// Rewrite text (a 256-byte buffer) in place after the length-byte format.
void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format);
void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format);
