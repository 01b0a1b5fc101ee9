// The array commands run from method lines tokenized from text, their parameters parsed through
// the application's syntax table and run by the dispatcher: declarations, element insertion,
// deletion, counting and appending, copies and sorts, each as rows of lines and the variables
// they leave; the sizes that wrap in 32 bits refused with the alert; and every allocation of a
// resize, an insertion and a sort failed in turn, leaving the variables and the memory in use as
// they were.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/ArrayCopySort.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "language/ArrayCells.h"
#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageCommands.h"
#include "language/LineTokens.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// The alerts shown, by message.
class AlertRecorder final : public ILanguageAlerts {
public:
    // Both kinds of alert go into one list in the order shown, and the OSErr is dropped, so a row
    // can state its expected alerts as plain message numbers.
    void ErrorAlertLanguage(int16_t message, OSErr) override { shown.push_back(message); }
    void ErrorAlertOS(int16_t message, OSErr) override { shown.push_back(message); }
    std::vector<int16_t> shown;
};

// The dispatcher, with the allocation steps of the command alone counted (and one of them
// failed when asked) and the memory in use around it.
class CountedDispatch final : public ILanguageCommands {
public:
    // Wraps a single command. Its parameters have been parsed by the time this runs, so their
    // allocations are neither counted nor failed. The readings taken here describe the latest
    // command and are overwritten by the next one.
    void ExecuteBuiltinCommand(void* const* parameters, int16_t count) override {
        kzplat::FailStep(kzplat::StepKind::Allocation, failAt);
        before = kzplat::ArenaBytesInUse();
        // A budget equal to the bytes in use leaves nothing to hand out. It can be set only once
        // that figure has been read; 0 lifts the limit again below.
        if (noMemory) kzplat::SetMemoryBudget(before);
        // Every growth moves its block: a failed step is a failed growth, never worked around.
        kzplat::SetHeapScramble(true);
        ::ExecuteBuiltinCommand(parameters, count);
        // The scramble and the budget are lifted before anything else allocates, since the fixture
        // and the tests go on using the same heap.
        kzplat::SetHeapScramble(false);
        kzplat::SetMemoryBudget(0);
        after = kzplat::ArenaBytesInUse();
        // Read before FailStep is called again to disarm the failure.
        steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    }
    // Number of the allocation to fail, counting from 1; 0 fails none. It stays set until the test
    // clears it, so every command run in between is affected.
    long failAt = 0;
    // No byte more may be handed out while the command runs.
    bool noMemory = false;
    // Allocations the latest command made. A run with failAt at 0 gives the number of steps there
    // are to fail.
    long steps = 0;
    // Bytes in use just before and just after the command. They are equal when a refused command
    // gave back everything it took.
    size_t before = 0;
    size_t after = 0;
};

class ArrayCommandsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        BuildCommandAndThemeLists();
        ForgetCommandNameOffsets();
        ForgetSyntaxTable();
        // The process record carries the variable table that the method lines read and write. It
        // is made current before the language's process globals are registered.
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        // Comes after InstallBuiltinCommands so that the counting dispatcher is the one in force;
        // it passes each command on to the built-in one.
        SetLanguageCommands(&fDispatch);
        SetLanguageAlerts(&fAlerts);
        fCells = NewHandleClear(4 * Size(sizeof(ValueCell)));
        fContext.parameters = fCells;
        gLanguageRuntimeError = 0;
        gLastError = noErr;
    }
    // Compiled mode is reset here too, because a test that stops early may leave the callback set
    // for the tests after it. The variables are released while the record that points to them
    // still exists.
    void TearDown() override {
        ResetCompiledMode();
        SetLanguageAlerts(nullptr);
        RemoveBuiltinCommands();
        UnregisterLanguageProcessGlobals();
        DisposeHandle(fCells);
        SetCurrentMethodContext(nullptr);
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        ForgetSyntaxTable();
        ResetCommandLists();
        ForgetCommandNameOffsets();
        kztest::LanguageTest::TearDown();
    }

public:
    // Runs the line (a command and its parameters); answers the runtime error it left. The
    // result cell is preset to `resultKind`.
    int16_t Run(const std::string& text, K resultKind = K::kUndefined) {
        gLanguageRuntimeError = 0;
        gLastError = noErr;
        Handle line = kztest::TokenizedLine(nullptr, text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        MethodToken command;
        // Reading the command token moves the cursor on to the parameter list, which is where
        // CallBuiltinCommand takes over.
        ReadToken(&command, &cursor);
        EXPECT_EQ(kTokenCommand, TokenKindOf(command)) << text;
        gCurrentCommandNumber = TokenNumber(command);
        // The result of the previous line may own memory, so it is disposed of before the cell is
        // zeroed. Zeroing first would lose the reference.
        DisposeValue(fResult);
        std::memset(&fResult, 0, sizeof fResult);
        fResult.fType = resultKind;
        CallBuiltinCommand(&fResult, &fContext, &cursor);
        DisposeHandle(line);
        // The error is handed to the caller and cleared, so a line that fails on purpose does not
        // affect the next one.
        const int16_t error = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return error;
    }
    // Meant for lines that must succeed. A failure is reported with its text and the remaining
    // lines still run.
    void RunAll(const std::vector<std::string>& lines) {
        for (const std::string& l : lines)
            EXPECT_EQ(0, Run(l)) << l;
    }

    // The variable's cell, shared with the variable.
    ValueCell Get(const char* name) {
        // The cell refers to the variable's own elements: writing elements through it changes the
        // variable, and it must not be disposed of. Get it again after a command that may have
        // resized or replaced the array.
        ValueCell cell{};
        GetVariableValueByName(1, PStr(name), &cell);
        return cell;
    }
    void Put(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, PStr(name), &cell));
    }

    taskuser* fRecord = nullptr;
    Handle fCells = nullptr;
    MethodContext fContext;
    ValueCell fResult{};
    AlertRecorder fAlerts;
    CountedDispatch fDispatch;
};

// A value as text: kind, then for arrays the count and every element (rows nested).
std::string Shown(const ValueCell& cell);

std::string ShownElement(const ValueCell& cell, int32_t i) {
    uint8_t text[256] = {0};
    switch (cell.fType) {
    case K::kArrayOfArray: {
        // Rows are stored as short cells inside the outer array. The row is copied out and widened
        // to a full cell, so that Shown can treat it like a variable.
        ShortValueCell row;
        std::memcpy(&row, arraycells::ElementAt(cell, i), sizeof row);
        ValueCell wide{};
        CopyValueCell(row, wide);
        return Shown(wide);
    }
    case K::kArrayReal:
        // to_string gives six decimals, so 1.5 shows as 1.500000 in the expected texts.
        return std::to_string(GetRealArrayElement(cell, i));
    case K::kArrayBoolean:
        return GetBooleanArrayElement(cell, i) ? "T" : "F";
    case K::kArrayText:
        // The text comes back as a Pascal string of at most 255 characters, which with its length
        // byte fills the buffer exactly.
        GetTextArrayElement(cell, i, text, 255);
        return "'" + std::string(reinterpret_cast<char*>(text + 1), text[0]) + "'";
    case K::kArrayString:
        GetStringArrayElement(cell, i, text, 255);
        return "'" + std::string(reinterpret_cast<char*>(text + 1), text[0]) + "'";
    case K::kArrayDate: {
        // A date element is shown as its two leading 16-bit numbers with a slash between them.
        const uint8_t* e = arraycells::ElementAt(cell, i);
        return std::to_string(LoadS16Native(e)) + "/" + std::to_string(LoadS16Native(e + 2));
    }
    default:
        return std::to_string(GetNumberArrayElement(cell, i));
    }
}

std::string Shown(const ValueCell& cell) {
    // The kind's number comes first, so a change of type shows even when count and elements look
    // alike.
    std::string s = std::to_string(static_cast<int>(cell.fType));
    if (!IsArrayKind(cell.fType)) {
        if (cell.fType == K::kLongint) s += "=" + std::to_string(cell.uValue.fLongint);
        return s;
    }
    // Stops before any element is read, since the reads below rely on the array's block matching
    // its count.
    if (!IsSoundArray(cell)) return s + " unsound";
    s += ":" + std::to_string(arraycells::Count(cell)) + "[";
    // Runs up to and including the count, because every array also has an element zero outside its
    // count: a count of 5 shows six values.
    for (int32_t i = 0; i <= arraycells::Count(cell); ++i)
        s += (i ? "," : "") + ShownElement(cell, i);
    return s + "]";
}

// Element i of a long array variable set.
void SetLong(ValueCell cell, int32_t i, int32_t value) {
    // The cell is passed by value, yet the variable changes, since the copy refers to the same
    // elements.
    ASSERT_TRUE(SetNumberArrayElement(cell, i, value));
}

// --- declarations ---

struct LinesRow {
    const char* name;
    // Set-up lines, each of which must run without an error.
    std::vector<std::string> lines;
    // Lines run after `lines` (with the variable filled in between by `fill`).
    std::function<void(ArrayCommandsTest&)> fill;
    // The lines under test, run after the fill. Errors and alerts are recorded for these alone.
    std::vector<std::string> then;
    const char* variable;
    const char* expected;
    std::vector<int16_t> errors = {}; // of the `then` lines, one each (empty: all 0)
    // The alerts the `then` lines must show, in order. An empty list demands that there are none.
    std::vector<int16_t> alerts = {};
};

class ArrayLines : public ArrayCommandsTest, public ::testing::WithParamInterface<LinesRow> {
public:
    // Starts at element 1 and leaves element zero alone: with a count of 3 and first = 11 the
    // array reads 0, 11, 12, 13.
    void FillLongs(const char* name, int32_t first) {
        ValueCell cell = Get(name);
        for (int32_t i = 1; i <= arraycells::Count(cell); ++i)
            SetLong(cell, i, first + i - 1);
    }
    // Each text ends in its own index, so after a deletion the texts tell which elements moved:
    // "x4" found at position 2 came from position 4.
    void FillTexts(const char* name, int32_t from, const char* prefix) {
        ValueCell cell = Get(name);
        for (int32_t i = from; i <= arraycells::Count(cell); ++i) {
            const std::string t = prefix + std::to_string(i);
            ASSERT_TRUE(SetTextArrayElement(cell, i, PStr(t.c_str())));
        }
    }
};

void FillLongsFrom11(ArrayCommandsTest& t) {
    // The table's functions take the base fixture. The cast holds because the rows are run by
    // ArrayLines tests only.
    static_cast<ArrayLines&>(t).FillLongs("a", 11);
}

void SetBooleans(ArrayCommandsTest& t, const char* name) {
    ValueCell cell = t.Get(name);
    Handle h = arraycells::Elements(cell);
    // Sets every bit of the block, those of element zero and those past the last element included.
    // Growing the array later must therefore clear the bits it takes into use, or old ones would
    // show as true.
    std::memset(*h, 0xFF, static_cast<size_t>(GetHandleSize(h)));
}

void SetRealsAndStrings(ArrayCommandsTest& t) {
    ValueCell r = t.Get("r");
    for (int32_t i = 1; i <= arraycells::Count(r); ++i) {
        // Gives 1.5, 2.5 and so on. No value is zero, so kept elements can be told from cleared
        // ones.
        const double v = i + 0.5;
        std::memcpy(arraycells::ElementAt(r, i), &v, 8);
    }
    ValueCell s = t.Get("s");
    ASSERT_TRUE(SetTextArrayElement(s, 1, PStr("abcdefghi")));
}

// Expected texts read kind:count[elements from zero]; the kinds are 13 rows, 14 real, 16 long, 18
// text, 21 fixed string and 22 boolean. The refused sizes are those whose byte count passes 32
// bits: 1073741824 longs of 4 bytes and 536870912 reals of 8 bytes both come to 4294967296, which
// wraps to 0, so with element zero added the block would seem to need just 4 or 8 bytes. Inserting
// 2147483647 elements into an array of 3 already overflows the count itself.
const LinesRow kLinesRows[] = {
    {"FiveLongsAreSixZeros", {"Long Array(a;5)"}, nullptr, {}, "a", "16:5[0,0,0,0,0,0]"},
    {"ShrinkKeepsThenGrowClears",
     {"Long Array(a;5)"},
     FillLongsFrom11,
     {"Long Array(a;3)", "Long Array(a;10)"},
     "a",
     "16:10[0,11,12,13,0,0,0,0,0,0,0]"},
    {"RealRedeclaredLongLosesItsValues",
     {"Real Array(r;2)", "Fixed String Array(10;s;1)"},
     SetRealsAndStrings,
     {"Long Array(r;2)"},
     "r",
     "16:2[0,0,0]"},
    {"RealRedeclaredRealKeepsItsValues",
     {"Real Array(r;2)", "Fixed String Array(10;s;1)"},
     SetRealsAndStrings,
     {"Real Array(r;2)"},
     "r",
     "14:2[0.000000,1.500000,2.500000]"},
    {"FixedStringsTenAndElevenKeepTheirs",
     {"Real Array(r;1)", "Fixed String Array(10;s;1)"},
     SetRealsAndStrings,
     {"Fixed String Array(11;s;1)"},
     "s",
     "21:1['','abcdefghi']"},
    {"FixedStringOfAnotherSizeStartsAgain",
     {"Real Array(r;1)", "Fixed String Array(10;s;1)"},
     SetRealsAndStrings,
     {"Fixed String Array(20;s;1)"},
     "s",
     "21:1['','']"},
    {"BooleansShrunkAndGrownAreFalsePastTheShrink",
     {"Boolean Array(b;20)"},
     [](ArrayCommandsTest& t) { SetBooleans(t, "b"); },
     {"Boolean Array(b;5)", "Boolean Array(b;20)"},
     "b",
     "22:20[T,T,T,T,T,T,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F]"},
    {"SecondSizeMakesRowsOfTheSecondSize",
     {"Long Array(g;2;1)"},
     nullptr,
     {},
     "g",
     "13:2[16:1[0,0],16:1[0,0],16:1[0,0]]"},
    {"RowsRedeclaredTakeTheNewSizeAndType",
     {"Long Array(g;2;1)"},
     nullptr,
     {"Real Array(g;1;2)"},
     "g",
     "13:1[14:2[0.000000,0.000000,0.000000],14:2[0.000000,0.000000,0.000000]]"},
    {"NegativeSizeChangesNothing",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Long Array(a;-1)"},
     "a",
     "16:3[0,11,12,13]"},
    {"NegativeSecondSizeChangesNothing",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Long Array(a;2;-1)"},
     "a",
     "16:3[0,11,12,13]"},
    {"CountWhoseBlockWrapsIn32BitsIsRefused",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Long Array(a;1073741824)", "Real Array(a;536870912)"},
     "a",
     "16:3[0,11,12,13]",
     {0, 0},
     {kAlertNoMemoryForArray, kAlertNoMemoryForArray}},
    {"RowsWhoseBlockPassesTheLimitAreRefused",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Long Array(a;2;1073741824)"},
     "a",
     "16:3[0,11,12,13]",
     {0},
     {kAlertNoMemoryForArray}},
    // --- elements ---
    {"InsertPastTheEndAppends",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Insert Elements(a;10;2)"},
     "a",
     "16:5[0,11,12,13,0,0]"},
    {"InsertAtZeroMovesElementZeroUp",
     {"Long Array(a;2)"},
     [](ArrayCommandsTest& t) { SetLong(t.Get("a"), 0, 9); },
     {"Insert Elements(a;0)"},
     "a",
     "16:3[0,9,0,0]"},
    {"DeleteAtZeroIsError53",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Delete Elements(a;0)"},
     "a",
     "16:3[0,11,12,13]",
     {kErrorIndexOutOfRange}},
    {"BooleanLosesElementZero",
     {"Boolean Array(b;3)"},
     [](ArrayCommandsTest& t) {
         // 0x0A has bits 1 and 3 set. Deleting element zero moves every bit down by one, so
         // elements 1, 2 and 3, which are true, false, true, become 0, 1 and 2 and the count drops
         // to 2.
         ValueCell b = t.Get("b");
         **arraycells::Elements(b) = 0x0A; // elements 1 and 3
     },
     {"Delete Elements(b;0)"},
     "b",
     "22:2[T,F,T]"},
    {"DeleteTenFromTwoOfFive",
     {"Long Array(a;5)"},
     FillLongsFrom11,
     {"Delete Elements(a;2;10)"},
     "a",
     "16:1[0,11]"},
    {"DeletePastTheCountIsError53",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Delete Elements(a;4)"},
     "a",
     "16:3[0,11,12,13]",
     {kErrorIndexOutOfRange}},
    {"ZeroOrNegativeCountChangesNothing",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Insert Elements(a;1;0)", "Delete Elements(a;1;-4)"},
     "a",
     "16:3[0,11,12,13]"},
    {"DeletingTextsKeepsTheOnesThatMove",
     {"Text Array(t;4)"},
     [](ArrayCommandsTest& t) { static_cast<ArrayLines&>(t).FillTexts("t", 1, "x"); },
     {"Delete Elements(t;2;2)"},
     "t",
     "18:2['','x1','x4']"},
    {"InsertedRowsAreShapedLikeRowZero",
     {"Long Array(g;1;2)"},
     [](ArrayCommandsTest& t) {
         // Writes 5 into element 2 of row 1 through a widened copy of the row's cell, which shares
         // the row's elements. The insertion at 1 then moves this row to position 2, and the new
         // row 1 has two cleared elements, as row zero has.
         ValueCell g = t.Get("g");
         ShortValueCell row;
         std::memcpy(&row, arraycells::ElementAt(g, 1), sizeof row);
         ValueCell wide{};
         CopyValueCell(row, wide);
         SetLong(wide, 2, 5);
     },
     {"Insert Elements(g;1)"},
     "g",
     "13:2[16:2[0,0,0],16:2[0,0,0],16:2[0,0,5]]"},
    {"InsertWhoseCountPassesTheLargestIsRefused",
     {"Long Array(a;3)"},
     FillLongsFrom11,
     {"Insert Elements(a;1;2147483647)", "Insert Elements(a;1;1073741823)"},
     "a",
     "16:3[0,11,12,13]",
     {0, 0},
     {kAlertNoMemoryForArray, kAlertNoMemoryForArray}},
    {"AppendTimeToLongsStoresItsSeconds",
     {"Long Array(a;1)"},
     [](ArrayCommandsTest& t) {
         // No line declares a time here, so the variable is made directly. Its 65 seconds are
         // appended as the long 65.
         ValueCell time{};
         time.fType = K::kTime;
         time.uValue.fTime = 65;
         t.Put("tm", time);
     },
     {"Append Element(a;tm)"},
     "a",
     "16:2[0,0,65]"},
    {"AppendTextToLongsIs54",
     {"Long Array(a;1)"},
     nullptr,
     {"Append Element(a;\"x\")"},
     "a",
     "16:1[0,0]",
     {kErrorWrongElementType}},
    {"AppendToUndefinedMakesTheValuesArray",
     {},
     nullptr,
     {"Append Element(u;\"x\")"},
     "u",
     "18:1['','x']"},
    // --- copy and sort ---
    {"SortCarriesTheSecondArray",
     {"Long Array(a;3)", "Long Array(c;3)"},
     [](ArrayCommandsTest& t) {
         // The second array holds 1, 2, 3 beside 29, 28, 27. Sorting the first ascending turns it
         // into 27, 28, 29, and the second must follow to 3, 2, 1.
         static_cast<ArrayLines&>(t).FillLongs("c", 1);
         for (int32_t i : {1, 2, 3})
             SetLong(t.Get("a"), i, 30 - i);
     },
     {"Sort Array(a;c;>)"},
     "c",
     "16:3[0,3,2,1]"},
    {"SortDescendingWithTheLastOrder",
     {"Long Array(a;3)", "Long Array(c;3)"},
     [](ArrayCommandsTest& t) {
         // Both arrays start as 1, 2, 3. The first order given would leave them so; 3, 2, 1 shows
         // that the last one decided.
         static_cast<ArrayLines&>(t).FillLongs("c", 1);
         static_cast<ArrayLines&>(t).FillLongs("a", 1);
     },
     {"Sort Array(a;>;c;<)"},
     "c",
     "16:3[0,3,2,1]"},
    {"SortWithANonArraySortsNothing",
     {"Long Array(a;3)"},
     [](ArrayCommandsTest& t) {
         // The array starts in descending order, so a sort that ran in spite of the wrong
         // parameter would show as 27, 28, 29.
         for (int32_t i : {1, 2, 3})
             SetLong(t.Get("a"), i, 30 - i);
         ValueCell n{};
         n.fType = K::kLongint;
         t.Put("n", n);
     },
     {"Sort Array(a;n;>)"},
     "a",
     "16:3[0,29,28,27]",
     {kErrorNotAnArray}},
};

TEST_P(ArrayLines, LeaveTheVariable) {
    const LinesRow& row = GetParam();
    RunAll(row.lines);
    if (row.fill) row.fill(*this);
    // Drops the alerts of the set-up, so that the comparison at the end covers the `then` lines
    // alone.
    fAlerts.shown.clear();
    for (size_t i = 0; i < row.then.size(); ++i)
        EXPECT_EQ(i < row.errors.size() ? row.errors[i] : 0, Run(row.then[i])) << row.then[i];
    EXPECT_EQ(row.expected, Shown(Get(row.variable)));
    EXPECT_EQ(row.alerts, fAlerts.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArrayLines, ::testing::ValuesIn(kLinesRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrayCommandsTest, ShrinkingATextArrayFreesTheDroppedTexts) {
    RunAll({"Text Array(t;2)"});
    ValueCell t = Get("t");
    ASSERT_TRUE(SetTextArrayElement(t, 1, PStr("kept one")));
    ASSERT_TRUE(SetTextArrayElement(t, 2, PStr("kept two")));
    // Measured with two texts stored in an array of two. After growing to five, filling three more
    // and shrinking back, the figure is the same only if the dropped texts and the larger block
    // were given back.
    const size_t before = kzplat::ArenaBytesInUse();
    RunAll({"Text Array(t;5)"});
    // The array was resized, so the cell fetched earlier may no longer describe it.
    t = Get("t");
    for (int32_t i : {3, 4, 5})
        ASSERT_TRUE(SetTextArrayElement(t, i, PStr("dropped text")));
    RunAll({"Text Array(t;2)"});
    EXPECT_EQ(before, kzplat::ArenaBytesInUse());
    EXPECT_EQ("18:2['','kept one','kept two']", Shown(Get("t")));
}

TEST_F(ArrayCommandsTest, ElementCountIsALongIntoALongElseAReal) {
    RunAll({"Long Array(a;4)"});
    // The result cell's preset kind decides the form of the answer. Element zero is not counted,
    // so the array of 4 answers 4.
    EXPECT_EQ(0, Run("Element Count(a)", K::kLongint));
    EXPECT_EQ(K::kLongint, fResult.fType);
    const int32_t count = fResult.uValue.fLongint; // the payload is packed
    EXPECT_EQ(4, count);
    EXPECT_EQ(0, Run("Element Count(a)", K::kReal));
    EXPECT_EQ(K::kReal, fResult.fType);
    const double real = fResult.uValue.fReal;
    EXPECT_EQ(4.0, real);
    ValueCell n{};
    n.fType = K::kLongint;
    Put("n", n);
    EXPECT_EQ(kErrorNotAnArray, Run("Element Count(n)", K::kLongint));
}

TEST_F(ArrayCommandsTest, ACopyIsIndependentOfItsSource) {
    // The target starts as a long array of one element, so the copy has to replace both its type
    // and its count.
    RunAll({"Text Array(t;2)", "Long Array(d;1)"});
    ValueCell t = Get("t");
    ASSERT_TRUE(SetTextArrayElement(t, 1, PStr("one")));
    EXPECT_EQ(0, Run("Copy Array(t;d)"));
    t = Get("t");
    // Changing the source after the copy would show in the target if the two shared their text.
    ASSERT_TRUE(SetTextArrayElement(t, 1, PStr("changed")));
    EXPECT_EQ("18:2['','one','']", Shown(Get("d")));
    EXPECT_EQ("18:2['','changed','']", Shown(Get("t")));
}

TEST_F(ArrayCommandsTest, CopyingOverAPictureArrayFreesItsPictures) {
    RunAll({"Long Array(a;2)", "Picture Array(p;2)"});
    ValueCell p = Get("p");
    // Plain zeroed blocks serve as pictures. Once their references are stored in the elements they
    // belong to the array, so the test does not dispose of them.
    Handle pictures[2] = {NewHandleClear(40), NewHandleClear(60)};
    for (int32_t i : {1, 2})
        Store32Native(arraycells::ElementAt(p, i), ToRef32(pictures[i - 1]));
    EXPECT_EQ(0, Run("Copy Array(a;p)"));
    EXPECT_FALSE(kzplat::IsLiveHandle(pictures[0]));
    EXPECT_FALSE(kzplat::IsLiveHandle(pictures[1]));
    EXPECT_EQ("16:2[0,0,0]", Shown(Get("p")));
}

void CompiledCodeStandIn(void*) {}

TEST_F(ArrayCommandsTest, WhileCompiledAnArrayOfAnotherTypeIsError61) {
    RunAll({"Real Array(r;2)", "Long Array(a;2)", "Fixed String Array(10;s;1)"});
    gCompiledCodeCallback = CompiledCodeStandIn;
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("Long Array(r;3)"));
    // The declared length differs, which counts as another type here. Outside compiled mode the
    // same change simply starts the array again, as the rows above show.
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("Fixed String Array(20;s;1)"));
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("Copy Array(a;r)"));
    // Resizing with the type unchanged is still allowed.
    EXPECT_EQ(0, Run("Real Array(r;3)"));
    ResetCompiledMode();
    // The real array took the one allowed resize to 3, and the fixed strings are as declared: the
    // refused lines changed nothing.
    EXPECT_EQ("14:3[0.000000,0.000000,0.000000,0.000000]", Shown(Get("r")));
    EXPECT_EQ("21:1['','']", Shown(Get("s")));
}

TEST_F(ArrayCommandsTest, ParseErrorsKeepTheCommandFromRunning) {
    RunAll({"Long Array(a;3)"});
    // A text in place of the size, a command without parentheses and a sort whose order is a
    // number are all refused during parsing; the array is then checked to be untouched.
    EXPECT_EQ(kErrorParameterMismatch, Run("Long Array(a;\"x\")"));
    EXPECT_EQ(kErrorNoParameterList, Run("Long Array"));
    EXPECT_EQ(kErrorParameterMismatch, Run("Sort Array(a;3)"));
    EXPECT_EQ("16:3[0,0,0,0]", Shown(Get("a")));
}

// --- every allocation failed in turn ---

struct FailRow {
    const char* name;
    // Lines that set the variables up before every attempt.
    std::vector<std::string> lines;
    // The line whose allocations are made to fail. With enough memory it must succeed, allocate at
    // least once and change some variable, or the first test below stops at its assertions.
    std::string failed;
};

class FailEachStep : public ArrayCommandsTest, public ::testing::WithParamInterface<FailRow> {
public:
    // The variables emptied, then the row's lines run (the first array scrambled for a sort).
    void Prepare(const FailRow& row) {
        // Emptying the four variables drops what the previous attempt left, of whatever type, so
        // that every attempt starts from the same state.
        for (const char* name : {"a", "c", "g", "t"})
            Run(std::string("Long Array(") + name + ";0)");
        RunAll(row.lines);
        // rfind with position 0 matches only at the start of the text, so this asks whether the
        // line begins with "Sort".
        if (row.failed.rfind("Sort", 0) != 0) return;
        // For 40 elements this gives each value from 0 to 39 once, since 7 and 40 have no common
        // factor: element 1 gets 7, element 6 gets 2, element 40 gets 0. The order is scrambled
        // without ties.
        ValueCell a = Get("a");
        for (int32_t i = 1; i <= arraycells::Count(a); ++i)
            SetLong(a, i, (i * 7) % 40);
    }
    // Shows all four variables, so damage to one the command does not name is noticed as well.
    std::string Variables() {
        std::string s;
        for (const char* name : {"a", "c", "g", "t"})
            s += std::string(name) + "=" + Shown(Get(name)) + " ";
        return s;
    }
};

const FailRow kFailRows[] = {
    {"GrowLongs", {"Long Array(a;3)"}, "Long Array(a;300)"},
    {"RetypeToTexts", {"Long Array(a;3)"}, "Text Array(a;30)"},
    {"DeclareRows", {"Long Array(a;3)"}, "Long Array(a;2;30)"},
    {"InsertLongs", {"Long Array(a;3)"}, "Insert Elements(a;1;200)"},
    {"InsertBooleans", {"Boolean Array(a;3)"}, "Insert Elements(a;1;200)"},
    {"InsertRows", {"Long Array(g;1;3)"}, "Insert Elements(g;1;3)"},
    {"CopyTexts", {"Text Array(t;5)", "Long Array(c;2)"}, "Copy Array(t;c)"},
    {"SortThree",
     {"Long Array(a;40)", "Long Array(c;40)", "Text Array(t;40)"},
     "Sort Array(a;c;t;<)"},
};

TEST_P(FailEachStep, LeavesTheVariablesAndTheMemoryAsTheyWere) {
    const FailRow& row = GetParam();
    // The first run fails nothing. It establishes the state before, proves that the command has an
    // effect, and counts its allocations.
    fDispatch.failAt = 0;
    Prepare(row);
    const std::string before = Variables();
    ASSERT_EQ(0, Run(row.failed));
    const std::string done = Variables();
    // Kept in a local, because every later Run overwrites the dispatcher's count, including those
    // made by Prepare.
    const long steps = fDispatch.steps;
    // With no steps the loop below would pass without having tried anything.
    ASSERT_GT(steps, 0);
    ASSERT_NE(before, done);
    for (long nth = 1; nth <= steps; ++nth) {
        SCOPED_TRACE(nth);
        Prepare(row);
        ASSERT_EQ(before, Variables());
        fAlerts.shown.clear();
        // Armed after Prepare and disarmed straight after the line, so the set-up lines of the
        // next round run with their allocations intact. With three steps the rounds fail the
        // first, then the second, then the third.
        fDispatch.failAt = nth;
        Run(row.failed);
        fDispatch.failAt = 0;
        // One alert exactly: a failure must neither pass silently nor be reported twice.
        ASSERT_EQ(1u, fAlerts.shown.size());
        const int16_t alert = fAlerts.shown[0];
        // A retyped value whose variable cannot store it shows the variable table's alert.
        EXPECT_TRUE(alert == kAlertNoMemoryForArray || alert == kAlertNoMemoryForArrayCopy ||
                    alert == kAlertNoMemoryForValue)
            << alert;
        EXPECT_EQ(before, Variables());
        // These readings are still those of the failed line, as Variables runs no command.
        EXPECT_EQ(fDispatch.before, fDispatch.after);
    }
}

TEST_P(FailEachStep, WithoutMemoryToSpareLeavesEverythingAsItWas) {
    const FailRow& row = GetParam();
    Prepare(row);
    const std::string before = Variables();
    fAlerts.shown.clear();
    // Set after the set-up and the picture of the variables are done. No step count is needed: any
    // request for more memory in the command is refused.
    fDispatch.noMemory = true;
    Run(row.failed);
    fDispatch.noMemory = false;
    ASSERT_EQ(1u, fAlerts.shown.size());
    const int16_t alert = fAlerts.shown[0];
    // The variable table's alert, which the test above also accepts, is not accepted here.
    EXPECT_TRUE(alert == kAlertNoMemoryForArray || alert == kAlertNoMemoryForArrayCopy);
    EXPECT_EQ(before, Variables());
    EXPECT_EQ(fDispatch.before, fDispatch.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailEachStep, ::testing::ValuesIn(kFailRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
