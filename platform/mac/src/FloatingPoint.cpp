// Software conversions of the 10-byte extended form and the decimal records. The extended
// form is taken apart and built bit by bit, never through the host's long double, so that
// every host reads and writes the same bytes.
#include <kzmac/MacFP.h>
#include <kzmac/StoredFields.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both formats store the exponent plus a bias, so 1.0 has the exponent field 16383 here and 1023
// in a double.
constexpr int kX80Bias = 16383;
constexpr int kX80ExpMax = 0x7FFF;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleExpMax = 0x7FF;
constexpr uint64_t kDoubleFracMask = (uint64_t{1} << 52) - 1;
// A double implies its leading 1, while the extended form stores it in bit 63. It has to be set
// when widening and masked off when only the fraction matters.
constexpr uint64_t kX80IntegerBit = uint64_t{1} << 63;
// Digits that always give a double back unchanged; used when a fixed form cannot be written.
constexpr int kRoundTripDigits = 17;
// Cap on the fixed form's digits after the point: more could never fit the text.
constexpr int kMaxFixedDigits = DECSTROUTLEN;

// The copy through memcpy reads the bit pattern without breaking the aliasing rules, which a
// pointer cast would do.
uint64_t DoubleBits(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double DoubleFromBits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// v must not be zero, since __builtin_clzll is undefined there. Both callers deal with zero before
// they get here.
int HighestBit(uint64_t v) {
    return 63 - __builtin_clzll(v);
}

// v / 2^shift rounded to nearest, ties to even.
uint64_t ShiftRightRounded(uint64_t v, int shift) {
    if (shift <= 0) return v;
    // Past 64 places the value is below one half and rounds to 0. A shift by exactly 64 has its
    // own branch because the language does not define it for a 64-bit operand.
    if (shift > 64) return 0;
    if (shift == 64) {
        // The quotient is below 1, so the answer is 0 or 1. An exact half goes to 0, the even
        // neighbour.
        const uint64_t half = uint64_t{1} << 63;
        return v > half ? 1 : 0;
    }
    uint64_t q = v >> shift;
    const uint64_t rem = v & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    // With shift 2, v = 6 gives q = 1 and a tie, and the odd q goes up to 2. v = 10 gives q = 2
    // and a tie, and stays at 2.
    if (rem > half || (rem == half && (q & 1))) ++q;
    return q;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Text past SIGDIGLEN is cut without rounding and without touching the exponent, so callers must
// shorten their digits first. The text gets no terminator; length alone marks its end.
void SetSig(decimal* d, const std::string& text) {
    const size_t n = text.size() < SIGDIGLEN ? text.size() : SIGDIGLEN;
    d->sig.length = static_cast<uint8_t>(n);
    std::memcpy(d->sig.text, text.data(), n);
    d->sig.unused = 0;
}

void SetNaN(decimal* d, bool negative) {
    d->sgn = negative ? 1 : 0;
    d->unused = 0;
    d->exp = 0;
    SetSig(d, "N");
}

// Saturates where a plain cast would wrap a huge exponent round to the other sign.
int16_t ClampExp(long e) {
    if (e > 32767) return 32767;
    if (e < -32767) return -32767;
    return static_cast<int16_t>(e);
}

// Rounds the digit string to keep digits (ties to even) and adjusts the exponent so that
// the value stays digits × 10^exp. A carry out of the top lengthens the string by one.
void RoundDigits(std::string& digits, long& exp, size_t keep) {
    // This only ever shortens. A string that already fits keeps its digits and its exponent.
    if (digits.size() <= keep) return;
    const size_t drop = digits.size() - keep;
    const char first = digits[keep];
    bool restNonZero = false;
    for (size_t i = keep + 1; i < digits.size(); ++i)
        restNonZero = restNonZero || digits[i] != '0';
    std::string kept = digits.substr(0, keep);
    // When keep is 0 the kept part counts as an even zero, so "5" goes down to 0 while "51" goes
    // up to 1.
    const bool lastOdd = !kept.empty() && ((kept.back() - '0') & 1);
    const bool up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    // The carry loop needs a digit to raise, so keep = 0 still yields one digit.
    if (kept.empty()) kept = "0";
    if (up) {
        size_t i = kept.size();
        // "996" with keep 2 starts from "99"; both nines turn to 0 and a 1 goes in front, giving
        // "100" with the exponent raised by 1, that is 1000.
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0) kept.insert(kept.begin(), '1');
        }
    }
    digits = kept;
    exp += static_cast<long>(drop);
}

// The last digit is never removed, so "000" becomes "0" and a non-empty string stays non-empty.
void StripLeadingZeros(std::string& digits) {
    size_t i = 0;
    while (i + 1 < digits.size() && digits[i] == '0')
        ++i;
    digits.erase(0, i);
}

bool AllZero(const std::string& digits) {
    for (char c : digits)
        if (c != '0') return false;
    return true;
}

// The digits and exponent of |x| with n significant digits, from the C library's correctly
// rounded conversion.
void ScientificDigits(double ax, int n, std::string& digits, long& exp) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, ax);
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p)) digits.push_back(*p);
    const long e10 = (*p == 'e') ? std::strtol(p + 1, nullptr, 10) : 0;
    // The digits are read as an integer, so the n - 1 places after the point come off the
    // exponent. 1234.5 with n = 3 prints as 1.23e+03, giving "123" and 3 - 2 = 1.
    exp = e10 - (n - 1);
}

// Writes one digit, the point, n - 1 more digits and an exponent with a sign but no padding.
// "12345" with exp -2 and n = 3 rounds to "123" with exp 0, so e10 is 2 and the text is 1.23e+2.
std::string FloatText(const std::string& digitsIn, long exp, int n, bool negative) {
    std::string digits = digitsIn;
    StripLeadingZeros(digits);
    const bool zero = AllZero(digits);
    long e10 = 0;
    if (zero) {
        // Zero ignores the record's exponent and is shown with e+0. It keeps its sign, unlike in
        // FixedText.
        digits = std::string(static_cast<size_t>(n), '0');
    } else {
        RoundDigits(digits, exp, static_cast<size_t>(n));
        if (digits.size() > static_cast<size_t>(n)) { // carry: drop the trailing zero
            digits.pop_back();
            ++exp;
        }
        e10 = exp + static_cast<long>(digits.size()) - 1;
        digits.append(static_cast<size_t>(n) - digits.size(), '0');
    }
    std::string out = negative ? "-" : "";
    out.push_back(digits[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(e10 < 0 ? '-' : '+');
    out += std::to_string(e10 < 0 ? -e10 : e10);
    return out;
}

// Scales the digits until the last one stands k places after the point, then sets the point by
// counting from the right. An empty result means that the fixed form is too long, and dec2str then
// turns to FloatText.
std::string FixedText(const std::string& digitsIn, long exp, int k, bool negative) {
    std::string digits = digitsIn;
    StripLeadingZeros(digits);
    if (exp < -k) {
        const long drop = -k - exp;
        const long keep = static_cast<long>(digits.size()) - drop;
        // The value is under a tenth of the last place shown, so it is zero. At keep = 0 it can
        // still round up: "7" with exp -3 and k = 2 becomes 0.01.
        if (keep < 0) {
            digits = "0";
            exp = -k;
        } else {
            RoundDigits(digits, exp, static_cast<size_t>(keep));
        }
    }
    if (exp > -k) {
        // The test has to come before the append, or a record with an exponent near 32767 would
        // build a string of that many zeros.
        if (exp + k > DECSTROUTLEN) return {};
        digits.append(static_cast<size_t>(exp + k), '0');
    }
    StripLeadingZeros(digits);
    // Zeros in front guarantee a digit before the point: "5" with k = 2 is padded to "005" and
    // comes out as 0.05.
    if (digits.size() < static_cast<size_t>(k) + 1)
        digits.insert(0, static_cast<size_t>(k) + 1 - digits.size(), '0');
    // The sign is dropped when rounding leaves only zeros, so -0.004 with two places gives 0.00.
    std::string out = (negative && !AllZero(digits)) ? "-" : "";
    out.append(digits, 0, digits.size() - static_cast<size_t>(k));
    if (k > 0) {
        out.push_back('.');
        out.append(digits, digits.size() - static_cast<size_t>(k), std::string::npos);
    }
    return out;
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

extern "C" {

double x80tod(const extended80* x80) {
    const uint16_t signAndExp = LoadU16BE(x80->bytes);
    const bool negative = (signAndExp & 0x8000) != 0;
    const int exp = signAndExp & kX80ExpMax;
    const uint64_t mant = LoadU64BE(x80->bytes + 2);
    const uint64_t sign = negative ? uint64_t{1} << 63 : 0;

    // The highest exponent marks infinity or NaN. The integer bit is masked off, so it has no say
    // in which of the two it is.
    if (exp == kX80ExpMax) {
        const uint64_t fraction = mant & ~kX80IntegerBit;
        if (fraction == 0) return DoubleFromBits(sign | (uint64_t{kDoubleExpMax} << 52));
        uint64_t payload = (fraction >> 11) & kDoubleFracMask;
        // A zero payload would turn the NaN into an infinity, so one bit is set.
        if (payload == 0) // the payload lived in bits a double cannot keep
            payload = uint64_t{1} << 51;
        return DoubleFromBits(sign | (uint64_t{kDoubleExpMax} << 52) | payload);
    }
    // HighestBit needs a nonzero mantissa. Any exponent below the highest gives a signed zero
    // here.
    if (mant == 0) return DoubleFromBits(sign);

    // value = mant × 2^e2, with denormals (exponent 0) scaled like exponent 1.
    const int e2 = (exp == 0 ? 1 : exp) - kX80Bias - 63;
    // The leading 1 is searched for, not taken to be in bit 63, so denormals and other
    // unnormalized mantissas go down the same path.
    const int top = HighestBit(mant);
    // For 1.0 the mantissa is 2^63 and e2 is -63, so top is 63 and biased comes to 1023.
    const int biased = top + e2 + kDoubleBias;
    if (biased >= kDoubleExpMax) return DoubleFromBits(sign | (uint64_t{kDoubleExpMax} << 52));
    uint64_t bits;
    if (biased >= 1) {
        const int shift = top - 52;
        // Brings the leading 1 to bit 52, a right shift of 11 for a normalized mantissa. That bit
        // adds one to the exponent field when sig is added, which is why biased - 1 goes in below.
        const uint64_t sig = shift > 0 ? ShiftRightRounded(mant, shift) : mant << -shift;
        // A carry of the rounding moves into the exponent field, up to infinity.
        bits = (uint64_t(biased - 1) << 52) + sig;
    } else {
        // Denormal double: count in units of 2^-1074.
        const int shift = -(e2 + 1074);
        // Rounding up to 2^52 gives the bit pattern of the smallest normal double, so that carry
        // needs no case of its own.
        bits = shift > 0 ? ShiftRightRounded(mant, shift) : mant << -shift;
    }
    return DoubleFromBits(sign | bits);
}

// Every double fits the extended form exactly, so nothing is rounded here, and x80tod gives finite
// values back unchanged.
void dtox80(const double* x, extended80* x80) {
    const uint64_t bits = DoubleBits(*x);
    const bool negative = (bits >> 63) != 0;
    const int exp = static_cast<int>((bits >> 52) & kDoubleExpMax);
    const uint64_t frac = bits & kDoubleFracMask;
    int outExp;
    uint64_t mant;
    if (exp == kDoubleExpMax) {
        outExp = kX80ExpMax;
        // An infinity ends up with the integer bit alone; a NaN keeps its payload, moved up 11
        // bits to the place from which x80tod takes it.
        mant = kX80IntegerBit | (frac << 11);
    } else if (exp == 0 && frac == 0) {
        outExp = 0;
        mant = 0;
    } else if (exp == 0) {
        // A denormal double is frac × 2^-1074. The wider exponent range can hold it as a normal
        // number, so its leading 1 moves up to bit 63; frac = 1 gives the exponent 16383 - 1074 =
        // 15309.
        const int top = HighestBit(frac);
        outExp = top - 1074 + kX80Bias;
        mant = frac << (63 - top);
    } else {
        outExp = exp - kDoubleBias + kX80Bias;
        mant = kX80IntegerBit | (frac << 11);
    }
    Store16BE(x80->bytes, static_cast<uint16_t>((negative ? 0x8000 : 0) | (outExp & kX80ExpMax)));
    Store64BE(x80->bytes + 2, mant);
}

} // extern "C"

double LoadX80(FieldIn f) {
    extended80 x;
    for (int i = 0; i < kExtendedRealSize; ++i)
        x.bytes[i] = f.p[i];
    return x80tod(&x);
}

void StoreX80(FieldOut f, double v) {
    extended80 x;
    dtox80(&v, &x);
    for (int i = 0; i < kExtendedRealSize; ++i)
        f.p[i] = x.bytes[i];
}

extern "C" {

// Fills the record so that x is sig × 10^exp with the sign apart. For a fixed style f->digits
// counts places after the point, otherwise significant digits.
void num2dec(const decform* f, double x, decimal* d) {
    const bool negative = std::signbit(x);
    d->sgn = negative ? 1 : 0;
    d->unused = 0;
    d->exp = 0;
    if (std::isnan(x)) {
        char buf[24];
        // The 52 fraction bits of the NaN follow the N as 13 hex digits. dec2num and dec2str look
        // only at the N.
        std::snprintf(buf, sizeof buf, "N%013llX",
                      static_cast<unsigned long long>(DoubleBits(x) & kDoubleFracMask));
        SetSig(d, buf);
        return;
    }
    if (std::isinf(x)) {
        SetSig(d, "I");
        return;
    }
    const double ax = std::fabs(x);
    if (ax == 0) {
        SetSig(d, "0");
        return;
    }
    std::string digits;
    long exp = 0;
    if (f->style == FIXEDDECIMAL) {
        const int k = ClampInt(f->digits, 0, kMaxFixedDigits);
        // The largest double has 309 digits before the point. The buffer must hold these, the
        // point, kMaxFixedDigits more and the terminator, so raising that cap may mean raising
        // this size.
        char buf[420];
        std::snprintf(buf, sizeof buf, "%.*f", k, ax);
        for (const char* p = buf; *p; ++p)
            if (IsDigit(*p)) digits.push_back(*p);
        StripLeadingZeros(digits);
        // 1.5 with k = 2 prints as 1.50, which becomes "150" with exponent -2.
        exp = -k;
        // A nonzero x can still round to nothing at k places, as 0.001 does at two.
        if (AllZero(digits)) {
            digits = "0";
            exp = 0;
        } else if (digits.size() > SIGDIGLEN) {
            // The number is too long for the record, so it is converted afresh from ax. Shortening
            // the digits already rounded would round twice.
            ScientificDigits(ax, SIGDIGLEN, digits, exp);
        }
    } else {
        ScientificDigits(ax, ClampInt(f->digits, 1, SIGDIGLEN), digits, exp);
    }
    d->exp = ClampExp(exp);
    SetSig(d, digits);
}

double dec2num(const decimal* d) {
    const bool negative = d->sgn != 0;
    // The length byte comes from the caller's record, so it is limited to keep the loop inside
    // sig.text.
    const size_t n = d->sig.length < SIGDIGLEN ? d->sig.length : SIGDIGLEN;
    double v;
    if (n > 0 && Upper(static_cast<char>(d->sig.text[0])) == 'I') {
        v = HUGE_VAL;
    } else if (n > 0 && Upper(static_cast<char>(d->sig.text[0])) == 'N') {
        v = std::nan("");
    } else {
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(d->sig.text[i]);
            // One character that is not a digit makes the whole record a NaN, whatever the sign
            // field says.
            if (!IsDigit(c)) return std::nan("");
            text.push_back(c);
        }
        if (text.empty()) text = "0";
        // "125" with exponent -2 becomes 125e-2 and so 1.25. With no decimal point in the text,
        // the locale's choice of point cannot matter to strtod.
        text += "e" + std::to_string(d->exp);
        v = std::strtod(text.c_str(), nullptr);
    }
    return negative ? -v : v;
}

// s needs room for DECSTROUTLEN characters and the terminator.
void dec2str(const decform* f, const decimal* d, char* s) {
    const bool negative = d->sgn != 0;
    const size_t n = d->sig.length < SIGDIGLEN ? d->sig.length : SIGDIGLEN;
    std::string digits(reinterpret_cast<const char*>(d->sig.text), n);
    std::string out;
    if (!digits.empty() && Upper(digits[0]) == 'I') {
        out = negative ? "-INF" : "INF";
    } else if (!digits.empty() && Upper(digits[0]) == 'N') {
        out = negative ? "-NAN" : "NAN";
    } else {
        bool valid = true;
        for (char c : digits)
            valid = valid && IsDigit(c);
        if (!valid) {
            out = "NAN";
        } else {
            if (digits.empty()) digits = "0";
            if (f->style == FIXEDDECIMAL)
                out = FixedText(digits, d->exp, ClampInt(f->digits, 0, kMaxFixedDigits), negative);
            // The float form also serves as the way out when the fixed text is refused or too
            // long. It then uses 17 digits, because f->digits counted decimals and not significant
            // digits.
            if (f->style != FIXEDDECIMAL || out.empty() || out.size() > DECSTROUTLEN) {
                const int digitsWanted =
                    f->style == FIXEDDECIMAL ? kRoundTripDigits : ClampInt(f->digits, 1, SIGDIGLEN);
                out = FloatText(digits, d->exp, digitsWanted, negative);
            }
        }
    }
    if (out.size() > DECSTROUTLEN) out.resize(DECSTROUTLEN);
    std::memcpy(s, out.data(), out.size());
    s[out.size()] = '\0';
}

// Reads the longest number from s at *ix. On success *ix moves just past it; *vp is 1 when the
// scan reached the end of the string, even in the middle of an unfinished number.
void str2dec(const char* s, int16_t* ix, decimal* d, int16_t* vp) {
    const long start = *ix < 0 ? 0 : *ix;
    long p = start;
    long accepted = -1; // index just past the longest number read so far
    bool stoppedAtEnd = false;
    bool negative = false;
    std::string digits;
    long exp = 0;
    bool special = false;
    bool isInf = false;

    while (s[p] == ' ' || s[p] == '\t')
        ++p;
    if (s[p] == '+' || s[p] == '-') {
        negative = s[p] == '-';
        ++p;
    }
    const char c0 = Upper(s[p]);
    if (c0 == 'I' || c0 == 'N') {
        const char* word = c0 == 'I' ? "INF" : "NAN";
        int i = 0;
        // A terminator never matches a letter of the word, so the loop stops there and does not
        // read past the string.
        while (i < 3 && Upper(s[p + i]) == word[i])
            ++i;
        if (i == 3) {
            special = true;
            isInf = c0 == 'I';
            p += 3;
            accepted = p;
            // The digits in the brackets are skipped, not kept. For "NAN(12" the number ends after
            // NAN, but p goes on to the end, so *vp is 1.
            if (!isInf && s[p] == '(') {
                long q = p + 1;
                while (IsDigit(s[q]))
                    ++q;
                if (s[q] == ')') accepted = q + 1;
                p = s[q] == ')' ? q + 1 : q;
            }
        } else {
            // "IN" leaves accepted at -1 and p at the end: no number yet, but *vp is 1.
            p += i;
        }
        stoppedAtEnd = s[p] == '\0';
    } else {
        bool sawDigit = false;
        // The power of ten to take off the exponent at the end. It goes below zero when integer
        // digits had to be left out.
        long fractionDigits = 0;
        bool dropped = false;
        auto takeDigit = [&](char c, bool fraction) {
            sawDigit = true;
            // Leading zeros take no room in the record, but after the point they still count as
            // places: 0.05 gives "5" and two fraction digits.
            if (digits.empty() && c == '0') {
                if (fraction) ++fractionDigits;
                return;
            }
            if (digits.size() < SIGDIGLEN) {
                digits.push_back(c);
                if (fraction) ++fractionDigits;
            } else {
                dropped = dropped || c != '0';
                if (!fraction) --fractionDigits; // an integer digit not kept scales by ten
            }
        };
        while (IsDigit(s[p]))
            takeDigit(s[p++], false);
        // A point with digits before it belongs to the number, so "12." is taken whole, while "."
        // alone has no digit and is not accepted.
        if (sawDigit) accepted = p;
        if (s[p] == '.') {
            ++p;
            while (IsDigit(s[p]))
                takeDigit(s[p++], true);
            if (sawDigit) accepted = p;
        }
        if (sawDigit && (s[p] == 'e' || s[p] == 'E')) {
            long q = p + 1;
            bool expNegative = false;
            if (s[q] == '+' || s[q] == '-') {
                expNegative = s[q] == '-';
                ++q;
            }
            long e = 0;
            bool expDigit = false;
            while (IsDigit(s[q])) {
                expDigit = true;
                // Growth stops once e reaches 100000, far past what ClampExp lets through, so a
                // long run of digits cannot overflow e.
                if (e < 100000) e = e * 10 + (s[q] - '0');
                ++q;
            }
            if (expDigit) {
                exp = expNegative ? -e : e;
                accepted = q;
                p = q;
            } else {
                // "12e+" is read as 12 with *ix left before the e, while p has moved past the sign
                // so that *vp reports the end of the text.
                p = q;
            }
        }
        stoppedAtEnd = s[p] == '\0';
        // Digits beyond what the record keeps must still break a tie the kept ones show.
        if (dropped && (digits.back() == '0' || digits.back() == '5')) ++digits.back();
        // 12.5e3 has the digits "125" and one fraction digit, so the exponent is 3 - 1 = 2.
        exp -= fractionDigits;
        if (accepted >= 0 && digits.empty()) exp = 0;
    }

    *vp = stoppedAtEnd ? 1 : 0;
    // On failure *ix stays as it was and the record becomes a NaN; *vp has already been set.
    if (accepted < 0) {
        SetNaN(d, negative);
        return;
    }
    *ix = static_cast<int16_t>(accepted);
    d->sgn = negative ? 1 : 0;
    d->unused = 0;
    if (special) {
        d->exp = 0;
        SetSig(d, isInf ? "I" : "N");
        return;
    }
    d->exp = ClampExp(exp);
    SetSig(d, digits.empty() ? "0" : digits);
}

int32_t rinttol(double x) {
    const double r = std::nearbyint(x);
    // Written as a negated range test so that a NaN, which fails every comparison, also gives
    // INT32_MIN. Rounding comes first, so 2147483647.4 is still in range in the default mode.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

} // extern "C"
