// The runtime's internal operations, run by number through the dispatcher as the runtime runs
// them: comparisons of dates and texts, the repetition of a text with its limits, date
// arithmetic, the numbered runtime error, and one byte of a field's handle in the current
// record. A call that carries fewer slots than its operation reads runs nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IndexBuildSupport.h"
#include "OperatorCells.h"
#include "ShellTestSupport.h"
#include "access/AccessProcessState.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "commands/CommandTable.h"
#include "commands/InternalOperations.h"
#include "language/Integer64.h"
#include "language/MethodContext.h"
#include "language/Operators.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

ValueCell Date(int16_t day, int16_t month, int16_t year) {
    ValueCell c{};
    c.fType = K::kDate;
    c.uValue.fDate = CellDate{day, month, year};
    return c;
}

// The capacity goes into the cell's size field and the length into the string's first byte, as in
// a Pascal string, so the text must be at most 255 bytes. The capacity is stored unchecked, which
// lets the repeat rows pass 1000 or -1 to see how an operation treats such a result cell.
ValueCell Inline(const std::string& text, int16_t capacity = 255) {
    ValueCell c{};
    c.fType = K::kString;
    c.uValue.fString.fSize = capacity;
    c.uValue.fString.fString[0] = static_cast<uint8_t>(text.size());
    std::memcpy(c.uValue.fString.fString + 1, text.data(), text.size());
    return c;
}

using kztest::LongCell;
using kztest::RealCell;

ValueCell Wide(int64_t value) {
    ValueCell c{};
    c.fType = K::kInteger64;
    c.uValue.fInteger64 = Int64Halves(value);
    return c;
}

// A null handle reads as an empty string. Otherwise the cell's own size decides how many bytes are
// copied, so it must not exceed the handle's size.
std::string TextBytes(const ValueCell& c) {
    Handle h = c.uValue.fText.fHandle;
    if (!h) return {};
    return std::string(*h, static_cast<size_t>(c.uValue.fText.fSize));
}

std::string InlineText(const ValueCell& c) {
    return std::string(reinterpret_cast<const char*>(c.uValue.fString.fString + 1),
                       c.uValue.fString.fString[0]);
}

// Makes a slot that carries a number itself instead of the address of a cell. The widening through
// intptr_t keeps the sign, so -43 reaches the operation as -43.
void* Number(int32_t n) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

// Fixture that calls an internal operation by number. The slots point at cells local to the test,
// while the command number and the result address travel through globals. Its members are public
// because the lambdas of kComparisonRows build their cells through a reference to it.
class InternalOperationsTest : public kztest::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        // The handles go first, while the shell environment that ShellTest::SetUp made is still
        // up. The base class is torn down last, after the commands and the process globals, in the
        // reverse order of SetUp.
        for (Handle h : fTexts)
            DisposeHandle(h);
        // The pointer still holds the address of a local variable of the finished test, so it must
        // not outlive it.
        gCommandResultCell = nullptr;
        gLanguageRuntimeError = 0;
        RemoveBuiltinCommands();
        UnregisterLanguageProcessGlobals();
        ShellTest::TearDown();
    }

    // Runs the number through the dispatcher, the result going to `result`.
    void Run(int16_t number, std::vector<void*> slots, void* result) {
        // ExecuteBuiltinCommand receives just the slots and their count, so the result address and
        // the number have to be in these globals before the call. The result is an untyped pointer
        // because the comparisons write a 16-bit word there, where other operations write a whole
        // cell.
        gCommandResultCell = static_cast<ValueCell*>(result);
        gCurrentCommandNumber = static_cast<int16_t>(-number); // no yield outside a process
        ExecuteBuiltinCommand(slots.data(), static_cast<int16_t>(slots.size()));
    }
    int16_t Compare(int16_t number, ValueCell a, ValueCell b) {
        // 77 is none of the three answers -1, 0 and 1, so an operation that writes nothing fails
        // the row instead of passing by chance.
        int16_t word = 77;
        Run(number, {&a, &b}, &word);
        return word;
    }
    // A text cell of the bytes; `null` gives the empty text without a handle.
    ValueCell Text(const std::string& bytes, bool null = false) {
        ValueCell c{};
        c.fType = K::kText;
        if (null) return c;
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        // The fixture takes ownership here and TearDown disposes of the handle, so a test must not
        // dispose of it too. An empty string without `null` still gets a handle, of zero bytes,
        // which is a different case from the cell with no handle.
        fTexts.push_back(h);
        c.uValue.fText.fSize = static_cast<int16_t>(bytes.size());
        c.uValue.fText.fHandle = h;
        return c;
    }
    // The result's text handle is the test's to free.
    void Keep(const ValueCell& result) {
        // Results of another type, or without a handle, are ignored, so it can be called on a
        // result before its type has been checked.
        if (result.fType == K::kText && result.uValue.fText.fHandle)
            fTexts.push_back(result.uValue.fText.fHandle);
    }

    // Handles owned by the test: those made by Text and those handed over through Keep. Each must
    // be entered once, since TearDown disposes of every entry.
    std::vector<Handle> fTexts;
};

// One comparison and the word it must write. The operands are functions, not cells, because a text
// operand needs a handle allocated while the fixture is set up, and this table is built before any
// fixture exists.
struct ComparisonRow {
    const char* name;
    int16_t number;
    std::function<ValueCell(InternalOperationsTest&)> first;
    std::function<ValueCell(InternalOperationsTest&)> second;
    int16_t expected;
};

// The date rows use values where comparing the wrong part first gives the wrong sign: 1 March 2001
// has a smaller day than 28 February 2001 yet is later, and 31 December 2000 has a larger day and
// month than 1 January 2001 yet is earlier. The string and text rows cover both operand orders,
// with the empty text as a cell without a handle.
const ComparisonRow kComparisonRows[] = {
    {"FirstOfMarchAfterLastOfFebruary", kOpCompareDates, [](auto&) { return Date(1, 3, 2001); },
     [](auto&) { return Date(28, 2, 2001); }, 1},
    {"EqualDates", kOpCompareDates, [](auto&) { return Date(9, 9, 1999); },
     [](auto&) { return Date(9, 9, 1999); }, 0},
    {"EarlierYearWhateverTheMonth", kOpCompareDates, [](auto&) { return Date(31, 12, 2000); },
     [](auto&) { return Date(1, 1, 2001); }, -1},
    {"StringAgainstEmptyText", kOpCompareStringWithText, [](auto&) { return Inline("a"); },
     [](auto& t) { return t.Text("", true); }, 1},
    {"EmptyStringAgainstEmptyText", kOpCompareStringWithText, [](auto&) { return Inline(""); },
     [](auto& t) { return t.Text("", true); }, 0},
    {"StringBeforeText", kOpCompareStringWithText, [](auto&) { return Inline("abc"); },
     [](auto& t) { return t.Text("abd"); }, -1},
    {"StringEqualToText", kOpCompareStringWithText, [](auto&) { return Inline("abc"); },
     [](auto& t) { return t.Text("abc"); }, 0},
    {"EmptyTextAgainstString", kOpCompareTextWithString, [](auto& t) { return t.Text("", true); },
     [](auto&) { return Inline("a"); }, -1},
    {"EmptyTextAgainstEmptyString", kOpCompareTextWithString,
     [](auto& t) { return t.Text("", true); }, [](auto&) { return Inline(""); }, 0},
    {"TextAfterString", kOpCompareTextWithString, [](auto& t) { return t.Text("b"); },
     [](auto&) { return Inline("a"); }, 1},
    {"TextLengthHeldToItsHandle", kOpCompareTextWithString,
     [](auto& t) {
         ValueCell c = t.Text("ab");
         // The handle holds two bytes while the cell claims 30000. The expected 0 against "ab"
         // means that the comparison must stop at the handle's real size instead of reading on
         // past it.
         c.uValue.fText.fSize = 30000;
         return c;
     },
     [](auto&) { return Inline("ab"); }, 0},
    {"NamesInOrder", kOpCompareNames, [](auto&) { return Inline("alpha"); },
     [](auto&) { return Inline("beta"); }, -1},
    {"CachedTextsInOrder", kOpCompareCachedTexts, [](auto& t) { return t.Text("b"); },
     [](auto& t) { return t.Text("a"); }, 1},
};

class ComparisonRows : public InternalOperationsTest,
                       public ::testing::WithParamInterface<ComparisonRow> {};

TEST_P(ComparisonRows, WriteTheComparisonWord) {
    const ComparisonRow& row = GetParam();
    EXPECT_EQ(row.expected, Compare(row.number, row.first(*this), row.second(*this)));
}

// The row's name becomes part of the test's name, so the names within a table must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Edges, ComparisonRows, ::testing::ValuesIn(kComparisonRows),
                         [](const auto& info) { return std::string(info.param.name); });

// One repetition: the operand order, the kinds of source and result, and how many whole copies
// must come out. The capacity matters just for an inline result and is 0 in the other rows.
struct RepeatRow {
    const char* name;
    bool numberFirst;
    std::string source; // a text cell's bytes, or an inline string's with `inlineSource`
    bool inlineSource;
    ValueCell count;
    bool inlineResult;
    int16_t capacity;
    int32_t copies; // of the source in the result
};

// The limits count whole copies. For "ab" 20000 times, 40000 bytes are asked for and 32766 / 2 =
// 16383 copies fit. For "abcd" 1073741825 times, the product is 4294967300, which cut to 32 bits
// would be 4, or one copy; the right answer is 8191 copies, 32764 bytes. Inline, a capacity of 5
// takes two copies of "ab", and a capacity of 1000 counts as 255, which takes 127 copies, 254
// bytes.
const RepeatRow kRepeatRows[] = {
    {"ThreeCopies", false, "ab", false, LongCell(3), false, 0, 3},
    {"NumberFirst", true, "ab", false, LongCell(3), false, 0, 3},
    {"RealCountRounded", false, "ab", false, RealCell(2.6), false, 0, 3},
    {"InlineSource", false, "xyz", true, LongCell(2), false, 0, 2},
    {"HeldToWholeCopiesOf32766Bytes", false, "ab", false, LongCell(20000), false, 0, 16383},
    {"CountTimesLengthPastThirtyTwoBits", false, "abcd", false, LongCell(1073741825), false, 0,
     8191},
    {"ZeroCount", false, "ab", false, LongCell(0), false, 0, 0},
    {"NegativeCount", false, "ab", false, LongCell(-4), false, 0, 0},
    {"EmptySource", false, "", false, LongCell(5), false, 0, 0},
    {"InlineResultTakesWhatFits", false, "ab", false, LongCell(3), true, 5, 2},
    {"InlineCapacityHeldTo255", false, "ab", false, LongCell(200), true, 1000, 127},
    {"NegativeInlineCapacity", false, "ab", false, LongCell(3), true, -1, 0},
};

class RepeatRows : public InternalOperationsTest,
                   public ::testing::WithParamInterface<RepeatRow> {};

TEST_P(RepeatRows, RepeatsTheSourceWithinTheLimits) {
    const RepeatRow& row = GetParam();
    ValueCell source = row.inlineSource ? Inline(row.source) : Text(row.source);
    ValueCell count = row.count;
    // The type preset in the result cell chooses the form of the answer: a string cell is filled
    // in place within its capacity, and a cell of another type, here a long, becomes a text. The
    // old contents "old" and 5 must not show through.
    ValueCell result = row.inlineResult ? Inline("old", row.capacity) : LongCell(5);
    Run(kOpRepeatText,
        row.numberFirst ? std::vector<void*>{&count, &source} : std::vector<void*>{&source, &count},
        &result);
    // Taken over before the assertions, because a failing ASSERT leaves the test at once and the
    // handle would then never be disposed of.
    Keep(result);
    std::string expected;
    for (int32_t i = 0; i < row.copies; ++i)
        expected += row.source;
    if (row.inlineResult) {
        ASSERT_EQ(K::kString, result.fType);
        EXPECT_EQ(expected, InlineText(result));
    } else {
        ASSERT_EQ(K::kText, result.fType);
        // A handle is required even when no copy is made, so the rows with a zero count, a
        // negative count and an empty source must give a text of size 0 with a real handle, not a
        // null one.
        ASSERT_NE(nullptr, static_cast<Handle>(result.uValue.fText.fHandle));
        EXPECT_EQ(static_cast<int16_t>(expected.size()), result.uValue.fText.fSize);
        EXPECT_EQ(expected, TextBytes(result));
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, RepeatRows, ::testing::ValuesIn(kRepeatRows),
                         [](const auto& info) { return std::string(info.param.name); });

// 30 copies of 1000 bytes make 30000 bytes, which is under the 32766 limit, so the length limit
// does not cut the result and the refusal has to come from memory.
TEST_F(InternalOperationsTest, RepeatThatMemoryRefusesLeavesAnEmptyText) {
    ValueCell source = Text(std::string(1000, 'x'));
    ValueCell count = LongCell(30);
    ValueCell result = LongCell(0);
    // Set after the source text is allocated, so the 4000 bytes are counted on top of it: too few
    // for the 30000 that the result needs.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 4000);
    Run(kOpRepeatText, {&source, &count}, &result);
    // Put back before the assertions, since a failing ASSERT would otherwise leave the small
    // budget in force for the tests that follow.
    kzplat::SetMemoryBudget(0);
    Keep(result);
    ASSERT_EQ(K::kText, result.fType);
    EXPECT_EQ(0, result.uValue.fText.fSize);
    EXPECT_NE(noErr, gLastError);
}

// The preset is the result cell as it stands before the call, and its type is the one the answer
// must keep. A double holds the expected value of each kind here exactly.
struct DateDifferenceRow {
    const char* name;
    ValueCell preset;
    ValueKind kind;
    double expected;
};

const DateDifferenceRow kDateDifferenceRows[] = {
    {"IntoLong", LongCell(0), K::kLongint, 9},
    {"IntoReal", RealCell(0), K::kReal, 9.0},
    {"IntoEightBytesKeepingTheValue", Wide(0), K::kInteger64, 9},
};

class DateDifferenceRows : public InternalOperationsTest,
                           public ::testing::WithParamInterface<DateDifferenceRow> {};

// The difference is the first date minus the second: 10 January 2003 less 1 January 2003 gives 9,
// with a positive sign.
TEST_P(DateDifferenceRows, StoresTheDaysInThePresetKind) {
    const DateDifferenceRow& row = GetParam();
    ValueCell a = Date(10, 1, 2003);
    ValueCell b = Date(1, 1, 2003);
    ValueCell result = row.preset;
    Run(kOpDateDifference, {&a, &b}, &result);
    ASSERT_EQ(row.kind, result.fType);
    // Stays 0 unless one of the kinds below matches, and as the rows expect 9, a kind that is not
    // handled here fails instead of passing unnoticed.
    double value = 0;
    if (row.kind == K::kLongint) value = result.uValue.fLongint;
    if (row.kind == K::kReal) value = result.uValue.fReal;
    if (row.kind == K::kInteger64)
        value = static_cast<double>(Int64Value(result.uValue.fInteger64));
    EXPECT_EQ(row.expected, value);
}

INSTANTIATE_TEST_SUITE_P(Edges, DateDifferenceRows, ::testing::ValuesIn(kDateDifferenceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Both moves start from 1 March 2001. One day back crosses into February, which has 28 days as
// 2001 is not a leap year; one day on gives 2 March. The result cell is preset as a date and
// reused for the second call, which must overwrite the first answer.
TEST_F(InternalOperationsTest, DaysMoveADateKeepingThePresetType) {
    ValueCell date = Date(1, 3, 2001);
    ValueCell one = LongCell(1);
    ValueCell result = Date(0, 0, 0);
    Run(kOpDateMinusDays, {&date, &one}, &result);
    EXPECT_EQ(28, int16_t{result.uValue.fDate.fDay});
    EXPECT_EQ(2, int16_t{result.uValue.fDate.fMonth});
    Run(kOpDatePlusDays, {&date, &one}, &result);
    EXPECT_EQ(2, int16_t{result.uValue.fDate.fDay});
    EXPECT_EQ(3, int16_t{result.uValue.fDate.fMonth});
    EXPECT_EQ(K::kDate, result.fType);
}

// The first two slots are addresses of cells, but the third is the operator number itself. The
// result starts undefined, so the long type and the sum 2 + 3 = 5 both have to come from the
// operation.
TEST_F(InternalOperationsTest, OperatorOfTheThirdSlotCombinesTheCells) {
    ValueCell a = LongCell(2);
    ValueCell b = LongCell(3);
    ValueCell result{};
    result.fType = K::kUndefined;
    Run(kOpApplyOperator, {&a, &b, Number(0x100 | kOpAdd)}, &result);
    ASSERT_EQ(K::kLongint, result.fType);
    EXPECT_EQ(5, int32_t{result.uValue.fLongint});
}

// Without a security manager no user belongs to a group: the boolean byte becomes 0 and the
// preset type stays.
TEST_F(InternalOperationsTest, GroupAnswerIsTheResultsBooleanByte) {
    ValueCell result{};
    result.fType = K::kBoolean;
    // Starts at 1, so that the 0 expected below proves that the byte was written and not simply
    // left alone.
    result.uValue.fBoolean = 1;
    Run(kOpUserInGroup, {Number(15000)}, &result);
    EXPECT_EQ(K::kBoolean, result.fType);
    EXPECT_EQ(0, result.uValue.fBoolean);
}

// Each operation with one slot fewer than it reads, and with a null slot: nothing is written.
TEST_F(InternalOperationsTest, TooFewSlotsRunNothing) {
    // `needed` is the number of slots the operation reads. The first pass hands over one fewer,
    // and the second the full number with a null in the first place.
    struct Short {
        int16_t number;
        int16_t needed;
    };
    const Short shorts[] = {{kOpCompareCachedTexts, 2},
                            {kOpCompareDates, 2},
                            {kOpCompareNames, 2},
                            {kOpCompareStringWithText, 2},
                            {kOpCompareTextWithString, 2},
                            {kOpRepeatText, 2},
                            {kOpDateDifference, 2},
                            {kOpDateMinusDays, 2},
                            {kOpDatePlusDays, 2},
                            {kOpApplyOperator, 3},
                            {kOpUserInGroup, 1},
                            {kOpFieldByte, 3},
                            {kOpStoreFieldByte, 3},
                            {kOpReadField, 2},
                            {kOpStoreField, 2}};
    for (const Short& s : shorts) {
        // Made anew for each operation, so a cell changed by one of them cannot hide or cause a
        // failure in the next.
        ValueCell a = LongCell(1);
        ValueCell b = LongCell(2);
        ValueCell c = LongCell(3);
        std::vector<void*> slots = {&a, &b, &c};
        slots.resize(static_cast<size_t>(s.needed - 1));
        ValueCell result = LongCell(77);
        Run(s.number, slots, &result);
        EXPECT_EQ(K::kLongint, result.fType) << s.number;
        EXPECT_EQ(77, int32_t{result.uValue.fLongint}) << s.number;
        EXPECT_EQ(1, int32_t{a.uValue.fLongint}) << s.number;
        EXPECT_EQ(2, int32_t{b.uValue.fLongint}) << s.number;
        // This operation's one slot is a number, not an address, so a null there is simply the
        // number 0 and a valid call.
        if (s.number == kOpUserInGroup) continue;
        slots = {&a, &b, &c};
        // The count is now sufficient, so the null first slot is the one reason left for the
        // operation to do nothing.
        slots.resize(static_cast<size_t>(s.needed));
        slots[0] = nullptr;
        Run(s.number, slots, &result);
        EXPECT_EQ(77, int32_t{result.uValue.fLongint}) << s.number << " with a null slot";
    }
    // Error raising has no result cell to watch, so it is checked apart: called with no slots, it
    // must leave the runtime error at 0 even with a last error pending.
    gLastError = 5;
    Run(kOpRaiseError, {}, nullptr);
    EXPECT_EQ(0, gLanguageRuntimeError);
}

// The system alert that 2061 shows, recorded; it leaves its own last error as the real one does.
struct RecordingAlerts final : ILanguageAlerts {
    void ErrorAlertOS(int16_t message, OSErr error) override {
        shown.push_back({message, error});
        // Overwrites the last error on purpose. With the number 0, for example, it becomes 0, so a
        // test that still finds 123 afterwards shows that the operation put the old value back.
        gLastError = error;
    }
    std::vector<std::pair<int16_t, OSErr>> shown;
};

// `number` goes into the slot, `errorMethod` says whether the process has an error method, and
// `alert` and `raised` are the two effects to expect. `raised` is 0 when no runtime error may be
// left.
struct RaiseRow {
    const char* name;
    int32_t number;
    bool errorMethod;
    bool alert;
    int16_t raised;
};

// The sign decides: 0 and negative numbers go to the system alert and raise nothing, while
// positive ones raise a runtime error without an alert. With an error method set, 21 leads to
// neither.
const RaiseRow kRaiseRows[] = {
    {"ZeroShowsTheAlert", 0, false, true, 0},
    {"NegativeShowsTheAlert", -43, false, true, 0},
    {"PositiveRaisesTheError", 21, false, false, 21},
    {"PositiveWithAnErrorMethodRaisesNothing", 21, true, false, 0},
};

class RaiseRows : public InternalOperationsTest, public ::testing::WithParamInterface<RaiseRow> {};

// The operation runs in the body of a scripted process, because it needs a current process record
// for the error method flag. The body copies what it sees into locals, and the checks follow once
// the process has ended.
TEST_P(RaiseRows, ShowsOrRaisesAndKeepsTheLastError) {
    const RaiseRow& row = GetParam();
    RecordingAlerts alerts;
    // The recorder is a local variable, so it has to be taken out again before the test returns.
    SetLanguageAlerts(&alerts);
    // -1 is not a value that a row expects, so a body that never got as far as the copy cannot
    // look like "nothing raised".
    int16_t raised = -1;
    int16_t lastError = 0;
    bool done = false;
    ASSERT_GT(kztest::StartScriptedProcess("raise",
                                           [&] {
                                               gCurrentProcessRecord->errorMethodFlag =
                                                   row.errorMethod ? 1 : 0;
                                               gLanguageRuntimeError = 0;
                                               gLastError = 123;
                                               Run(kOpRaiseError, {Number(row.number)}, nullptr);
                                               // Both globals are copied at once, before the
                                               // runtime error is cleared again so that it does not
                                               // outlast the body.
                                               raised = gLanguageRuntimeError;
                                               lastError = gLastError;
                                               gLanguageRuntimeError = 0;
                                               done = true;
                                               return false;
                                           }),
              0);
    kztest::RunPassesUntil([&] { return done; });
    SetLanguageAlerts(nullptr);
    // Ends the processes before the first ASSERT that follows, because the body refers to locals
    // of this test and must not be left waiting when they go out of scope.
    kztest::EndAllScriptedProcesses();
    ASSERT_TRUE(done);
    EXPECT_EQ(row.raised, raised);
    EXPECT_EQ(123, lastError);
    ASSERT_EQ(row.alert ? 1u : 0u, alerts.shown.size());
    if (row.alert) {
        // The alert gets message 0 and the slot's number as its error, so -43 must arrive as -43.
        EXPECT_EQ(0, alerts.shown[0].first);
        EXPECT_EQ(row.number, alerts.shown[0].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, RaiseRows, ::testing::ValuesIn(kRaiseRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A database open with a BLOB table (1) and a date table (2), each of one field, whose current
// records are loaded for the running process; the BLOB holds the bytes 0 to 9, and the date's
// month and year spell the BLOB handle's reference, as a forged one would.
class FieldByteTest : public InternalOperationsTest {
protected:
    // The steps build on each other: the descriptors go into the table list, the list belongs to
    // the data file, the table states are made from that file, and the record buffers are hung
    // into the states. The field values can be set only once the buffers and the BLOB handle
    // exist.
    void SetUp() override {
        InternalOperationsTest::SetUp();
        fDescriptors[0] = kzstoragetest::OneFieldTableDescriptor(FieldType::kBlob);
        fDescriptors[1] = kzstoragetest::OneFieldTableDescriptor(FieldType::kDate);
        fDb.fTableList = NewTableList(2);
        ASSERT_NE(fDb.fTableList, nullptr);
        for (int16_t t = 1; t <= 2; ++t) {
            SetDescriptorTableNumber(fDescriptors[t - 1], t);
            GetTableEntry(fDb.fTableList, t)->fDescriptor = ToRef32(fDescriptors[t - 1]);
        }
        SetOpenDataFile(&fDb);
        fStates = NewProcessTableStateArray();
        ASSERT_NE(fStates, nullptr);
        for (int16_t t = 1; t <= 2; ++t)
            fStates[t - 1].set(NewProcessTableState(&fDb, t));
        gCurrentTableStates = fStates;
        InstallAccessStorageServices();
        for (int16_t t = 1; t <= 2; ++t) {
            NewRecordBuffer(fDescriptors[t - 1], &fBuffers[t - 1], nullptr);
            ASSERT_NE(fBuffers[t - 1], nullptr);
            ProcessTableState* state = GetCurrentTableState(t);
            // Marking the buffer as loaded gives the table a current record without reading one
            // from a file.
            state->fRecord.fBuffer = ToRef32(fBuffers[t - 1]);
            state->fRecord.fLoaded = 1;
        }
        fBlob = NewHandle(10);
        for (int i = 0; i < 10; ++i)
            (*fBlob)[i] = static_cast<char>(i);
        // A BLOB's field value is laid out as a 16-bit size followed at offset 2 by the 32-bit
        // reference of its handle.
        uint8_t block[kFieldValueBlockSize] = {};
        Store16Native(block, 10);
        Store32Native(block + 2, ToRef32(fBlob));
        SetFieldValue(fDescriptors[0], fBuffers[0], 1, block);
        SetFieldValue(fDescriptors[1], fBuffers[1], 1, ForgedDate());
        // Filling the fields may count as a change, so the marks are cleared and a mark found
        // later comes from the operation under test.
        for (int16_t t = 1; t <= 2; ++t)
            GetCurrentTableState(t)->fRecord.fChanged = 0;
    }
    void TearDown() override {
        for (int16_t t = 1; t <= 2; ++t) {
            // The state lets go of the buffer before it is disposed of, so that disposing of the
            // states later does not meet a reference to freed memory.
            GetCurrentTableState(t)->fRecord.fBuffer = 0;
            DisposeRecordBuffer(fDescriptors[t - 1], fBuffers[t - 1]);
        }
        RemoveAccessStorageServices();
        // The globals that point at the states and at the data file are cleared before those
        // objects go, so nothing reaches them through a stale pointer.
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(fStates);
        SetOpenDataFile(nullptr);
        DisposeHandle(fDb.fTableList);
        for (Handle d : fDescriptors)
            DisposeHandle(d);
        InternalOperationsTest::TearDown();
    }
    // Day 1, then the BLOB's reference in the month and year words.
    const uint8_t* ForgedDate() {
        // Needs fBlob to be allocated already. It fills the same six-byte member on each call and
        // returns it, so the pointer stays valid as long as the fixture and needs no freeing.
        Store16Native(fDate, 1);
        Store32Native(fDate + 2, ToRef32(fBlob));
        return fDate;
    }
    // The table number is not checked, which lets the rows ask for table 3 in a database of two.
    static MethodToken FieldToken(int16_t table) {
        MethodToken token{};
        MakeFieldTokenValue(token, 1, table, 0, nullptr);
        return token;
    }
    // The BLOB's bytes as they are now (the record buffer's handle).
    std::vector<uint8_t> BlobBytes() const {
        // The handle is dereferenced anew on each call and the length is taken from the handle, so
        // a BLOB that moved is read correctly and one that grew or shrank compares as different.
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(*fBlob),
                                    reinterpret_cast<const uint8_t*>(*fBlob) +
                                        GetHandleSize(fBlob));
    }

    DataFileContext fDb;
    ProcessTableStateArray* fStates = nullptr;
    Handle fDescriptors[2] = {nullptr, nullptr};
    Handle fBuffers[2] = {nullptr, nullptr};
    Handle fBlob = nullptr;
    uint8_t fDate[6] = {};
};

// `preset` is the destination before the call. In the rows that keep it, `expected` is the
// preset's own value, -1.
struct FieldByteRow {
    const char* name;
    int16_t table;
    int32_t position;
    ValueCell preset;
    bool stored;
    int32_t expected;
};

// Positions count from 0, so 9 is the last of the ten bytes and 10 is already outside. In table 2
// the date's bytes spell the BLOB's reference: an operation that trusted them would find the byte
// 5 at position 5, so the preset -1 shows that the field's type is respected.
const FieldByteRow kFieldByteRows[] = {
    {"LastByte", 1, 9, LongCell(-1), true, 9},
    {"FirstByteIntoAReal", 1, 0, RealCell(-1), true, 0},
    {"PositionAtTheEndKeepsThePreset", 1, 10, LongCell(-1), false, -1},
    {"NegativePositionKeepsThePreset", 1, -1, LongCell(-1), false, -1},
    {"FieldWithoutAHandleKeepsThePreset", 2, 5, LongCell(-1), false, -1},
    {"TableOutsideTheDatabaseStoresZero", 3, 0, LongCell(-1), true, 0},
};

class FieldByteRows : public FieldByteTest, public ::testing::WithParamInterface<FieldByteRow> {};

TEST_P(FieldByteRows, ReadsTheByteAtThePosition) {
    const FieldByteRow& row = GetParam();
    MethodToken token = FieldToken(row.table);
    ValueCell destination = row.preset;
    ValueCell position = LongCell(row.position);
    // The byte goes into the cell of the second slot, not into the command's result. This cell is
    // passed as the result to show that it keeps its 55.
    ValueCell untouched = LongCell(55);
    Run(kOpFieldByte, {&token, &destination, &position}, &untouched);
    EXPECT_EQ(row.preset.fType, destination.fType);
    int64_t value = 0;
    if (destination.fType == K::kLongint) value = destination.uValue.fLongint;
    if (destination.fType == K::kReal) value = static_cast<int64_t>(destination.uValue.fReal);
    if (destination.fType == K::kInteger64) value = Int64Value(destination.uValue.fInteger64);
    EXPECT_EQ(row.expected, value);
    EXPECT_EQ(55, int32_t{untouched.uValue.fLongint});
}

INSTANTIATE_TEST_SUITE_P(Edges, FieldByteRows, ::testing::ValuesIn(kFieldByteRows),
                         [](const auto& info) { return std::string(info.param.name); });

// `position` is what the operation is asked for, and `changedAt` is where the BLOB must differ
// afterwards. `recordChanged` is separate because a store outside the BLOB still marks the record.
struct StoreByteRow {
    const char* name;
    int16_t table;
    int32_t position;
    int32_t value;
    int32_t changedAt; // -1: no byte changes
    bool recordChanged;
};

// 0x1FF at position 3 must store 0xFF, its low eight bits, and leave the byte at position 4 alone.
// The other rows use 0x41, which is 65 and so differs from each of the bytes 0 to 9, making a
// stray write visible.
const StoreByteRow kStoreByteRows[] = {
    {"LowEightBitsAtThePosition", 1, 3, 0x1FF, 3, true},
    {"LastByte", 1, 9, 0x41, 9, true},
    {"PositionAtTheEndStoresNothingButMarksTheRecord", 1, 10, 0x41, -1, true},
    {"NegativePositionStoresNothingButMarksTheRecord", 1, -1, 0x41, -1, true},
    {"FieldWithoutAHandleOnlyMarksTheRecord", 2, 5, 0x41, -1, true},
    {"TableOutsideTheDatabaseDoesNothing", 3, 0, 0x41, -1, false},
};

class StoreByteRows : public FieldByteTest, public ::testing::WithParamInterface<StoreByteRow> {};

TEST_P(StoreByteRows, WritesTheByteAndTheFieldBack) {
    const StoreByteRow& row = GetParam();
    MethodToken token = FieldToken(row.table);
    ValueCell value = LongCell(row.value);
    ValueCell position = LongCell(row.position);
    Run(kOpStoreFieldByte, {&token, &value, &position}, nullptr);
    std::vector<uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (row.changedAt >= 0) expected[static_cast<size_t>(row.changedAt)] = row.value & 0xFF;
    EXPECT_EQ(expected, BlobBytes());
    uint8_t block[kFieldValueBlockSize] = {};
    GetFieldValue(fDescriptors[0], fBuffers[0], 1, block);
    EXPECT_EQ(ToRef32(fBlob), LoadU32Native(block + 2)) << "the field keeps its handle";
    // The date must come back with the same six bytes, including in the row that aims at table 2,
    // where it could be taken for a BLOB.
    GetFieldValue(fDescriptors[1], fBuffers[1], 1, block);
    EXPECT_EQ(0, std::memcmp(ForgedDate(), block, 6));
    // Table 3 has no state to look at, so its row checks that the record of table 1 was not marked
    // in its place.
    const int16_t marked = row.table == 3 ? 1 : row.table;
    EXPECT_EQ(row.recordChanged ? 1 : 0, int{GetCurrentTableState(marked)->fRecord.fChanged});
}

INSTANTIATE_TEST_SUITE_P(Edges, StoreByteRows, ::testing::ValuesIn(kStoreByteRows),
                         [](const auto& info) { return std::string(info.param.name); });

// 2050 stores a cell into the field of its table's current record and marks the record; 2049
// reads it back into a cell of the field's kind.
TEST_F(FieldByteTest, FieldsAreStoredAndReadThroughTheFieldValues) {
    // Table 2 is the date table, whose field still holds the forged date, so the store has a
    // different value to replace.
    MethodToken token = FieldToken(2);
    ValueCell date{};
    date.fType = ValueKind::kDate;
    date.uValue.fDate = CellDate{14, 3, 2001};
    Run(kOpStoreField, {&token, &date}, nullptr);
    EXPECT_EQ(1, int{GetCurrentTableState(2)->fRecord.fChanged});
    ValueCell read{};
    // The type alone is preset and the date itself is zero, so the day, month and year checked
    // below can come only from the field.
    read.fType = ValueKind::kDate;
    Run(kOpReadField, {&token, &read}, nullptr);
    ASSERT_EQ(ValueKind::kDate, read.fType);
    EXPECT_EQ(14, read.uValue.fDate.fDay);
    EXPECT_EQ(3, read.uValue.fDate.fMonth);
    EXPECT_EQ(2001, read.uValue.fDate.fYear);
}

} // namespace
