// Floating-point services: the 10-byte extended form, decimal records and their text,
// rounding to integers and the rounding modes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cfenv>

extern "C" {

// Significant digits a decimal record can hold.
constexpr int SIGDIGLEN = 36;
// Longest text dec2str writes, without its terminating zero.
constexpr int DECSTROUTLEN = 80;
// Styles of a decform.
constexpr int8_t FLOATDECIMAL = 0;
constexpr int8_t FIXEDDECIMAL = 1;

// The 10-byte extended real exactly as stored: big-endian sign and 15-bit exponent, then a
// 64-bit significand whose top bit is the explicit integer bit.
struct extended80 {
    uint8_t bytes[10];
};
static_assert(sizeof(extended80) == 10, "extended80 is 10 bytes");

struct decimal {
    int8_t sgn; // 0 positive, 1 negative
    int8_t unused;
    int16_t exp; // value = sig × 10^exp
    struct {
        uint8_t length;
        uint8_t text[SIGDIGLEN]; // digits; "0" for zero, "I" infinity, "N…" a NaN
        uint8_t unused;
    } sig;
};

struct decform {
    int8_t style; // FLOATDECIMAL or FIXEDDECIMAL
    int8_t unused;
    int16_t digits; // significant digits (floating) or digits after the point (fixed)
};

double x80tod(const extended80* x80);
void dtox80(const double* x, extended80* x80);

void num2dec(const decform* f, double x, decimal* d);
double dec2num(const decimal* d);
// Writes at most DECSTROUTLEN characters and a terminating zero into s.
void dec2str(const decform* f, const decimal* d, char* s);
// Reads the longest number starting at s[*ix] and advances *ix past it; *vp is true when
// the text up to its end is still the start of a number.
void str2dec(const char* s, int16_t* ix, decimal* d, int16_t* vp);

// x rounded to an integer in the current rounding mode; outside the 32-bit range (and for
// a NaN) the answer is INT32_MIN, as the processor's own conversion gives.
int32_t rinttol(double x);

} // extern "C"
// The rounding modes are the C library's: fegetround, fesetround and FE_TONEAREST, FE_UPWARD,
// FE_DOWNWARD, FE_TOWARDZERO from <cfenv>.
