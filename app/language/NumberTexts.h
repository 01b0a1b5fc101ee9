// Reals as text and back, the numeric and alphanumeric display formats, hexadecimal texts, the
// comparisons of reals with their epsilon, and the stored entry filters.
//
// Texts are length-byte strings (at most 255 characters) in 256-byte buffers; number texts hold
// at most 80 characters. Everything works in place on the caller's buffer and reports no error.
// The display format characters, the system decimal separator, the digit sets and the epsilon
// are the application's text globals (shell/globals/ApplicationTextGlobals.h).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kNumberTextMax = 80;
constexpr int32_t kDisplayFormatMax = 80;
// RealToText writes the real's 8 bytes (host order) right after the last character of its text.
constexpr int32_t kCarriedRealSize = 8;
// Trailing digits of the 19-digit conversion treated as noise when the settings give none.
constexpr int32_t kDefaultNoiseDigits = 5;
constexpr int32_t kRealConversionDigits = 19;
constexpr int32_t kExponentFormDigits = 6;
constexpr int32_t kHexTextMax = 31;

// The stored filter list: resource 'STKz' 0 of the structure, a big-endian 16-bit count, then
// that many entries of a length-byte name in 32 bytes and a length-byte text in 82 bytes.
constexpr ResType kStoredFilterType = 0x53544B7A; // 'STKz'
constexpr int16_t kStoredFilterId = 0;
constexpr int32_t kStoredFilterEntrySize = 114;
constexpr int32_t kStoredFilterNameSize = 32;
constexpr int32_t kStoredFilterTextSize = 82;

// The text of *value: with flag 0 the system decimal separator, with any other flag ".". Plain
// digits while the decimal exponent lies within -15 to 15 (the last digits of the 19-digit
// conversion rounded as noise), else the exponent form with 6 significant digits; a NaN gives
// the empty text. The real's 8 bytes follow the text.
void RealToText(const double* value, uint8_t* text, int16_t flag = 0);
// The real of the text (what is no number reads as 0), stored through value when given.
double TextToReal(const uint8_t* text, double* value);

// Rewrites the value text after the format. The scientific form shows *value when the caller
// gives it, else the real read back from the text.
void ApplyNumericDisplayFormat(uint8_t* text, const uint8_t* format, const double* value = nullptr);
void ApplyAlphaDisplayFormat(uint8_t* text, const uint8_t* format);
// Upper-case hexadecimal digits of the unsigned value; with the prefix "0x" and at least 4 or 8
// digits.
void LongToHexText(uint32_t value, uint8_t* text, bool prefix);
// 1-based position of the first occurrence, 0 when absent; in two-byte scripts only
// single-byte characters count.
int16_t FindCharInPString(uint16_t code, const uint8_t* text);

// Equal while the difference is not above the epsilon; less and greater by more than it.
bool RealsAreEqual(const double* a, const double* b);
bool RealLessThan(const double* a, const double* b);
bool RealGreaterThan(const double* a, const double* b);
// Plain comparisons, without the epsilon.
bool RealLessOrEqual(const double* a, const double* b);
bool RealGreaterOrEqual(const double* a, const double* b);

// The text of the stored filter named by the reference without its first character ("|"), or
// the empty text.
void GetStoredFilterText(uint8_t* out, const uint8_t* reference);
