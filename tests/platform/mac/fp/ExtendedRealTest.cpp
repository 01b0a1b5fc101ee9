#include <gtest/gtest.h>
#include <kzmac/MacFP.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

extended80 X(std::initializer_list<uint8_t> bytes) {
    extended80 e{};
    size_t i = 0;
    for (uint8_t b : bytes)
        e.bytes[i++] = b;
    return e;
}

struct Golden {
    const char* name;
    uint64_t doubleBits;
    uint8_t x80[10];
};

// Bytes from the 80-bit layout: sign and 15-bit exponent (bias 16383), then the 64-bit
// significand with its explicit integer bit.
const Golden kGolden[] = {
    {"one", 0x3FF0000000000000, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"minus 2.5", 0xC004000000000000, {0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0}},
    {"zero", 0x0000000000000000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"minus zero", 0x8000000000000000, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // 2^-1074: exponent 16383 − 1074 = 15309 = 0x3BCD.
    {"smallest denormal", 0x0000000000000001, {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    // 2^-1022: exponent 15361 = 0x3C01.
    {"smallest normal", 0x0010000000000000, {0x3C, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"largest", 0x7FEFFFFFFFFFFFFF, {0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
    {"infinity", 0x7FF0000000000000, {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"minus infinity", 0xFFF0000000000000, {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    // Quiet NaN: fraction bit 51 lands on significand bit 62.
    {"quiet NaN", 0x7FF8000000000000, {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
    {"NaN with payload",
     0x7FF8000000000123,
     {0x7F, 0xFF, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x09, 0x18, 0x00}},
};

TEST(ExtendedReal, GoldenBytesBothWays) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.name);
        const double d = FromBits(g.doubleBits);
        extended80 out{};
        dtox80(&d, &out);
        EXPECT_EQ(std::memcmp(out.bytes, g.x80, 10), 0);
        extended80 in{};
        std::memcpy(in.bytes, g.x80, 10);
        EXPECT_EQ(Bits(x80tod(&in)), g.doubleBits);
    }
}

TEST(ExtendedReal, RoundTripKeepsEveryDouble) {
    const double values[] = {
        3.141592653589793, -1e-310, 1e308,
        123456789.125,     0.1,     std::numeric_limits<double>::denorm_min() * 12345};
    for (double v : values) {
        extended80 e{};
        dtox80(&v, &e);
        EXPECT_EQ(Bits(x80tod(&e)), Bits(v)) << v;
    }
}

TEST(ExtendedReal, NarrowingRoundsToNearestEven) {
    struct Case {
        const char* name;
        extended80 in;
        uint64_t want;
    };
    const Case cases[] = {
        // 1 + 2^-53: exactly half a unit, ties to even (down to 1.0).
        {"tie down", X({0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x04, 0x00}), 0x3FF0000000000000},
        // 1 + 3 × 2^-53: tie with an odd last bit rounds up.
        {"tie up", X({0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x0C, 0x00}), 0x3FF0000000000002},
        {"above half", X({0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x04, 0x01}), 0x3FF0000000000001},
        // All 64 significand bits set: rounds up into the next binade, 2.0.
        {"carry", X({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         0x4000000000000000},
        // 2^1024 is past the largest double.
        {"overflow", X({0x43, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0x7FF0000000000000},
        // 2^-1075 is half the smallest denormal: ties to even gives zero, with its sign.
        {"underflow tie", X({0xBB, 0xCC, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0x8000000000000000},
        // 3 × 2^-1076, three quarters of the smallest denormal, rounds up to it.
        {"underflow up", X({0x3B, 0xCC, 0xC0, 0, 0, 0, 0, 0, 0, 0}), 0x0000000000000001},
        // Far below the denormals.
        {"tiny", X({0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0x0000000000000000},
        // An unnormal (integer bit clear) still means its value: 0.5 × 2^1 = 1.
        {"unnormal", X({0x40, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0}), 0x3FF0000000000000},
        // A NaN whose payload lies only in bits a double drops stays a NaN.
        {"low NaN", X({0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0x01}), 0x7FF8000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bits(x80tod(&c.in)), c.want);
    }
}

TEST(Rounding, RintToLongFollowsTheModeAndRefusesOutOfRange) {
    const int saved = std::fegetround();
    struct Case {
        int mode;
        double x;
        int32_t want;
    };
    const Case cases[] = {
        {FE_TONEAREST, 1.5, 2},         {FE_TONEAREST, 2.5, 2},
        {FE_DOWNWARD, 1.5, 1},          {FE_UPWARD, 1.1, 2},
        {FE_TOWARDZERO, -1.9, -1},      {FE_TONEAREST, 70000.0, 70000},
        {FE_TONEAREST, 3e9, INT32_MIN}, {FE_TONEAREST, -3e9, INT32_MIN},
        {FE_TONEAREST, NAN, INT32_MIN}, {FE_TONEAREST, 2147483647.0, 2147483647},
    };
    for (const Case& c : cases) {
        std::fesetround(c.mode);
        EXPECT_EQ(rinttol(c.x), c.want) << c.x;
    }
    std::fesetround(saved);
}

} // namespace
