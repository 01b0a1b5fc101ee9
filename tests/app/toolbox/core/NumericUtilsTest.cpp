/*
 * Covers the checksum, the counters, the mathematics wrappers, rounding and the conversions
 * between numbers and decimal text, mostly through tables of inputs and expected answers. Two
 * pieces of state outlast a call: gBufferSerial, which the counter test sets before use, and the
 * floating-point rounding mode, which the rounding test puts back to nearest at its end because
 * later conversions could depend on it. Decimal strings are length-byte strings, and positions in
 * them count from 1.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "toolbox/core/NumericUtils.h"

namespace {

TEST(XorChecksum16, GoldenValuesOverBigEndianWords) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const struct {
        int32_t length;
        int16_t want;
    } cases[] = {
        // 0x1234 ^ 0x5678 = 0x444C; the odd last byte 0x9A is ignored.
        {5, 0x444C},
        // 0x444C ^ 0x9ABC = 0xDEF0, answered sign-extended.
        {6, static_cast<int16_t>(0xDEF0)},
        {3, 0x1234},
        {2, 0x1234},
        {1, 0},
        {0, 0},
        {-6, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XorChecksum16(bytes, c.length), c.want) << c.length;
    // 0xDEF0 is 57072 unsigned, and 57072 - 65536 = -8464.
    EXPECT_EQ(XorChecksum16(bytes, 6), -8464);
}

TEST(XorChecksum16, OnlyTheLowSixteenBitsOfTheLengthCount) {
    // 65538 is 65536 + 2, so it counts as a length of 2 and reaches just the first word. 65536
    // counts as 0, where a sum over that whole length would give 0x1234 ^ 0x7777 = 0x6543.
    std::vector<uint8_t> block(65538, 0x77);
    block[0] = 0x12;
    block[1] = 0x34;
    EXPECT_EQ(XorChecksum16(block.data(), 65538), 0x1234);
    EXPECT_EQ(XorChecksum16(block.data(), 65536), 0);
}

// Every length and alignment against the sum taken word by word.
TEST(XorChecksum16, AnswersTheWordByWordSumAtEveryLengthAndAlignment) {
    std::vector<uint8_t> bytes(400);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37 + i / 7 + 1);
    for (size_t start = 0; start < 8; ++start)
        for (int32_t length = 0; length + start <= bytes.size(); ++length) {
            // The condition w + 1 < length drops an odd last byte, so lengths 0 and 1 both leave
            // the model at 0.
            uint16_t want = 0;
            for (int32_t w = 0; w + 1 < length; w += 2)
                want ^= uint16_t(bytes[start + size_t(w)] << 8 | bytes[start + size_t(w) + 1]);
            ASSERT_EQ(XorChecksum16(bytes.data() + start, length), int16_t(want))
                << start << " " << length;
        }
}

TEST(Counters, BufferSerialAndWideCounter) {
    gBufferSerial = 5;
    EXPECT_EQ(NextBufferSerial(), 6);
    // The counter itself is wider than 16 bits and goes on to 0x10000, while the answer carries
    // its low 16 bits, here 0.
    gBufferSerial = 0xFFFF;
    EXPECT_EQ(NextBufferSerial(), 0);
    EXPECT_EQ(gBufferSerial, 0x10000u);
    // Element 0 is the high half and element 1 the low half. A low half of 0xFFFFFFFF wraps to 0
    // and carries into the high one, and when both are full the counter starts again at zero.
    const struct {
        uint32_t before[2], after[2];
    } cases[] = {{{0, 0xFFFFFFFF}, {1, 0}}, {{3, 7}, {3, 8}}, {{0xFFFFFFFF, 0xFFFFFFFF}, {0, 0}}};
    for (const auto& c : cases) {
        uint32_t counter[2] = {c.before[0], c.before[1]};
        EXPECT_EQ(IncrementWide(counter), counter);
        EXPECT_EQ(counter[0], c.after[0]);
        EXPECT_EQ(counter[1], c.after[1]);
    }
}

TEST(Mathematics, WrappersAnswerTheLibraryFunctions) {
    const double x = 0.75, y = 3.0;
    EXPECT_EQ(NaturalLog(&x), std::log(x));
    EXPECT_EQ(Exponential(&x), std::exp(x));
    EXPECT_EQ(Cosine(&x), std::cos(x));
    EXPECT_EQ(Sine(&x), std::sin(x));
    EXPECT_EQ(Tangent(&x), std::tan(x));
    EXPECT_EQ(ArcTangent(&x), std::atan(x));
    // 0.75 cubed is 27/64, which a double holds exactly, so an exact comparison is possible.
    EXPECT_EQ(RaiseToPower(&x, &y), 0.421875);
}

TEST(Rounding, ModesTableAndShortCut) {
    const double seventyThousand = 70000.0, minusSeventyThousand = -70000.0;
    // The rounded value is cut to 16 bits: 70000 - 65536 = 4464, and the negative case mirrors it.
    EXPECT_EQ(RoundToShort(&seventyThousand), 4464);
    EXPECT_EQ(RoundToShort(&minusSeventyThousand), -4464);
    // Ties go to the even neighbour in the nearest mode, so 1.5 and 2.5 both give 2. The -1.5 rows
    // tell downward (-2) from toward zero (-1).
    const struct {
        int16_t mode;
        double x;
        int32_t wantLong;
    } cases[] = {{kRoundToNearest, 1.5, 2},  {kRoundToNearest, 2.5, 2},
                 {kRoundUpward, 1.25, 2},    {kRoundDownward, 1.5, 1},
                 {kRoundDownward, -1.5, -2}, {kRoundTowardZero, -1.5, -1}};
    for (const auto& c : cases) {
        SetRoundingMode(c.mode);
        EXPECT_EQ(RoundToLong(&c.x), c.wantLong) << c.mode << " " << c.x;
        // Despite its name this function follows the mode just set: 1.25 gives 2 under
        // kRoundUpward.
        EXPECT_EQ(RoundToNearestInt(&c.x), static_cast<double>(c.wantLong)) << c.mode << " " << c.x;
    }
    SetRoundingMode(kRoundDownward);
    // Modes outside the known range are ignored, so the downward mode set before them must still
    // be in force.
    SetRoundingMode(4);
    SetRoundingMode(-1);
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    SetRoundingMode(kRoundToNearest);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(DecimalStrings, NumberToDecimalString) {
    // For FLOATDECIMAL the digits are significant digits, so 5 turns 1.5 into 1.5000e+0. For
    // FIXEDDECIMAL they are the places after the point, and with 0 places the tie 1234.5 goes to
    // the even 1234.
    const struct {
        int8_t style;
        int16_t digits;
        double x;
        const char* want;
    } cases[] = {{FLOATDECIMAL, 5, 1.5, "1.5000e+0"},
                 {FIXEDDECIMAL, 2, -3.14159, "-3.14"},
                 {FIXEDDECIMAL, 0, 1234.5, "1234"},
                 {FLOATDECIMAL, 3, 1e-20, "1.00e-20"}};
    for (const auto& c : cases) {
        const decform form{c.style, 0, c.digits};
        unsigned char out[256];
        NumberToDecimalString(&form, c.x, out);
        EXPECT_EQ(kztest::PascalText(out), c.want);
    }
}

TEST(DecimalStrings, DecimalStringToNumberLeavesTheStringAsItWas) {
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, whether that is the x after -3e2 or a zero byte inside the string.
    const struct {
        std::string text;
        double want;
    } cases[] = {{"12.5", 12.5},
                 {"  -3e2xyz", -300.0},
                 {std::string("1\0"
                              "5",
                              3),
                  1.0}};
    for (const auto& c : cases) {
        unsigned char s[256];
        s[0] = static_cast<unsigned char>(c.text.size());
        std::memcpy(s + 1, c.text.data(), c.text.size());
        EXPECT_EQ(DecimalStringToNumber(s), c.want);
        EXPECT_EQ(kztest::PascalText(s), c.text);
    }
    const unsigned char empty[1] = {0};
    // NaN compares unequal even to itself, so the check needs isnan.
    EXPECT_TRUE(std::isnan(DecimalStringToNumber(empty)));
}

TEST(DecimalStrings, ScanDecimalNumber) {
    // The position moves past what was read: 12.5 begins at 3 and has four characters, which gives
    // 7. In 12e the scan stops before the e, at 3, but the flag is 1 because the text could still
    // grow into a number.
    const struct {
        const char* text;
        int16_t position, wantPosition;
        uint8_t wantValid;
    } cases[] = {
        {"ab12.5cd", 3, 7, 0},
        {"12e", 1, 3, 1},
        {"x", 1, 1, 0},
        {"7", 2, 2, 1}, // at the end: nothing read, still a prefix
        // Positions outside 1 to length + 1 are refused.
        {"123", 0, 0, 0},
        {"123", 5, 5, 0},
        {"123", -9, -9, 0},
    };
    for (const auto& c : cases) {
        unsigned char s[256];
        s[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(s + 1, c.text, s[0]);
        int16_t position = c.position;
        // 9 is neither answer, so a refused call has to store its 0 to pass.
        uint8_t valid = 9;
        ScanDecimalNumber(s, &position, nullptr, &valid);
        EXPECT_EQ(position, c.wantPosition) << c.text;
        EXPECT_EQ(valid, c.wantValid) << c.text;
    }
}

} // namespace
