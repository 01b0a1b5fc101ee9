// The language's one expression evaluator and the token reading that the interpreter stands on.
//
// An expression is read token by token from a tokenized line (TokenFormat.h) through a
// LineCursor, and its operands are combined strictly from left to right through ApplyOperator:
// 2+3*4 is 20, and parentheses are the only grouping. The cursor and the evaluation state are
// values on the caller's stack; nested expressions (parentheses, indexes) are nested calls.
//
// Reading never leaves the line: at and past its end every read answers the end-of-line token,
// so an unclosed "(" or a stray ")" ends the expression without reading further. One runtime
// error stops the expression at once; the result holds what was computed so far.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/MethodContext.h"
#include "language/TokenFormat.h"
#include "toolbox/core/ValueCell.h"

// The stack an evaluation must have left (less the run's reserve) before it reads a token.
constexpr int32_t kEvaluatorStackNeeded = 8000;
// The error the stack check leaves (the 16-bit value of 55540).
constexpr int16_t kErrorStackExhausted = -9996;

// Runtime errors the evaluator raises.
constexpr int16_t kErrorIndexNotNumber = 7;
constexpr int16_t kErrorNotAText = 8;
constexpr int16_t kErrorBadElementIndex = 46;
constexpr int16_t kErrorUnresolvedName = 48;
constexpr int16_t kErrorAssignmentInExpression = 49;
constexpr int16_t kErrorOperatorWithoutOperand = 50;
constexpr int16_t kErrorCannotPoint = 56;
constexpr int16_t kErrorNotInCompiledMode = 60;

// The longest name an indirection or an extended variable name takes before it is cut to 31.
constexpr int32_t kIndirectNameMax = 80;

// The reading state of one method line.
struct LineCursor {
    // The offset of the next token, counted from the first token.
    int16_t position = 0;
    // The position after the token last peeked or read: where an error is shown.
    int16_t tokenPosition = 0;
    // Set when the expression ended at ";" or at ")".
    uint8_t endedAtSemicolon = 0;
    uint8_t endedAtParenthesis = 0;
    void* defaultTableContext = nullptr;
    void* secondContext = nullptr;
    Handle line = nullptr;
    // The table of fields written without a table name (0: none).
    int16_t defaultTable = 0;
    uint8_t eventCode = 0;
    void* formContext = nullptr;
    // The method's parameter count and cells (cell 0 the result, cell N parameter N).
    int16_t parameterCount = 0;
    Handle parameters = nullptr;
    MethodContext* context = nullptr;
};

// A cursor at the start of the line, with what it needs of the running method's context.
LineCursor MakeLineCursor(Handle line, MethodContext& context);

// The next token into *out without moving on; a flow keyword is stepped over. The token
// position becomes the position after the token given.
void PeekToken(MethodToken* out, LineCursor* cursor);
// The next token into *out, moving past it; flow keywords are stepped over.
void ReadToken(MethodToken* out, LineCursor* cursor);

// The kind of the next token (flow keywords stepped over), and the token read and dropped.
uint8_t PeekTokenKind(LineCursor* cursor);
void SkipToken(LineCursor* cursor);

// Evaluates the index expression that follows an opening brace or bracket (read already) as a
// long; false when an error stopped it, or when it is no number (`error` raised then).
bool EvaluateIndex(LineCursor* cursor, int16_t error, int32_t* index);

// Evaluates the expression at the cursor into result (undefined when there is none; the caller
// releases it). The cursor stands after the token that ended it.
void EvaluateExpression(ValueCell* result, LineCursor* cursor);
// The same, ending also before ":=" and "->" (the cursor stays in front of them): for the places
// where a reference may be followed by an assignment or a dereference.
void EvaluateOperand(ValueCell* result, LineCursor* cursor);

// The value of a constant token: a string becomes a new text, the other types their cell. The
// cell is the caller's to release. Undefined for a token that is not a constant.
void ConstantTokenValue(const MethodToken& token, ValueCell* out);
