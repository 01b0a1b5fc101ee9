// The number commands run from method lines through the syntax table and the dispatcher: the
// integer and decimal parts, rounding and truncation to places, the remainder, the absolute value
// and the standard functions into each kind of result cell (8-byte integers included), with and
// without RunsTranslated; the rounding mode left at nearest after every command; the tolerance of
// real comparisons; and the parser's errors for wrong kinds and counts, which run nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "commands/NumberCommands.h"
#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "shell/globals/ApplicationTextGlobals.h"

namespace {

using K = ValueKind;
using kztest::Int64Cell;
using kztest::LongCell;
using kztest::RealCell;
using kztest::UndefinedCell;

// Checks number commands by running one-line calls and comparing the result cell, the error and
// the processor's rounding mode. Tables of rows feed RunRows, which runs each line under a
// disturbed rounding mode and hands the result to ExpectCell. The part, remainder and 8-byte
// tables are run twice, once for each value of RunsTranslated. Separate tests cover the real
// tolerance, the notice given to compiled code, and calls refused by the parser. RunsTranslated,
// gRealEpsilon and the rounding mode outlive a test, so the fixture resets them.
constexpr int64_t kBig64 = (int64_t{1} << 40) + 3; // 1099511627779, 5 modulo 7

// One call and its outcome. The kind of the preset cell matters, since the same call can give
// different results by it: Absolute Value(-3.6) gives 4 into a longint and 3.6 into a real. An
// undefined preset leaves the kind to the command, which gives a real in these tables.
struct Row {
    const char* line;
    ValueCell preset;
    ValueCell expected;
};

void ExpectCell(const ValueCell& expected, const ValueCell& got, const std::string& where) {
    // A wrong kind ends the comparison here, so the payload is not read through the wrong member
    // of the union.
    ASSERT_EQ(expected.fType, got.fType) << where;
    // The payloads are read by value: a packed cell's fields may be misaligned.
    if (expected.fType == K::kLongint) {
        const int32_t e = expected.uValue.fLongint;
        const int32_t g = got.uValue.fLongint;
        EXPECT_EQ(e, g) << where;
    }
    if (expected.fType == K::kInteger64) {
        EXPECT_EQ(Int64Value(expected.uValue.fInteger64), Int64Value(got.uValue.fInteger64))
            << where;
    }
    if (expected.fType == K::kReal) {
        const double e = expected.uValue.fReal;
        const double g = got.uValue.fReal;
        if (std::isinf(e) || std::isnan(e))
            EXPECT_EQ(std::isinf(e), std::isinf(g)) << where;
        else
            EXPECT_DOUBLE_EQ(e, g) << where;
    }
}

class NumberCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        // Variables give the lines operands of an exact kind, longint or 8-byte, and values at the
        // edges. The two minimums are there to be divided by -1, whose quotient does not fit the
        // same width.
        PutVariable("lSeven", LongCell(7));
        PutVariable("lMinusSeven", LongCell(-7));
        PutVariable("lMinusTwo", LongCell(-2));
        PutVariable("lTwo", LongCell(2));
        PutVariable("lZero", LongCell(0));
        PutVariable("lMinusOne", LongCell(-1));
        PutVariable("lMin", LongCell(std::numeric_limits<int32_t>::min()));
        PutVariable("iBig", Int64Cell(kBig64));
        PutVariable("iSeven", Int64Cell(7));
        PutVariable("iZero", Int64Cell(0));
        PutVariable("iMinusFive", Int64Cell(-5));
        PutVariable("iMinusOne", Int64Cell(-1));
        PutVariable("iMin", Int64Cell(std::numeric_limits<int64_t>::min()));
        PutVariable("rTwoTo60", RealCell(std::ldexp(1.0, 60)));
        PutVariable("rThousandth", RealCell(0.001));
        // The very next double above 0.001, used to show that the upper limit of the tolerance is
        // exact.
        PutVariable("rAboveThousandth", RealCell(std::nextafter(0.001, 1.0)));
    }
    void TearDown() override {
        RunsTranslated = false;
        gRealEpsilon = kDefaultRealEpsilon;
        std::fesetround(FE_TONEAREST);
        CommandLineTest::TearDown();
    }
    // Runs every row with the processor's rounding mode set upward just before each command
    // (once its line is tokenized): the command computes at nearest and leaves the mode there.
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const kztest::LineOutcome out =
                Run(row.line, row.preset, [] { std::fesetround(FE_UPWARD); });
            const std::string where =
                std::string(row.line) + (RunsTranslated ? " (translated)" : " (native)");
            EXPECT_EQ(FE_TONEAREST, std::fegetround()) << where;
            // Set again even after a failed check, so that one command leaving the wrong mode does
            // not disturb the comparison below or the rows that follow.
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(0, out.error) << where;
            ExpectCell(row.expected, out.result, where);
        }
    }
};

// Presets chosen for their kind; the tables reuse them wherever a row wants a result of that kind.
const ValueCell kReal = RealCell(0);
const ValueCell kLong = LongCell(0);
const ValueCell kInt64 = Int64Cell(0);

std::vector<Row> PartRows() {
    // Whole Remainder rounds real operands first: 7.5 becomes 8, and 8 by 2 leaves 0. Its sign
    // follows the dividend, so 7 by -2 gives 1 and -7 by 2 gives -1. A zero divisor returns the
    // dividend, and 0.4 counts as zero because it rounds to it. In the row with 1e20 the half is
    // already lost in the addition, as neighbouring doubles there lie thousands apart.
    return {
        {"Round To Places(1.005;2)", kReal, RealCell(1.01)},
        {"Round To Places(-2.5;0)", kReal, RealCell(-3)},
        {"Round To Places(2.4999999;0)", kReal, RealCell(3)},
        {"Round To Places(2.4999998;0)", kReal, RealCell(2)},
        {"Round To Places(2.5;0)", kLong, LongCell(3)},
        {"Round To Places(1234.5;-2)", UndefinedCell(), RealCell(1200)},
        {"Truncate To Places(0.29;2)", kReal, RealCell(0.29)},
        {"Truncate To Places(-1.5;0)", kReal, RealCell(-2)},
        {"Truncate To Places(2.999;lTwo)", kReal, RealCell(2.99)},
        {"Integer Part(7.9)", kReal, RealCell(7)},
        {"Integer Part(-7.9)", kReal, RealCell(-8)},
        {"Integer Part(-0.5)", kReal, RealCell(-1)},
        {"Integer Part(100000000000000.5)", kReal, RealCell(1e14)},
        {"Integer Part(lMinusSeven)", UndefinedCell(), RealCell(-7)},
        {"Integer Part(7.4)", kLong, LongCell(7)},
        {"Decimal Part(-3.25)", kReal, RealCell(0.25)},
        {"Decimal Part(12)", kReal, RealCell(0)},
        {"Decimal Part(-3.25)", kLong, LongCell(0)},
        {"Decimal Part(lSeven)", kReal, RealCell(0)},
        {"Decimal Part(1e20+0.5)", kReal, RealCell(0)},
        {"Whole Remainder(lSeven;lMinusTwo)", kLong, LongCell(1)},
        {"Whole Remainder(lMinusSeven;lTwo)", kLong, LongCell(-1)},
        {"Whole Remainder(lSeven;lZero)", kLong, LongCell(7)},
        {"Whole Remainder(lMin;lMinusOne)", kLong, LongCell(0)},
        {"Whole Remainder(7.5;2)", kReal, RealCell(0)},
        {"Whole Remainder(7.6;2)", kReal, RealCell(0)},
        {"Whole Remainder(7;-2)", kReal, RealCell(1)},
        {"Whole Remainder(-7;2)", kLong, LongCell(-1)},
        {"Whole Remainder(7;0.4)", kReal, RealCell(7)},
        {"Whole Remainder(rTwoTo60;8)", kReal, RealCell(0)},
        {"Absolute Value(-3.6)", kLong, LongCell(4)},
        {"Absolute Value(-3.6)", kReal, RealCell(3.6)},
        {"Absolute Value(lMinusSeven)", kLong, LongCell(7)},
        {"Absolute Value(lMinusSeven)", UndefinedCell(), RealCell(7)},
    };
}

// 8-byte cells take and give whole 64-bit numbers, never a real's bytes.
std::vector<Row> Int64Rows() {
    // Putting kBig64 into a longint keeps its low 32 bits, which is 3 for 2^40 + 3. A real holds
    // it exactly, being below 2^53. Dividing by zero returns the whole dividend here too, and the
    // minimum by -1 leaves 0.
    return {
        {"Integer Part(iBig)", kInt64, Int64Cell(kBig64)},
        {"Integer Part(iBig)", kLong, LongCell(3)},
        {"Integer Part(iBig)", kReal, RealCell(double(kBig64))},
        {"Integer Part(7.9)", kInt64, Int64Cell(7)},
        {"Decimal Part(-3.25)", kInt64, Int64Cell(0)},
        {"Round To Places(2.5;0)", kInt64, Int64Cell(3)},
        {"Truncate To Places(-1.5;0)", kInt64, Int64Cell(-2)},
        {"Absolute Value(iMinusFive)", kInt64, Int64Cell(5)},
        {"Absolute Value(-3.6)", kInt64, Int64Cell(4)},
        {"Absolute Value(iMinusFive)", kReal, RealCell(5)},
        {"Whole Remainder(iBig;iSeven)", kInt64, Int64Cell(5)},
        {"Whole Remainder(iBig;iZero)", kInt64, Int64Cell(kBig64)},
        {"Whole Remainder(iMin;iMinusOne)", kInt64, Int64Cell(0)},
        {"Whole Remainder(iBig;7)", kReal, RealCell(5)},
        {"Whole Remainder(iBig;7)", kInt64, Int64Cell(5)},
    };
}

// The result is a real whatever the preset: Cosine(0) starts from a longint cell and must turn it
// into a real 1. The logarithm of 0 gives minus infinity and raises no error, since RunRows
// expects error 0 for each row.
std::vector<Row> FunctionRows() {
    return {
        {"Sine(0)", kReal, RealCell(0)},
        {"Cosine(0)", kLong, RealCell(1)},
        {"Tangent(lZero)", kReal, RealCell(0)},
        {"Arc Tangent(1)", kReal, RealCell(std::atan(1.0))},
        {"Exponential(1)", kReal, RealCell(std::exp(1.0))},
        {"Natural Log(1)", kReal, RealCell(0)},
        {"Natural Log(0)", kReal, RealCell(-HUGE_VAL)},
    };
}

TEST_F(NumberCommandsTest, PartsRoundingAndRemaindersGiveTheirEdgeResults) {
    for (const bool translated : {false, true}) {
        // Set before the rows run, because RunRows reads it to label a failure as translated or
        // native.
        RunsTranslated = translated;
        RunRows(PartRows());
    }
}

TEST_F(NumberCommandsTest, EightByteCellsTakeAndGiveWholeNumbers) {
    for (const bool translated : {false, true}) {
        RunsTranslated = translated;
        RunRows(Int64Rows());
    }
}

TEST_F(NumberCommandsTest, TheFunctionsGiveReals) {
    RunRows(FunctionRows());
}

TEST_F(NumberCommandsTest, TheToleranceTakesOnlyZeroToAThousandth) {
    struct ToleranceRow {
        const char* line;
        double after;
    };
    // Order matters: the refused values come first, while the tolerance is still the default they
    // expect to find unchanged. A refusal is silent, with error 0. The last row leaves 0 in place,
    // which the exact comparison after the loop relies on.
    const ToleranceRow rows[] = {
        {"Set Real Tolerance(0.002)", kDefaultRealEpsilon},
        {"Set Real Tolerance(-0.1)", kDefaultRealEpsilon},
        {"Set Real Tolerance(rAboveThousandth)", kDefaultRealEpsilon},
        {"Set Real Tolerance(rThousandth)", 0.001},
        {"Set Real Tolerance(lZero)", 0},
        {"Set Real Tolerance(0.0005)", 0.0005},
        {"Set Real Tolerance(0)", 0},
    };
    for (const ToleranceRow& row : rows) {
        // Downward this time, so the return to nearest is checked from the other direction as
        // well.
        const kztest::LineOutcome out =
            Run(row.line, UndefinedCell(), [] { std::fesetround(FE_DOWNWARD); });
        EXPECT_EQ(FE_TONEAREST, std::fegetround()) << row.line;
        EXPECT_EQ(0, out.error) << row.line;
        EXPECT_EQ(row.after, gRealEpsilon) << row.line;
    }
    // At 0, reals compare exactly.
    const double one = 1;
    const double nearOne = 1 + 1e-9;
    EXPECT_FALSE(RealsAreEqual(&one, &nearOne));
    gRealEpsilon = kDefaultRealEpsilon;
    // The same pair, 1e-9 apart, now counts as equal, so the result depends on the tolerance
    // alone.
    EXPECT_TRUE(RealsAreEqual(&one, &nearOne));
}

// Compiled code is told of a new tolerance, and only of an accepted one.
int gToleranceRequests = 0;
void CountToleranceRequests(void*) {
    // The callback serves more than one kind of request, so only the tolerance request is counted.
    if (gCompiledCodeRequest == kCompiledRequestRealTolerance) ++gToleranceRequests;
}

TEST_F(NumberCommandsTest, CompiledCodeHearsOfANewTolerance) {
    // The counter is a global of the file and would carry over if the test were repeated in one
    // process.
    gToleranceRequests = 0;
    gCompiledCodeCallback = CountToleranceRequests;
    Run("Set Real Tolerance(0.0005)", UndefinedCell());
    Run("Set Real Tolerance(5)", UndefinedCell());
    // Removed before the checks, so that no later command calls back into this test's counter.
    gCompiledCodeCallback = nullptr;
    EXPECT_EQ(0.0005, gRealEpsilon);
    // Of the two calls, 0.0005 is accepted and reported; 5 is above 0.001 and brings no request.
    EXPECT_EQ(1, gToleranceRequests);
}

// A parameter list the syntax refuses runs nothing: the preset result is left as it was.
TEST_F(NumberCommandsTest, WrongKindsAndCountsAreTheParsersErrors) {
    // A null shown means that only the error number is checked, not the message.
    struct ErrorRow {
        const char* line;
        int16_t error;
        const char* shown;
    };
    // The unclosed calls miss a delimiter, whether one or two parameters were given. Closing the
    // list after one parameter is a mismatch instead, and a bare command name has no list at all.
    const ErrorRow rows[] = {
        {"Round To Places(\"abc\";2)", kErrorParameterMismatch, "Expected here: a number."},
        {"Round To Places(1.5;\"2\")", kErrorParameterMismatch, "Expected here: a number."},
        {"Sine(\"x\")", kErrorParameterMismatch, "Expected here: a real number."},
        {"Round To Places(1.5;2", kErrorDelimiterExpected, nullptr},
        {"Round To Places(1.5", kErrorDelimiterExpected, nullptr},
        {"Round To Places", kErrorNoParameterList, nullptr},
        {"Round To Places(1.5)", kErrorParameterMismatch, nullptr},
    };
    for (const ErrorRow& row : rows) {
        // 77 is a marker: if a refused command had stored a result, the cell would no longer hold
        // it.
        const kztest::LineOutcome out = Run(row.line, LongCell(77));
        EXPECT_EQ(row.error, out.error) << row.line;
        ExpectCell(LongCell(77), out.result, row.line);
        if (row.shown) {
            EXPECT_EQ(row.shown, ShownError()) << row.line;
        }
    }
}

} // namespace
