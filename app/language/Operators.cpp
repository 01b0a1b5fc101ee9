/*
 * Computes a two-operand operator on value cells. ApplyOperator copies both operands, lets
 * Operands::Prepare even out number kinds and literals, and Dispatch then picks a table or pair
 * operator from the two kinds. These share one OperatorContext: they read the operands through its
 * pointers, write the result cell and report a runtime error in fError. fUnmatched starts true and
 * whoever takes the pair clears it, so a pair that nobody takes ends as kOperatorTypesError.
 * Preparation has to come before dispatch, because Dispatch routes a long on the left only when
 * the right operand is a long too.
 */
#include "language/Operators.h"

#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// Gives 0 both for a null handle and for one whose master pointer is null, so callers can clamp or
// compare sizes without testing the handle first.
int32_t HandleSize(Handle h) {
    return h && *h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
}

// A text's length as its block holds it: never past the handle, never below 0.
int32_t TextLength(const CellText& text) {
    return std::clamp<int32_t>(text.fSize, 0, HandleSize(text.fHandle.get()));
}

// May answer null; copying code has to check for a positive length before it uses the pointer.
const uint8_t* TextBytes(const CellText& text) {
    Handle h = text.fHandle.get();
    return h && *h ? reinterpret_cast<const uint8_t*>(*h) : nullptr;
}

void SetBoolean(ValueCell& cell, bool value) {
    cell.fType = K::kBoolean;
    cell.uValue.fBoolean = value ? 1 : 0;
}

void SetReal(ValueCell& cell, double value) {
    cell.fType = K::kReal;
    cell.uValue.fReal = value;
}

// The kind is a parameter so that times can share the long arithmetic. A time is written through
// fLongint but read through fTime, which relies on the two fields sharing storage.
void SetLong(ValueCell& cell, K kind, int32_t value) {
    cell.fType = kind;
    cell.uValue.fLongint = value;
}

// 32-bit two's-complement arithmetic, wrapping.
int32_t Wrap(int64_t value) {
    // Going through unsigned types keeps the low 32 bits: 2147483647 + 1, computed in 64 bits,
    // comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Truncating quotient and remainder; 0 for a zero divisor, no trap on the most negative value
// by -1 (quotient itself, remainder 0).
int32_t LongQuotient(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // Negating in 64 bits avoids the overflow that a / b would hit: for -2147483648 the negation
    // is 2147483648, which wraps back to -2147483648.
    if (b == -1) return Wrap(-int64_t{a});
    return a / b;
}

int32_t LongRemainder(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// The 64-bit twin of LongRemainder. A divisor of -1 is answered without dividing, since the most
// negative value % -1 is undefined in C++; the remainder by -1 is 0 anyway.
int64_t Int64Remainder(int64_t a, int64_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// The answer of a three-way comparison (kCompareEqual, kCompareGreater, kCompareSmaller) for
// the comparison operators; false for another operator.
bool ComparisonHolds(uint8_t op, uint8_t answer) {
    // The inclusive operators are tested by excluding the opposite answer: "less or equal" holds
    // for anything but kCompareGreater. Callers test IsComparison first, so the false of the
    // default case is not mistaken for a comparison result.
    switch (op) {
    case kOpLess:
        return answer == kCompareSmaller;
    case kOpGreater:
        return answer == kCompareGreater;
    case kOpEqual:
        return answer == kCompareEqual;
    case kOpNotEqual:
        return answer != kCompareEqual;
    case kOpLessOrEqual:
        return answer != kCompareGreater;
    case kOpGreaterOrEqual:
        return answer != kCompareSmaller;
    default:
        return false;
    }
}

bool IsComparison(uint8_t op) {
    return op == kOpLess || op == kOpGreater || op == kOpEqual || op == kOpNotEqual ||
           op == kOpLessOrEqual || op == kOpGreaterOrEqual;
}

template <typename T> uint8_t ThreeWay(T a, T b) {
    return a == b ? kCompareEqual : (a > b ? kCompareGreater : kCompareSmaller);
}

int32_t RoundedLong(double value) {
    return RoundToLong(&value);
}

bool IsBitOperator(uint8_t op) {
    return op == kOpAnd || op == kOpOr || op == kOpExclusiveOr || op == kOpShiftRight ||
           op == kOpShiftLeft || op == kOpBitSet || op == kOpBitClear || op == kOpBitTest;
}

// Kinds other than long and 8-byte integer stay untouched, so a caller can convert blindly and
// then look at fType to see whether it now has a real.
void ToReal(ValueCell& cell) {
    if (cell.fType == K::kLongint)
        SetReal(cell, static_cast<double>(cell.uValue.fLongint));
    else if (cell.fType == K::kInteger64) {
        const CellInteger64 value = cell.uValue.fInteger64; // cells are packed to 2 bytes
        SetReal(cell, Int64ToReal(&value));
    }
}

// Widens a long only. Reals are left as they are, and Dispatch checks the kind again after calling
// this.
void ToInteger64(ValueCell& cell) {
    if (cell.fType != K::kLongint) return;
    const int32_t value = cell.uValue.fLongint;
    cell.fType = K::kInteger64;
    cell.uValue.fInteger64 = Int64Halves(value);
}

bool IsNumber(K kind) {
    return kind == K::kReal || kind == K::kLongint || kind == K::kInteger64;
}

// Real with real. Times reach it too, as reals, with exact order when `exactOrder`.
void RealTable(OperatorContext& c, bool exactOrder) {
    c.fUnmatched = false;
    const double a = c.fLeft->uValue.fReal, b = c.fRight->uValue.fReal;
    const double* pa = &a; // cells are packed to 2 bytes: work on aligned copies
    const double* pb = &b;
    ValueCell& r = *c.fResult;
    // Equality goes through RealsAreEqual in both modes. exactOrder changes just the four ordering
    // operators, which then use the plain C++ comparisons on the doubles.
    const bool equal = RealsAreEqual(pa, pb);
    const bool less = exactOrder ? a < b : RealLessThan(pa, pb);
    const bool greater = exactOrder ? a > b : RealGreaterThan(pa, pb);
    switch (c.fOperator) {
    case kOpAdd:
        SetReal(r, a + b);
        break;
    case kOpSubtract:
        SetReal(r, a - b);
        break;
    case kOpDivide:
        SetReal(r, a / b);
        break;
    case kOpMultiply:
        SetReal(r, a * b);
        break;
    case kOpLess:
        SetBoolean(r, less);
        break;
    case kOpGreater:
        SetBoolean(r, greater);
        break;
    case kOpEqual:
        SetBoolean(r, equal);
        break;
    case kOpNotEqual:
        SetBoolean(r, !equal);
        break;
    case kOpPower:
        SetReal(r, RaiseToPower(pa, pb));
        break;
    case kOpLessOrEqual:
        // In the usual mode the inclusive test is built from the same equality as kOpEqual, so two
        // reals that count as equal also satisfy "less or equal" and "greater or equal".
        SetBoolean(r, exactOrder ? a <= b : equal || less);
        break;
    case kOpGreaterOrEqual:
        SetBoolean(r, exactOrder ? a >= b : equal || greater);
        break;
    case kOpIntegerDivide:
        // Rounds toward minus infinity and stays a real: -7.0 by 2.0 is -3.5 and gives -4. The
        // same operator on two longs truncates and gives -3.
        SetReal(r, std::floor(a / b));
        break;
    case kOpModulo:
        // Both operands become longs before the remainder is taken, so fractions do not survive,
        // and a divisor that rounds to 0 gives 0 through LongRemainder.
        SetReal(r, static_cast<double>(LongRemainder(RoundToLong(pa), RoundToLong(pb))));
        break;
    default:
        c.fError = kOperatorNumberError;
        break;
    }
}

// The bit that a bit number selects: none for 32 to 63 (the low six bits count).
uint32_t BitOf(int32_t number) {
    // The mask makes negative numbers valid input: -1 becomes 63 and selects no bit, while 64
    // becomes 0 and selects bit 0. The test against 32 is needed because shifting a 32-bit value
    // by 32 or more is undefined.
    const uint32_t n = static_cast<uint32_t>(number) & 63u;
    return n < 32 ? (1u << n) : 0u;
}

// A logical shift, as the value is unsigned: the sign bit is not copied down. All bits set (-1 as
// a long) shifted right by 28 gives 15.
uint32_t ShiftRight(uint32_t value, int32_t count) {
    const uint32_t n = static_cast<uint32_t>(count) & 63u;
    return n < 32 ? value >> n : 0u;
}

uint32_t ShiftLeft(uint32_t value, int32_t count) {
    const uint32_t n = static_cast<uint32_t>(count) & 63u;
    return n < 32 ? value << n : 0u;
}

// The rows longs and times share (times keep their kind): comparisons, sum, difference,
// quotients and remainder, and division and power as reals. False for another operator.
bool IntegerRow(OperatorContext& c, K kind, int32_t a, int32_t b) {
    // Multiplication is left out on purpose of sharing: a product of longs stays a long, while
    // TimeTable turns a product of times into a real. A false return means that the result cell
    // was not written.
    ValueCell& r = *c.fResult;
    const double ra = a, rb = b;
    const uint8_t op = c.fOperator;
    if (IsComparison(op)) {
        SetBoolean(r, ComparisonHolds(op, ThreeWay(a, b)));
        return true;
    }
    switch (op) {
    case kOpAdd:
        SetLong(r, kind, Wrap(int64_t{a} + b));
        return true;
    case kOpSubtract:
        SetLong(r, kind, Wrap(int64_t{a} - b));
        return true;
    // Plain division leaves the integer kind: 7 by 2 gives the real 3.5, whereas kOpIntegerDivide
    // gives 3 in the operands' kind.
    case kOpDivide:
        SetReal(r, ra / rb);
        return true;
    case kOpPower:
        SetReal(r, RaiseToPower(&ra, &rb));
        return true;
    case kOpIntegerDivide:
        SetLong(r, kind, LongQuotient(a, b));
        return true;
    case kOpModulo:
        // The remainder takes the sign of the left operand, as C++ does: -7 by 3 gives -1.
        SetLong(r, kind, LongRemainder(a, b));
        return true;
    default:
        return false;
    }
}

void LongTable(OperatorContext& c) {
    c.fUnmatched = false;
    const int32_t a = c.fLeft->uValue.fLongint, b = c.fRight->uValue.fLongint;
    if (IntegerRow(c, K::kLongint, a, b)) return;
    // Unsigned copies keep the bit patterns and make the shifts logical; the results are cast back
    // to signed only when stored.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    ValueCell& r = *c.fResult;
    switch (c.fOperator) {
    case kOpMultiply:
        SetLong(r, K::kLongint, Wrap(int64_t{a} * b));
        break;
    case kOpAnd:
        SetLong(r, K::kLongint, static_cast<int32_t>(ua & ub));
        break;
    case kOpOr:
        SetLong(r, K::kLongint, static_cast<int32_t>(ua | ub));
        break;
    case kOpExclusiveOr:
        SetLong(r, K::kLongint, static_cast<int32_t>(ua ^ ub));
        break;
    case kOpShiftRight:
        SetLong(r, K::kLongint, static_cast<int32_t>(ShiftRight(ua, b)));
        break;
    case kOpShiftLeft:
        SetLong(r, K::kLongint, static_cast<int32_t>(ShiftLeft(ua, b)));
        break;
    case kOpBitSet:
        // With a bit number from 32 to 63 the mask is 0, so setting and clearing return the left
        // operand unchanged and testing gives false. For bit 2 the mask is 4, so setting it in 1
        // gives 5.
        SetLong(r, K::kLongint, static_cast<int32_t>(ua | BitOf(b)));
        break;
    case kOpBitClear:
        SetLong(r, K::kLongint, static_cast<int32_t>(ua & ~BitOf(b)));
        break;
    case kOpBitTest:
        SetBoolean(r, (ua & BitOf(b)) != 0);
        break;
    default:
        c.fError = kOperatorNumberError;
        break;
    }
}

void TimeTable(OperatorContext& c) {
    c.fUnmatched = false;
    const int32_t a = c.fLeft->uValue.fTime, b = c.fRight->uValue.fTime;
    if (IntegerRow(c, K::kTime, a, b)) return;
    // The product wraps in 32 bits before it becomes a real, so the real never lies outside the
    // long range. An operator that neither IntegerRow nor this line handles is a number error.
    if (c.fOperator == kOpMultiply)
        SetReal(*c.fResult, static_cast<double>(Wrap(int64_t{a} * b)));
    else
        c.fError = kOperatorNumberError;
}

// Packs a date into one integer that sorts by year, then month, then day: day 31 of month 12 in
// year 1999 gives 19991231.
int32_t DateKey(const CellDate& d) {
    return int32_t{d.fYear} * 10000 + int32_t{d.fMonth} * 100 + d.fDay;
}

DateRecord AsDateRecord(const CellDate& d) {
    return DateRecord{d.fDay, d.fMonth, d.fYear};
}

void DateTable(OperatorContext& c) {
    c.fUnmatched = false;
    const DateRecord a = AsDateRecord(c.fLeft->uValue.fDate);
    const DateRecord b = AsDateRecord(c.fRight->uValue.fDate);
    const int32_t ka = DateKey(c.fLeft->uValue.fDate), kb = DateKey(c.fRight->uValue.fDate);
    const bool equal = DatesEqual(a, b);
    ValueCell& r = *c.fResult;
    switch (c.fOperator) {
    case kOpSubtract:
        // The difference of two dates is a real counting days, not a date. Adding two dates has no
        // case here and ends in the date error.
        SetReal(r, DateToDayNumber(a, nullptr) - DateToDayNumber(b, nullptr));
        break;
    case kOpLess:
        // The strict comparisons are made from the inclusive helper minus equality, while the
        // inclusive operators below compare the packed keys.
        SetBoolean(r, DateOnOrBefore(a, b) && !equal);
        break;
    case kOpGreater:
        SetBoolean(r, DateOnOrAfter(a, b) && !equal);
        break;
    case kOpEqual:
        SetBoolean(r, equal);
        break;
    case kOpNotEqual:
        SetBoolean(r, !equal);
        break;
    case kOpLessOrEqual:
        SetBoolean(r, ka <= kb);
        break;
    case kOpGreaterOrEqual:
        SetBoolean(r, ka >= kb);
        break;
    default:
        c.fError = kOperatorDateError;
        break;
    }
}

void BooleanTable(OperatorContext& c) {
    c.fUnmatched = false;
    const uint8_t a = c.fLeft->uValue.fBoolean, b = c.fRight->uValue.fBoolean;
    ValueCell& r = *c.fResult;
    switch (c.fOperator) {
    case kOpEqual:
        SetBoolean(r, a == b);
        break;
    case kOpNotEqual:
        SetBoolean(r, a != b);
        break;
    case kOpAnd:
        // Any nonzero byte counts as true here, and SetBoolean stores exactly 1 or 0.
        SetBoolean(r, a != 0 && b != 0);
        break;
    case kOpOr:
        SetBoolean(r, a != 0 || b != 0);
        break;
    default:
        c.fError = kOperatorBooleanError;
        break;
    }
}

// A text cell of new block holding `a` then `b` (the empty text when memory fails).
void MakeJoinedText(ValueCell& cell, const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
    // The cell becomes a valid empty text first, so the early return on a failed allocation leaves
    // something usable. Callers must keep na + nb within kOperatorTextMax: the size is stored in
    // 16 bits.
    cell.fType = K::kText;
    cell.uValue.fText.fSize = 0;
    cell.uValue.fText.fHandle = nullptr;
    Handle h = NewHandleNoReserve(na + nb);
    if (!h) return;
    // The length tests matter because the source pointer of an empty text can be null, which
    // memcpy must not be given.
    if (na > 0) std::memcpy(*h, a, static_cast<size_t>(na));
    if (nb > 0) std::memcpy(*h + na, b, static_cast<size_t>(nb));
    cell.uValue.fText.fHandle = h;
    cell.uValue.fText.fSize = static_cast<int16_t>(na + nb);
}

void TextTable(OperatorContext& c) {
    c.fUnmatched = false;
    const CellText& a = c.fLeft->uValue.fText;
    const CellText& b = c.fRight->uValue.fText;
    const int32_t na = TextLength(a), nb = TextLength(b);
    const uint8_t op = c.fOperator;
    if (op == kOpAdd) {
        // The left text has priority and the right one is cut to the room that remains: 31990
        // bytes plus 20 bytes keeps 10 bytes of the right text, without an error.
        const int32_t left = std::min(na, kOperatorTextMax);
        const int32_t right = std::min(nb, kOperatorTextMax - left);
        return MakeJoinedText(*c.fResult, TextBytes(a), left, TextBytes(b), right);
    }
    if (!IsComparison(op)) {
        c.fError = kOperatorTextError;
        return;
    }
    // Passes the clamped lengths instead of the cells' own fSize, so the comparison is not told of
    // more bytes than a block holds.
    const uint8_t answer = CompareCachedTexts(static_cast<int16_t>(na), a.fHandle.get(),
                                              static_cast<int16_t>(nb), b.fHandle.get());
    SetBoolean(*c.fResult, ComparisonHolds(op, answer));
}

// The pointer record of a cell, cleared when the cell holds none or a short block.
PointerBlock PointerOf(const ValueCell& cell) {
    PointerBlock block;
    // Starting from zeros gives a missing or short block a defined value, so PointersEqual does
    // not compare leftover memory.
    std::memset(&block, 0, sizeof block);
    Handle h = cell.uValue.fPointer.get();
    if (HandleSize(h) >= kPointerBlockSize) std::memcpy(&block, *h, sizeof block);
    return block;
}

void PointerTable(OperatorContext& c) {
    const uint8_t op = c.fOperator;
    // Returning with fUnmatched still set makes another operator on two pointers a types error.
    // The number, text, date and boolean tables take the pair first and report their own error
    // codes.
    if (op != kOpEqual && op != kOpNotEqual) return; // unmatched
    c.fUnmatched = false;
    const bool equal = PointersEqual(PointerOf(*c.fLeft), PointerOf(*c.fRight));
    SetBoolean(*c.fResult, op == kOpEqual ? equal : !equal);
}

void Integer64Table(OperatorContext& c) {
    c.fUnmatched = false;
    const CellInteger64 left = c.fLeft->uValue.fInteger64, right = c.fRight->uValue.fInteger64;
    const CellInteger64* a = &left; // cells are packed to 2 bytes: work on aligned copies
    const CellInteger64* b = &right;
    ValueCell& r = *c.fResult;
    CellInteger64 result{};
    CellInteger64* out = &result;
    const uint8_t op = c.fOperator;
    // Comparisons return here with a boolean result; otherwise the common ending below would mark
    // the result as an 8-byte integer.
    if (IsComparison(op)) return SetBoolean(r, ComparisonHolds(op, Int64Compare(a, b)));
    switch (op) {
    case kOpAdd:
        Int64Arithmetic(a, b, out);
        break;
    case kOpSubtract:
        Int64Subtract(a, b, out);
        break;
    // Both division operators share one integer division here, so the result keeps the 8-byte
    // kind. Longs differ: their plain division gives a real.
    case kOpDivide:
    case kOpIntegerDivide:
        Int64Divide(a, b, out);
        break;
    case kOpMultiply:
        Int64Multiply(a, b, out);
        break;
    case kOpModulo:
        *out = Int64Halves(Int64Remainder(Int64Value(*a), Int64Value(*b)));
        break;
    case kOpPower: {
        // Power is computed on reals and stays one, so it returns before the integer ending. Large
        // operands can lose low digits in the conversion to double.
        const double x = Int64ToReal(a), y = Int64ToReal(b);
        return SetReal(r, RaiseToPower(&x, &y));
    }
    default:
        c.fError = kOperatorNumberError;
        return;
    }
    // Reached only by the operators that filled `result`; an unknown operator has returned above
    // and left the result cell alone.
    r.fType = K::kInteger64;
    r.uValue.fInteger64 = result;
}

// Changes the cell in place. Kinds that are not numbers pass through unchanged without an error,
// and the most negative long negates to itself because of the wrap.
void Negate(ValueCell& cell) {
    switch (cell.fType) {
    case K::kReal:
        cell.uValue.fReal = -cell.uValue.fReal;
        break;
    case K::kLongint:
        cell.uValue.fLongint = Wrap(-int64_t{cell.uValue.fLongint});
        break;
    case K::kInteger64: {
        const CellInteger64 zero = Int64Halves(0), value = cell.uValue.fInteger64;
        CellInteger64 negated{};
        // Negates by subtracting from zero, so it follows the same 64-bit routine as the
        // subtraction operator.
        Int64Subtract(&zero, &value, &negated);
        cell.uValue.fInteger64 = negated;
        break;
    }
    default:
        break;
    }
}

// The operands as the call works on them: shallow copies that conversions rewrite, and the text
// blocks made from string literals, freed when the call ends.
struct Operands {
    ValueCell left{}, right{};
    // Holds only the blocks made for this call, slot 0 for the left operand and 1 for the right.
    // Handles that came with the caller's cells are not recorded, so the destructor leaves them
    // alone.
    Handle made[2] = {nullptr, nullptr};

    ~Operands() {
        for (Handle h : made)
            if (h) DisposeHandleChecked(h);
    }

    void LiteralToText(ValueCell& cell, int slot) {
        uint8_t string[256];
        // The string is copied out before the cell's payload is rewritten as an empty text, since
        // the conversion still needs its bytes.
        std::memcpy(string, cell.uValue.fString.fString, sizeof string);
        cell.fType = K::kText;
        cell.uValue.fText.fSize = 0;
        cell.uValue.fText.fHandle = nullptr;
        ValueParamToText(string, cell);
        // Records the block after the conversion, when the cell holds its final handle. A result
        // may not refer to this block, as it is disposed when ApplyOperator returns.
        made[slot] = cell.uValue.fText.fHandle.get();
    }

    // Bit operators on longs, integer widening and literals meeting texts.
    void Prepare(uint8_t op) {
        // Rounding has to come before the widening below. For the long 6 with the real 3.0, both
        // are longs by then and reach LongTable; in the other order the 6 would become a real and
        // RealTable would answer a number error.
        if (IsBitOperator(op)) {
            for (ValueCell* cell : {&left, &right})
                if (cell->fType == K::kReal)
                    SetLong(*cell, K::kLongint, RoundedLong(cell->uValue.fReal));
        }
        // Looks at the left operand only. A long facing an 8-byte integer is widened to that kind;
        // facing any other kind it becomes a real, which is what RealTable and the pair operators
        // read. Numbers on the right are converted later, in Dispatch and CompositeWith.
        if (left.fType == K::kLongint && right.fType != K::kLongint) {
            if (right.fType == K::kInteger64)
                ToInteger64(left);
            else
                ToReal(left);
        } else if (left.fType == K::kInteger64 && right.fType != K::kInteger64 &&
                   right.fType != K::kLongint) {
            ToReal(left);
        }
        // Only a literal that meets a text is converted. Two literals stay as they are and go to
        // StringLiteralOperator, which can keep a short result as a literal.
        if (left.fType == K::kString && right.fType == K::kText)
            LiteralToText(left, 0);
        else if (right.fType == K::kString && left.fType == K::kText)
            LiteralToText(right, 1);
    }
};

using PairOperation = void (*)(OperatorContext&);

// A composite kind on the left: with a number (made a real) to its pair operator, with its own
// kind to its table.
void CompositeWith(OperatorContext& c, PairOperation withNumber, PairOperation withSame) {
    ValueCell& right = *c.fRight;
    if (IsNumber(right.fType)) {
        // The pair operators read the number through fReal, so longs and 8-byte integers have to
        // be converted before the call. If neither branch applies, the pair stays unmatched.
        ToReal(right);
        withNumber(c);
    } else if (right.fType == c.fLeft->fType) {
        withSame(c);
    }
}

// The pair operator of a real on the left with a composite kind on the right; null for none.
PairOperation RealWith(K right) {
    switch (right) {
    case K::kText:
        return TextRepeatOperator;
    case K::kDate:
        return DateNumberOperator;
    case K::kTime:
        return TimeNumberOperator;
    case K::kPicture:
        return PictureNumberOperator;
    default:
        return nullptr;
    }
}

// Routes the pair of (converted) operands to its table or pair operator.
void Dispatch(OperatorContext& c) {
    ValueCell& right = *c.fRight;
    const K rk = right.fType;
    switch (c.fLeft->fType) {
    case K::kReal:
        // Converts a number on the right; another kind is left as it is. `rk` was read before
        // this, but it is used only when the right operand did not become a real, so it is still
        // correct.
        ToReal(right);
        if (right.fType == K::kReal)
            RealTable(c, false);
        else if (PairOperation pair = RealWith(rk))
            pair(c);
        break;
    case K::kText:
        CompositeWith(c, TextRepeatOperator, TextTable);
        break;
    case K::kDate:
        CompositeWith(c, DateNumberOperator, DateTable);
        break;
    case K::kTime:
        CompositeWith(c, TimeNumberOperator, TimeTable);
        break;
    case K::kPicture:
        CompositeWith(c, PictureNumberOperator, PictureOperator);
        break;
    case K::kBoolean:
        if (rk == K::kBoolean) BooleanTable(c);
        break;
    case K::kLongint:
        if (rk == K::kLongint) LongTable(c);
        break;
    case K::kPointer:
        if (rk == K::kPointer) PointerTable(c);
        break;
    case K::kString:
        if (rk == K::kString) StringLiteralOperator(c);
        break;
    case K::kInteger64:
        // Covers an 8-byte integer with a long on the right. When the right operand is a real,
        // Prepare has already made the left one a real, so that pair does not come here.
        ToInteger64(right);
        if (right.fType == K::kInteger64) Integer64Table(c);
        break;
    default:
        break;
    }
}

// Puts the composite operand (of kind `kind`) on the left; false when neither operand has it.
bool CompositeOnLeft(OperatorContext& c, K kind) {
    // Exchanges the context's pointers, not the cells, so the operands themselves stay where they
    // are. If both have the kind, the left one is kept.
    if (c.fLeft->fType == kind) return true;
    if (c.fRight->fType != kind) return false;
    std::swap(c.fLeft, c.fRight);
    return true;
}

} // namespace

bool PointersEqual(const PointerBlock& a, const PointerBlock& b) {
    // The class is compared first, so records of different classes are unequal whatever the rest
    // holds.
    return a.fClass == b.fClass && EqualPointerRecords(a, b);
}

void TextRepeatOperator(OperatorContext& c) {
    if (c.fOperator != kOpMultiply || !CompositeOnLeft(c, K::kText)) return;
    c.fUnmatched = false;
    const CellText& text = c.fLeft->uValue.fText;
    // Length and count are 64-bit so that their product cannot overflow before it is compared with
    // the limit.
    const int64_t length = TextLength(text);
    int64_t count = RoundedLong(c.fRight->uValue.fReal);
    ValueCell& r = *c.fResult;
    r.fType = K::kText;
    r.uValue.fText.fSize = 0;
    r.uValue.fText.fHandle = NewHandleNoReserve(0);
    // Cuts to whole copies, not to the exact limit: a 3-byte text repeated 20000 times would need
    // 60000 bytes, so the count becomes 10666 and the result has 31998.
    if (count > 0 && length > 0 && count * length > kOperatorTextMax)
        count = kOperatorTextMax / length;
    // A zero or negative count, or an empty text, is not an error: the result is already an empty
    // text.
    if (count <= 0 || length <= 0) return;
    Handle h = r.uValue.fText.fHandle.get();
    if (!h || SetHandleSizeNoReserve(h, static_cast<Size>(count * length)) != noErr) return;
    const uint8_t* source = TextBytes(text);
    for (int64_t i = 0; i < count; ++i)
        std::memcpy(*h + i * length, source, static_cast<size_t>(length));
    // The size is set last, so a failed resize leaves an empty text instead of one that claims
    // bytes it does not have.
    r.uValue.fText.fSize = static_cast<int16_t>(count * length);
}

void DateNumberOperator(OperatorContext& c) {
    const uint8_t op = c.fOperator;
    if ((op != kOpAdd && op != kOpSubtract) || !CompositeOnLeft(c, K::kDate)) return;
    c.fUnmatched = false;
    ValueCell& r = *c.fResult;
    const CellDate date = c.fLeft->uValue.fDate;
    r.fType = K::kDate;
    r.uValue.fDate = date;
    // An all-zero date is returned unchanged; no day arithmetic is done on it.
    if (date.fDay == 0 && date.fMonth == 0 && date.fYear == 0) return;
    // The number is rounded to whole days before it is added or subtracted.
    const double count = RoundedLong(c.fRight->uValue.fReal);
    const double day =
        DateToDayNumber(AsDateRecord(date), nullptr) + (op == kOpAdd ? count : -count);
    DateRecord out{};
    DayNumberToDate(&day, &out);
    r.uValue.fDate = CellDate{out.day, out.month, out.year};
}

void TimeNumberOperator(OperatorContext& c) {
    // Works on local copies because the times are turned into reals. Operand order is kept, so a
    // number minus a time is computed in that order, and arithmetic results are reals, not times.
    ValueCell left = *c.fLeft, right = *c.fRight;
    for (ValueCell* cell : {&left, &right})
        if (cell->fType == K::kTime) SetReal(*cell, static_cast<double>(cell->uValue.fTime));
    if (left.fType != K::kReal || right.fType != K::kReal) return;
    OperatorContext reals = c;
    reals.fLeft = &left;
    reals.fRight = &right;
    RealTable(reals, true);
    c.fUnmatched = false;
    // RealTable worked on a copy of the context. The result cell is shared through its pointer,
    // but the error has to be carried back by hand.
    c.fError = reals.fError;
}

void StringLiteralOperator(OperatorContext& c) {
    c.fUnmatched = false;
    const uint8_t* a = c.fLeft->uValue.fString.fString;
    const uint8_t* b = c.fRight->uValue.fString.fString;
    ValueCell& r = *c.fResult;
    const uint8_t op = c.fOperator;
    if (op == kOpAdd) {
        const int32_t joined = a[0] + b[0];
        // The first byte of a literal is its length, so 255 is the longest that fits. Lengths 200
        // and 55 still make a literal; 200 and 56 make 256 and become a text in a new block.
        if (joined > 255) return MakeJoinedText(r, a + 1, a[0], b + 1, b[0]);
        r.fType = K::kString;
        r.uValue.fString.fSize = static_cast<int16_t>(joined);
        uint8_t* out = r.uValue.fString.fString;
        out[0] = static_cast<uint8_t>(joined);
        std::memcpy(out + 1, a + 1, a[0]);
        std::memcpy(out + 1 + a[0], b + 1, b[0]);
        return;
    }
    if (!IsComparison(op)) {
        c.fError = kOperatorTextError;
        return;
    }
    SetBoolean(r, ComparisonHolds(op, CompareNameStrings(a, b)));
}

int16_t ApplyOperator(ValueCell& left, ValueCell& right, uint8_t op, ValueCell& result,
                      bool negateRight) {
    // Set before the operands are read, so `result` must not be the same cell as `left` or
    // `right`. It also leaves an undefined result when a table here reports an error without
    // writing.
    result.fType = K::kUndefined;
    // Comes before the undefined test, so an undefined left operand with multiplication yields a
    // copy of the negated right operand.
    if (negateRight) Negate(right);
    if (left.fType == K::kUndefined && op == kOpMultiply) {
        DuplicateValue(right, result);
        return 0;
    }
    Operands operands;
    // The copies let Prepare and the tables rewrite kinds and payloads without changing the
    // caller's cells.
    CopyValueCell(left, operands.left);
    CopyValueCell(right, operands.right);
    operands.Prepare(op);
    OperatorContext context;
    context.fLeft = &operands.left;
    context.fRight = &operands.right;
    context.fResult = &result;
    context.fOperator = op;
    Dispatch(context);
    // The types error is decided here alone, after dispatch; a handler that clears fUnmatched
    // keeps its own fError, which is 0 on success.
    if (context.fUnmatched) context.fError = kOperatorTypesError;
    return context.fError;
}
