#include <gtest/gtest.h>
#include <kzmac/MacFP.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string Sig(const decimal& d) {
    return std::string(reinterpret_cast<const char*>(d.sig.text), d.sig.length);
}

// The digits must fit in sig.text, since the copy takes its length from the string alone. No
// terminator is stored, which is why Sig reads the text by its length.
decimal Dec(int sgn, int exp, const char* digits) {
    decimal d{};
    d.sgn = static_cast<int8_t>(sgn);
    d.exp = static_cast<int16_t>(exp);
    d.sig.length = static_cast<uint8_t>(std::strlen(digits));
    std::memcpy(d.sig.text, digits, d.sig.length);
    return d;
}

TEST(Decimal, NumberToRecord) {
    struct Case {
        int8_t style;
        int16_t digits;
        double x;
        int sgn;
        int exp;
        const char* sig;
    };
    // In the float style digits counts significant digits, so 1.5 with 5 gives 15000 and exp -4.
    // In the fixed style it counts places after the point, so 1.5 with 2 gives 150 and exp -2. At
    // two places 1e300 would need 303 digits; the record keeps the first 36 and raises exp to 265
    // instead.
    const Case cases[] = {
        {FLOATDECIMAL, 5, 1.5, 0, -4, "15000"},
        {FLOATDECIMAL, 3, -123456.0, 1, 3, "123"},
        {FLOATDECIMAL, 1, 0.25, 0, -1, "2"}, // the tie goes to even
        {FLOATDECIMAL, 0, 7.0, 0, 0, "7"},   // at least one digit
        {FIXEDDECIMAL, 2, 1.5, 0, -2, "150"},
        {FIXEDDECIMAL, 0, 2.5, 0, 0, "2"},
        {FIXEDDECIMAL, 2, 0.001, 0, 0, "0"},
        {FIXEDDECIMAL, 2, 1e300, 0, 265, "100000000000000005250476025520442025"},
        {FLOATDECIMAL, 5, 0.0, 0, 0, "0"},
        {FLOATDECIMAL, 5, -0.0, 1, 0, "0"},
        {FLOATDECIMAL, 5, HUGE_VAL, 0, 0, "I"},
        {FLOATDECIMAL, 5, -HUGE_VAL, 1, 0, "I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const decform f{c.style, 0, c.digits};
        decimal d{};
        num2dec(&f, c.x, &d);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(d.exp, c.exp);
        EXPECT_EQ(Sig(d), c.sig);
    }
    const decform f{FLOATDECIMAL, 0, 5};
    decimal d{};
    num2dec(&f, std::nan(""), &d);
    // A NaN may carry more characters after the N, so only the first is compared, and only once
    // the length shows there is one.
    ASSERT_GT(d.sig.length, 0);
    EXPECT_EQ(d.sig.text[0], 'N');
}

TEST(Decimal, RecordToText) {
    struct Case {
        int8_t style;
        int16_t digits;
        decimal d;
        const char* want;
    };
    // Rounding 999 to two digits carries: 9.99 becomes 10, written as 1.0 with the exponent raised
    // from 2 to 3. A fixed result that rounds to zero loses its minus sign, as -0.005 does at two
    // places. A fixed number too long for the text, such as 1 with exp 300, falls back to the
    // exponent form with 17 digits.
    const Case cases[] = {
        {FLOATDECIMAL, 5, Dec(0, -4, "15000"), "1.5000e+0"},
        {FLOATDECIMAL, 3, Dec(1, 3, "123"), "-1.23e+5"},
        {FLOATDECIMAL, 1, Dec(0, -5, "2"), "2e-5"},
        {FLOATDECIMAL, 2, Dec(0, 0, "999"), "1.0e+3"},
        {FLOATDECIMAL, 3, Dec(0, 0, "0"), "0.00e+0"},
        {FIXEDDECIMAL, 2, Dec(0, -2, "150"), "1.50"},
        {FIXEDDECIMAL, 2, Dec(1, -3, "5"), "0.00"}, // ties go to even
        {FIXEDDECIMAL, 2, Dec(0, -3, "15"), "0.02"},
        {FIXEDDECIMAL, 0, Dec(0, 2, "12"), "1200"},
        {FIXEDDECIMAL, 3, Dec(0, -1, "5"), "0.500"},
        {FIXEDDECIMAL, 1, Dec(1, -3, "4"), "0.0"},
        {FIXEDDECIMAL, 2, Dec(0, 0, "I"), "INF"},
        {FLOATDECIMAL, 2, Dec(1, 0, "N11"), "-NAN"},
        {FIXEDDECIMAL, 2, Dec(0, 300, "1"), "1.0000000000000000e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        const decform f{c.style, 0, c.digits};
        char s[DECSTROUTLEN + 1];
        // The filler makes a missing terminator show up as trailing x characters in the
        // comparison.
        std::memset(s, 'x', sizeof s);
        dec2str(&f, &c.d, s);
        EXPECT_STREQ(s, c.want);
    }
}

TEST(Decimal, RecordToNumber) {
    struct Case {
        decimal d;
        double want;
    };
    const Case cases[] = {
        {Dec(0, -1, "15"), 1.5},
        {Dec(1, 2, "25"), -2500.0},
        {Dec(0, 0, "0"), 0.0},
        {Dec(0, 400, "1"), HUGE_VAL},
        {Dec(0, -400, "1"), 0.0},
        {Dec(0, 0, "I"), HUGE_VAL},
        {Dec(0, -35, "314159265358979323846264338327950288"), 3.141592653589793},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dec2num(&c.d), c.want) << c.want;
    // NaN compares unequal to everything, itself included, so these cases cannot sit in the table.
    // A stray character among the digits also makes the whole record a NaN.
    const decimal nan = Dec(0, 0, "N");
    EXPECT_TRUE(std::isnan(dec2num(&nan)));
    const decimal bad = Dec(0, 0, "1x");
    EXPECT_TRUE(std::isnan(dec2num(&bad)));
}

TEST(Decimal, SeventeenDigitsGiveEveryDoubleBack) {
    const double values[] = {
        0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 4.9406564584124654e-324, 1.7976931348623157e308};
    // Seventeen significant digits are enough to tell any two doubles apart, down to the smallest
    // denormal and up to the largest finite value.
    const decform f{FLOATDECIMAL, 0, 17};
    for (double v : values) {
        decimal d{};
        num2dec(&f, v, &d);
        EXPECT_EQ(dec2num(&d), v) << v;
    }
}

TEST(Decimal, TextToRecord) {
    struct Case {
        const char* text;
        int16_t start;
        int16_t wantIx;
        int16_t wantVp;
        int sgn;
        int exp;
        const char* sig;
    };
    // The index ends just past the number, and vp is 1 while the text so far could still be the
    // start of a longer number. In 12.5e3 one digit after the point and the exponent 3 combine to
    // exp 2 over the digits 125. An exponent too large for the field stops at 32767.
    const Case cases[] = {
        {"12.5e3", 0, 6, 1, 0, 2, "125"},
        {"  -0.005x", 0, 8, 0, 1, -3, "5"},
        {"12e", 0, 2, 1, 0, 0, "12"},   // the exponent may still come
        {"12e+x", 0, 2, 0, 0, 0, "12"}, // it cannot any more
        {"xx42", 2, 4, 1, 0, 0, "42"},
        {"007", 0, 3, 1, 0, 0, "7"},
        {"0.0", 0, 3, 1, 0, 0, "0"},
        {".5", 0, 2, 1, 0, -1, "5"},
        {"INF and", 0, 3, 0, 0, 0, "I"},
        {"-nan(17)", 0, 8, 1, 1, 0, "N"},
        {"1e99999999", 0, 10, 1, 0, 32767, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int16_t ix = c.start;
        // Neither valid answer is -1, so a call that leaves vp unwritten fails the check.
        int16_t vp = -1;
        decimal d{};
        str2dec(c.text, &ix, &d, &vp);
        EXPECT_EQ(ix, c.wantIx);
        EXPECT_EQ(vp, c.wantVp);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(d.exp, c.exp);
        EXPECT_EQ(Sig(d), c.sig);
    }
}

TEST(Decimal, TextWithoutANumberLeavesTheIndexAndGivesNaN) {
    const struct {
        const char* text;
        int16_t vp;
    } cases[] = {{"abc", 0}, {"", 1}, {"-", 1}, {".", 1}, {"IN", 1}, {"-.e", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int16_t ix = 0;
        int16_t vp = -1;
        decimal d{};
        str2dec(c.text, &ix, &d, &vp);
        EXPECT_EQ(ix, 0);
        EXPECT_EQ(vp, c.vp);
        EXPECT_TRUE(std::isnan(dec2num(&d)));
    }
}

TEST(Decimal, LongDigitStringsKeepTheirTieBreaker) {
    // 2^53 + 1 followed by a nonzero digit far out: above the tie, so it rounds up.
    const char* text = "9007199254740993.00000000000000000000000000000001";
    int16_t ix = 0;
    int16_t vp = 0;
    decimal d{};
    str2dec(text, &ix, &d, &vp);
    EXPECT_EQ(ix, static_cast<int16_t>(std::strlen(text)));
    EXPECT_EQ(d.sig.length, SIGDIGLEN);
    EXPECT_EQ(dec2num(&d), 9007199254740994.0);
    // Without that digit it is an exact tie and goes to even.
    const char* tie = "9007199254740993.00000000000000000000000000000000";
    // The first call left the index at the end of its text, and str2dec starts reading at the
    // index.
    ix = 0;
    str2dec(tie, &ix, &d, &vp);
    EXPECT_EQ(dec2num(&d), 9007199254740992.0);
}

} // namespace
