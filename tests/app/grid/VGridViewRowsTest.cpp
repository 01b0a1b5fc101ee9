// The list-box view's rows over real interprocess variables: the selection bits by mode and
// selection mode, growing the selection, the header and column marks, sorting by one or more
// columns with every bound array moving along, the exported arrays; and the cell looks: the
// selected colours by system version, the grid lines, the passes' fills and string-list titles.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "FailEachStep.h"
#include "GridVariableRefs.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridView.h"
#include "language/ArrayCells.h"
#include "language/CoreTextServices.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using K = ValueKind;
using gridtest::Ref;
using Bits = std::vector<int>;

// The scope under which the tests store and read their variables. The export test also expects it
// in byte 1 of a pointer element for a bound source.
constexpr int32_t kIp = kVariableScopeInterprocess;
// The largest 32-bit count. With first 2, first + count - 1 is 2^31, one more than an int32_t
// holds, so such a row shows whether the range's end is computed wide enough.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// A view without an owner, so no window or form is needed. The using-declarations make the named
// members reachable from the tests, which set the variable sources and line colours directly and
// read sortedColumn.
class TestGridView : public VGridView {
public:
    TestGridView() : VGridView(nullptr, nullptr) {}
    using VGridView::horizontalLineColor;
    using VGridView::rowBackColorVariable;
    using VGridView::rowStyleVariable;
    using VGridView::selectionVariable;
    using VGridView::sortedColumn;
    using VGridView::verticalLineColor;
};

// A failed ASSERT here leaves only this helper, not the calling test, which then runs on with
// whatever the variable held before.
void Store(const char* name, const ValueCell& cell) {
    ASSERT_TRUE(SetVariable(nullptr, kIp, Ref(name).bytes, &cell));
}

// The kind is set to undefined before the call, and GetVariable's result is not looked at. If the
// call leaves the cell untouched, the caller sees kUndefined rather than the zero kind.
ValueCell Read(const char* name) {
    ValueCell c{};
    c.fType = K::kUndefined;
    GetVariable(nullptr, kIp, Ref(name).bytes, &c);
    return c;
}

// Builds a new array element by element and stores it under the name, so a test can call it again
// to put back a known starting state. An empty list gives an array of no elements.
void Booleans(const char* name, const Bits& bits) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyBooleanArray(c));
    for (int b : bits)
        ASSERT_TRUE(AppendBooleanArrayElement(c, b != 0));
    Store(name, c);
}

// Elements count from 1, so bit i of the array is out[i - 1]. A variable of another type gives an
// empty vector, the same answer as a boolean array without elements.
Bits BitsOf(const char* name) {
    const ValueCell c = Read(name);
    Bits out;
    if (c.fType != K::kArrayBoolean) return out;
    for (int32_t i = 1; i <= GetArraySize(c); ++i)
        out.push_back(GetBooleanArrayElement(c, i) ? 1 : 0);
    return out;
}

void Longs(const char* name, const std::vector<int32_t>& values) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyLongArray(c));
    for (int32_t v : values)
        ASSERT_TRUE(AppendNumberArrayElement(c, v));
    Store(name, c);
}

// Unlike BitsOf this does not check the type: the loop relies on GetArraySize alone, so use it on
// variables known to be long arrays.
std::vector<int32_t> LongsOf(const char* name) {
    const ValueCell c = Read(name);
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= GetArraySize(c); ++i)
        out.push_back(GetNumberArrayElement(c, i));
    return out;
}

// The source gets both the readable name and the reference bytes; the bytes and the scope are what
// bind it. The caller receives a plain new object and hands it to a column or a view member, as
// nothing here keeps or deletes it.
VGridVarData* BoundSource(const char* name) {
    auto* d = new VGridVarData();
    d->SetVariableName(kztest::Text(name));
    d->BindVariable(Ref(name).bytes, kIp);
    return d;
}

// A column bound to the array variable (null: none), its header to "<name>h" (a long).
VGridColumn* AddGridColumn(TestGridView& v, const char* variable, const char* name) {
    v.AppendColumns(1, false);
    // Read after the append, so n is the 1-based place of the new last column. SetItem below then
    // puts the column object into that place, with 0 as its success code.
    const int32_t n = v.GetColumnCount();
    auto* column = new VGridColumn(120);
    column->name.FromString(kztest::Text(name));
    // The header is built with its column and then given back to it, so each can reach the other.
    auto* header = new VGridHeader(column, nullptr);
    column->SetHeader(header);
    if (variable) {
        column->SetDataSource(BoundSource(variable));
        // Column "a" gets the header variable "ah". The sort test reads that variable to see the
        // indicator arrive there. A column without a variable gets neither a data source nor a
        // header variable.
        const std::string h = std::string(variable) + "h";
        header->BindVariable(Ref(h.c_str()).bytes, kIp);
    }
    EXPECT_EQ(v.GetColumnRecords()->SetItem(column, n), 0);
    return column;
}

// Gives each test an empty table of interprocess variables and a fresh view. Arrays are looked up
// by name when the view works, so a test may store them before or after it adds the columns bound
// to them.
class VGridViewRowsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        // A pending language error makes a sort do nothing, so a value left by an earlier test
        // would make the sort tests fail for no visible reason. TearDown clears it again for the
        // same reason.
        gLanguageRuntimeError = 0;
        fView = std::make_unique<TestGridView>();
    }
    void TearDown() override {
        // The view goes first, while the variable table its sources are bound to still exists. The
        // table is then released and the global cleared, and the process globals are unregistered
        // last.
        fView.reset();
        gLanguageRuntimeError = 0;
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
    VGridColumn* AddColumn(const char* variable, const char* name = "") {
        return AddGridColumn(*fView, variable, name);
    }
    // Replaces the view's selection source. Until a test calls this the view has none, which some
    // tests use as their first case.
    void BindSelection(const char* name) { fView->selectionVariable = BoundSource(name); }
    std::unique_ptr<TestGridView> fView;
};

// Rows: selection mode (1 single, 3 several), the bits before, first, count, mode, the bits
// after and whether anything changed.
TEST_F(VGridViewRowsTest, SelectionBitsByModeAndSelectionMode) {
    // Mode 0 makes the range the whole selection, 1 adds it and 2 removes it. Selection mode 1
    // matters only to adding, where the first row of the range replaces what was selected; mode 0
    // still selects both rows of 2..3 there.
    struct Row {
        const char* what;
        int16_t selectionMode;
        Bits before;
        // The range ends at first + count - 1, clipped to the five rows: first 4 with count 9
        // would end at 12 and covers 4..5. A first of 6 or a count of 0 leaves an empty range,
        // which still clears everything in mode 0.
        int32_t first, count;
        int16_t mode;
        Bits after;
        bool changed;
    } rows[] = {
        {"single: row 3 from none", 1, {0, 0, 0, 0, 0}, 3, 1, 1, {0, 0, 1, 0, 0}, true},
        {"single: row 3 again", 1, {0, 0, 1, 0, 0}, 3, 1, 1, {0, 0, 1, 0, 0}, false},
        {"single: row 4 replaces 3", 1, {0, 0, 1, 0, 0}, 4, 1, 1, {0, 0, 0, 1, 0}, true},
        {"single: first 0 takes row 1", 1, {0, 1, 0, 1, 0}, 0, 9, 1, {1, 0, 0, 0, 0}, true},
        {"several: first 0 adds all", 3, {0, 1, 0, 0, 0}, 0, 1, 1, {1, 1, 1, 1, 1}, true},
        {"several: add 2..3 keeps 5", 3, {0, 0, 0, 0, 1}, 2, 2, 1, {0, 1, 1, 0, 1}, true},
        {"several: add past the end", 3, {0, 1, 0, 0, 0}, 4, 9, 1, {0, 1, 0, 1, 1}, true},
        {"exactly 2..3 on 5 rows", 3, {1, 0, 0, 1, 1}, 2, 2, 0, {0, 1, 1, 0, 0}, true},
        {"exactly, single mode", 1, {1, 0, 0, 0, 0}, 2, 2, 0, {0, 1, 1, 0, 0}, true},
        {"exactly with first 0: all", 3, {0, 0, 0, 0, 0}, 0, 1, 0, {1, 1, 1, 1, 1}, true},
        {"exactly, already so", 3, {0, 1, 1, 0, 0}, 2, 2, 0, {0, 1, 1, 0, 0}, false},
        {"remove 2..4", 3, {1, 1, 1, 1, 1}, 2, 3, 2, {1, 0, 0, 0, 1}, true},
        {"remove with first 0: all", 1, {1, 1, 0, 0, 1}, 0, 1, 2, {0, 0, 0, 0, 0}, true},
        {"remove what is not selected", 3, {1, 0, 0, 0, 0}, 3, 2, 2, {1, 0, 0, 0, 0}, false},
        {"empty range adds nothing", 3, {0, 1, 0, 0, 0}, 6, 2, 1, {0, 1, 0, 0, 0}, false},
        {"empty range, single mode", 1, {0, 1, 0, 0, 0}, 6, 2, 1, {0, 1, 0, 0, 0}, false},
        {"empty range removes nothing", 3, {1, 1, 1, 1, 1}, 6, 2, 2, {1, 1, 1, 1, 1}, false},
        {"empty range exactly: none", 3, {1, 0, 1, 0, 0}, 6, 2, 0, {0, 0, 0, 0, 0}, true},
        {"count 0 is empty", 3, {0, 0, 0, 0, 0}, 2, 0, 1, {0, 0, 0, 0, 0}, false},
        {"other modes change nothing", 3, {0, 1, 0, 0, 0}, 1, 5, 7, {0, 1, 0, 0, 0}, false},
        // first + count - 1 passes 2^31: computed in 64 bits, clipped to the rows.
        {"add 2 .. 2^31 - 1 more", 3, {0, 0, 0, 0, 0}, 2, kMaxCount, 1, {0, 1, 1, 1, 1}, true},
        {"exactly 3 .. huge", 3, {1, 1, 0, 0, 0}, 3, kMaxCount, 0, {0, 0, 1, 1, 1}, true},
        {"remove 4 .. huge", 3, {1, 1, 1, 1, 1}, 4, kMaxCount, 2, {1, 1, 1, 0, 0}, true},
        {"first 0 with a huge count", 3, {0, 0, 0, 0, 0}, 0, kMaxCount, 1, {1, 1, 1, 1, 1}, true},
    };
    BindSelection("sel");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fView->SetSelectionMode(r.selectionMode);
        Booleans("sel", r.before);
        // Starts as the opposite of the expected answer, so a call that never writes the flag
        // fails the check.
        bool changed = !r.changed;
        // The last argument is the grow flag. With false the array keeps its five elements, and a
        // range past the end is clipped instead.
        fView->SelectRows(r.first, r.count, r.mode, &changed, false);
        EXPECT_EQ(BitsOf("sel"), r.after);
        EXPECT_EQ(changed, r.changed);
        // The cell form gives the same answer on a copy of the array.
        Booleans("sel", r.before);
        ValueCell cell = Read("sel");
        changed = !r.changed;
        // This form takes no grow flag. The result is read back through the variable, not the
        // cell, so the check also shows that bits written through the cell reach the variable.
        fView->SetSelectionBits(cell, r.first, r.count, r.mode, &changed);
        EXPECT_EQ(BitsOf("sel"), r.after) << "the cell shares the variable's elements";
        EXPECT_EQ(changed, r.changed);
    }
}

// Takes one view through no source, an undefined variable, a short boolean array and a long array
// in turn. The steps build on each other: the array of 6 left by one call is the start of the
// next.
TEST_F(VGridViewRowsTest, SelectRowsGrowsAShortSelectionAndNeverCreatesOne) {
    // No selection variable: nothing, and no change.
    bool changed = true;
    // The flag starts true, so even this early return has to write false.
    fView->SelectRows(1, 1, 1, &changed, true);
    EXPECT_FALSE(changed);
    BindSelection("sel");
    ValueCell undefined{};
    undefined.fType = K::kUndefined;
    Store("sel", undefined);
    // An undefined variable is not created.
    fView->SelectRows(5, 2, 1, &changed, true);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Read("sel").fType, K::kUndefined);
    EXPECT_EQ(fView->GetSelectionSize(), 0);
    EXPECT_FALSE(fView->IsRowSelectedInArray(1));

    Booleans("sel", {1, 0, 0});
    // The range ends at 5 + 2 - 1 = 6, so the array grows from 3 to 6. The added elements start as
    // 0, which is why row 4 stays unselected.
    fView->SelectRows(5, 2, 1, &changed, true);
    EXPECT_TRUE(changed);
    EXPECT_EQ(BitsOf("sel"), (Bits{1, 0, 0, 0, 1, 1})) << "grown to 6, then 5 and 6 set";
    EXPECT_EQ(fView->GetSelectionSize(), 6);
    // Without the grow flag a short array is not grown.
    fView->SelectRows(8, 2, 1, &changed, false);
    // Rows 8..9 lie wholly past the 6 elements, so without growing the range is empty and nothing
    // is set.
    EXPECT_FALSE(changed);
    EXPECT_EQ(fView->GetSelectionSize(), 6);
    // first <= 0: the count is the last row.
    fView->SelectRows(0, 7, 1, &changed, true);
    // With first 0 the count 7 names the last row, so the array grows by one element and rows 1..7
    // are all set.
    EXPECT_EQ(fView->GetSelectionSize(), 7);
    EXPECT_EQ(BitsOf("sel"), (Bits{1, 1, 1, 1, 1, 1, 1}));

    // Rows outside 1 .. the count are not selected.
    EXPECT_TRUE(fView->IsRowSelectedInArray(7));
    EXPECT_FALSE(fView->IsRowSelectedInArray(0));
    EXPECT_FALSE(fView->IsRowSelectedInArray(8));
    // A long array is grown (its type kept) but takes no bits.
    Longs("sel", {4, 5});
    fView->SelectRows(1, 4, 1, &changed, true);
    // The flag reports changed bits, not growth: the array went from 2 to 4 elements and the
    // answer is still false.
    EXPECT_FALSE(changed);
    EXPECT_EQ(Read("sel").fType, K::kArrayLongint);
    EXPECT_EQ(LongsOf("sel"), (std::vector<int32_t>{4, 5, 0, 0}));
    // The size counts only for a boolean array. The variable now has 4 long elements, yet the
    // selection size is 0 and no row counts as selected.
    EXPECT_EQ(fView->GetSelectionSize(), 0);
    EXPECT_FALSE(fView->IsRowSelectedInArray(1));
}

// Every allocation the grow takes fails in turn: the selection is the old one (3 elements, row
// 1 only) or the whole new one (200 rows, all selected), never the old array with new bits.
TEST_F(VGridViewRowsTest, AGrowThatCannotBeMadeLeavesTheSelection) {
    BindSelection("sel");
    kzplat::SetHeapScramble(true);
    long failed = 0;
    // Pass number step makes the allocation with that number fail. The loop ends by break at the
    // first pass in which the call needed fewer allocations than step and so ran undisturbed.
    for (long step = 1; step < 50; ++step) {
        SCOPED_TRACE(step);
        // Restored before the failure is armed, so that the helper's own allocations are neither
        // counted nor made to fail.
        Booleans("sel", {1, 0, 0});
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        bool changed = false;
        // The range is 2..200 because 2 + 199 - 1 = 200. Row 1 is selected already and adding
        // keeps it, so a successful call leaves all 200 bits set.
        fView->SelectRows(2, 199, 1, &changed, true);
        // The count is taken before the 0 below disarms the failure. Disarming has to come before
        // BitsOf, which allocates too and could otherwise meet the failure itself.
        const long counted = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        const Bits bits = BitsOf("sel");
        // Fewer allocations than step means the chosen one was never reached, so the call had all
        // the memory it asked for and must have done the whole job.
        if (counted < step) {
            EXPECT_TRUE(changed);
            EXPECT_EQ(bits, Bits(200, 1));
            break;
        }
        ++failed;
        EXPECT_EQ(bits, (Bits{1, 0, 0}));
        EXPECT_FALSE(changed);
    }
    // Without this the test would pass even if the first pass met no allocation at all and no
    // failure had been tried.
    EXPECT_GT(failed, 0) << "the grow allocates";
    kzplat::SetHeapScramble(false);
}

TEST_F(VGridViewRowsTest, TheMarksTakeTheSameModesWithoutTheSingleRule) {
    struct Row {
        const char* what;
        Bits before;
        int32_t first, count;
        int16_t mode;
        Bits after;
        bool changed;
    } rows[] = {
        {"add 2..3", {0, 0, 0, 0}, 2, 2, 1, {0, 1, 1, 0}, true},
        {"first 0 is 1", {0, 0, 0, 0}, 0, 2, 1, {1, 1, 0, 0}, true},
        {"exactly 3..", {1, 1, 0, 0}, 3, kMaxCount, 0, {0, 0, 1, 1}, true},
        {"remove 1", {1, 1, 0, 0}, 1, 1, 2, {0, 1, 0, 0}, true},
        {"remove nothing", {0, 1, 0, 0}, 3, 1, 2, {0, 1, 0, 0}, false},
        {"past the end", {0, 1, 0, 0}, 5, 1, 1, {0, 1, 0, 0}, false},
    };
    // Single selection is set on purpose: adding 2..3 must still mark both, which shows that
    // SelectInArray ignores the view's selection mode.
    fView->SetSelectionMode(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The marks are a plain typed array, not a variable, and count from 1, hence the i + 1
        // when filling them.
        VArrayBoolean marks(int32_t(r.before.size()));
        for (size_t i = 0; i < r.before.size(); ++i)
            marks.FromBoolean(r.before[i] != 0, int32_t(i + 1));
        bool changed = !r.changed;
        fView->SelectInArray(&marks, r.first, r.count, r.mode, &changed);
        Bits after;
        for (int32_t i = 1; i <= marks.GetCount(); ++i)
            after.push_back(marks.GetBoolean(i) ? 1 : 0);
        EXPECT_EQ(after, r.after);
        EXPECT_EQ(changed, r.changed);
    }
    bool changed = true;
    // A null array is accepted: nothing is marked, and the flag is still written as false.
    fView->SelectInArray(nullptr, 1, 1, 1, &changed);
    EXPECT_FALSE(changed);
}

TEST_F(VGridViewRowsTest, TheCurrentRowComesFromTheSelectionSource) {
    // Without a selection source the answer is -1. Once one is bound, the check compares the view
    // with the source's own answer instead of a fixed row number.
    EXPECT_EQ(fView->GetSelectionCurrentRow(), -1);
    Booleans("sel", {0, 0, 0});
    BindSelection("sel");
    fView->selectionVariable->SetCurrentRow(2, false);
    EXPECT_EQ(fView->GetSelectionCurrentRow(), fView->selectionVariable->GetCurrentRow());
}

// Direction -1 on a header showing ascending sorts descending; that header then shows 2 and
// every other column's header is cleared. The selection moves along.
TEST_F(VGridViewRowsTest, ASortWithMinusOneFlipsTheIndicatorAndClearsTheOthers) {
    Longs("a", {1, 3, 2});
    Longs("b", {10, 30, 20});
    Longs("c", {100, 300, 200});
    // Row 1 is selected and holds a = 1. The descending sort moves that row to place 3, so the bit
    // must be found at 3.
    Booleans("sel", {1, 0, 0});
    VGridColumn* a = AddColumn("a");
    VGridColumn* b = AddColumn("b");
    VGridColumn* c = AddColumn("c");
    BindSelection("sel");
    // The indicators are set by hand before the sort: the first tells direction -1 what to flip,
    // and the other two have to be non-zero for the clearing to show.
    a->GetHeader()->SetValue(kHeaderSortAscending, true);
    b->GetHeader()->SetValue(kHeaderSortDescending, true);
    c->GetHeader()->SetValue(kHeaderSortAscending, true);
    // Column 1, the flipping direction, and true to move the selection along with the rows.
    fView->SortByColumn(1, -1, true);
    EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(LongsOf("b"), (std::vector<int32_t>{30, 20, 10}));
    EXPECT_EQ(LongsOf("c"), (std::vector<int32_t>{300, 200, 100}));
    EXPECT_EQ(BitsOf("sel"), (Bits{0, 0, 1}));
    EXPECT_EQ(a->GetHeader()->value, kHeaderSortDescending);
    EXPECT_EQ(b->GetHeader()->value, 0);
    EXPECT_EQ(c->GetHeader()->value, 0);
    EXPECT_EQ(GetNumberArrayElement(Read("ah"), 0), 0) << "a header variable is a scalar";
    // The header passes its value on to the bound variable. The unary plus hands the check a
    // temporary value rather than a reference to the union member.
    EXPECT_EQ(+Read("ah").uValue.fLongint, kHeaderSortDescending);
    // -1 again on a header showing descending: ascending.
    fView->SortByColumn(1, -1, false);
    EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3}));
    // The rows move back to 1, 2, 3 but the bit stays at place 3, now beside the value 3. Moved
    // along, it would be at place 1 again.
    EXPECT_EQ(BitsOf("sel"), (Bits{0, 0, 1})) << "without the flag the selection stays";
    EXPECT_EQ(a->GetHeader()->value, kHeaderSortAscending);
}

// Arrays of 5, 3 and 7: the view shows 3 rows, and a sort by the longest sorts those 3 rows in
// every array, each row's cells kept together; the elements past the third stay.
TEST_F(VGridViewRowsTest, ArraysOf5And3And7SortedByTheLongestKeepRowsTogether) {
    Longs("five", {1, 2, 3, 4, 5});
    Longs("three", {10, 20, 30});
    // The first three values 9, 7, 8 sort to 7, 8, 9, which takes the old rows in the order 2, 3,
    // 1. The other arrays must follow that order: "five" starts 2, 3, 1 and "three" becomes 20,
    // 30, 10.
    Longs("seven", {9, 7, 8, 1, 2, 3, 4});
    Booleans("sel", {0, 1, 0});
    Longs("style", {0, 2, 4});
    AddColumn("five");
    AddColumn("three");
    AddColumn("seven");
    BindSelection("sel");
    // The row style array belongs to no column but is bound to the view, so it has to follow the
    // rows too: 0, 2, 4 becomes 2, 4, 0.
    fView->rowStyleVariable = BoundSource("style");
    const int32_t columns[] = {3};
    const int32_t directions[] = {1};
    fView->SortByColumns(columns, directions);
    EXPECT_EQ(fView->sortedColumn, 3);
    EXPECT_TRUE(fView->IsSortedColumn(3));
    EXPECT_FALSE(fView->IsSortedColumn(1));
    EXPECT_EQ(LongsOf("seven"), (std::vector<int32_t>{7, 8, 9, 1, 2, 3, 4}));
    EXPECT_EQ(LongsOf("five"), (std::vector<int32_t>{2, 3, 1, 4, 5}));
    EXPECT_EQ(LongsOf("three"), (std::vector<int32_t>{20, 30, 10}));
    EXPECT_EQ(BitsOf("sel"), (Bits{1, 0, 0}));
    EXPECT_EQ(LongsOf("style"), (std::vector<int32_t>{2, 4, 0}));
}

// A listed column whose variable is no array is skipped; the next listed one is the key and
// takes the direction at its own position. Directions missing from a shorter list are 1.
TEST_F(VGridViewRowsTest, AListedColumnThatIsNoArrayIsSkippedAndAMissingDirectionIs1) {
    Longs("a", {2, 1, 3});
    Longs("b", {5, 6, 4});
    ValueCell scalar{};
    scalar.fType = K::kLongint;
    scalar.uValue.fLongint = 7;
    Store("s", scalar);
    AddColumn("a");
    AddColumn("b");
    AddColumn("s");
    AddColumn(nullptr); // no data source
    {
        // Column 3 is a scalar, 4 has no data source and 9 does not exist, so column 2 is the key.
        // Its direction is the fourth entry, 2: descending takes b from 5, 6, 4 to 6, 5, 4, and a
        // follows as 1, 2, 3.
        const int32_t columns[] = {3, 4, 9, 2};
        const int32_t directions[] = {1, 1, 1, 2};
        fView->SortRows(columns, directions, false);
        EXPECT_EQ(LongsOf("b"), (std::vector<int32_t>{6, 5, 4})) << "b descending";
        EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(fView->GetHeader(2)->value, kHeaderSortDescending);
        EXPECT_EQ(fView->GetHeader(3)->value, 0);
    }
    {
        // Column 1 sits past the end of the directions given; what lies beyond is not read.
        const int32_t columns[] = {2, 1};
        // The span below covers just the first entry, while a 2 lies directly behind it in memory.
        // If it were read, the header of column 1 would show descending.
        const int32_t directions[] = {1, 2};
        fView->SortRows(columns, std::span<const int32_t>(directions, 1), false);
        EXPECT_EQ(LongsOf("b"), (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{3, 2, 1}));
        // The values of b are all different, so column 1 never decides the order. Its header is
        // the only place where the direction it was given can be seen.
        EXPECT_EQ(fView->GetHeader(1)->value, kHeaderSortAscending) << "a missing direction is 1";
    }
    {
        // No key: nothing moves and no header changes.
        const int32_t columns[] = {3, 4, 0};
        fView->SortRows(columns, {}, true);
        EXPECT_EQ(LongsOf("b"), (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(fView->GetHeader(1)->value, kHeaderSortAscending);
    }
    {
        // A pending language error sorts nothing.
        gLanguageRuntimeError = 1;
        const int32_t columns[] = {1};
        const int32_t directions[] = {1};
        fView->SortRows(columns, directions, false);
        EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{3, 2, 1}));
        gLanguageRuntimeError = 0;
    }
}

// Every allocation of a sort fails in turn: nothing leaks, and the arrays are all in their old
// order or all sorted, never one moved without the other.
TEST_F(VGridViewRowsTest, ASortWithoutMemoryMovesEveryArrayOrNone) {
    // The columns are added once and the arrays stored later by prepare. The columns are bound by
    // name, so each run sorts the arrays just stored.
    AddColumn("a");
    AddColumn("b");
    BindSelection("sel");
    kzplat::SetHeapScramble(true);
    kztest::FailEachStepSpec spec;
    spec.prepare = [] {
        Longs("a", {3, 1, 2});
        Longs("b", {30, 10, 20});
        Booleans("sel", {1, 0, 0});
    };
    spec.operation = [this] {
        // A fixed direction of 1, not -1: an indicator left by an earlier run then has no
        // influence on the next one.
        fView->SortByColumn(1, 1, true);
        // Both outcomes of a run are acceptable here, so the operation reports success regardless
        // and verify judges the arrays.
        return true;
    };
    spec.verify = [](const kztest::StepRun&) {
        // The three arrays are tested together in one condition. If one had moved without the
        // others, neither old nor sorted would hold.
        const bool old = LongsOf("a") == std::vector<int32_t>{3, 1, 2} &&
                         LongsOf("b") == std::vector<int32_t>{30, 10, 20} &&
                         BitsOf("sel") == Bits{1, 0, 0};
        const bool sorted = LongsOf("a") == std::vector<int32_t>{1, 2, 3} &&
                            LongsOf("b") == std::vector<int32_t>{10, 20, 30} &&
                            BitsOf("sel") == Bits{0, 0, 1};
        EXPECT_TRUE(old || sorted);
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    kzplat::SetHeapScramble(false);
}

TEST_F(VGridViewRowsTest, SortByHeaderSortsAColumnWithRowsAndClearsOneWithout) {
    Longs("a", {2, 1, 3});
    Longs("e", {});
    Booleans("sel", {1, 0, 0});
    AddColumn("a");
    BindSelection("sel");
    // The values 2, 1, 3 become 1, 2, 3, and the selected first row, which holds 2, goes to place
    // 2. A sort through the header moves the selection without being asked, and gives the view the
    // focus.
    fView->SortByHeader(1, 1);
    EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(BitsOf("sel"), (Bits{0, 1, 0}));
    EXPECT_EQ(fView->sortedColumn, 1);
    EXPECT_TRUE(fView->HasFocus());
    // An empty column leaves the view no rows: its header click only clears its indicator,
    // and a sort by another column moves nothing.
    VGridColumn* empty = AddColumn("e");
    empty->GetHeader()->SetValue(kHeaderSortAscending, true);
    fView->SortByHeader(2, 2);
    // The indicator goes from ascending to 0, while sortedColumn keeps naming column 1, the last
    // one really sorted.
    EXPECT_EQ(empty->GetHeader()->value, 0);
    EXPECT_EQ(fView->sortedColumn, 1);
    fView->SortByHeader(7, 1); // no such column
    EXPECT_EQ(fView->sortedColumn, 1);
    fView->SortByHeader(1, 2);
    // Direction 2 would have given 3, 2, 1. With the empty column present the view has no rows, so
    // the array stays as it was.
    EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3}));
}

TEST(GridViewAlignments, ByDataKindAndValueKind) {
    // The default alignments need neither variables nor a port, so a bare view without a fixture
    // is enough.
    TestGridView view;
    // Kinds 3 to 5 give alignment 2; the kinds on both sides of that range are tried as well and
    // give 1.
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(view.DefaultAlignmentForDataKind(kind), kind >= 3 && kind <= 5 ? 2 : 1) << kind;
    // Numbers, hours and dates give 2, the other kinds tried below give 1.
    for (VValueKind kind :
         {VValueKind::Word, VValueKind::Long, VValueKind::Real, VValueKind::Hour, VValueKind::Date})
        EXPECT_EQ(view.DefaultAlignmentForValueKind(kind, 0), 2);
    for (VValueKind kind : {VValueKind::Empty, VValueKind::Boolean, VValueKind::String,
                            VValueKind::Picture, VValueKind::BooleanArray})
        EXPECT_EQ(view.DefaultAlignmentForValueKind(kind, 0), 1);
    EXPECT_EQ(view.DefaultAlignmentForValueKind(VValueKind::String), 1) << "no owner: language 0";
}

// The looks: a painter in the theme look on a recorded port.
class VGridViewLooksTest : public testing::Test {
protected:
    // The look handlers come before the painter, which is given a look number at once. Recording
    // starts last, so the log holds what the tests draw and not the set-up.
    void SetUp() override {
        ASSERT_TRUE(CreateLookHandlers());
        const Rect bounds{0, 0, 100, 300};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
        fPainter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
        fView = std::make_unique<TestGridView>();
        kzplat::RecordPort(fWorld, true);
    }
    void TearDown() override {
        kzplat::RecordPort(fWorld, false);
        // The view and the painter go before the world they draw into is disposed, and the
        // handlers after the painter that uses them.
        fView.reset();
        fPainter.reset();
        DisposeGWorld(fWorld);
        DisposeLookHandlers();
        // One test changes the system version for the whole process. It is set back here and the
        // remembered value dropped, so later tests do not run under 10.2.
        kzplat::SetSystemVersion(0x1049);
        ForgetSystemVersion();
    }
    // Returns the log lines that begin with the verb, in drawing order: rfind with position 0 can
    // match only at the start. Lines add up until the recording is restarted.
    std::vector<std::string> Lines(const char* verb) {
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(fWorld))
            if (l.rfind(verb, 0) == 0) out.push_back(l);
        return out;
    }
    int32_t Look(int32_t code) { return PackedColorValue(fPainter->GetLookColor(code)); }
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
    std::unique_ptr<TestGridView> fView;
};

TEST_F(VGridViewLooksTest, SelectedRowsTakeLookColour30On10_2And62On10_4) {
    struct Row {
        // The versions are in hexadecimal digits: 0x1020 is 10.2.0 and 0x1049 is 10.4.9. The row
        // for 10.3 places the switch: it already takes colours 62 and 61.
        int32_t version;
        int32_t back, text;
    } rows[] = {{0x1020, 30, 28}, {0x1030, 62, 61}, {0x1049, 62, 61}};
    // If the look gave both numbers the same colour, the rows below could not show which one was
    // used.
    ASSERT_NE(Look(30), Look(62)) << "the look tells the two apart";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        kzplat::SetSystemVersion(r.version);
        // The version is remembered after the first question, so the new one takes effect only
        // once the old answer is dropped.
        ForgetSystemVersion();
        const PackedColor given = MakePackedColor(0x123456);
        EXPECT_EQ(PackedColorValue(fView->RowBackColor(fPainter.get(), true, given)), Look(r.back));
        EXPECT_EQ(PackedColorValue(fView->RowTextColor(fPainter.get(), true, given)), Look(r.text));
        EXPECT_EQ(PackedColorValue(fView->RowBackColor(fPainter.get(), false, given)), 0x123456);
        EXPECT_EQ(PackedColorValue(fView->RowTextColor(fPainter.get(), false, given)), 0x123456);
        // An unselected row keeps the colour it is given. With none given, the background is white
        // and the text takes look colour 63.
        EXPECT_EQ(PackedColorValue(fView->RowBackColor(fPainter.get(), false, PackedColor::kNone)),
                  0xFFFFFF);
        EXPECT_EQ(PackedColorValue(fView->RowTextColor(fPainter.get(), false, PackedColor::kNone)),
                  Look(63));
    }
}

// Cell (40, 10, 60, 20): the vertical line at x = 40 + 60 - 1 = 99 from 10 to 29, the
// horizontal one at y = 10 + 20 - 1 = 29 from 40 to 99; negative colours draw in 0xAAAAAA.
TEST_F(VGridViewLooksTest, GridLinesLieOnTheCellsLastPixels) {
    // Each drawn line takes two strings, and the vertical line comes first when both are drawn.
    // The own colours show the byte order: 0x0000FF is drawn as FFFF,0000,0000, so red is the low
    // byte, and 0x00FF00 is green.
    struct Row {
        const char* what;
        bool horizontal, vertical;
        int32_t hColor, vColor;
        std::vector<std::string> lines; // position, then colour
    } rows[] = {
        {"both, default colours",
         true,
         true,
         -1,
         -1,
         {"LineTo 99,29 from 99,10 ", "fore AAAA,AAAA,AAAA", "LineTo 99,29 from 40,29 ",
          "fore AAAA,AAAA,AAAA"}},
        {"both, own colours",
         true,
         true,
         0x0000FF,
         0x00FF00,
         {"LineTo 99,29 from 99,10 ", "fore 0000,FFFF,0000", "LineTo 99,29 from 40,29 ",
          "fore FFFF,0000,0000"}},
        {"horizontal only",
         true,
         false,
         -2,
         0,
         {"LineTo 99,29 from 40,29 ", "fore AAAA,AAAA,AAAA"}},
        {"vertical only",
         false,
         true,
         0,
         -255,
         {"LineTo 99,29 from 99,10 ", "fore AAAA,AAAA,AAAA"}},
        {"none", false, false, -1, -1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Turning the recording off and on starts an empty log, so the lines counted below belong
        // to this row alone.
        kzplat::RecordPort(fWorld, false);
        kzplat::RecordPort(fWorld, true);
        fView->horizontalLineColor = MakePackedColor(uint32_t(r.hColor));
        fView->verticalLineColor = MakePackedColor(uint32_t(r.vColor));
        // A negative value is put in by a direct cast, which keeps the sign that selects the
        // default colour. The rows use -1, -2 and -255 because any negative value counts, not just
        // -1.
        if (r.hColor < 0) fView->horizontalLineColor = PackedColor(r.hColor);
        if (r.vColor < 0) fView->verticalLineColor = PackedColor(r.vColor);
        fView->DrawCellGridLines(*fPainter, 40, 10, 60, 20, r.horizontal, r.vertical);
        const auto lines = Lines("LineTo");
        // This has to be an ASSERT: the loop reads entries 2 * i and 2 * i + 1 of the expected
        // strings, and more drawn lines than expected would take it past their end.
        ASSERT_EQ(lines.size() * 2, r.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(r.lines[2 * i], 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find(r.lines[2 * i + 1]), std::string::npos) << lines[i];
        }
    }
    // The editors' form: bottom is the horizontal line, right the vertical one.
    kzplat::RecordPort(fWorld, false);
    kzplat::RecordPort(fWorld, true);
    // The same cell as a rectangle, with the bottom flag alone, so one line along y = 29 is
    // expected.
    fView->DrawCellGridLines(*fPainter, VRect(40, 10, 60, 20), true, false);
    const auto lines = Lines("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("LineTo 99,29 from 40,29 ", 0), 0u) << lines[0];
}

// Both passes erase their rectangle in look colour 0; the cells not in a transparent view.
TEST_F(VGridViewLooksTest, ThePassesEraseTheirRectangleUnlessTheCellsAreTransparent) {
    // The pass takes a position and a size, while the log shows edges: 5 + 70 = 75 on the right
    // and 6 + 80 = 86 at the bottom.
    fView->BeginCellsPass(*fPainter, nullptr, nullptr, 5, 6, 70, 80, 1, false);
    auto erased = Lines("EraseRect");
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0].rfind("EraseRect 5,6,75,86", 0), 0u) << erased[0];
    fView->SetTransparent(true);
    fView->BeginCellsPass(*fPainter, nullptr, nullptr, 5, 6, 70, 80, 1, false);
    // The log was not restarted, so a count still at 1 means the transparent pass erased nothing.
    EXPECT_EQ(Lines("EraseRect").size(), 1u);
    fView->BeginColumnHeaderPass(*fPainter, nullptr, nullptr, 1, 2, 30, 17, 1, false);
    erased = Lines("EraseRect");
    // The header pass is the second entry although the view is still transparent: 1 + 30 = 31 and
    // 2 + 17 = 19.
    ASSERT_EQ(erased.size(), 2u);
    EXPECT_EQ(erased[1].rfind("EraseRect 1,2,31,19", 0), 0u) << erased[1];
}

// Builds the bytes of a string-list resource: a two-byte count, high byte first, then each string
// behind its length byte. Three items start with 00 03, and "first" follows as 05 and its five
// letters. An item can be at most 255 bytes long.
kztest::Bytes StringList(const std::vector<std::string>& items) {
    kztest::Bytes b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// The language's texts come in the Mac set: a default manager converts them.
class VGridViewLabelTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        InstallLanguageTextServices();
        const std::string app = folder.Path("application.rsrc");
        // The file is created and opened before AddResource, which names no file and so relies on
        // the right one being current.
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        appRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(appRef, 0);
        AddResource(kztest::NewHandleWith(StringList({"first", "second", "third"})),
                    0x53545223 /* 'STR#' */, 12000, kztest::PStr(""));
        // The global is saved before it is pointed at the test's file, and TearDown puts it back
        // so that later tests do not look into a closed file.
        savedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = appRef;
    }
    void TearDown() override {
        CloseResFile(appRef);
        AppState().applicationResFileRef = savedAppRef;
        RemoveLanguageTextServices();
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    VIntlStringServices fServices{nullptr};
    kztest::TempFolder folder{"gridviewlabels"};
    short appRef = -1;
    int16_t savedAppRef = -1;
};

TEST_F(VGridViewLabelTest, ATitleColon12000Comma3IsItem3OfList12000) {
    // The number after the comma counts from 1. The colon has to be the first character:
    // "a:12000,3" is an ordinary title and stays as it is, as does an empty one.
    struct Row {
        const char* title;
        const char* shown;
    } rows[] = {
        {":12000,3", "third"},      {":12000,1", "first"}, {"Name", "Name"}, {"", ""},
        {"a:12000,3", "a:12000,3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        VStr<255> text;
        text.FromString(kztest::Text(r.title));
        // Changes the text in place, so each row starts from a freshly filled one.
        VGridView::ResolveLabel(text);
        EXPECT_EQ(kztest::Ascii(text), r.shown);
    }
}

// The names are converted to the Mac set: a default manager converts them.
class VGridViewExportTest : public kzcharset::CharsetTest {
protected:
    // The text services come before the view, because the exports convert the names through them.
    // TearDown runs in the opposite order, with the view destroyed first.
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        InstallLanguageTextServices();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        fView = std::make_unique<TestGridView>();
    }
    void TearDown() override {
        fView.reset();
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        RemoveLanguageTextServices();
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    VIntlStringServices fServices{nullptr};
    VGridColumn* AddColumn(const char* variable, const char* name) {
        return AddGridColumn(*fView, variable, name);
    }
    std::unique_ptr<TestGridView> fView;
};

std::string ElementName(const ValueCell& names, int32_t i) {
    // A length byte and up to 255 characters; the length in s[0] sets how much is copied out.
    uint8_t s[256];
    GetStringArrayElement(names, i, s, 255);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The names go into width-32 elements, which hold 31 characters: a longer name is cut to 31.
TEST_F(VGridViewExportTest, ExportedColumnNamesAreCutTo31) {
    Longs("a", {1});
    const std::string longName(40, 'n');
    // Column 1 has a long name and an unnamed header, column 2 a short name and a long header
    // name. Each export therefore shows one cut name and one that is left as it is.
    AddColumn("a", longName.c_str());
    AddColumn(nullptr, "plain");
    fView->GetHeader(2)->name.FromString(kztest::Text(std::string(35, 'h')));
    ValueCell names{}, pointers{};
    // Both cells start undefined, so GetColumnArrays has to make the arrays itself.
    names.fType = pointers.fType = K::kUndefined;
    fView->GetColumnArrays(names, pointers);
    ASSERT_EQ(names.fType, K::kArrayString);
    EXPECT_EQ(arraycells::Width(arraycells::Elements(names)), 32);
    ASSERT_EQ(GetArraySize(names), 2);
    EXPECT_EQ(ElementName(names, 1), std::string(31, 'n'));
    EXPECT_EQ(ElementName(names, 2), "plain");
    ASSERT_EQ(pointers.fType, K::kArrayPointer);
    ASSERT_EQ(GetArraySize(pointers), 2);
    // A pointer element has the class in byte 0, the scope in byte 1, the variable's reference
    // from byte 2 and a 32-bit index at byte 34. That offset is not a multiple of 4, so the index
    // is copied out with memcpy instead of being read through a cast.
    const uint8_t* p1 = arraycells::ElementAt(pointers, 1);
    EXPECT_EQ(p1[0], kPointerClassVariable);
    EXPECT_EQ(p1[1], kIp);
    EXPECT_EQ(0, std::memcmp(p1 + 2, Ref("a").bytes, kGridVariableReferenceSize));
    int32_t index = 0;
    std::memcpy(&index, p1 + 34, sizeof index);
    EXPECT_EQ(index, -1);
    const uint8_t* p2 = arraycells::ElementAt(pointers, 2);
    EXPECT_EQ(std::vector<uint8_t>(p2, p2 + kPointerBlockSize),
              std::vector<uint8_t>(kPointerBlockSize, 0))
        << "no data source: the element as the resize made it";

    // The same two cells are used again: element 1 of the names held 31 letters and must now be
    // empty. Element addresses are fetched anew after each export, since the arrays may have been
    // replaced.
    fView->GetHeaderArrays(names, pointers);
    EXPECT_EQ(ElementName(names, 1), "");
    EXPECT_EQ(ElementName(names, 2), std::string(31, 'h'));
    const uint8_t* h1 = arraycells::ElementAt(pointers, 1);
    EXPECT_EQ(h1[0], 1);
    EXPECT_EQ(h1[1], kIp);
    EXPECT_EQ(0, std::memcmp(h1 + 2, Ref("ah").bytes, kGridVariableReferenceSize));
    std::memcpy(&index, h1 + 34, sizeof index);
    EXPECT_EQ(index, -1);

    fView->rowBackColorVariable = BoundSource("back");
    // One element for each of the view's own row arrays, so 3 whatever the number of columns. Only
    // the background source is set, and it comes out as element 3.
    fView->GetRowArrayPointers(pointers);
    ASSERT_EQ(GetArraySize(pointers), 3);
    const uint8_t* unset = arraycells::ElementAt(pointers, 1);
    // A missing row source differs from a missing column source: the element has the variable
    // class, the unbound scope and index -1, not all zeros.
    EXPECT_EQ(unset[0], 1);
    EXPECT_EQ(unset[1], kGridScopeUnbound);
    EXPECT_EQ(unset[2], 0) << "an empty reference";
    std::memcpy(&index, unset + 34, sizeof index);
    EXPECT_EQ(index, -1);
    const uint8_t* back = arraycells::ElementAt(pointers, 3);
    EXPECT_EQ(back[1], kIp);
    EXPECT_EQ(0, std::memcmp(back + 2, Ref("back").bytes, kGridVariableReferenceSize));
    // The exported arrays belong to the caller, so they are disposed by hand, after the last use
    // of the element addresses above.
    DisposeValue(names);
    DisposeValue(pointers);
}

} // namespace
