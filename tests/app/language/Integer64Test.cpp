// The 64-bit integer kind: arithmetic at the edges, conversions, text and comparison.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/Integer64.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

class Integer64Test : public kztest::LanguageTest {};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Runs one operation on plain integers. The result starts as 12345, so an operation that returned
// without writing, say on division by 0, would fail its case.
int64_t Apply(void (*op)(const CellInteger64*, const CellInteger64*, CellInteger64*), int64_t a,
              int64_t b) {
    const CellInteger64 x = Int64Halves(a), y = Int64Halves(b);
    CellInteger64 r = Int64Halves(12345);
    op(&x, &y, &r);
    return Int64Value(r);
}

// Overflow keeps the low 64 bits: kMax * 2 is 2^64 - 2, which reads as -2. The quotient kMin / -1
// would be 2^63, one past kMax, and C++ leaves that division undefined, so it needs its own path,
// as division by 0 does.
TEST_F(Integer64Test, ArithmeticWrapsAndDividesWithoutTrapping) {
    const struct {
        const char* what;
        void (*op)(const CellInteger64*, const CellInteger64*, CellInteger64*);
        int64_t a, b, result;
    } cases[] = {
        {"+", Int64Arithmetic, 2, 3, 5},
        {"+ wraps", Int64Arithmetic, kMax, 1, kMin},
        {"- wraps", Int64Subtract, kMin, 1, kMax},
        {"-", Int64Subtract, 10, -5, 15},
        {"*", Int64Multiply, -4, 5, -20},
        {"* wraps", Int64Multiply, kMax, 2, -2},
        {"/", Int64Divide, 7, 2, 3},
        {"/ toward zero", Int64Divide, -7, 2, -3},
        {"/ 0", Int64Divide, 7, 0, 0},
        {"min / -1", Int64Divide, kMin, -1, kMin},
        {"max / -1", Int64Divide, kMax, -1, -kMax},
        {"min / 1", Int64Divide, kMin, 1, kMin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.op, c.a, c.b), c.result) << c.what;
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Reals beyond the range stop at
// the nearer limit (9.3e18 is just above 2^63, about 9.22e18), and NaN gives 0.
TEST_F(Integer64Test, ConversionsToAndFromReals) {
    const struct {
        double real;
        int64_t value;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {1e19, kMax},
        {9.3e18, kMax},
        {-1e19, kMin},
        {-9223372036854775808.0, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), kMax},
        {-0.0, 0},
        {123456789.0, 123456789},
    };
    for (const auto& c : cases) {
        // 99 is not an expected result, so the cases that give 0 show that a 0 was really written.
        CellInteger64 v = Int64Halves(99);
        Int64FromReal(&c.real, &v);
        EXPECT_EQ(Int64Value(v), c.value) << c.real;
    }
    // The rounding mode is the one in force.
    SetRoundingMode(kRoundDownward);
    // Rounding to nearest would give 3, so the 2 shows that the downward mode was used.
    const double x = 2.7;
    CellInteger64 v{};
    Int64FromReal(&x, &v);
    EXPECT_EQ(Int64Value(v), 2);
    // The mode outlives the call that sets it. It has to be back to nearest for the conversion of
    // 2^53 + 1 below and for later tests.
    SetRoundingMode(kRoundToNearest);
    const CellInteger64 big = Int64Halves(kMin);
    EXPECT_EQ(Int64ToReal(&big), -9223372036854775808.0);
    // 2^53 + 1 has no exact double. It lies halfway between 2^53 and 2^53 + 2, and the tie goes to
    // the even one, 2^53.
    const CellInteger64 odd = Int64Halves((int64_t{1} << 53) + 1);
    EXPECT_EQ(Int64ToReal(&odd), 9007199254740992.0);
}

TEST_F(Integer64Test, NarrowingKeepsTheLowBits) {
    const CellInteger64 a = Int64Halves(0x100000005LL);
    EXPECT_EQ(Int64ToLong(&a), 5);
    // 70000 - 65536 = 4464, which is what the low 16 bits hold.
    const CellInteger64 b = Int64Halves(70000);
    EXPECT_EQ(Int64ToShort(&b), 4464);
    // The minimum has just its top bit set, so its low half is 0 and the sign is lost.
    const CellInteger64 c = Int64Halves(kMin);
    EXPECT_EQ(Int64ToLong(&c), 0);
    const CellInteger64 d = Int64Halves(-1);
    EXPECT_EQ(Int64ToLong(&d), -1);
    EXPECT_EQ(d.fHigh, 0xFFFFFFFFu);
    EXPECT_EQ(d.fLow, 0xFFFFFFFFu);
    CellInteger64 e = Int64Halves(7);
    Int64Clear(&e);
    EXPECT_EQ(e.fHigh, 0u);
    EXPECT_EQ(e.fLow, 0u);
}

// Characters that are not digits are passed over, so "1,234" is 1234 and "abc" is 0. A minus
// counts wherever it stands, as in "12-3", and two of them cancel, as in "--5".
TEST_F(Integer64Test, TextBothWays) {
    const struct {
        const char* text;
        int64_t value;
    } reads[] = {
        {"-9223372036854775808", kMin},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMin}, // wraps
        {"1,234", 1234},
        {"--5", 5},
        {"12-3", -123},
        {"", 0},
        {"abc", 0},
    };
    for (const auto& c : reads) {
        CellInteger64 v = Int64Halves(99);
        Int64FromText(PStr(c.text), &v);
        EXPECT_EQ(Int64Value(v), c.value) << c.text;
    }
    for (int64_t value : {kMin, kMax, int64_t{0}, int64_t{-42}}) {
        const CellInteger64 v = Int64Halves(value);
        // Room for a Pascal string: one length byte and up to 255 characters. The longest text
        // here, that of kMin, takes 20.
        uint8_t text[256];
        Int64ToText(&v, text);
        EXPECT_EQ(PascalText(text), std::to_string(value));
    }
}

TEST_F(Integer64Test, Comparisons) {
    const CellInteger64 a = Int64Halves(kMin), b = Int64Halves(kMax), c = Int64Halves(kMin);
    // The result is a code, not a sign: 0 for equal, 1 when the first is greater, 2 when it is
    // less. A caller testing for a negative result would never see "less".
    EXPECT_EQ(Int64Compare(&a, &b), 2);
    EXPECT_EQ(Int64Compare(&b, &a), 1);
    EXPECT_EQ(Int64Compare(&a, &c), 0);
    EXPECT_TRUE(Int64Equal(&a, &c));
    EXPECT_FALSE(Int64Equal(&a, &b));
    // The halves are compared as one signed number: a high half of 0 is above any negative.
    const CellInteger64 small = Int64Halves(0xFFFFFFFFLL), negative = Int64Halves(-1);
    // Both low halves are 0xFFFFFFFF, so the high halves decide: 0 against -1. Compared as
    // unsigned they would give the opposite answer.
    EXPECT_EQ(Int64Compare(&small, &negative), 1);
}

} // namespace
