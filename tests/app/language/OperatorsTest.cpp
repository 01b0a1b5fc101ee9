// The language's operators on pairs of value cells: a table of cases per type, the conversions
// between operands, and the faults of integer division, shifts and text sizes.
#include <gtest/gtest.h>

#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "language/Integer64.h"
#include "language/Operators.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::LiteralCell;
using kztest::RealCell;
using kztest::TextCell;

ValueCell Real(double v) {
    return RealCell(v);
}
ValueCell Text(const std::string& s) {
    return TextCell(s);
}
ValueCell Literal(const std::string& s) {
    return LiteralCell(s);
}

// The one long whose negation, 2147483648, does not fit into 32 bits. Dividing it by -1 or
// negating it needs care of its own.
constexpr int32_t kLongMin = std::numeric_limits<int32_t>::min();

ValueCell Undefined() {
    ValueCell c{};
    c.fType = K::kUndefined;
    return c;
}

// The kind can be chosen because a time is kept like a long: the value is written through fLongint
// and Describe reads it back through fTime, so the two must share their storage.
ValueCell Long(int32_t v, K kind = K::kLongint) {
    ValueCell c{};
    c.fType = kind;
    c.uValue.fLongint = v;
    return c;
}

ValueCell Time(int32_t seconds) {
    return Long(seconds, K::kTime);
}

ValueCell Big(int64_t v) {
    ValueCell c{};
    c.fType = K::kInteger64;
    c.uValue.fInteger64 = Int64Halves(v);
    return c;
}

ValueCell Bool(bool v) {
    ValueCell c{};
    c.fType = K::kBoolean;
    c.uValue.fBoolean = v ? 1 : 0;
    return c;
}

ValueCell Date(int16_t day, int16_t month, int16_t year) {
    ValueCell c{};
    c.fType = K::kDate;
    c.uValue.fDate = CellDate{day, month, year};
    return c;
}

// The length comes from fSize, as the characters have no terminator. A missing block or a size of
// zero or less reads as an empty string.
std::string TextOf(const ValueCell& c) {
    Handle h = c.uValue.fText.fHandle.get();
    if (!h || c.uValue.fText.fSize <= 0) return {};
    return std::string(*h, static_cast<size_t>(c.uValue.fText.fSize));
}

// Applies the operator to copies the call may change, and answers the error; the operands and
// the result are released at the end of the caller's scope by the owner.
struct Applied {
    int16_t error;
    ValueCell result;
};

// The operands are released here, so the caller disposes of the result alone. The negate flag asks
// for the right operand to be negated before the operator is applied, so adding with it subtracts:
// the long 5 and 3 would give 2.
Applied Apply(ValueCell left, uint8_t op, ValueCell right, bool negate = false) {
    Applied out{0, Undefined()};
    out.error = ApplyOperator(left, right, op, out.result, negate);
    DisposeValue(left);
    DisposeValue(right);
    return out;
}

// A short description of a result for the tables' messages and comparisons.
std::string Describe(const Applied& a) {
    // The error code leads each description, so one string comparison checks the code and the
    // result together.
    std::string s = "error " + std::to_string(a.error) + " ";
    const ValueCell& r = a.result;
    switch (r.fType) {
    case K::kReal:
        // std::to_string prints six decimals, so reals that differ only beyond them look equal in
        // the tables. Infinity prints as "inf".
        return s + "real " + std::to_string(r.uValue.fReal);
    case K::kLongint:
        return s + "long " + std::to_string(r.uValue.fLongint);
    case K::kTime:
        return s + "time " + std::to_string(r.uValue.fTime);
    case K::kBoolean:
        return s + (r.uValue.fBoolean ? "true" : "false");
    case K::kInteger64:
        return s + "big " + std::to_string(Int64Value(r.uValue.fInteger64));
    case K::kUndefined:
        return s + "undefined";
    case K::kText:
        // Only the length is described, which keeps results of 32000 characters out of the
        // messages. TextResultsHoldTheirCharacters looks at the characters.
        return s + "text " + std::to_string(r.uValue.fText.fSize);
    case K::kDate:
        return s + "date " + std::to_string(r.uValue.fDate.fDay) + "/" +
               std::to_string(r.uValue.fDate.fMonth) + "/" + std::to_string(r.uValue.fDate.fYear);
    default:
        return s + "kind " + std::to_string(static_cast<int>(r.fType));
    }
}

// Apply disposes of a row's operands, so a row is good for one run and its cells must not be used
// again. The expected string must match Describe to the letter, including the six decimals of a
// real.
struct Row {
    const char* what;
    ValueCell left;
    uint8_t op;
    ValueCell right;
    std::string expected;
};

class OperatorsTest : public kztest::LanguageTest {
protected:
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            Applied a = Apply(row.left, row.op, row.right);
            EXPECT_EQ(Describe(a), row.expected) << row.what;
            DisposeValue(a.result);
        }
    }
};

// With an undefined left operand the result is the right one, whatever the operator. Error 12
// answers an operator that reals do not have, and error 15 a pair of kinds that do not go
// together.
TEST_F(OperatorsTest, Reals) {
    RunRows({
        {"first operand", Undefined(), kOpMultiply, Real(4.5), "error 0 real 4.500000"},
        {"5 + the long 2", Real(5), kOpAdd, Long(2), "error 0 real 7.000000"},
        {"7.5 \\ 2", Real(7.5), kOpIntegerDivide, Real(2), "error 0 real 3.000000"},
        {"-7.5 \\ 2 floors", Real(-7.5), kOpIntegerDivide, Real(2), "error 0 real -4.000000"},
        {"7.6 % 2.4 as 8 % 2", Real(7.6), kOpModulo, Real(2.4), "error 0 real 0.000000"},
        {"7 % 0.2 rounds to 0", Real(7), kOpModulo, Real(0.2), "error 0 real 0.000000"},
        {"-7 % 2", Real(-7), kOpModulo, Real(2), "error 0 real -1.000000"},
        {"2.5 & 3 as longs", Real(2.5), kOpAnd, Real(3), "error 0 long 2"},
        {"2 ^ 10", Real(2), kOpPower, Real(10), "error 0 real 1024.000000"},
        {"1 / 0", Real(1), kOpDivide, Real(0), "error 0 real inf"},
        {"no | for reals", Real(1), kOpScaleWidth, Real(1), "error 12 undefined"},
        {"code 13", Real(1), 13, Real(1), "error 12 undefined"},
        {"with a boolean", Real(1), kOpAdd, Bool(true), "error 15 undefined"},
    });
}

// The two values lie 5e-7 apart. At the level 1e-6 they count as equal, so = and <= hold while <,
// > and # do not. At the level 0 the comparison is exact and each answer turns round.
TEST_F(OperatorsTest, RealsAreComparedAtTheComparisonLevel) {
    const double saved = gRealEpsilon;
    const double a = 1.0, b = 1.0 + 5e-7;
    for (double level : {1e-6, 0.0}) {
        gRealEpsilon = level;
        const bool near = level > 0;
        RunRows({
            {"=", Real(a), kOpEqual, Real(b), near ? "error 0 true" : "error 0 false"},
            {"#", Real(a), kOpNotEqual, Real(b), near ? "error 0 false" : "error 0 true"},
            {"<", Real(a), kOpLess, Real(b), near ? "error 0 false" : "error 0 true"},
            {">", Real(b), kOpGreater, Real(a), near ? "error 0 false" : "error 0 true"},
            {"<=", Real(b), kOpLessOrEqual, Real(a), near ? "error 0 true" : "error 0 false"},
        });
    }
    // The level is global and shared by everything that compares reals, so the former value has to
    // come back before the next test.
    gRealEpsilon = saved;
}

TEST_F(OperatorsTest, Longs) {
    // Bit numbers and shift counts are taken modulo 64, not 32. Bit 64 is therefore bit 0, while
    // bits 32 to 63 lie outside a long: setting them changes nothing and testing them is false. A
    // count of -1 acts as 63 and shifts everything out. Shifting right fills with zeros, so -1 >>
    // 1 is 2147483647.
    RunRows({
        {"7 \\ 2", Long(7), kOpIntegerDivide, Long(2), "error 0 long 3"},
        {"-7 \\ 2 toward 0", Long(-7), kOpIntegerDivide, Long(2), "error 0 long -3"},
        {"7 % 0", Long(7), kOpModulo, Long(0), "error 0 long 0"},
        {"7 \\ 0", Long(7), kOpIntegerDivide, Long(0), "error 0 long 0"},
        {"-7 % 2", Long(-7), kOpModulo, Long(2), "error 0 long -1"},
        {"min \\ -1", Long(kLongMin), kOpIntegerDivide, Long(-1), "error 0 long -2147483648"},
        {"min % -1", Long(kLongMin), kOpModulo, Long(-1), "error 0 long 0"},
        {"max + 1 wraps", Long(2147483647), kOpAdd, Long(1), "error 0 long -2147483648"},
        {"7 / 2 is a real", Long(7), kOpDivide, Long(2), "error 0 real 3.500000"},
        {"?+ 31 on 0", Long(0), kOpBitSet, Long(31), "error 0 long -2147483648"},
        {"?+ 32 unchanged", Long(5), kOpBitSet, Long(32), "error 0 long 5"},
        {"?+ 64 is bit 0", Long(0), kOpBitSet, Long(64), "error 0 long 1"},
        {"?- 0", Long(3), kOpBitClear, Long(0), "error 0 long 2"},
        {"?? 1", Long(2), kOpBitTest, Long(1), "error 0 true"},
        {"?? 33", Long(-1), kOpBitTest, Long(33), "error 0 false"},
        {"-1 >> 1", Long(-1), kOpShiftRight, Long(1), "error 0 long 2147483647"},
        {"1 << 32", Long(1), kOpShiftLeft, Long(32), "error 0 long 0"},
        {"1 << 31", Long(1), kOpShiftLeft, Long(31), "error 0 long -2147483648"},
        {"1 << -1 (63)", Long(1), kOpShiftLeft, Long(-1), "error 0 long 0"},
        {"6 ^| 3", Long(6), kOpExclusiveOr, Long(3), "error 0 long 5"},
        {"<=", Long(-2), kOpLessOrEqual, Long(-2), "error 0 true"},
        {"with a real right", Long(5), kOpAdd, Real(0.5), "error 0 real 5.500000"},
        {"*+", Long(1), kOpScaleWidth, Long(1), "error 12 undefined"},
    });
    // Negating the least long wraps back to itself, so the sum is 5 - 2147483648 = -2147483643.
    Applied negated = Apply(Long(5), kOpAdd, Long(kLongMin), true);
    EXPECT_EQ(Describe(negated), "error 0 long -2147483643") << "the most negative value negated";
}

// Only two times give a time, and only for some operators: their sum is a time, but their product
// is a real, as is the sum of a time and a number. Bit operators are refused with error 12, and a
// text beside a time with error 15.
TEST_F(OperatorsTest, Times) {
    // The rows "< exact" and "= at the level" use the same pair, 1 and 1 + 5e-7, and both are
    // true: less-than on a time ignores the comparison level while equality applies it.
    RunRows({
        {"+ 60 is a real", Time(100), kOpAdd, Long(60), "error 0 real 160.000000"},
        {"60 + time", Real(60), kOpAdd, Time(100), "error 0 real 160.000000"},
        {"time + time", Time(100), kOpAdd, Time(60), "error 0 time 160"},
        {"time * time", Time(100), kOpMultiply, Time(3), "error 0 real 300.000000"},
        {"min \\ -1", Time(kLongMin), kOpIntegerDivide, Time(-1), "error 0 time -2147483648"},
        {"min % -1", Time(kLongMin), kOpModulo, Time(-1), "error 0 time 0"},
        {"% 0", Time(7), kOpModulo, Time(0), "error 0 time 0"},
        {"< exact", Time(1), kOpLess, Real(1 + 5e-7), "error 0 true"},
        {"= at the level", Time(1), kOpEqual, Real(1 + 5e-7), "error 0 true"},
        {"& on times", Time(1), kOpAnd, Time(1), "error 12 undefined"},
        {"with text", Time(1), kOpAdd, Text("a"), "error 15 undefined"},
    });
}

TEST_F(OperatorsTest, EightByteIntegers) {
    // 2^40 + 1 has the high half 256 and the low half 1. Its low half equals that of the number 1,
    // so a comparison that forgot the high half would find the two equal.
    const int64_t big = (int64_t{1} << 40) + 1;
    // A long is widened with its sign, so -3 stays -3 in the product. Division stays whole here,
    // unlike 7 / 2 for longs, and drops the half of 549755813888.5. A power or a real operand
    // gives a real. The least value % -1 must be answered as 0 separately, since that division
    // overflows in C++.
    RunRows({
        {"+", Big(big), kOpAdd, Big(1), "error 0 big 1099511627778"},
        {"- a long", Big(big), kOpSubtract, Long(1), "error 0 big 1099511627776"},
        {"a long widened keeps its value", Long(-3), kOpMultiply, Big(big),
         "error 0 big -3298534883331"},
        {"/", Big(big), kOpDivide, Big(2), "error 0 big 549755813888"},
        {"\\", Big(-7), kOpIntegerDivide, Big(2), "error 0 big -3"},
        {"%", Big(-7), kOpModulo, Big(2), "error 0 big -1"},
        {"% 0", Big(7), kOpModulo, Big(0), "error 0 big 0"},
        {"% -1 of the least", Big(std::numeric_limits<int64_t>::min()), kOpModulo, Big(-1),
         "error 0 big 0"},
        {"<", Big(big), kOpLess, Big(big + 1), "error 0 true"},
        {"> by 2^40 + 1 over 1", Big(big), kOpGreater, Long(1), "error 0 true"},
        {"a long 1 < 2^40 + 1", Long(1), kOpLess, Big(big), "error 0 true"},
        {"=", Big(big), kOpEqual, Big(big), "error 0 true"},
        {"#", Big(big), kOpNotEqual, Big(big), "error 0 false"},
        {"<=", Big(big), kOpLessOrEqual, Big(big), "error 0 true"},
        {">= smaller", Big(1), kOpGreaterOrEqual, Big(big), "error 0 false"},
        {"^", Big(2), kOpPower, Big(3), "error 0 real 8.000000"},
        {"with a real", Big(2), kOpAdd, Real(0.5), "error 0 real 2.500000"},
        {"&", Big(2), kOpAnd, Big(3), "error 12 undefined"},
    });
    // The right operand is negated in all 64 bits: 1 - (2^40 + 1) = -2^40.
    Applied negated = Apply(Big(1), kOpAdd, Big(big), true);
    EXPECT_EQ(Describe(negated), "error 0 big -1099511627776");
}

// A null date stays null when days are added. 25/12/2004 plus 10 days crosses the year to
// 4/1/2005, and a number minus a date takes the days off the date, as if the operands were
// swapped. The difference of two dates is a real count of days: 29 from 1/2 to 1/3/2004, a leap
// year.
TEST_F(OperatorsTest, DatesBooleansAndPointers) {
    // The codes tell the refusals apart: 14 for an operator that two dates do not have, 11 for one
    // that booleans do not have, and 15 for an operator or kind with no match, such as a date
    // times a number.
    RunRows({
        {"null + 10", Date(0, 0, 0), kOpAdd, Real(10), "error 0 date 0/0/0"},
        {"date + 10", Date(25, 12, 2004), kOpAdd, Long(10), "error 0 date 4/1/2005"},
        {"10 - date", Real(10), kOpSubtract, Date(4, 1, 2005), "error 0 date 25/12/2004"},
        {"date * 2", Date(1, 1, 2000), kOpMultiply, Real(2), "error 15 undefined"},
        {"date + date", Date(1, 1, 2000), kOpAdd, Date(1, 1, 2000), "error 14 undefined"},
        {"date - date", Date(1, 3, 2004), kOpSubtract, Date(1, 2, 2004), "error 0 real 29.000000"},
        {"<", Date(1, 2, 2004), kOpLess, Date(1, 3, 2004), "error 0 true"},
        {"< equal", Date(1, 2, 2004), kOpLess, Date(1, 2, 2004), "error 0 false"},
        {">=", Date(1, 2, 2004), kOpGreaterOrEqual, Date(1, 2, 2004), "error 0 true"},
        {"#", Date(1, 2, 2004), kOpNotEqual, Date(2, 2, 2004), "error 0 true"},
        {"boolean <", Bool(true), kOpLess, Bool(false), "error 11 undefined"},
        {"boolean + real", Bool(true), kOpAdd, Real(1), "error 15 undefined"},
        {"boolean &", Bool(true), kOpAnd, Bool(false), "error 0 false"},
        {"boolean |", Bool(true), kOpOr, Bool(false), "error 0 true"},
        {"boolean =", Bool(false), kOpEqual, Bool(false), "error 0 true"},
    });
}

ValueCell Pointer(uint8_t kind, int16_t field, int16_t table) {
    PointerBlock block;
    // Clearing the whole block first gives the bytes that no field below sets the same value in
    // each record, so two records made from the same numbers are identical.
    std::memset(&block, 0, sizeof block);
    block.fClass = kind;
    block.uValue.fTableField.fField = field;
    block.uValue.fTableField.fTable = table;
    ValueCell c{};
    c.fType = K::kPointer;
    // The record is copied into a new block that belongs to the cell, so it is released with the
    // operand.
    Handle h = NewHandle(sizeof block);
    std::memcpy(*h, &block, sizeof block);
    c.uValue.fPointer = h;
    return c;
}

// The two operands of a row have separate blocks even where the records agree. Equality must
// therefore come from the contents: comparing the handles would make "same field" false.
TEST_F(OperatorsTest, PointersCompareTheirRecords) {
    RunRows({
        {"same field", Pointer(0, 2, 1), kOpEqual, Pointer(0, 2, 1), "error 0 true"},
        {"other field", Pointer(0, 3, 1), kOpEqual, Pointer(0, 2, 1), "error 0 false"},
        {"# other table", Pointer(0, 2, 4), kOpNotEqual, Pointer(0, 2, 1), "error 0 true"},
        {"+ is unmatched", Pointer(0, 2, 1), kOpAdd, Pointer(0, 2, 1), "error 15 undefined"},
    });
}

// A text result holds at most 32000 characters. A sum is cut there, while a repetition keeps whole
// copies only: 32000 / 3 = 10666 copies of "xyz" make 31998. A negative count gives an empty text.
TEST_F(OperatorsTest, TextsAndStringLiterals) {
    const std::string t20000(20000, 'a'), u20000(20000, 'b');
    // The count 1431655766 times 3 is 2^32 + 2, which a 32-bit product would take for 2 characters
    // and so pass the limit unnoticed. Two literals give a literal, kind 24, while the result fits
    // its length byte; 200 + 200 = 400 does not, and becomes a text.
    RunRows({
        {"20000 + 20000 characters", Text(t20000), kOpAdd, Text(u20000), "error 0 text 32000"},
        {"3 characters * 20000", Text("xyz"), kOpMultiply, Real(20000), "error 0 text 31998"},
        {"* 2147483647", Text("xyz"), kOpMultiply, Long(2147483647), "error 0 text 31998"},
        {"* a count whose 32-bit product is 2", Text("xyz"), kOpMultiply, Long(1431655766),
         "error 0 text 31998"},
        {"3 * text", Real(3), kOpMultiply, Text("ab"), "error 0 text 6"},
        {"text * -1", Text("ab"), kOpMultiply, Real(-1), "error 0 text 0"},
        {"text - 1", Text("ab"), kOpSubtract, Real(1), "error 15 undefined"},
        {"<= equal", Text("abc"), kOpLessOrEqual, Text("abc"), "error 0 true"},
        {"<= smaller", Text("abc"), kOpLessOrEqual, Text("abd"), "error 0 true"},
        {"> smaller", Text("abc"), kOpGreater, Text("abd"), "error 0 false"},
        {"text / text", Text("a"), kOpDivide, Text("b"), "error 13 undefined"},
        {"literal + text", Literal("ab"), kOpAdd, Text("cd"), "error 0 text 4"},
        {"literal = literal", Literal("ab"), kOpEqual, Literal("ab"), "error 0 true"},
        {"literal * literal", Literal("ab"), kOpMultiply, Literal("ab"), "error 13 undefined"},
        {"literal + literal", Literal("abc"), kOpAdd, Literal("abc"), "error 0 kind 24"},
        {"200 + 200 literal", Literal(std::string(200, 'l')), kOpAdd,
         Literal(std::string(200, 'r')), "error 0 text 400"},
    });
}

TEST_F(OperatorsTest, TextResultsHoldTheirCharacters) {
    Applied joined = Apply(Text(std::string(20000, 'a')), kOpAdd, Text(std::string(20000, 'b')));
    const std::string text = TextOf(joined.result);
    // All 20000 characters of the left text are kept and the cut falls on the right one, of which
    // 12000 remain.
    EXPECT_EQ(text.find('b'), 20000u);
    // The block is as long as the limited text, with no room kept for the characters cut off.
    EXPECT_EQ(GetHandleSize(joined.result.uValue.fText.fHandle.get()), 32000);
    DisposeValue(joined.result);

    Applied repeated = Apply(Real(3), kOpMultiply, Text("ab"));
    EXPECT_EQ(TextOf(repeated.result), "ababab");
    DisposeValue(repeated.result);

    // The sum of two short literals is held in the cell itself, so this result has no block to
    // dispose of.
    Applied literal = Apply(Literal("abc"), kOpAdd, Literal("abc"));
    ASSERT_EQ(literal.result.fType, K::kString);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(literal.result.uValue.fString.fString + 1),
                          literal.result.uValue.fString.fString[0]),
              "abcabc");

    Applied mixed = Apply(Text("ab"), kOpAdd, Literal("cd"));
    EXPECT_EQ(TextOf(mixed.result), "abcd");
    DisposeValue(mixed.result);

    // The flag is ignored for times: 5 + 1 gives 6, where a negated right operand would give 4.
    Applied negated = Apply(Time(5), kOpAdd, Time(1), true);
    EXPECT_EQ(Describe(negated), "error 0 time 6") << "negation leaves a time as it is";
}

// The size word claims more than the block holds, so the operator must go by the smaller of the
// two. The sum takes the 3 characters really there and adds "d"; the repetition copies 2
// characters twice, not 20000.
TEST_F(OperatorsTest, ATextLongerThanItsBlockIsReadWithinIt) {
    ValueCell claimed = Text("abc");
    claimed.uValue.fText.fSize = 30000;
    Applied joined = Apply(claimed, kOpAdd, Text("d"));
    EXPECT_EQ(TextOf(joined.result), "abcd");
    DisposeValue(joined.result);
    ValueCell repeated = Text("ab");
    repeated.uValue.fText.fSize = 20000;
    Applied copies = Apply(repeated, kOpMultiply, Real(2));
    EXPECT_EQ(TextOf(copies.result), "abab");
    DisposeValue(copies.result);
}

// The operator is called directly because Apply would dispose of the right operand, which is still
// needed for the comparison. The result must have a block of its own: with a shared one, the two
// DisposeValue calls at the end would release the same block twice.
TEST_F(OperatorsTest, TheFirstOperandIsADeepCopy) {
    ValueCell left = Undefined(), right = Text("abc"), result = Undefined();
    EXPECT_EQ(ApplyOperator(left, right, kOpMultiply, result, false), 0);
    ASSERT_EQ(result.fType, K::kText);
    EXPECT_NE(result.uValue.fText.fHandle.get(), right.uValue.fText.fHandle.get());
    EXPECT_EQ(TextOf(result), "abc");
    DisposeValue(result);
    DisposeValue(right);
}

} // namespace
