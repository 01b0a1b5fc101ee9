/*
 * Calculates, compares and converts 64-bit integers kept as two 32-bit halves. Bits joins the
 * halves into one unsigned word, and Store splits a result again. Working unsigned makes overflow
 * wrap in a defined way, and the signed view is taken only where the sign matters, as in division
 * and comparison. Operands passed by pointer read as 0 when null, and a null result is ignored.
 */
#include "language/Integer64.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>

#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"

namespace {

constexpr int32_t kTextMax = 80;

uint64_t Bits(const CellInteger64* v) {
    return v ? (uint64_t{v->fHigh} << 32) | v->fLow : 0;
}

void Store(CellInteger64* out, uint64_t bits) {
    if (!out) return;
    out->fHigh = static_cast<uint32_t>(bits >> 32);
    out->fLow = static_cast<uint32_t>(bits);
}

} // namespace

int64_t Int64Value(const CellInteger64& v) {
    return static_cast<int64_t>(Bits(&v));
}

CellInteger64 Int64Halves(int64_t value) {
    CellInteger64 out{};
    Store(&out, static_cast<uint64_t>(value));
    return out;
}

void Int64ToText(const CellInteger64* value, uint8_t* text) {
    if (!text) return;
    const uint64_t bits = Bits(value);
    const bool negative = static_cast<int64_t>(bits) < 0;
    // Unsigned negation gives the right magnitude even for the most negative value. The text
    // buffer needs up to 21 bytes: length, sign and 19 digits.
    std::string s = std::to_string(negative ? 0 - bits : bits);
    if (negative) s.insert(0, 1, '-');
    text[0] = static_cast<uint8_t>(s.size());
    std::memcpy(text + 1, s.data(), s.size());
}

void Int64FromText(const uint8_t* text, CellInteger64* value) {
    if (!value) return;
    uint64_t v = 0;
    bool negative = false;
    const int32_t length = text ? std::min<int32_t>(text[0], kTextMax) : 0;
    // A two-byte character is skipped whole, so its second byte is not mistaken for a digit or
    // sign. "-1 2-3" gives 123, as the two signs cancel.
    for (int32_t i = 1; i <= length; ++i) {
        const uint8_t c = text[i];
        if (c >= '0' && c <= '9')
            v = v * 10u + static_cast<uint64_t>(c - '0');
        else if (c == '-')
            negative = !negative;
        else if (StartsTwoByteChar(c))
            ++i;
    }
    Store(value, negative ? 0 - v : v);
}

void Int64Arithmetic(const CellInteger64* a, const CellInteger64* b, CellInteger64* result) {
    Store(result, Bits(a) + Bits(b));
}

void Int64Subtract(const CellInteger64* a, const CellInteger64* b, CellInteger64* result) {
    Store(result, Bits(a) - Bits(b));
}

void Int64Multiply(const CellInteger64* a, const CellInteger64* b, CellInteger64* result) {
    Store(result, Bits(a) * Bits(b));
}

void Int64Divide(const CellInteger64* a, const CellInteger64* b, CellInteger64* result) {
    const int64_t x = static_cast<int64_t>(Bits(a)), y = static_cast<int64_t>(Bits(b));
    if (y == 0) {
        Store(result, 0);
    } else if (y == -1) {
        // C++ leaves the most negative value divided by -1 undefined, so this divisor is handled
        // by unsigned negation.
        Store(result, 0 - static_cast<uint64_t>(x)); // the most negative value stays itself
    } else {
        Store(result, static_cast<uint64_t>(x / y));
    }
}

double Int64ToReal(const CellInteger64* value) {
    return static_cast<double>(static_cast<int64_t>(Bits(value)));
}

int16_t Int64ToShort(const CellInteger64* value) {
    // 70000 gives 4464, which is 70000 - 65536.
    return static_cast<int16_t>(static_cast<uint16_t>(Bits(value)));
}

int32_t Int64ToLong(const CellInteger64* value) {
    return static_cast<int32_t>(static_cast<uint32_t>(Bits(value)));
}

void Int64Clear(CellInteger64* value) {
    Store(value, 0);
}

void Int64FromReal(const double* real, CellInteger64* value) {
    if (!value) return;
    const double x = real ? *real : 0;
    int64_t v = 0;
    if (std::isnan(x)) {
        v = 0;
    } else {
        // In the default mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        const double r = std::nearbyint(x); // the current rounding mode
        // As a double this constant is 2 to the 63rd, the first value too large, so the cast below
        // stays in range; infinities are caught here too.
        if (r >= 9223372036854775807.0)
            v = INT64_MAX;
        else if (r <= -9223372036854775808.0)
            v = INT64_MIN;
        else
            v = static_cast<int64_t>(r);
    }
    Store(value, static_cast<uint64_t>(v));
}

uint8_t Int64Compare(const CellInteger64* a, const CellInteger64* b) {
    const int64_t x = static_cast<int64_t>(Bits(a)), y = static_cast<int64_t>(Bits(b));
    return x == y ? kCompareEqual : x > y ? kCompareGreater : kCompareSmaller;
}

bool Int64Equal(const CellInteger64* a, const CellInteger64* b) {
    return Bits(a) == Bits(b);
}
