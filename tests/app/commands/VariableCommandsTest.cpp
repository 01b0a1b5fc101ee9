// The commands on variables and pointers, the declarations and the whole-array search and sort,
// run from method lines tokenized from text through the application's syntax table and the real
// dispatcher: each command's edge cases as a table of lines and what the variables hold after.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "IndexBuildSupport.h"
#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/ArraySearchSort.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "commands/VariablePointers.h"
#include "language/CommandCall.h"
#include "language/ExpressionEvaluator.h"
#include "language/Integer64.h"
#include "language/LanguageArrays.h"
#include "language/LineTokens.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::PStr;

using kztest::LongCell;
using kztest::RealCell;
using kztest::TextCell;

// The returned cell owns the array's storage. The builder uses EXPECT since googletest's ASSERT
// macros need a function that returns void, so a failed append is reported and the short array
// still goes back. An empty list gives an empty array.
ValueCell LongArray(const std::vector<int32_t>& values) {
    ValueCell c{};
    EXPECT_TRUE(InitEmptyLongArray(c));
    for (int32_t v : values)
        EXPECT_TRUE(AppendNumberArrayElement(c, v));
    return c;
}

ValueCell RealArray(const std::vector<double>& values) {
    ValueCell c{};
    EXPECT_TRUE(InitEmptyRealArray(c));
    for (double v : values)
        EXPECT_TRUE(AppendRealArrayElement(c, v));
    return c;
}

// Each string passes through c_str(), so a value with a NUL inside would be cut there.
ValueCell TextArray(const std::vector<std::string>& values) {
    ValueCell c{};
    EXPECT_TRUE(InitEmptyTextArray(c));
    for (const std::string& v : values)
        EXPECT_TRUE(AppendTextArrayElement(c, PStr(v.c_str())));
    return c;
}

// The buffer holds a Pascal string: a length byte, then up to 255 characters. The result is built
// from that length and not from a terminator. The zero fill makes it an empty string if the
// conversion writes nothing.
std::string TextOf(const ValueCell& c) {
    uint8_t s[256] = {0};
    ValueToString255(c, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::vector<int32_t> LongsOf(const ValueCell& c) {
    std::vector<int32_t> out;
    // The loop runs from 1 to the array's size, inclusive. Element 0 exists besides these (the
    // search test finds it from start 0) and is left out here, so expected lists name the numbered
    // elements alone.
    for (int32_t i = 1; i <= GetArraySize(c); ++i)
        out.push_back(GetNumberArrayElement(c, i));
    return out;
}

std::vector<std::string> TextsOf(const ValueCell& c) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= GetArraySize(c); ++i) {
        uint8_t s[256] = {0};
        GetTextArrayElement(c, i, s, 255);
        out.emplace_back(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    return out;
}

// Builds the block that Pointer From Name would give for a plain name: scope 1, and element -1
// when the pointer is to the variable and not to one of its elements. The name need not belong to
// an existing variable.
PointerBlock VariablePointer(const char* name, int32_t element = -1) {
    PointerBlock b{};
    b.fClass = kPointerClassVariable;
    b.fScope = 1;
    // Copies the length byte and the characters, hence the 1 added to strlen; no terminator is
    // part of a Pascal string. Nothing checks the length, so the name must fit fName.
    std::memcpy(b.uValue.fVariable.fName, PStr(name), std::strlen(name) + 1);
    b.uValue.fVariable.fIndice = element;
    return b;
}

// A pointer array of the blocks.
ValueCell PointerArray(const std::vector<PointerBlock>& blocks) {
    ValueCell c{};
    EXPECT_TRUE(InitEmptyPointerArray(c));
    for (const PointerBlock& b : blocks) {
        ValueCell p{};
        p.fType = K::kPointer;
        // The handle is allocated with kPointerBlockSize but filled with sizeof b bytes, so the
        // structure must not grow past that constant.
        Handle h = NewHandle(kPointerBlockSize);
        std::memcpy(*h, &b, sizeof b);
        p.uValue.fPointer = h;
        EXPECT_TRUE(AppendValueToArray(c, p));
        // The temporary cell is disposed after every append, so this helper relies on the array
        // holding its own copy of the block.
        DisposeValue(p);
    }
    return c;
}

// Sets up two processes, the calling one as entry 1 and another as entry 2, and a method context
// with four parameters. A test fills variable tables with Put, evaluates a line of text with Run,
// Exec or RunNumber, then reads fError and the tables. TearDown undoes the global state, so the
// tests do not depend on each other's order.
class VariableCommandsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        // The table is forgotten here and again in TearDown, so a test neither starts from an
        // earlier one's syntax table nor leaves its own behind.
        ForgetSyntaxTable();
        BuildCommandAndThemeLists(); // the tokenizer finds the commands by name
        fRecord = NewProcess();
        fOther = NewProcess();
        // The two entries must exist before records are set into them. Their numbers, 1 and 2, are
        // the ones the Set Process Variables lines use; 3 is therefore a process that does not
        // exist.
        ASSERT_TRUE(AppendProcessRecordEntry());
        ASSERT_TRUE(AppendProcessRecordEntry());
        SetProcessRecordEntry(1, fRecord);
        SetProcessRecordEntry(2, fOther);
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        // Five cells for four parameters: parameter k is cell k, and cell 0 is not counted. The
        // block is cleared so that TearDown can dispose cell 0 although SetUp puts nothing in it.
        fCells = NewHandleClear(5 * Size(sizeof(ValueCell)));
        // Several tests count on these values: 2.5 is a tie when rounded, 7 is already a long, and
        // "four" cannot become a number. Change them and the expectations for $1 to $4 change too.
        Cell(1) = RealCell(1.5);
        Cell(2) = RealCell(2.5);
        Cell(3) = LongCell(7);
        // TextCell may allocate. C++17 evaluates the right side of an assignment first, so the
        // cell's address is taken from the handle after that allocation.
        Cell(4) = TextCell("four");
        fContext.parameters = fCells;
        fContext.parameterCount = 4;
        InstallCommandCall();
        InstallBuiltinCommands();
    }
    void TearDown() override {
        RemoveBuiltinCommands();
        RemoveCommandCall();
        // The values go before the block that holds their cells; disposing fCells first would lose
        // the handles kept in them. The loop covers all five cells whatever parameterCount a test
        // has left in the context.
        for (int i = 0; i <= 4; ++i)
            DisposeValue(Cell(i));
        DisposeHandle(fCells);
        SetCurrentMethodContext(nullptr);
        gCurrentProcessRecord = nullptr;
        // The entries are emptied before the records are deleted, so the process table does not
        // point at freed memory in between.
        SetProcessRecordEntry(1, nullptr);
        SetProcessRecordEntry(2, nullptr);
        for (taskuser* r : {fRecord, fOther}) {
            // The variable table is given up through Release, not delete; the record itself is a
            // plain new and is deleted.
            r->processVariables->Release();
            delete r;
        }
        gLanguageRuntimeError = 0;
        ForgetSyntaxTable();
        ResetCommandLists();
        kztest::LanguageTest::TearDown();
    }
    static taskuser* NewProcess() {
        auto* r = new taskuser;
        r->free = 0;
        r->inUse = 1;
        r->processVariables = new VKzVariables;
        return r;
    }
    // Dereferences the handle on every call, because a handle's block can move when memory is
    // allocated. Do not keep the reference across a Run.
    ValueCell& Cell(int k) { return reinterpret_cast<ValueCell*>(*fCells)[k]; }
    VKzVariables& Table(taskuser* r = nullptr) { return *(r ? r : fRecord)->processVariables; }
    // The table takes over the cell's handles, so callers do not dispose what they pass; the tests
    // that compare arena bytes depend on this. A failed ASSERT here ends Put alone, and the test
    // goes on without the variable.
    void Put(const char* name, const ValueCell& cell, taskuser* r = nullptr) {
        ASSERT_TRUE(FindOrCreateVariable(Table(r), PStr(name), &cell));
    }
    // The variable's value (sharing its handles: the table keeps them), undefined when it does
    // not exist.
    ValueCell Get(const char* name, taskuser* r = nullptr) {
        ValueCell c{};
        GetTableVariableValue(Table(r), PStr(name), &c);
        return c;
    }
    // Reads the mark a declaration leaves on the variable, which is separate from its type: a
    // variable can hold a long without having been declared one.
    bool Declared(const char* name) {
        ValueCell c{};
        uint8_t declared = 0;
        GetTableVariableValue(Table(), PStr(name), &c, &declared, nullptr, nullptr);
        return declared != 0;
    }
    // Evaluates the line; the error it raised goes to fError, the result is the caller's.
    ValueCell Run(const std::string& text) {
        // Cleared first, so whatever the global holds after the evaluation was raised by this
        // line. fError keeps the latest line only: check it before running another.
        gLanguageRuntimeError = 0;
        Handle line = kztest::TokenizedLine(nullptr, text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        ValueCell result{};
        // Starts undefined, so a command without a result leaves a cell that Exec can still pass
        // to DisposeValue.
        result.fType = K::kUndefined;
        EvaluateExpression(&result, &cursor);
        // The cursor reads from the line, so the handle is disposed only once the evaluation is
        // over.
        DisposeHandle(line);
        fError = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return result;
    }
    // Runs a line whose command gives no result.
    void Exec(const std::string& text) {
        // The result is disposed all the same, since Exec also runs commands that do answer, such
        // as Find Element when only its error matters.
        ValueCell r = Run(text);
        DisposeValue(r);
    }
    // Number results come back as a real or as a long, so both are accepted and widened to double,
    // which holds any 32-bit long exactly. Another type is reported, with the line as the message.
    double RunNumber(const std::string& text) {
        ValueCell r = Run(text);
        EXPECT_TRUE(r.fType == K::kReal || r.fType == K::kLongint) << text;
        const double v = r.fType == K::kReal ? r.uValue.fReal : r.uValue.fLongint;
        DisposeValue(r);
        return v;
    }
    // Runs a command by number straight through the dispatcher, with no method context current.
    void RunWithoutMethod(int16_t number, std::vector<void*> parameters, ValueCell* result) {
        // The context is not put back afterwards. The error global is not cleared or moved to
        // fError either, unlike in Run.
        SetCurrentMethodContext(nullptr);
        gCommandResultCell = result;
        gCurrentCommandNumber = static_cast<int16_t>(-number); // no yield outside a process
        ExecuteBuiltinCommand(parameters.data(), static_cast<int16_t>(parameters.size()));
        // Unset at once, because the cell belongs to the caller and may be a local variable.
        gCommandResultCell = nullptr;
    }

    taskuser* fRecord = nullptr;
    taskuser* fOther = nullptr;
    Handle fCells = nullptr;
    // Every Run uses this same context, so a change a test makes to it, such as another
    // parameterCount, holds for the lines that follow until it is set back.
    MethodContext fContext;
    int16_t fError = 0;
};

// --- Variables and pointers

struct PointerRow {
    // One line and the whole pointer it should give. A row with an error still lists scope, name
    // and element, since the command answers a pointer even then; element -1 stands for no index.
    const char* line;
    int16_t error;
    uint8_t scope;
    const char* name;
    int32_t element;
};

// An index counts only as digits between braces at the end of the name: "vArr{12}" gives vArr and
// 12. With a stray character or a missing brace the error is raised and the pointer keeps the
// whole text as its name, with element -1. A leading "<>" is dropped from the name and turns scope
// 1 into 2.
TEST_F(VariableCommandsTest, PointerFromNameReadsTheElementIndexAndTheScope) {
    const PointerRow rows[] = {
        {"Pointer From Name(\"vArr{12}\")", 0, 1, "vArr", 12},
        {"Pointer From Name(\"vArr{1x}\")", kErrorBadIndexInName, 1, "vArr{1x}", -1},
        {"Pointer From Name(\"vArr{12\")", kErrorBadIndexInName, 1, "vArr{12", -1},
        {"Pointer From Name(\"vArr12}\")", kErrorBadIndexInName, 1, "vArr12}", -1},
        {"Pointer From Name(\"total\")", 0, 1, "total", -1},
        {"Pointer From Name(\"<>shared\")", 0, 2, "shared", -1},
        {"Pointer From Name(\"<>list{3}\")", 0, 2, "list", 3},
    };
    for (const PointerRow& row : rows) {
        SCOPED_TRACE(row.line);
        ValueCell r = Run(row.line);
        EXPECT_EQ(fError, row.error);
        // The type is asserted before the pointer is read, because fPointer is one member of a
        // union and means nothing for another type.
        ASSERT_EQ(r.fType, K::kPointer);
        ASSERT_NE(+r.uValue.fPointer.get(), nullptr);
        PointerBlock b;
        std::memcpy(&b, *r.uValue.fPointer.get(), sizeof b);
        EXPECT_EQ(b.fClass, kPointerClassVariable);
        EXPECT_EQ(b.fScope, row.scope);
        EXPECT_EQ(kztest::PascalText(b.uValue.fVariable.fName), row.name);
        EXPECT_EQ(+b.uValue.fVariable.fIndice, row.element);
        EXPECT_EQ(+b.uValue.fVariable.fTag, 0);
        DisposeValue(r);
    }
}

// The numbers are the type codes: 16 a long array, 9 a long, 3 a picture, 1 a real, 2 a text, 5
// undefined. $3 holds the long 7 and $4 the text "four" from SetUp. A missing variable and $9,
// past the four parameters, both answer 5 without an error.
TEST_F(VariableCommandsTest, TypeOfAnswersTheTypeOfVariablesElementsAndMethodParameters) {
    Put("larr", LongArray({4, 5}));
    ValueCell picture{};
    picture.fType = K::kPicture;
    Put("pict", picture);
    Put("r", RealCell(1));
    const std::pair<const char*, double> rows[] = {
        {"Type Of(larr)", 16},   {"Type Of(larr{1})", 9}, {"Type Of(pict)", 3}, {"Type Of(r)", 1},
        {"Type Of(missing)", 5}, {"Type Of($3)", 9},      {"Type Of($4)", 2},   {"Type Of($9)", 5},
    };
    for (const auto& [line, type] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RunNumber(line), type);
        EXPECT_EQ(fError, 0);
    }
}

// A field of the method's default table: the type code its definition stores.
TEST_F(VariableCommandsTest, TypeOfAFieldAnswersItsStoredType) {
    for (FieldType type : {FieldType::kReal, FieldType::kInteger, FieldType::kBoolean}) {
        SCOPED_TRACE(static_cast<int>(type));
        Handle descriptor = kzstoragetest::OneFieldTableDescriptor(type);
        fContext.defaultTableContext = descriptor;
        // A cleared handle of kLineOverhead bytes is a line with no tokens yet. The four tokens
        // appended below are the command, the opening parenthesis, field 1 and the closing
        // parenthesis.
        Handle line = NewHandleClear(kLineOverhead);
        MethodToken t;
        MakeNumberToken(t, kTokenCommand, kCommandTypeOf);
        ASSERT_TRUE(AppendTokenToLine(line, t));
        ClearToken(t, kTokenOpenParenthesis);
        ASSERT_TRUE(AppendTokenToLine(line, t));
        MakeFieldTokenValue(t, 1, 0, 0, nullptr);
        ASSERT_TRUE(AppendTokenToLine(line, t));
        ClearToken(t, kTokenCloseParenthesis);
        ASSERT_TRUE(AppendTokenToLine(line, t));
        LineCursor cursor = MakeLineCursor(line, fContext);
        ValueCell result{};
        result.fType = K::kUndefined;
        EvaluateExpression(&result, &cursor);
        // This line does not go through Run, so the global is read directly and fError says
        // nothing here.
        EXPECT_EQ(gLanguageRuntimeError, 0);
        ASSERT_EQ(result.fType, K::kReal);
        EXPECT_EQ(+result.uValue.fReal, static_cast<double>(type));
        DisposeHandle(line);
        // The context only borrows the descriptor, so it is detached before the handle is
        // disposed; otherwise the next round and TearDown would work with a dead handle in it.
        fContext.defaultTableContext = nullptr;
        DisposeHandle(descriptor);
    }
}

// The count is read from the context at each run: 4, then 3, then 0 for the constant that says
// there are no parameter cells. With no context at all the count is 0 too, and the type of $1 is
// kTypeOfNothing although the fixture's first cell holds a real.
TEST_F(VariableCommandsTest, ParameterCountAndTypeOfWithoutAMethodContext) {
    EXPECT_EQ(RunNumber("Parameter Count"), 4);
    fContext.parameterCount = 3;
    EXPECT_EQ(RunNumber("Parameter Count"), 3);
    fContext.parameterCount = kNoParameterCells;
    EXPECT_EQ(RunNumber("Parameter Count"), 0);
    fContext.parameterCount = 4;

    // Starts at -1, a value the command would not answer, so the 0 expected below must have been
    // written by it.
    ValueCell result = LongCell(-1);
    RunWithoutMethod(kCommandParameterCount, {}, &result);
    EXPECT_EQ(result.fType, K::kLongint);
    EXPECT_EQ(+result.uValue.fLongint, 0);

    // The record is built by hand because no evaluator runs here to turn "$1" into one; the
    // dispatcher gets a pointer to it, as it would for a parsed line.
    ParsedParameter p;
    p.kind = kParameterMethod;
    p.number = 1;
    uint8_t record[kParameterRecordSize];
    MakeParameterRecord(p, record);
    result = LongCell(-1);
    RunWithoutMethod(kCommandTypeOf, {record}, &result);
    EXPECT_EQ(+result.uValue.fLongint, kTypeOfNothing);
}

// A declared pointer starts nil, and so does the running object while the process record has none.
// A pointer to v is not nil whether it is taken with -> or made from the name.
TEST_F(VariableCommandsTest, IsNilPointerOnADeclaredPointerAndOnAPointerToAVariable) {
    Put("v", RealCell(3));
    Exec("Declare Pointer(p)");
    const std::pair<const char*, bool> rows[] = {
        {"Is Nil Pointer(p)", true},
        {"Is Nil Pointer(->v)", false},
        {"Is Nil Pointer(Pointer From Name(\"v\"))", false},
        {"Is Nil Pointer(Running Object Pointer)", true},
    };
    for (const auto& [line, nil] : rows) {
        SCOPED_TRACE(line);
        ValueCell r = Run(line);
        EXPECT_EQ(fError, 0);
        ASSERT_EQ(r.fType, K::kBoolean);
        EXPECT_EQ(+r.uValue.fBoolean != 0, nil);
    }
}

TEST_F(VariableCommandsTest, RunningObjectPointerCopiesTheObjectsPointer) {
    PointerBlock object = VariablePointer("vButton");
    fRecord->runningObject = &object;
    ValueCell r = Run("Running Object Pointer");
    // Reset before the first assertion: a failing ASSERT returns at once and would leave the
    // record pointing at a local that no longer exists. The answer can still be compared, as it is
    // a copy in its own handle.
    fRecord->runningObject = nullptr;
    ASSERT_EQ(r.fType, K::kPointer);
    PointerBlock b;
    std::memcpy(&b, *r.uValue.fPointer.get(), sizeof b);
    EXPECT_TRUE(EqualPointerRecords(b, object));
    DisposeValue(r);
}

// The argument decides what goes. A variable passed as such loses its value but stays in the
// table, undefined; its name passed as a text removes the entry itself.
TEST_F(VariableCommandsTest, ClearVariableFreesAVariableOrRemovesOneByName) {
    // What the first runs keep (the syntax table, the variables' records) is not counted.
    Put("warm", TextCell("w"));
    Exec("Clear Variable(warm)");
    Exec("Clear Variable(\"warm\")");
    const size_t before = kzplat::ArenaBytesInUse();

    Put("t", TextCell("a text long enough to count"));
    Exec("Clear Variable(t)");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(Get("t").fType, K::kUndefined);
    EXPECT_NE(FindVariable(Table(), PStr("t")), nullptr);
    // Removes the entry that the first form leaves, so the byte count can be compared with the one
    // taken before t existed. A text that was dropped without being freed would show up as a
    // difference.
    ASSERT_TRUE(DeleteVariable(Table(), PStr("t")));
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << "the text is freed";

    Put("gone", TextCell("x"));
    Exec("Clear Variable(\"gone\")");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(FindVariable(Table(), PStr("gone")), nullptr);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

TEST_F(VariableCommandsTest, SetProcessVariablesWritesIntoTheOtherProcess) {
    Put("src", RealCell(12));
    Put("name", TextCell("Smith"));
    Put("dest", LongCell(0), fOther);
    // Pairs of destination and source follow the process number. dest exists in process 2 as a
    // long, so the real 12 arrives as the long 12; who does not exist there and is created as a
    // text.
    Exec("Set Process Variables(-2; dest; src; who; name)");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(Get("dest", fOther).fType, K::kLongint) << "converted to the destination's kind";
    EXPECT_EQ(+Get("dest", fOther).uValue.fLongint, 12);
    EXPECT_EQ(TextOf(Get("who", fOther)), "Smith");
    EXPECT_EQ(TextOf(Get("name")), "Smith") << "the source keeps its own text";
    EXPECT_EQ(Get("dest").fType, K::kUndefined) << "nothing written in the calling process";

    // A pair whose destination is no variable ends the pairs there.
    Exec("Set Process Variables(2; $1; src; late; src)");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(Get("late", fOther).fType, K::kUndefined);

    // The lowest 32-bit number has no positive counterpart, 0 names no process, and 3 is past the
    // two entries. All three are ignored without an error, and nothing is written in either
    // process.
    for (const char* line :
         {"Set Process Variables(-2147483648; lost; src)", "Set Process Variables(0; lost; src)",
          "Set Process Variables(3; lost; src)"}) {
        SCOPED_TRACE(line);
        Exec(line);
        EXPECT_EQ(fError, 0);
        EXPECT_EQ(Get("lost", fOther).fType, K::kUndefined);
        EXPECT_EQ(Get("lost").fType, K::kUndefined);
    }
}

// --- Declarations

TEST_F(VariableCommandsTest, DeclaringConvertsTheValueAndMarksTheVariable) {
    struct Row {
        const char* line;
        const char* name;
        std::function<ValueCell()> before; // null: the variable does not exist
        // An ASSERT inside a check ends that check only; the loop goes on to test the mark and
        // delete the variable.
        std::function<void(const ValueCell&)> check;
        // False for the long that is declared long: the value already has the type, so the
        // declaration changes nothing and leaves no mark.
        bool declared;
    };
    const Row rows[] = {
        {"Declare Long(x)", "x", [] { return RealCell(2.5); },
         [](const ValueCell& c) {
             // This row tells the rounding rules apart: 2.5 gives 2, where rounding halves away
             // from zero would give 3. The next two, 3.5 to 4 and -3.5 to -4, come out the same
             // under both.
             ASSERT_EQ(c.fType, K::kLongint);
             EXPECT_EQ(+c.uValue.fLongint, 2) << "ties to even";
         },
         true},
        {"Declare Integer(x)", "x", [] { return RealCell(3.5); },
         [](const ValueCell& c) { EXPECT_EQ(+c.uValue.fLongint, 4); }, true},
        {"Declare Whole(x)", "x", [] { return RealCell(-3.5); },
         [](const ValueCell& c) { EXPECT_EQ(+c.uValue.fLongint, -4); }, true},
        {"Declare Long(x)", "x", [] { return LongCell(9); },
         [](const ValueCell& c) { EXPECT_EQ(+c.uValue.fLongint, 9); }, false},
        {"Declare Real(x)", "x", [] { return LongCell(9); },
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kReal);
             EXPECT_EQ(+c.uValue.fReal, 9);
         },
         true},
        {"Declare Text(x)", "x", [] { return RealCell(9); },
         [](const ValueCell& c) {
             // A number is not turned into its digits: the real 9 becomes an empty text, not "9".
             ASSERT_EQ(c.fType, K::kText);
             EXPECT_EQ(+c.uValue.fText.fSize, 0);
         },
         true},
        {"Declare Date(x)", "x", nullptr,
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kDate);
             EXPECT_EQ(+c.uValue.fDate.fYear, 0);
         },
         true},
        {"Declare Boolean(x)", "x", nullptr,
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kBoolean);
             EXPECT_EQ(+c.uValue.fBoolean, 0);
         },
         true},
        {"Declare Picture(x)", "x", nullptr,
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kPicture);
             EXPECT_EQ(+c.uValue.fPicture.fHandle.get(), nullptr);
         },
         true},
        {"Declare BLOB(x)", "x", nullptr, [](const ValueCell& c) { EXPECT_EQ(c.fType, K::kBlob); },
         true},
        {"Declare Time(x)", "x", [] { return RealCell(61.4); },
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kTime);
             EXPECT_EQ(+c.uValue.fLongint, 61);
         },
         true},
        // 8-byte numbers convert: a long keeps its value, a real gives its rounded value.
        {"Declare Long Long(x)", "x", [] { return LongCell(-123456); },
         [](const ValueCell& c) {
             ASSERT_EQ(c.fType, K::kInteger64);
             EXPECT_EQ(Int64Value(c.uValue.fInteger64), -123456);
         },
         true},
        {"Declare Long Long(x)", "x", [] { return RealCell(5e9); },
         [](const ValueCell& c) { EXPECT_EQ(Int64Value(c.uValue.fInteger64), 5000000000LL); },
         true},
        {"Declare Real(x)", "x",
         [] {
             ValueCell c{};
             c.fType = K::kInteger64;
             // The value is past 32 bits, so both halves count; a conversion that read only the
             // low one would miss 6e9.
             c.uValue.fInteger64 = Int64Halves(6000000000LL);
             return c;
         },
         [](const ValueCell& c) { EXPECT_EQ(+c.uValue.fReal, 6e9); }, true},
        {"Declare Long(x)", "x",
         [] {
             ValueCell c{};
             c.fType = K::kInteger64;
             c.uValue.fInteger64 = Int64Halves(77);
             return c;
         },
         [](const ValueCell& c) { EXPECT_EQ(+c.uValue.fLongint, 77); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        if (row.before) Put(row.name, row.before());
        Exec(row.line);
        EXPECT_EQ(fError, 0);
        // The copy shares its handles with the table, so it is checked before the variable is
        // deleted and is not disposed here.
        const ValueCell after = Get(row.name);
        row.check(after);
        EXPECT_EQ(Declared(row.name), row.declared);
        // The rows all use x, so each must leave the table without it; those with no value before
        // expect the declaration to create it.
        ASSERT_TRUE(DeleteVariable(Table(), PStr(row.name)));
    }
}

// A value the declared type cannot take leaves a declared variable as it is; an undeclared one
// takes the value with its own type.
TEST_F(VariableCommandsTest, ADeclaredVariableKeepsItsTypeWhenAssignedAnotherKind) {
    Exec("Declare Long(declared)");
    Put("plain", LongCell(4));
    const ValueCell text = TextCell("words");
    for (const char* name : {"declared", "plain"})
        AssignVariableInScope(nullptr, kVariableScopeProcess, PStr(name), &text, true, true);
    EXPECT_EQ(Get("declared").fType, K::kLongint);
    EXPECT_EQ(+Get("declared").uValue.fLongint, 0);
    EXPECT_EQ(Get("plain").fType, K::kText);
    EXPECT_EQ(TextOf(Get("plain")), "words");
    // The assignment copies the text for each variable, so the original is still the test's to
    // free. DisposeValue needs a cell it can change, hence the copy that shares the const one's
    // handle.
    ValueCell own = text;
    DisposeValue(own);
}

// Every allocation of a declaration failed in turn: the variable holds its old text, whole, or
// the new fixed string, and the arena holds what it held before, less the text when it went.
TEST_F(VariableCommandsTest, ADeclarationShortOfMemoryKeepsTheOldValueWhole) {
    // What the first runs keep: the syntax table, and the errors' texts a raised error loads.
    Exec("Declare Fixed String(5; warm)");
    Exec("Find Element(warm; 1)");
    ASSERT_EQ(fError, kErrorNotAnArray);
    // The variable's record grows for the string: a growth that can fail.
    const std::string kOld = "abcdefghijklmnopqrstuvwxyz0123";
    int64_t freed = -1; // by the run without a fault
    // Step 0 sets no fault and gives the reference result. Step n then fails the nth allocation,
    // counting all that Exec makes, the tokenizing included, so an early failure may stop the line
    // before the declaration runs.
    for (long step = 0;; ++step) {
        SCOPED_TRACE(step);
        Put("t", TextCell(kOld));
        const auto before = static_cast<int64_t>(kzplat::ArenaBytesInUse());
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        Exec("Declare Fixed String(25; t)");
        const long counted = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        // Switched off before the checks, which would otherwise be counted, or fail, along with
        // the line itself.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        // Signed, because the arena can also hold more afterwards than before; an unsigned
        // difference would wrap.
        const int64_t change = before - static_cast<int64_t>(kzplat::ArenaBytesInUse());
        const ValueCell c = Get("t");
        if (step == 0) {
            ASSERT_EQ(c.fType, K::kString);
            freed = change;
        }
        // Whichever value survives decides the byte count that must go with it: the new string has
        // to free as much as the run without a fault, and the old text has to free nothing. Any
        // other number is a leak or a lost block.
        if (c.fType == K::kString) {
            EXPECT_EQ(TextOf(c), kOld.substr(0, 25));
            EXPECT_EQ(change, freed);
        } else {
            EXPECT_EQ(TextOf(c), kOld);
            EXPECT_EQ(change, 0);
        }
        ASSERT_TRUE(DeleteVariable(Table(), PStr("t")));
        // Fewer allocations than the step number means the fault was not reached, so every one has
        // had its turn. With three allocations, steps 1 to 3 fail one each and step 4 ends the
        // loop.
        if (step > 0 && counted < step) break;
    }
}

TEST_F(VariableCommandsTest, DeclaringFixedStringsCutsToTheLength) {
    Put("t", TextCell("abcdefghij"));
    Exec("Declare Fixed String(5; t)");
    ValueCell c = Get("t");
    ASSERT_EQ(c.fType, K::kString);
    EXPECT_EQ(+c.uValue.fString.fSize, 5);
    EXPECT_EQ(TextOf(c), "abcde");
    Exec("Declare Fixed String(3; t)");
    // Read again after each declaration, since the cell held before shares storage that the
    // declaration may have replaced.
    c = Get("t");
    EXPECT_EQ(+c.uValue.fString.fSize, 3);
    EXPECT_EQ(TextOf(c), "abc");
    // The stamp shows whether the variable was touched at all, which its unchanged characters
    // could not.
    const int32_t stamp = GetVariableStamp(Table(), PStr("t"));
    Exec("Declare Fixed String(3; t)");
    EXPECT_EQ(GetVariableStamp(Table(), PStr("t")), stamp) << "the same length changes nothing";
    // Back to a text, the characters kept.
    Exec("Declare Text(t)");
    c = Get("t");
    ASSERT_EQ(c.fType, K::kText);
    EXPECT_EQ(TextOf(c), "abc");
    // A length past what a string holds is held to 255.
    Exec("Declare Fixed String(300; w)");
    EXPECT_EQ(+Get("w").uValue.fString.fSize, 255);
}

// $6 is past the four parameters: no error, and $1 stays a real. The form ${2} declares from $2 to
// the last: 2.5 becomes 2, 7 stays, and "four" becomes 0. Declaring a single parameter also sets
// fFiller in its cell to 1, which the range form does not.
TEST_F(VariableCommandsTest, DeclaringMethodParameters) {
    Exec("Declare Long($6)");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(Cell(1).fType, K::kReal);
    Exec("Declare Long(${2})");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(Cell(1).fType, K::kReal) << "before the range";
    ASSERT_EQ(Cell(2).fType, K::kLongint);
    EXPECT_EQ(+Cell(2).uValue.fLongint, 2);
    EXPECT_EQ(Cell(2).fFiller, 0) << "the range form leaves the flag";
    EXPECT_EQ(+Cell(3).uValue.fLongint, 7);
    ASSERT_EQ(Cell(4).fType, K::kLongint);
    EXPECT_EQ(+Cell(4).uValue.fLongint, 0);
    Exec("Declare Text($1)");
    ASSERT_EQ(Cell(1).fType, K::kText);
    EXPECT_EQ(Cell(1).fFiller, 1);
    EXPECT_EQ(RunNumber("Type Of($1)"), 2);
}

// One line declares both an existing and a missing variable: x goes from 7.5 to 8, and y is
// created as 0 and marked declared.
TEST_F(VariableCommandsTest, TheThreeLongDeclarationsAgree) {
    for (const char* command : {"Declare Long", "Declare Integer", "Declare Whole"}) {
        SCOPED_TRACE(command);
        Put("x", RealCell(7.5));
        Exec(std::string(command) + "(x; y)");
        EXPECT_EQ(Get("x").fType, K::kLongint);
        EXPECT_EQ(+Get("x").uValue.fLongint, 8);
        EXPECT_EQ(Get("y").fType, K::kLongint);
        EXPECT_EQ(+Get("y").uValue.fLongint, 0);
        EXPECT_TRUE(Declared("y"));
        ASSERT_TRUE(DeleteVariable(Table(), PStr("x")));
        ASSERT_TRUE(DeleteVariable(Table(), PStr("y")));
    }
}

// --- Search and multi-array sort

TEST_F(VariableCommandsTest, FindElementAndCountEqualElements) {
    Put("la", LongArray({3, 5, 3}));
    // In doubles 0.1 + 0.2 is not exactly 0.3, so finding it at element 2 shows that reals are
    // compared with a tolerance.
    Put("ra", RealArray({1, 0.1 + 0.2}));
    ValueCell pictures{};
    ASSERT_TRUE(InitEmptyPictureArray(pictures));
    Put("pa", pictures);
    Put("notArray", RealCell(1));
    struct Row {
        const char* line;
        double answer;
        int16_t error;
    };
    const Row rows[] = {
        {"Count Equal Elements(la; 3)", 2, 0},
        {"Find Element(la; 3)", 1, 0},
        {"Find Element(la; 3; 2)", 3, 0},
        {"Find Element(la; 0)", -1, 0},
        {"Find Element(la; 0; 0)", 0, 0},
        {"Find Element(la; 3; 4)", -1, 0},
        {"Find Element(la; 3; -1)", -1, 0},
        {"Count Equal Elements(la; 3; -1)", 0, 0},
        {"Find Element(ra; 0.3)", 2, 0},
        {"Find Element(pa; 1)", -1, 0},
        {"Find Element(la; \"3\")", -1, kErrorWrongElementType},
        {"Count Equal Elements(la; \"3\")", 0, kErrorWrongElementType},
        {"Find Element(notArray; 1)", -1, kErrorNotAnArray},
        {"Count Equal Elements(notArray; 1)", 0, kErrorNotAnArray},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(RunNumber(row.line), row.answer);
        EXPECT_EQ(fError, row.error);
    }
}

struct SortRow {
    const char* line;
    int16_t error;
    std::vector<std::string> a; // the arrays after
    std::vector<int32_t> b;
};

// A marker sorts by the array before it, and an array without one is carried along: (ta; lb; >)
// orders by lb, giving (bee, 1), (cat, 2), (ant, 3). With (lb; <; ta; >) lb has no equal values,
// so ta's marker decides nothing. On an error both arrays stay as they were.
TEST_F(VariableCommandsTest, SortArraysTogetherByMarkersAndByPointers) {
    // The rows (ta, lb): (cat, 2), (ant, 3), (bee, 1).
    const std::vector<std::string> kept = {"cat", "ant", "bee"};
    const std::vector<int32_t> keptB = {2, 3, 1};
    const SortRow rows[] = {
        {"Sort Arrays Together(ta; >)", 0, {"ant", "bee", "cat"}, keptB},
        {"Sort Arrays Together(ta; <)", 0, {"cat", "bee", "ant"}, keptB},
        {"Sort Arrays Together(ta; lb; >)", 0, {"bee", "cat", "ant"}, {1, 2, 3}},
        {"Sort Arrays Together(ta; lb; <)", 0, {"ant", "cat", "bee"}, {3, 2, 1}},
        {"Sort Arrays Together(lb; <; ta; >)", 0, {"ant", "cat", "bee"}, {3, 2, 1}},
        {"Sort Arrays Together(ta; lb)", kErrorBadSortOrder, kept, keptB},
        {"Sort Arrays Together(ta; four; >)", kErrorArraySizesDiffer, kept, keptB},
        {"Sort Arrays Together(ta; x; >)", kErrorNotAnArrayToSort, kept, keptB},
        // The pointer form: order 0 carries the array along, 1 and -1 sort by it.
        {"Sort Arrays Together(ptrs; orders)", 0, {"bee", "cat", "ant"}, {1, 2, 3}},
        {"Sort Arrays Together(ptrs; descending)", 0, {"ant", "cat", "bee"}, {3, 2, 1}},
        {"Sort Arrays Together(ptrs; zeros)", kErrorBadSortOrder, kept, keptB},
        {"Sort Arrays Together(ptrs; twos)", kErrorBadSortOrder, kept, keptB},
        {"Sort Arrays Together(ptrs; ta)", kErrorOrderArrayNotNumeric, kept, keptB},
        {"Sort Arrays Together(ptrs; four)", kErrorArraySizesDiffer, kept, keptB},
        {"Sort Arrays Together(nilFirst; orders)", kErrorNotAnArrayToSort, kept, keptB},
        {"Sort Arrays Together(toUndefined; orders)", kErrorPointerToUndefined, kept, keptB},
        {"Sort Arrays Together(toMixed; orders)", kErrorArraySizesDiffer, kept, keptB},
    };
    for (const SortRow& row : rows) {
        SCOPED_TRACE(row.line);
        // Built anew for each row, because a sort changes the arrays in place and the next row
        // expects the starting order.
        Put("ta", TextArray({"cat", "ant", "bee"}));
        Put("lb", LongArray({2, 3, 1}));
        Put("four", LongArray({1, 2, 3, 4}));
        Put("ptrs", PointerArray({VariablePointer("ta"), VariablePointer("lb")}));
        Put("nilFirst", PointerArray({PointerBlock{}, VariablePointer("lb")}));
        // No variable called nothing is ever put, so the first pointer is well formed but leads to
        // an undefined value. That raises a different error from the empty block in nilFirst.
        Put("toUndefined", PointerArray({VariablePointer("nothing"), VariablePointer("lb")}));
        Put("toMixed", PointerArray({VariablePointer("four"), VariablePointer("lb")}));
        Put("orders", LongArray({0, 1}));
        Put("descending", LongArray({0, -1}));
        Put("zeros", LongArray({0, 0}));
        Put("twos", LongArray({0, 2}));
        Put("x", RealCell(1));
        Exec(row.line);
        EXPECT_EQ(fError, row.error);
        EXPECT_EQ(TextsOf(Get("ta")), row.a);
        EXPECT_EQ(LongsOf(Get("lb")), row.b);
        // Holds for every row, including those that name this array: its size does not match the
        // others, so those sorts are refused.
        EXPECT_EQ(LongsOf(Get("four")), (std::vector<int32_t>{1, 2, 3, 4}));
        for (const char* name : {"ta", "lb", "four", "ptrs", "nilFirst", "toUndefined", "toMixed",
                                 "orders", "descending", "zeros", "twos"}) {
            ASSERT_TRUE(DeleteVariable(Table(), PStr(name)));
        }
    }
}

// Every allocation of a sort failed in turn: nothing leaks, and the arrays are either as they
// were or sorted together, never one moved without the other.
TEST_F(VariableCommandsTest, ASortThatRunsShortOfMemoryLeavesTheArraysWhole) {
    const std::vector<std::string> keptA = {"cat", "ant", "bee"};
    const std::vector<int32_t> keptB = {2, 3, 1};
    // A raised error loads the errors' texts once; the application keeps them.
    Put("x", RealCell(1));
    Exec("Sort Arrays Together(x; >)");
    ASSERT_EQ(fError, kErrorNotAnArrayToSort);
    kztest::FailEachStepSpec spec;
    spec.prepare = [&] {
        Put("ta", TextArray(keptA));
        Put("lb", LongArray(keptB));
    };
    // Tells the sweep whether this run succeeded, judged by the error the line raised.
    spec.operation = [&] {
        Exec("Sort Arrays Together(ta; lb; >)");
        return fError == 0;
    };
    spec.verify = [&](const kztest::StepRun&) {
        const std::vector<std::string> a = TextsOf(Get("ta"));
        const std::vector<int32_t> b = LongsOf(Get("lb"));
        const bool kept = a == keptA && b == keptB;
        const bool sorted = a == std::vector<std::string>{"bee", "cat", "ant"} &&
                            b == std::vector<int32_t>{1, 2, 3};
        // The two arrays are judged as a pair: ta sorted while lb is still 2, 3, 1 matches neither
        // state and fails, although each array is intact by itself.
        EXPECT_TRUE(kept || sorted);
        for (const char* name : {"ta", "lb"}) {
            // Deletes both arrays, so prepare puts them fresh for the next step and nothing of
            // this one stays in the arena.
            ASSERT_TRUE(DeleteVariable(Table(), PStr(name)));
        }
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

} // namespace
