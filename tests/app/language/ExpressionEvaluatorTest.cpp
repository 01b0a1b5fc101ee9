// Expressions evaluated from lines tokenized from text: strictly left to right, signs, nesting,
// variables and array elements, method parameters, character references and the runtime error
// of each faulty line; deep nesting stops with the stack error, and unclosed or stray
// parentheses read nothing past the line.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "EvaluatorTestSupport.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TestLineEvaluator.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LineTokens.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceReading.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::PStr;

using kztest::RealCell;
using kztest::TextOfCell;

class ExpressionEvaluatorTest : public kztest::EvaluatorTest {
protected:
    // Evaluates the line into result; answers the cursor where it stopped.
    LineCursor Evaluate(const std::string& text, ValueCell* result, bool operand = false) {
        // The line exists only for this call. It is disposed after the evaluation, and the
        // cursor's pointer to it is cleared, so callers can use the returned position and flags
        // but cannot read tokens through that cursor.
        Handle line = kztest::TokenizedLine(nullptr, text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        if (operand)
            EvaluateOperand(result, &cursor);
        else
            EvaluateExpression(result, &cursor);
        DisposeHandle(line);
        cursor.line = nullptr;
        return cursor;
    }
};

struct NumberCase {
    const char* text;
    double value;
};

// Without operator precedence "2+3*4" is 5, then 20; parentheses are what make it 14. "1-2-3" goes
// through -1 to -4 in the same way.
TEST_F(ExpressionEvaluatorTest, CombinesOperandsStrictlyFromLeftToRight) {
    // A leading "*" is passed over, so "*5" is 5, while a leading "/" is an error in the faulty
    // lines further down. A missing ")" ends with the line and a surplus one stops the evaluation,
    // both without an error. The rows with "->" take a pointer first and then apply the element
    // index, either before or after following it.
    const NumberCase cases[] = {
        {"2+3*4", 20},         {"2+(3*4)", 14},  {"-5+2", -3},
        {"-(-5)", 5},          {"*5", 5},        {"$2", 20},
        {"$2+$3", 50},         {"arr", 2},       {"arr{3}", 3.5},
        {"arr{1}+1", 2.5},     {"(2+3", 5},      {"2+3)", 5},
        {"((1))-1", 0},        {"1-2-3", -4},    {"(->arr)->{3}", 3.5},
        {"(->arr{2})->", 2.5}, {"(->arr)->", 2}, {"(->arr)->{1}+1", 2.5},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // An error left by one row would otherwise be reported against the next.
        gLanguageRuntimeError = 0;
        ValueCell result;
        Evaluate(c.text, &result);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        ASSERT_EQ(result.fType, K::kReal);
        EXPECT_DOUBLE_EQ(result.uValue.fReal, c.value);
        DisposeValue(result);
    }
}

// The line is put together token by token, so the result does not depend on how the tokenizer
// reads two adjacent minus signs.
TEST_F(ExpressionEvaluatorTest, TwoLeadingMinusSignsCancel) {
    Handle line = NewHandleClear(kLineOverhead);
    MethodToken t;
    MakeOperatorToken(t, kOperatorMinus);
    // The same token is appended twice and then refilled for the constant, which gives the line
    // minus, minus, 5.
    ASSERT_TRUE(AppendTokenToLine(line, t));
    ASSERT_TRUE(AppendTokenToLine(line, t));
    MakeRealConstant(t, 5);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    LineCursor cursor = MakeLineCursor(line, fContext);
    ValueCell result;
    EvaluateExpression(&result, &cursor);
    DisposeHandle(line);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    ASSERT_EQ(result.fType, K::kReal);
    EXPECT_DOUBLE_EQ(result.uValue.fReal, 5);
}

// The context has three parameters, so $5 and $9 lie past the count. They count as nothing to
// evaluate, like the empty line, and raise no error.
TEST_F(ExpressionEvaluatorTest, NothingToEvaluateGivesUndefined) {
    for (const char* text : {"", "$5", "$9"}) {
        SCOPED_TRACE(text);
        ValueCell result;
        Evaluate(text, &result);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        EXPECT_EQ(result.fType, K::kUndefined);
    }
}

TEST_F(ExpressionEvaluatorTest, ParameterPastAShorterCellsHandleIsUndefined) {
    // The handle now ends after cells 0 and 1 while the context still counts three parameters. $3
    // passes the check of the count, so the read has to be bounded by the handle's size as well.
    SetHandleSize(fParameters, 2 * Size(sizeof(ValueCell)));
    ValueCell result;
    Evaluate("$3", &result);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(result.fType, K::kUndefined);
}

TEST_F(ExpressionEvaluatorTest, TextsAndCharacterReferences) {
    // The bytes B2 and B3 enclose a character position counted from 1, so position 2 of "abc" is
    // "b". The literals are split after each of these bytes because a hexadecimal escape takes in
    // every hex digit that follows it: "\xB2" and "2" written together would be one escape. In the
    // row with "!" the character is taken before the addition, which gives "c!".
    const std::pair<const char*, const char*> cases[] = {
        {"\"ab\"+\"c\"", "abc"},
        {"t", "abc"},
        {"t\xB2"
         "2\xB3"
         "",
         "b"},
        {"t\xB2"
         "3\xB3"
         "+\"!\"",
         "c!"},
        {"(t)\xB2"
         "1\xB3"
         "",
         "a"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        gLanguageRuntimeError = 0;
        ValueCell result;
        Evaluate(text, &result);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        EXPECT_EQ(TextOfCell(result), expected);
        DisposeValue(result);
    }
}

struct ErrorCase {
    const char* text;
    int16_t error;
};

TEST_F(ExpressionEvaluatorTest, FaultyLinesRaiseTheirError) {
    // Element syntax on a variable without elements is an error with the strict checks only.
    SetStrictLanguageChecks(true);
    // Positions 0 and 4 lie just outside the 1 to 3 of "abc", and element 9 lies past the three of
    // "arr". The literal "x" and the variable "flag" are indexes of a kind that is not a number,
    // and each bracket form has its own error for that.
    const ErrorCase cases[] = {
        {"t\xB2"
         "0\xB3"
         "",
         kErrorIndexOutOfRange},
        {"t\xB2"
         "4\xB3"
         "",
         kErrorIndexOutOfRange},
        {"t\xB2"
         "\"x\"\xB3"
         "",
         kErrorIndexNotNumber},
        {"5\xB2"
         "1\xB3"
         "",
         kErrorNotAText},
        {"arr{flag}", kErrorBadElementIndex},
        {"1:=2", kErrorAssignmentInExpression},
        {"/5", kErrorOperatorWithoutOperand},
        {"nothere{1}", kErrorNotAnArray},
        {"arr{9}", kErrorIndexOutOfRange},
        {"->5", kErrorCannotPoint},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        gLanguageRuntimeError = 0;
        ValueCell result;
        Evaluate(c.text, &result);
        EXPECT_EQ(gLanguageRuntimeError, c.error);
        // The cell is disposed after an error too, so a failed evaluation must still leave a cell
        // that DisposeValue can take.
        DisposeValue(result);
    }
    // The loop uses EXPECT only, which carries on after a failure, so this line is reached and the
    // strict setting does not leak into later tests.
    SetStrictLanguageChecks(false);
}

// EvaluateOperand reads one operand with its element index and leaves the assignment for its
// caller. EvaluateExpression treats the same token as an error, as the faulty line "1:=2" shows.
TEST_F(ExpressionEvaluatorTest, OperandStopsBeforeAnAssignment) {
    ValueCell result;
    const LineCursor cursor = Evaluate("arr{2} := 3", &result, true);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    ASSERT_EQ(result.fType, K::kReal);
    EXPECT_DOUBLE_EQ(result.uValue.fReal, 2.5);
    // Evaluate has disposed its own line, so the same text is tokenized again. Equal text gives
    // equal tokens, which makes the returned position valid in this second line.
    Handle line = kztest::TokenizedLine(nullptr, "arr{2} := 3");
    int32_t position = cursor.position;
    MethodToken next;
    // Reading the token at the stopped position shows that the ":=" has not been consumed.
    CopyLineTokenHeader(line, &next, &position);
    DisposeHandle(line);
    EXPECT_EQ(TokenKindOf(next), kTokenAssignment);
}

// The two flags tell a caller which token ended the expression. Each evaluation starts from a new
// cursor, so the flag set by ")" is not carried into the second line.
TEST_F(ExpressionEvaluatorTest, EndingTokenSetsTheCursorFlags) {
    ValueCell result;
    LineCursor cursor = Evaluate("2+3)", &result);
    EXPECT_EQ(cursor.endedAtParenthesis, 1);
    EXPECT_EQ(cursor.endedAtSemicolon, 0);
    // Evaluation ends at the semicolon, so the result is 2 and the 3 is left unread. The cell can
    // be reused without DisposeValue because it holds a real, which has no handle.
    cursor = Evaluate("2;3", &result);
    EXPECT_EQ(cursor.endedAtParenthesis, 0);
    EXPECT_EQ(cursor.endedAtSemicolon, 1);
    EXPECT_DOUBLE_EQ(result.uValue.fReal, 2);
}

class DeepNestingTest : public kztest::ShellTest {
protected:
    // The globals are registered once the shell is set up and unregistered only after its
    // teardown, so they remain registered while the base class takes its processes down.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
    }
    void TearDown() override {
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

// In a process of the default stack, so that the depth reached does not depend on the build.
TEST_F(DeepNestingTest, StopsWithTheStackErrorAndAnUndefinedResult) {
    Handle line = NewHandleClear(kLineOverhead);
    MethodToken t;
    ClearToken(t, kTokenOpenParenthesis);
    // The parentheses are never closed. A short line such as "(2+3" evaluates without an error, so
    // an error here comes from the depth and not from the missing ends.
    for (int i = 0; i < 8000; ++i)
        ASSERT_TRUE(AppendTokenToLine(line, t));
    MakeRealConstant(t, 1);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    // Confirms that the whole line was built before it is evaluated; a shorter line might not
    // reach the depth that the test needs.
    ASSERT_EQ(LineUsedCount(line), 16014);
    MethodContext context;
    LineCursor cursor = MakeLineCursor(line, context);
    ValueCell result;
    // Preset to another kind, so that the undefined result checked at the end must have been
    // written by the evaluator.
    result.fType = K::kReal;
    int16_t error = 0;
    kzplat::ScriptDialog(1);
    // The callback works on this function's locals by reference, and they are checked right after
    // the call. The process must therefore have run the callback by the time StartScriptedProcess
    // returns.
    ASSERT_GT(kztest::StartScriptedProcess("nesting",
                                           [&] {
                                               EvaluateExpression(&result, &cursor);
                                               // Copied inside the process, where the evaluation
                                               // raised it, because the check runs outside that
                                               // process.
                                               error = gLanguageRuntimeError;
                                               return false;
                                           }),
              0);
    DisposeHandle(line);
    EXPECT_EQ(error, static_cast<int16_t>(kErrorStackExhausted));
    EXPECT_EQ(result.fType, K::kUndefined);
}

// The byte A4 followed by a text in parentheses names a variable by that text: "t" leads to "abc",
// whose third character is "c". A number in the parentheses cannot be a name and raises
// kErrorNotAText.
TEST_F(ExpressionEvaluatorTest, IndirectionReadsTheNamedVariable) {
    ValueCell result;
    Evaluate("\xA4(\"t\")\xB2"
             "3\xB3"
             "",
             &result);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(TextOfCell(result), "c");
    // A text cell owns a handle, so it is disposed before the same cell receives the next result.
    DisposeValue(result);
    Evaluate("\xA4(5)", &result);
    EXPECT_EQ(gLanguageRuntimeError, kErrorNotAText);
}

// Pointers to array elements are among the number cases above.
TEST_F(ExpressionEvaluatorTest, PointersLeadToTheirVariable) {
    ValueCell result;
    Evaluate("(->t)->", &result);
    EXPECT_EQ(TextOfCell(result), "abc");
    DisposeValue(result);
    Evaluate("->t", &result);
    EXPECT_EQ(result.fType, K::kPointer);
    DisposeValue(result);
    // An element of a variable without elements: an error with the strict checks, else a
    // pointer to the variable of the name and the digits.
    SetStrictLanguageChecks(true);
    Evaluate("->t{1}", &result);
    EXPECT_EQ(gLanguageRuntimeError, kErrorNotAnArray);
    DisposeValue(result);
    SetStrictLanguageChecks(false);
    // The error raised under the strict checks stays set until it is cleared, and the next check
    // expects 0.
    gLanguageRuntimeError = 0;
    Evaluate("->t{1}", &result);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    ASSERT_EQ(result.fType, K::kPointer);
    // The block is copied out of the pointer's handle, so the checks work on the copy. The
    // variable name inside it is a length byte followed by the characters.
    PointerBlock block{};
    std::memcpy(&block, *result.uValue.fPointer.get(), sizeof block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.uValue.fVariable.fName + 1),
                          block.uValue.fVariable.fName[0]),
              "t1");
    // The digit went into the name, giving "t1", so the pointer carries no element and the index
    // is -1.
    EXPECT_EQ(int32_t{block.uValue.fVariable.fIndice}, -1);
    DisposeValue(result);
}

// An element of -1 means that none was given. An index written as {-1} is therefore recorded as
// kElementGivenAsMinusOne, which keeps the two apart.
struct ReferenceCase {
    const char* text;
    uint8_t kind;
    const char* name;
    int32_t element;
    int16_t error;
};

TEST_F(ExpressionEvaluatorTest, ReferencesNameTheirVariable) {
    const std::string longName(60, 'n');
    // The row below keeps a pointer into this string, so it must stay alive and unchanged for the
    // whole loop.
    const std::string indirect = "\xA4(\"" + longName + "\")";
    // Only something that names a variable gives a reference: "5" and the parenthesized "(t)" give
    // kReferenceNone without an error. The indirection with a number also gives none and no error
    // here, although evaluating it raises kErrorNotAText. "arr{flag}" raises its error but still
    // names "arr", with no element. The name of 60 characters is cut to the shorter one in its
    // row.
    const ReferenceCase cases[] = {
        {"t", kReferenceVariable, "t", -1, 0},
        {"arr{2}", kReferenceVariable, "arr", 2, 0},
        {"arr{-1}", kReferenceVariable, "arr", kElementGivenAsMinusOne, 0},
        {"arr{flag}", kReferenceVariable, "arr", -1, kErrorBadElementIndex},
        {"\xA4(\"t\")", kReferenceVariable, "t", -1, 0},
        {"\xA4(5)", kReferenceNone, "", -1, 0},
        {indirect.c_str(), kReferenceVariable, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", -1, 0},
        {"5", kReferenceNone, "", -1, 0},
        {"(t)", kReferenceNone, "", -1, 0},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.text);
        gLanguageRuntimeError = 0;
        Handle line = kztest::TokenizedLine(nullptr, c.text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        ReferenceRecord record;
        // A start value other than 0 shows that ReadReference writes the owner even when it finds
        // no reference.
        uint32_t owner = 7;
        ReadReference(&record, &owner, &cursor);
        DisposeHandle(line);
        EXPECT_EQ(gLanguageRuntimeError, c.error);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(owner, 0u);
        // The name, the element and the scope are compared only for variables; the remaining rows
        // expect no reference at all.
        if (c.kind != kReferenceVariable) continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.target + 1), record.target[0]),
                  c.name);
        EXPECT_EQ(int32_t{record.element}, c.element);
        EXPECT_EQ(record.scope, kVariableScopeProcess);
    }
}

// The path has exactly five steps, the most that a reference keeps, so it must come back whole and
// with its last step, 6. The braces after the field add element 4 to the same record.
TEST_F(ExpressionEvaluatorTest, FieldReferencesKeepAtMostFiveSteps) {
    Handle line = NewHandleClear(kLineOverhead);
    MethodToken t;
    const int16_t path[] = {2, 3, 4, 5, 6};
    MakeFieldTokenValue(t, 7, 1, 5, path);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    ClearToken(t, kTokenOpenBrace);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    MakeRealConstant(t, 4);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    ClearToken(t, kTokenCloseBrace);
    ASSERT_TRUE(AppendTokenToLine(line, t));
    LineCursor cursor = MakeLineCursor(line, fContext);
    ReferenceRecord record;
    // The owner is optional: a null pointer is accepted when the caller has no use for it.
    ReadReference(&record, nullptr, &cursor);
    DisposeHandle(line);
    ASSERT_EQ(record.kind, kReferenceField);
    const FieldTarget field = ReferenceField(record);
    EXPECT_EQ(field.field, 7);
    EXPECT_EQ(field.table, 1);
    ASSERT_EQ(field.pathLength, 5);
    EXPECT_EQ(field.path[4], 6);
    EXPECT_EQ(int32_t{record.element}, 4);

    FieldTarget claimed = field;
    // The length claims 40 steps where five are kept. SetReferenceField has to cut it, or a later
    // reader would trust the count and run past the path.
    claimed.pathLength = 40;
    SetReferenceField(&record, claimed);
    EXPECT_EQ(ReferenceField(record).pathLength, 5);
}

// A variable holding a pointer block as the test writes it.
void PutPointer(VKzVariables& table, const char* name, const PointerBlock& block) {
    ValueCell cell{};
    cell.fType = K::kPointer;
    // The handle is allocated at kPointerBlockSize and filled with sizeof block bytes, so the
    // block must not be larger than that constant.
    Handle h = NewHandleClear(kPointerBlockSize);
    std::memcpy(*h, &block, sizeof block);
    cell.uValue.fPointer = h;
    ASSERT_TRUE(FindOrCreateVariable(table, PStr(name), &cell));
}

TEST_F(ExpressionEvaluatorTest, ReferencesFollowPointersWithinTheirRecords) {
    PointerBlock toVariable{};
    toVariable.fClass = kPointerClassVariable;
    toVariable.fScope = kVariableScopeProcess;
    // The whole field is filled, length byte included, so a reader that stays inside the block
    // finds only "n" characters. The length byte is then overwritten with a false one.
    std::memset(toVariable.uValue.fVariable.fName, 'n', sizeof toVariable.uValue.fVariable.fName);
    toVariable.uValue.fVariable.fName[0] = 200; // claims more than the block holds
    toVariable.uValue.fVariable.fIndice = 3;
    // The tag is what ReadReference gives back as the owner: "pv->" answers 9, while a pointer
    // made by the line itself answers 0.
    toVariable.uValue.fVariable.fTag = 9;
    PutPointer(Table(), "pv", toVariable);
    PointerBlock toField{};
    toField.fClass = kPointerClassTableOrField;
    toField.uValue.fTableField.fField = 2;
    toField.uValue.fTableField.fTable = 1;
    toField.uValue.fTableField.fNbSubTables = 9; // past the five steps
    PutPointer(Table(), "pf", toField);

    // Following "pv" takes the element, 3, from the pointer block, whereas "pv" alone names the
    // pointer variable itself and has neither element nor owner. An index written after the arrow
    // is recorded as for a plain array, including the special value for {-1}.
    const struct {
        const char* text;
        uint8_t kind;
        int32_t element;
        uint32_t owner;
    } cases[] = {
        {"pv->", kReferenceVariable, 3, 9},
        {"(->arr{2})->", kReferenceVariable, 2, 0},
        {"(->arr)->{-1}", kReferenceVariable, kElementGivenAsMinusOne, 0},
        {"pf->", kReferenceField, -1, 0},
        {"(pf)->", kReferenceField, -1, 0},
        {"pv", kReferenceVariable, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gLanguageRuntimeError = 0;
        Handle line = kztest::TokenizedLine(nullptr, c.text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        ReferenceRecord record;
        uint32_t owner = 0;
        ReadReference(&record, &owner, &cursor);
        DisposeHandle(line);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        ASSERT_EQ(record.kind, c.kind);
        EXPECT_EQ(int32_t{record.element}, c.element);
        EXPECT_EQ(owner, c.owner);
        if (c.kind == kReferenceField) {
            const FieldTarget field = ReferenceField(record);
            EXPECT_EQ(field.table, 1);
            // The pointer claimed nine steps and the reference keeps kMaxFieldPath of them.
            EXPECT_EQ(field.pathLength, kMaxFieldPath);
        } else {
            // The claimed length of 200 must have been cut to what a reference's name can hold.
            EXPECT_LE(record.target[0], kMaxTokenName);
        }
    }
}

} // namespace
