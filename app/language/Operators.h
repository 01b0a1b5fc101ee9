// The language's two-operand operators on value cells: the meaning of every operator that stands
// between two operands, for the pairs of types that take part (reals, longs, texts, string
// literals, dates, times, booleans, pointers, 8-byte integers and pictures).
//
// ApplyOperator replaces the result cell's type and payload without releasing what it held, so
// callers pass an empty or undefined result. The operand cells stay the caller's (the right one
// is negated in place when asked); converted operands live in cells local to the call, and any
// block the result refers to is new and belongs to the result.
//
// Integer arithmetic never traps: longs and times wrap in 32 bits, quotients and remainders by 0
// give 0, and the most negative value divided by -1 gives itself with remainder 0. Shift counts
// and bit numbers take their low six bits; 32 to 63 select no bit.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/TokenFormat.h"
#include "toolbox/core/ValueCell.h"

struct PointerBlock;

// The operator codes of a tokenized line (TokenFormat.h), named for what they do on values.
constexpr uint8_t kOpAdd = kOperatorPlus;
constexpr uint8_t kOpSubtract = kOperatorMinus;
constexpr uint8_t kOpDivide = kOperatorSlash;
constexpr uint8_t kOpMultiply = kOperatorStar;
constexpr uint8_t kOpLess = kOperatorLess;
constexpr uint8_t kOpGreater = kOperatorGreater;
constexpr uint8_t kOpEqual = kOperatorEqual;
constexpr uint8_t kOpNotEqual = kOperatorHash;
constexpr uint8_t kOpAnd = kOperatorAmpersand;
constexpr uint8_t kOpOr = kOperatorBar;
constexpr uint8_t kOpPower = kOperatorCaret;
constexpr uint8_t kOpLessOrEqual = kOperatorLessEqual;
constexpr uint8_t kOpGreaterOrEqual = kOperatorGreaterEqual;
constexpr uint8_t kOpScaleWidth = kOperatorStarPlus;
constexpr uint8_t kOpScaleHeight = kOperatorStarSlash;
constexpr uint8_t kOpIntegerDivide = kOperatorBackslash;
constexpr uint8_t kOpModulo = kOperatorPercent;
constexpr uint8_t kOpExclusiveOr = kOperatorCaretBar;
constexpr uint8_t kOpShiftRight = kOperatorDoubleGreater;
constexpr uint8_t kOpShiftLeft = kOperatorDoubleLess;
constexpr uint8_t kOpBitSet = kOperatorQuestionPlus;
constexpr uint8_t kOpBitClear = kOperatorQuestionMinus;
constexpr uint8_t kOpBitTest = kOperatorQuestion;

// Runtime errors that ApplyOperator answers.
constexpr int16_t kOperatorBooleanError = 11;
constexpr int16_t kOperatorNumberError = 12;
constexpr int16_t kOperatorTextError = 13;
constexpr int16_t kOperatorDateError = 14;
constexpr int16_t kOperatorTypesError = 15;
constexpr int16_t kOperatorPictureError = 70;

// The longest text an operator makes.
constexpr int32_t kOperatorTextMax = 32000;

// What ApplyOperator hands to the operators of unlike or composite pairs. A pair operator may
// exchange the operand pointers so that the composite operand stands on the left; whoever
// handles the pair clears fUnmatched.
struct OperatorContext {
    ValueCell* fLeft = nullptr;
    ValueCell* fRight = nullptr;
    ValueCell* fResult = nullptr;
    uint8_t fOperator = 0;
    int16_t fError = 0;
    bool fUnmatched = true;
    int16_t fTransferMode = 0; // picture superimposition: 1 source or, 2 source exclusive-or
};

// The runtime error number, 0 on success.
int16_t ApplyOperator(ValueCell& left, ValueCell& right, uint8_t op, ValueCell& result,
                      bool negateRight);

bool PointersEqual(const PointerBlock& a, const PointerBlock& b);

// The pair operators.
void TextRepeatOperator(OperatorContext& context);
void DateNumberOperator(OperatorContext& context);
void TimeNumberOperator(OperatorContext& context);
void StringLiteralOperator(OperatorContext& context);

// The 6 bytes after a picture value's picture: its origin point (vertical, then horizontal) and
// a word the operators carry over unchanged. Stored in host order.
struct PictureTrailer {
    int16_t fVertical;
    int16_t fHorizontal;
    int16_t fMode;
};
static_assert(sizeof(PictureTrailer) == 6, "picture trailer");
// A picture value's block is the empty picture when it is shorter than a picture header and a
// trailer, or when the cell's size claims more than the block holds.
constexpr int32_t kPictureValueMinimum = 10 + 6;

void PictureNumberOperator(OperatorContext& context);
void PictureOperator(OperatorContext& context);
