// The runtime list box's view over the language's arrays: construction, the selection
// variable's binding and the renames, binding a column, making the variables exist, following
// the arrays' sizes, inserting and deleting a row in every array at once, the cursor row and the
// accessors; every step of BindColumn and SynchronizeRows failing in turn; the view maker that
// the grid installs, and a list box made by the form factory on the fixture form with it.
#include "grid/VFormGridView.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CharsetTestSupport.h"
#include "FailEachStep.h"
#include "FormEventFixture.h"
#include "GridVariableRefs.h"
#include "KzPluginTypes.h"
#include "ShellTestSupport.h"
#include "ToolboxText.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/objects/FormGridViews.h"
#include "forms/objects/VFormGrid.h"
#include "grid/FormGridViewMaker.h"
#include "grid/GridState.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VClic.h"

namespace {

using K = ValueKind;
using gridtest::Ref;

// The tests keep their variables in the interprocess scope, so Store and Read can pass null for
// the process argument and still reach one known table: the one that SetUp hangs in AppGlobals.
constexpr int32_t kIp = kVariableScopeInterprocess;

// The view with the fields the tests set and read open to them.
class TestView : public VFormGridView {
public:
    TestView() : VFormGridView(nullptr, nullptr) {}
    using VGridView::editColumn;
    using VGridView::editor;
    using VGridView::editRow;
    using VGridView::rowBackColorVariable;
    using VGridView::rowStyleVariable;
    using VGridView::rowTextColorVariable;
    using VGridView::sortedColumn;
};

// The cell is zeroed first, then the kind and the matching union member are set together. The kind
// says which member holds the value, so a helper for another type has to change both.
ValueCell LongValue(int32_t value) {
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = value;
    return cell;
}

// A reference is a length-prefixed string: byte 0 holds the count and the text starts at byte 1,
// with no terminator needed. The bytes 2, 'h', 'b' therefore give "hb", and a first byte of 0
// gives an empty string whatever follows it.
std::string ReferenceOf(const uint8_t* reference) {
    return std::string(reinterpret_cast<const char*>(reference + 1), reference[0]);
}

// The view works on variables that live outside it, in the interprocess table. The fixture
// therefore makes the view last and destroys it first, so that the view never outlives the globals
// and the table it reads.
class FormGridViewTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        // The fixture holds the reference that comes with the new table. TearDown gives it up with
        // Release and then clears the global pointer, so that nothing can reach the released table
        // through AppGlobals.
        AppGlobals().interprocessVariables = new VKzVariables;
        // The runtime error is a global. It is cleared before and after each test so that an error
        // raised in one does not colour the next.
        gLanguageRuntimeError = 0;
        view = std::make_unique<TestView>();
    }
    void TearDown() override {
        // This has to come before the table is released, because the view's bindings refer to
        // variables in it.
        view.reset();
        gLanguageRuntimeError = 0;
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }

    // On success the variable takes over what the cell holds, which is why no caller disposes of
    // the cell afterwards. A failed assertion here leaves this helper only; the test that called
    // it runs on.
    static void Store(const char* name, ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kIp, Ref(name).bytes, &cell));
    }
    // The callers only look at the returned cell and never dispose of it, since the value still
    // belongs to the variable.
    static ValueCell Read(const char* name) {
        ValueCell c{};
        GetVariable(nullptr, kIp, Ref(name).bytes, &c);
        return c;
    }
    static int32_t CountOf(const char* name) { return GetArraySize(Read(name)); }
    // The array is built whole in a local cell and stored at the end, so the view meets a finished
    // array and never one in the middle of its growth. Storing under a name already in use stands
    // for a method that assigns the array again.
    static void Longs(const char* name, const std::vector<int32_t>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyLongArray(c));
        for (int32_t x : elements)
            ASSERT_TRUE(AppendNumberArrayElement(c, x));
        Store(name, c);
    }
    static void Booleans(const char* name, const std::vector<bool>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyBooleanArray(c));
        for (bool b : elements)
            ASSERT_TRUE(AppendBooleanArrayElement(c, b));
        Store(name, c);
    }
    // Makes an array whose elements don't matter, only its type: the tests use it as a selection
    // variable that is not a boolean array.
    static void Texts(const char* name, int32_t count) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyTextArray(c));
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(AppendTextArrayElement(c, Ref("x").bytes));
        Store(name, c);
    }
    // Array elements are numbered from 1 up to and including the size, while the vector starts at
    // 0, so element i ends up at index i - 1. An array of size 0 gives an empty vector.
    static std::vector<int32_t> LongsOf(const char* name) {
        const ValueCell c = Read(name);
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            out.push_back(GetNumberArrayElement(c, i));
        return out;
    }
    // Counts from 1 to the size as LongsOf does. The getter is the boolean one, so the variable
    // must hold a boolean array for the result to mean anything.
    static std::vector<bool> BooleansOf(const char* name) {
        const ValueCell c = Read(name);
        std::vector<bool> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            out.push_back(GetBooleanArrayElement(c, i));
        return out;
    }

    // A column with a header, appended; its array and header variable bound when named.
    VGridColumn* AddColumn(const char* array = nullptr, const char* header = nullptr) {
        // Columns are numbered from 1, so the number after the last is the count plus one. The
        // slot is inserted through the base class and only then filled with the column record,
        // since SetItem needs a slot that exists.
        const int32_t n = view->GetColumnCount() + 1;
        view->VCellView::InsertColumns(n, 1, false);
        auto* column = new VGridColumn(80);
        EXPECT_EQ(view->GetColumnRecords()->SetItem(column, n), 0);
        column->SetHeader(new VGridHeader(column, nullptr));
        // Without an array name BindColumn is not called at all, which leaves a column that has a
        // header but no data source. Several tests start from just that state.
        if (array) view->BindColumn(n, Ref(array).bytes, kIp, Ref(header ? header : "").bytes, kIp);
        return column;
    }
    // The selection variable bound to the interprocess variable of the name.
    void Selection(const char* name) {
        // Binding goes in two steps. BindSelectionVariable gets the name with "<>" in front and an
        // unbound scope, so it works out the interprocess scope from the prefix and keeps the bare
        // name. It leaves the reference empty, and the variable can't be reached until the rename
        // writes it.
        const std::string prefixed = std::string("<>") + name;
        view->BindSelectionVariable(Ref(prefixed.c_str()).bytes, kGridScopeUnbound);
        const Ref bare(name);
        view->RenameSelectionVariable(bare.bytes, sizeof bare.bytes);
    }
    // Row array k bound to the interprocess variable of the name.
    void RowArray(int32_t k, const char* name) {
        // The view owns the object in the slot, so the old one is deleted before it is replaced.
        // The order matters at the end too: RenameRowArrayVariable skips a row array that is
        // missing, so the slot must be filled before the name is written. Any k other than style
        // or text colour lands in the background colour slot.
        auto* array = new VGridVarData;
        array->SetScope(kIp);
        VGridVarData** slot = k == kRowArrayStyle       ? &view->rowStyleVariable
                              : k == kRowArrayTextColor ? &view->rowTextColorVariable
                                                        : &view->rowBackColorVariable;
        delete *slot;
        *slot = array;
        const Ref bare(name);
        view->RenameRowArrayVariable(k, bare.bytes, sizeof bare.bytes);
    }

    std::unique_ptr<TestView> view;
};

// ---- construction and accessors ----

TEST_F(FormGridViewTest, StartsWithItsOwnFieldsAtRestAndAnEmptyHeaderMarkArray) {
    ASSERT_NE(view->GetHeaderMarks(), nullptr);
    EXPECT_EQ(view->GetHeaderMarks()->GetCount(), 0);
    EXPECT_EQ(view->GetCursorRow(), 0);
    EXPECT_EQ(view->GetAnchorRow(), 0);
    // The drop row rests at -1 and not at 0 like the cursor and anchor rows.
    EXPECT_EQ(view->GetDropRow(), -1);
    EXPECT_EQ(view->GetDropMode(), 0);
    EXPECT_EQ(view->GetLastCellColumn(), 0);
    EXPECT_EQ(view->GetLastCellRow(), 0);
    // Starting both at 9 shows that the getter really writes the zeros and does not just leave the
    // arguments alone.
    int32_t from = 9, to = 9;
    view->GetMovedColumn(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    from = to = 9;
    view->GetMovedRow(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    // Both output pointers may be null, for a caller that doesn't want the values.
    view->GetMovedRow(nullptr, nullptr);
    EXPECT_TRUE(view->UsesRowArrays());
    view->SetLastCell(3, 7);
    EXPECT_EQ(view->GetLastCellColumn(), 3);
    EXPECT_EQ(view->GetLastCellRow(), 7);
}

TEST_F(FormGridViewTest, TheColumnValueKindIsTheDataSourcesAndZeroWithoutOne) {
    Longs("n", {1, 2});
    AddColumn("n", "hn");
    // Added without names, so column 2 exists but has no data source. Columns 0 and 3 lie outside
    // the two columns, and all three cases answer 0 instead of failing.
    AddColumn();
    EXPECT_EQ(view->GetColumnValueKind(1), int32_t(VValueKind::Long));
    EXPECT_EQ(view->GetColumnValueKind(0), 0);
    EXPECT_EQ(view->GetColumnValueKind(2), 0); // no data source
    EXPECT_EQ(view->GetColumnValueKind(3), 0); // no column
}

// ---- the selection variable and the renames ----

TEST_F(FormGridViewTest, AnEmptyOrNoNameLeavesTheListBoxWithoutASelectionVariable) {
    view->BindSelectionVariable(Ref("s").bytes, kIp);
    ASSERT_NE(view->GetSelectionVariable(), nullptr);
    // The name bound just before gives this call something to remove: an empty name drops the
    // existing selection variable and does not merely fail to make one. The null pointer below is
    // tried after a fresh binding for the same reason.
    view->BindSelectionVariable(Ref("").bytes, kIp);
    EXPECT_EQ(view->GetSelectionVariable(), nullptr);
    view->BindSelectionVariable(Ref("s").bytes, kIp);
    view->BindSelectionVariable(nullptr, kIp);
    EXPECT_EQ(view->GetSelectionVariable(), nullptr);
    // Nothing to rename: nothing happens.
    view->RenameSelectionVariable(Ref("s").bytes, 32);
}

TEST_F(FormGridViewTest, TheRenamesStoreAtMost32BytesAndSkipWhatIsMissing) {
    AddColumn("a", "ha");
    view->GetHeader(1)->pictureKind = kHeaderPictureVariable;
    RowArray(kRowArrayBackColor, "bc");
    Selection("s");
    // The buffer is longer than a reference may be. Its length byte is 31, so the 32 bytes that
    // are kept are the length and exactly 31 letters, and the result reads as 31 times 'z' even
    // though 40 bytes were offered.
    uint8_t long40[40];
    std::memset(long40, 'z', sizeof long40);
    long40[0] = 31;
    view->RenameColumnVariable(1, long40, sizeof long40);
    view->RenameHeaderVariable(1, Ref("hb").bytes, 32);
    view->RenameHeaderPictureVariable(1, Ref("pic").bytes, 32);
    view->RenameRowArrayVariable(kRowArrayBackColor, Ref("bd").bytes, 32);
    // Two bytes are enough here: the length byte and the one letter. The length argument counts
    // the length byte as well as the text.
    view->RenameSelectionVariable(Ref("t").bytes, 2);
    // The cast needs no check because BindColumn gives the column a VGridVarData as its data
    // source.
    auto* source = static_cast<VGridVarData*>(view->GetColumn(1)->GetDataSource());
    EXPECT_EQ(ReferenceOf(source->GetReference()), std::string(31, 'z'));
    EXPECT_EQ(ReferenceOf(view->GetHeader(1)->variableReference), "hb");
    EXPECT_EQ(ReferenceOf(view->GetHeader(1)->pictureReference), "pic");
    EXPECT_EQ(ReferenceOf(view->GetRowArrayReference(kRowArrayBackColor)->GetReference()), "bd");
    EXPECT_EQ(ReferenceOf(view->GetSelectionVariable()->GetReference()), "t");
    // Missing targets, numbers past 2 and missing row arrays take nothing.
    view->RenameColumnVariable(2, Ref("q").bytes, 32);
    view->RenameHeaderVariable(0, Ref("q").bytes, 32);
    view->RenameHeaderPictureVariable(9, Ref("q").bytes, 32);
    view->RenameRowArrayVariable(3, Ref("q").bytes, 32);
    view->RenameRowArrayVariable(-1, Ref("q").bytes, 32);
    // No style array was set up, so the rename has nothing to write to. It must not make one
    // either, which the next line checks.
    view->RenameRowArrayVariable(kRowArrayStyle, Ref("q").bytes, 32);
    EXPECT_EQ(view->GetRowArrayReference(kRowArrayStyle), nullptr);
    // A negative length or no bytes clear the reference.
    view->RenameSelectionVariable(Ref("t").bytes, -4);
    // Clearing shows in the length byte. The selection variable object itself stays, unlike after
    // binding an empty name, which removes the object.
    EXPECT_EQ(view->GetSelectionVariable()->GetReference()[0], 0);
}

// Names in the Mac set are read through the language's text services.
class SelectionNameTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        // The services object is a member of the fixture and only its address is registered.
        // TearDown therefore takes it out of use before the base class and the fixture go away.
        SetStringServices(&fServices);
    }
    void TearDown() override {
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    // The lookup answers null for every language number, which leaves the default manager from
    // SetUp as the only one on offer.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

// The first two fields go into BindSelectionVariable and the last two are what the selection
// variable must hold afterwards.
struct SelectionCase {
    const char* name;
    int32_t scope;
    const char* stored;
    int32_t storedScope;
};

// The prefix counts only when the scope passed in is unbound: "<>chosen" becomes "chosen" in the
// interprocess scope, "$chosen" becomes local, and a bare name belongs to the process. With a
// scope already given, "$chosen" keeps its dollar sign as part of the name. The last case cuts a
// name of 40 characters to its first 31.
TEST_F(SelectionNameTest, TheSelectionNameTakesItsScopeFromItsPrefix) {
    TestView view;
    const SelectionCase cases[] = {
        {"<>chosen", kGridScopeUnbound, "chosen", kVariableScopeInterprocess},
        {"$chosen", kGridScopeUnbound, "chosen", kVariableScopeLocal},
        {"chosen", kGridScopeUnbound, "chosen", kVariableScopeProcess},
        {"$chosen", kVariableScopeProcess, "$chosen", kVariableScopeProcess},
        {"a234567890123456789012345678901234567890", kVariableScopeProcess,
         "a234567890123456789012345678901", kVariableScopeProcess},
    };
    for (const SelectionCase& c : cases) {
        view.BindSelectionVariable(Ref(c.name).bytes, c.scope);
        const VGridVarData* selection = view.GetSelectionVariable();
        ASSERT_NE(selection, nullptr) << c.name;
        EXPECT_EQ(kztest::Ascii(selection->GetVariableName()), c.stored) << c.name;
        EXPECT_EQ(selection->GetScope(), c.storedScope) << c.name;
        // The kind is String in every case, although the array that the view later makes for a
        // selection is a boolean one. The data kind therefore can't be used to tell the type of
        // the selection array.
        EXPECT_EQ(selection->GetDataKind(), uint8_t(GridDataKind::String)) << c.name;
        // The reference waits for the rename.
        EXPECT_EQ(selection->GetReference()[0], 0) << c.name;
    }
}

// ---- binding a column and making the variables ----

TEST_F(FormGridViewTest, BindColumnBindsTheHeaderAndTheArrayAndRebuildsTheCellControl) {
    VGridColumn* column = AddColumn();
    ASSERT_EQ(column->GetDataSource(), nullptr);
    view->BindColumn(1, Ref("names").bytes, kIp, Ref("sort").bytes, kIp);
    auto* source = dynamic_cast<VGridVarData*>(column->GetDataSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ReferenceOf(source->GetReference()), "names");
    EXPECT_EQ(source->GetScope(), kIp);
    EXPECT_EQ(ReferenceOf(column->GetHeader()->variableReference), "sort");
    EXPECT_TRUE(column->AreControlsActive());
    // Binding made both variables: the column's by its data kind, the header's a long 0.
    EXPECT_EQ(Read("names").fType, K::kArrayString);
    EXPECT_EQ(Read("sort").fType, K::kLongint);
    // Binding again keeps the data source and rebinds it.
    view->BindColumn(1, Ref("other").bytes, kIp, Ref("sort").bytes, kIp);
    // The object is the same one, so a pointer to the data source taken before a second binding
    // stays valid; only its name and scope change.
    EXPECT_EQ(column->GetDataSource(), source);
    EXPECT_EQ(ReferenceOf(source->GetReference()), "other");
    // A column without a header, or none, takes nothing.
    const int32_t n = view->GetColumnCount() + 1;
    view->VCellView::InsertColumns(n, 1, false);
    // This column gets no header on purpose. BindColumn needs a header and otherwise binds
    // nothing, not even the array.
    auto* bare = new VGridColumn(80);
    ASSERT_EQ(view->GetColumnRecords()->SetItem(bare, n), 0);
    view->BindColumn(n, Ref("names").bytes, kIp, Ref("sort").bytes, kIp);
    EXPECT_EQ(bare->GetDataSource(), nullptr);
    // There is no column 9, and the call must simply return.
    view->BindColumn(9, Ref("names").bytes, kIp, Ref("sort").bytes, kIp);
}

TEST_F(FormGridViewTest, PrepareVariablesMakesEveryBoundVariableWithItsType) {
    AddColumn("c", "h");
    // Variables gone since the binding are made again.
    DeleteVariable(*AppGlobals().interprocessVariables, Ref("c").bytes);
    DeleteVariable(*AppGlobals().interprocessVariables, Ref("h").bytes);
    // Only the column's own setting is changed here. PrepareVariables must carry it over to the
    // view, where the visibility is read back at the end.
    view->GetColumn(1)->visibleSetting = 0;
    // The selection starts as a text array of 2 elements. PrepareVariables replaces it with an
    // empty boolean array, so neither the type nor the elements survive.
    Texts("s", 2);
    Selection("s");
    RowArray(kRowArrayStyle, "st");
    RowArray(kRowArrayBackColor, "bc");
    view->PrepareVariables();
    EXPECT_EQ(Read("s").fType, K::kArrayBoolean);
    EXPECT_EQ(CountOf("s"), 0);
    // The style and background variables did not exist before, and PrepareVariables makes them as
    // long arrays. SynchronizeRows behaves differently: it leaves an undefined row array
    // undefined.
    EXPECT_EQ(Read("st").fType, K::kArrayLongint);
    EXPECT_EQ(Read("bc").fType, K::kArrayLongint);
    EXPECT_EQ(Read("c").fType, K::kArrayString);
    EXPECT_EQ(Read("h").fType, K::kLongint);
    EXPECT_FALSE(view->VCellView::IsColumnVisible(1));
    EXPECT_TRUE(view->GetColumn(1)->AreControlsActive());
}

// ---- following the arrays ----

TEST_F(FormGridViewTest, TheShortestColumnArrayGivesTheRowCount) {
    // The sizes 5, 3 and 7 give 3 rows, so that each row has an element in each column.
    Longs("a", {1, 2, 3, 4, 5});
    Longs("b", {1, 2, 3});
    Longs("c", {1, 2, 3, 4, 5, 6, 7});
    AddColumn("a", "ha");
    AddColumn("b", "hb");
    AddColumn("c", "hc");
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(view->GetRowCount(), 3);
    // The longer arrays keep their elements.
    EXPECT_EQ(CountOf("a"), 5);
    EXPECT_EQ(CountOf("c"), 7);
    // The answer tells whether anything changed since the last call. With the arrays untouched in
    // between it must be false.
    EXPECT_FALSE(view->SynchronizeRows());
    // Now the sizes are 5, 6 and 7. The shortest is no longer the array that was changed but "a",
    // so the count becomes 5 and not 6.
    Longs("b", {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(view->GetRowCount(), 5);
}

struct SelectionSizeCase {
    std::vector<bool> before;
    std::vector<bool> after;
};

// With 3 rows, an array of 5 keeps its first 3 elements and one of 1 is filled up with false. The
// third case already fits, yet the first call still answers true, because a newly stored array
// counts as a change even when its size is right.
TEST_F(FormGridViewTest, TheSelectionArrayIsSizedToTheRows) {
    const SelectionSizeCase cases[] = {
        {{true, false, true, true, true}, {true, false, true}},
        {{true}, {true, false, false}},
        {{false, true, false}, {false, true, false}},
        {{}, {false, false, false}},
    };
    Longs("a", {1, 2, 3});
    AddColumn("a", "ha");
    Selection("s");
    for (const SelectionSizeCase& c : cases) {
        Booleans("s", c.before);
        EXPECT_TRUE(view->SynchronizeRows()) << c.before.size();
        EXPECT_EQ(Read("s").fType, K::kArrayBoolean);
        EXPECT_EQ(BooleansOf("s"), c.after) << c.before.size();
        // The view has just resized the array itself. It must not take its own work for a new
        // change, or each call would lead to another.
        EXPECT_FALSE(view->SynchronizeRows()) << c.before.size();
    }
}

TEST_F(FormGridViewTest, ATextSelectionBecomesFalseElementsAndNoDataSourceZeroRows) {
    Longs("a", {1, 2, 3});
    AddColumn("a", "ha");
    // Five texts over 3 rows become 3 false elements. The texts are not converted; a selection of
    // the wrong type is replaced by a fresh array of the right size.
    Texts("s", 5);
    Selection("s");
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(Read("s").fType, K::kArrayBoolean);
    EXPECT_EQ(BooleansOf("s"), std::vector<bool>(3, false));

    // A list box whose columns have no data source.
    view = std::make_unique<TestView>();
    AddColumn();
    Booleans("s", {true, true, true, true});
    Selection("s");
    // The count is set through the base class so that there are rows to lose. Without a data
    // source no array gives a count, and the view must fall to 0 instead of keeping 2.
    view->VCellView::SetRowCount(2, false);
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(Read("s").fType, K::kArrayBoolean);
    EXPECT_EQ(CountOf("s"), 0);
}

TEST_F(FormGridViewTest, RowArraysGrowWithNoValueMarksAndUndefinedOnesStayUndefined) {
    Longs("a", {1, 2, 3});
    AddColumn("a", "ha");
    // Over 3 rows the two background colours gain a third element of -255, while the five text
    // colours are cut to the first 3. No variable "st" is ever stored, so it must still be
    // undefined at the end.
    Longs("bc", {0x11, 0x22});
    Longs("tc", {1, 2, 3, 4, 5});
    RowArray(kRowArrayBackColor, "bc");
    RowArray(kRowArrayTextColor, "tc");
    RowArray(kRowArrayStyle, "st");
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(LongsOf("bc"), (std::vector<int32_t>{0x11, 0x22, -255}));
    EXPECT_EQ(LongsOf("tc"), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Read("st").fType, K::kUndefined);
}

// An editor that keeps what it is shown.
class RecordingEditor : public VGridInputControl {
public:
    // The list of shown values belongs to the test and not to the editor, because the view may
    // delete the editor before the test looks at what it recorded.
    explicit RecordingEditor(std::vector<int32_t>* shown)
        : VGridInputControl(nullptr), fShown(shown) {}
    void DisplayValue(const VValue* value, const VGridFormat*, bool) override {
        // A missing value is recorded as -1, so a call without a value still leaves a trace in the
        // list.
        fShown->push_back(value ? value->GetLong(kCurrentElement) : -1);
    }
    VValue* GetValue() override { return nullptr; }
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    void ClearAll() override {}
    void SelectAll() override {}
    void SetModified(bool) override {}
    bool IsModified() override { return false; }
    void GetTextRect(VRect&) override {}
    std::vector<int32_t>* fShown;
};

// A method that changes the array while a cell of it is edited is seen in the editor; a change
// of another column's array is not.
TEST_F(FormGridViewTest, TheEditorShowsTheEditedElementAfterItsArrayChanged) {
    Longs("a", {1, 2, 3});
    Longs("b", {4, 5, 6});
    AddColumn("a", "ha");
    AddColumn("b", "hb");
    // The view has to know both arrays before the editing starts. Otherwise the first look at them
    // would itself count as a change, and the next call could not tell which array was touched.
    view->SynchronizeRows();
    std::vector<int32_t> shown;
    // The view owns the editor from here on. The editor, its column and its row are set together,
    // as they describe one editing: here column 1, row 2.
    view->editor = new RecordingEditor(&shown);
    view->editColumn = 1;
    view->editRow = 2;
    Longs("b", {7, 8, 9});
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_TRUE(shown.empty());
    // Element 2 of the edited column changes from 2 to 20, so the editor is shown 20, and only
    // once. The change of "b" above was noticed as well, but it did not reach the editor.
    Longs("a", {1, 20, 3});
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(shown, std::vector<int32_t>{20});
    EXPECT_EQ(view->GetRowCount(), 3);
}

// An editor that has typed a long integer.
class TypedLongEditor : public RecordingEditor {
public:
    TypedLongEditor(std::vector<int32_t>* shown, int32_t typed)
        : RecordingEditor(shown), fTyped(typed) {}
    // Each call makes a new object that the caller has to take over. Together with IsModified
    // answering true, this makes the view see a typed value that still has to be stored.
    VValue* GetValue() override { return new VLong(fTyped); }
    bool IsModified() override { return true; }
    int32_t fTyped;
};

// Row 5 edited while a method shortens the arrays to 4: the editing ends with the typed value
// handed to the array, without events, before the row count drops; the other rows keep theirs.
TEST_F(FormGridViewTest, ARowEditedWhileItsArrayIsShortenedEndsStoredBeforeTheCountDrops) {
    Longs("a", {1, 2, 3, 4, 5});
    VGridColumn* column = AddColumn("a", "ha");
    view->SynchronizeRows();
    ASSERT_EQ(view->GetRowCount(), 5);
    std::vector<int32_t> shown;
    view->editor = new TypedLongEditor(&shown, 50);
    view->editColumn = 1;
    view->editRow = 5;
    // The column carries its own flag for being edited, next to the view's editor, column and row.
    // All four have to agree for a regular end of the editing, and all four are checked as cleared
    // below.
    column->editing = 1;
    Longs("a", {1, 2, 3, 4});
    EXPECT_TRUE(view->SynchronizeRows());
    EXPECT_EQ(view->editor, nullptr);
    EXPECT_EQ(view->editColumn, 0);
    EXPECT_EQ(view->editRow, 0);
    EXPECT_EQ(column->editing, 0);
    EXPECT_EQ(view->GetRowCount(), 4);
    const std::vector<int32_t> after = LongsOf("a");
    // At least 4 elements are asked for, not exactly 4, because the typed 50 is meant for row 5,
    // beyond the shortened array. Only the first four are compared, and they must be as the method
    // left them.
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + 4),
              (std::vector<int32_t>{1, 2, 3, 4}));
}

// The edited column no longer admits the end of its editing (hidden, or its flag stale): the
// editor still goes before the row does.
TEST_F(FormGridViewTest, AnEditedRowThatGoesClosesAnEditingItsColumnNoLongerAdmits) {
    // Both rounds use the same view, each with a column of its own. The column number is therefore
    // read after adding, not assumed.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "stale flag");
        const std::string name = hide ? "h" : "s";
        Longs(name.c_str(), {1, 2, 3});
        VGridColumn* column = AddColumn(name.c_str(), ("h" + name).c_str());
        const int32_t n = view->GetColumnCount();
        view->SynchronizeRows();
        std::vector<int32_t> shown;
        view->editor = new TypedLongEditor(&shown, 30);
        view->editColumn = n;
        view->editRow = 3;
        // In the first round the flag is right but the column is then hidden. In the second the
        // column is visible and its flag says that nothing is edited, while the view still holds
        // an editor for it.
        column->editing = hide ? 1 : 0;
        if (hide) view->SetColumnVisible(n, false);
        Longs(name.c_str(), {1, 2});
        view->SynchronizeRows();
        EXPECT_EQ(view->editor, nullptr);
        EXPECT_EQ(view->editColumn, 0);
        EXPECT_EQ(view->editRow, 0);
        EXPECT_EQ(column->editing, 0);
        // The column has to go before the next round. Its array is down to 2 elements, and as the
        // shortest it would hold the view at 2 rows, so row 3 of the next column could not be
        // edited.
        view->DeleteColumns(n, 1, true, true);
    }
}

// The list box sets no cursor through its own frame.
TEST_F(FormGridViewTest, TheViewAnswersNoCursorAndKeepsNone) {
    view->SetCursorId(5);
    EXPECT_EQ(view->GetCursorId(), 0);
    VClic click;
    EXPECT_EQ(view->GetCursorAt(click), 0);
}

struct HeaderCase {
    int32_t value;
    int32_t sorted;
};

TEST_F(FormGridViewTest, AHeaderVariableSetToASortIndicatorMakesItsColumnTheSortedOne) {
    // The values 1 and 2 make column 4 the sorted one, while 0 and 3 leave the view without a
    // sorted column.
    const HeaderCase cases[] = {{2, 4}, {1, 4}, {0, 0}, {3, 0}};
    for (const HeaderCase& c : cases) {
        view = std::make_unique<TestView>();
        Longs("a", {1, 2});
        // All four columns show the same array and differ only in their header variables, so a
        // change of the sorted column can come only from a header. The variables start at a long 0
        // to give the first call a state without any sorting.
        for (const char* h : {"h1", "h2", "h3", "h4"}) {
            ValueCell zero = LongValue(0);
            Store(h, zero);
            AddColumn("a", h);
        }
        view->SynchronizeRows();
        ASSERT_EQ(view->sortedColumn, 0);
        ValueCell value = LongValue(c.value);
        Store("h4", value);
        // The answer is true for 0 as well, although the value is the same as before: storing the
        // variable again already counts as a change.
        EXPECT_TRUE(view->SynchronizeRows()) << c.value;
        EXPECT_EQ(view->sortedColumn, c.sorted) << c.value;
    }
}

// ---- inserting and deleting rows ----

struct InsertCase {
    const char* what;
    int32_t row;
    bool booleanSelection;
    int32_t insertedAt; // 0: nothing inserted
};

TEST_F(FormGridViewTest, InsertRowInsertsOneElementInEveryArrayAtOnce) {
    // A row of 0 is taken as 1, and a row past the end is brought back to one after the last, so
    // 99 on 3 elements inserts at 4. Without a boolean selection the asked row is ignored and the
    // insertion goes to row 1. A negative row inserts nothing.
    const InsertCase cases[] = {
        {"row 0 is row 1", 0, true, 1},
        {"row 2", 2, true, 2},
        {"past the end appends", 99, true, 4},
        {"without a boolean selection at row 1", 3, false, 1},
        {"a negative row nothing", -1, true, 0},
    };
    for (const InsertCase& c : cases) {
        view = std::make_unique<TestView>();
        Longs("a", {10, 20, 30});
        AddColumn("a", "ha");
        if (c.booleanSelection)
            Booleans("s", {true, true, true});
        else
            Texts("s", 3);
        Selection("s");
        Longs("bc", {7, 8, 9});
        RowArray(kRowArrayBackColor, "bc");
        view->InsertRow(c.row);
        std::vector<int32_t> a = {10, 20, 30};
        std::vector<int32_t> bc = {7, 8, 9};
        std::vector<bool> s = {true, true, true};
        if (c.insertedAt) {
            // The expected arrays are worked out by hand. For row 2 the column becomes 10, 0, 20,
            // 30, the colours 7, -255, 8, 9, and the selection gets a false in second place. Each
            // kind of array has its own value for a new row.
            a.insert(a.begin() + (c.insertedAt - 1), 0);
            bc.insert(bc.begin() + (c.insertedAt - 1), -255);
            s.insert(s.begin() + (c.insertedAt - 1), false);
        }
        EXPECT_EQ(LongsOf("a"), a) << c.what;
        EXPECT_EQ(LongsOf("bc"), bc) << c.what;
        // A text selection can't be read with the boolean getter, so it is left out of the
        // comparison.
        if (c.booleanSelection) {
            EXPECT_EQ(BooleansOf("s"), s) << c.what;
        }
        // The view's rows follow at the next synchronisation only.
        EXPECT_EQ(view->GetRowCount(), 0) << c.what;
    }
}

struct DeleteCase {
    const char* what;
    int32_t row;
    bool booleanSelection;
    bool deleted;
};

TEST_F(FormGridViewTest, DeleteRowDeletesOnlyARowOfTheBooleanSelection) {
    // Unlike InsertRow, deleting never moves the row into range: row 4 of 3 and row 0 do nothing.
    // The boolean selection decides whether a row exists, so with a text selection even row 2
    // stays.
    const DeleteCase cases[] = {
        {"row 2", 2, true, true},
        {"row 4 of 3", 4, true, false},
        {"row 0", 0, true, false},
        {"a text selection", 2, false, false},
    };
    for (const DeleteCase& c : cases) {
        view = std::make_unique<TestView>();
        Longs("a", {10, 20, 30});
        AddColumn("a", "ha");
        if (c.booleanSelection)
            Booleans("s", {true, false, true});
        else
            Texts("s", 3);
        Selection("s");
        Longs("st", {1, 2, 3});
        RowArray(kRowArrayStyle, "st");
        view->DeleteRow(c.row);
        // Deleting row 2 leaves 10, 30 in the column, 1, 3 in the styles and true, true in the
        // selection. All the arrays lose the same element or none does, which keeps the rows
        // aligned.
        const std::vector<int32_t> a =
            c.deleted ? std::vector<int32_t>{10, 30} : std::vector<int32_t>{10, 20, 30};
        const std::vector<int32_t> st =
            c.deleted ? std::vector<int32_t>{1, 3} : std::vector<int32_t>{1, 2, 3};
        const std::vector<bool> s =
            c.deleted ? std::vector<bool>{true, true} : std::vector<bool>{true, false, true};
        EXPECT_EQ(LongsOf("a"), a) << c.what;
        EXPECT_EQ(LongsOf("st"), st) << c.what;
        if (c.booleanSelection) {
            EXPECT_EQ(BooleansOf("s"), s) << c.what;
        }
    }
    // Without a selection variable nothing is deleted.
    view = std::make_unique<TestView>();
    Longs("a", {10, 20, 30});
    AddColumn("a", "ha");
    view->DeleteRow(1);
    EXPECT_EQ(CountOf("a"), 3);
}

struct CursorCase {
    int32_t row;
    int32_t cursor;
};

TEST_F(FormGridViewTest, TheCursorRowTakesOnlyARowOfTheSelectionArray) {
    Booleans("s", {false, false, false});
    view->SetCursorRow(2); // no selection variable yet
    EXPECT_EQ(view->GetCursorRow(), 0);
    Selection("s");
    // The cases build on one another. After row 2 is taken, the rows 0, 4 and -1 fall outside the
    // 3 elements and must leave the cursor at 2; then 3 and 1, both ends of the range, are taken.
    const CursorCase cases[] = {{2, 2}, {0, 2}, {4, 2}, {-1, 2}, {3, 3}, {1, 1}};
    for (const CursorCase& c : cases) {
        view->SetCursorRow(c.row);
        EXPECT_EQ(view->GetCursorRow(), c.cursor) << c.row;
    }
    // An undefined selection variable has no elements.
    view->BindSelectionVariable(Ref("none").bytes, kIp);
    view->RenameSelectionVariable(Ref("none").bytes, 32);
    view->SetCursorRow(1);
    EXPECT_EQ(view->GetCursorRow(), 1);
}

// ---- failing steps ----

// The view is made outside the counted runs; each run puts a column with a header in its slot,
// binds it and deletes it.
TEST_F(FormGridViewTest, BindColumnFailingEachAllocationLeaksNothing) {
    Longs("a", {1, 2, 3});
    // The slot is made once, before the counted runs. Each run fills and empties it again, so the
    // view itself ends each run as it began.
    view->VCellView::InsertColumns(1, 1, false);
    struct Seen {
        bool bound = false;
        std::string reference;
    } seen;
    kztest::FailEachStepSpec spec;
    spec.prepare = [&] {
        // The header's variable exists: binding makes no variable of its own.
        ValueCell zero = LongValue(0);
        Store("h", zero);
    };
    spec.operation = [&] {
        // Cleared first, so that a run which stops early does not show verify the results of the
        // run before.
        seen = Seen{};
        auto* column = new VGridColumn(80);
        if (!column) return false;
        // Until SetItem succeeds the column belongs to this run, which must delete it on failure.
        // Afterwards the column records own it, and DeleteItem at the end frees it along with what
        // is bound to it.
        if (view->GetColumnRecords()->SetItem(column, 1) != 0) {
            delete column;
            return false;
        }
        auto* header = new VGridHeader(column, nullptr);
        if (header) column->SetHeader(header);
        // Called even when the header could not be made. BindColumn then binds nothing, and the
        // run counts as not bound.
        view->BindColumn(1, Ref("a").bytes, kIp, Ref("h").bytes, kIp);
        VGridData* source = column->GetDataSource();
        seen.bound = header && source;
        if (source)
            seen.reference = ReferenceOf(static_cast<VGridVarData*>(source)->GetReference());
        // The reference was copied into a string above, because the data source goes away with the
        // column here.
        view->GetColumnRecords()->DeleteItem(1, false);
        return seen.bound;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // Bound whole or not at all, and the column's array as it was.
        if (seen.bound) {
            EXPECT_EQ(seen.reference, "a") << run.failingStep;
        }
        EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3})) << run.failingStep;
    };
    kztest::FailEachStep(spec);
}

// Each run makes the arrays, follows them and deletes them again.
TEST_F(FormGridViewTest, SynchronizeRowsFailingEachAllocationLeavesEachArrayOldOrNew) {
    // With 3 rows the selection has to shrink from 5 to 3 elements and the colours have to grow
    // from 2 to 3, so one call goes through both ways of resizing.
    const std::vector<bool> oldSelection = {true, false, true, true, true};
    const std::vector<bool> newSelection = {true, false, true};
    const std::vector<int32_t> oldColours = {5, 6};
    const std::vector<int32_t> newColours = {5, 6, -255};
    Longs("a", {1, 2, 3});
    AddColumn("a", "ha");
    Selection("s");
    RowArray(kRowArrayBackColor, "bc");
    struct Seen {
        bool made = false;
        std::vector<bool> selection;
        std::vector<int32_t> colours;
        bool sound = false;
        int32_t rows = -1;
    } seen;
    kztest::FailEachStepSpec spec;
    // The row count goes back to 0 before each run, so that the view has the same work to do every
    // time.
    spec.prepare = [&] { view->VCellView::SetRowCount(0, false); };
    spec.operation = [&] {
        seen = Seen{};
        ValueCell s{};
        ValueCell bc{};
        // After the first failure the chain skips all the remaining steps. As long as SetVariable
        // has not succeeded the cell still belongs to this run, which disposes of it; after
        // success the variable owns the array and the cell must be left alone.
        bool made = InitEmptyBooleanArray(s);
        for (bool b : oldSelection)
            made = made && AppendBooleanArrayElement(s, b);
        made = made && SetVariable(nullptr, kIp, Ref("s").bytes, &s);
        if (!made) DisposeValue(s);
        bool madeColours = made && InitEmptyLongArray(bc);
        for (int32_t x : oldColours)
            madeColours = madeColours && AppendNumberArrayElement(bc, x);
        madeColours = madeColours && SetVariable(nullptr, kIp, Ref("bc").bytes, &bc);
        // The colours are disposed of only when the selection was stored, since otherwise their
        // array was never begun.
        if (made && !madeColours) DisposeValue(bc);
        seen.made = made && madeColours;
        if (seen.made) {
            // Both are read afresh.
            view->RenameSelectionVariable(Ref("s").bytes, 32);
            view->RenameRowArrayVariable(kRowArrayBackColor, Ref("bc").bytes, 32);
            view->SynchronizeRows();
            seen.selection = BooleansOf("s");
            seen.colours = LongsOf("bc");
            seen.sound = IsSoundArray(Read("s")) && IsSoundArray(Read("bc"));
            seen.rows = view->GetRowCount();
        }
        // Both variables are deleted in every run, including those that failed early, so that
        // nothing a run has made is left over to be counted as lost.
        DeleteVariable(*AppGlobals().interprocessVariables, Ref("s").bytes);
        DeleteVariable(*AppGlobals().interprocessVariables, Ref("bc").bytes);
        return seen.made && seen.selection == newSelection && seen.colours == newColours;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        if (!seen.made) return;
        // Each array is judged by itself. The selection may already be new while the colours are
        // still old, but neither may be caught halfway, such as with 3 elements where the last has
        // no proper value.
        EXPECT_TRUE(seen.selection == oldSelection || seen.selection == newSelection)
            << run.failingStep;
        EXPECT_TRUE(seen.colours == oldColours || seen.colours == newColours) << run.failingStep;
        EXPECT_TRUE(seen.sound) << run.failingStep;
        // The row count comes from the column's array, which needs no resizing, so it reaches 3
        // even in a run where another array could not be changed.
        EXPECT_EQ(seen.rows, 3) << run.failingStep;
        EXPECT_EQ(LongsOf("a"), (std::vector<int32_t>{1, 2, 3})) << run.failingStep;
    };
    // A result above 0 shows that there were steps to fail; otherwise the test could pass without
    // having tried anything.
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// A text selection replaced by booleans: the variable holds the old texts or the whole new
// array, never an emptied one.
TEST_F(FormGridViewTest, ReplacingATextSelectionFailingEachAllocationLeavesItOldOrNew) {
    // Twenty rows: the booleans need a bigger handle than an empty array's.
    std::vector<int32_t> twenty(20, 1);
    Longs("a", twenty);
    AddColumn("a", "ha");
    // Every growth moves its block, so that a growth is an allocation that can fail.
    kzplat::SetHeapScramble(true);
    Selection("s");
    struct Seen {
        bool made = false;
        K kind = K::kUndefined;
        int32_t count = -1;
        bool allFalse = false;
    } seen;
    kztest::FailEachStepSpec spec;
    spec.prepare = [&] { view->VCellView::SetRowCount(0, false); };
    spec.operation = [&] {
        seen = Seen{};
        ValueCell s{};
        bool made = InitEmptyTextArray(s);
        for (int i = 0; i < 5; ++i)
            made = made && AppendTextArrayElement(s, Ref("x").bytes);
        made = made && SetVariable(nullptr, kIp, Ref("s").bytes, &s);
        if (!made) DisposeValue(s);
        seen.made = made;
        if (made) {
            view->RenameSelectionVariable(Ref("s").bytes, 32);
            view->SynchronizeRows();
            const ValueCell now = Read("s");
            seen.kind = now.fType;
            seen.count = GetArraySize(now);
            seen.allFalse = true;
            // The boolean getter also runs over a text array that was left in place. That does no
            // harm to the check, because verify looks at allFalse only when the kind is boolean.
            for (int32_t i = 1; i <= seen.count; ++i)
                seen.allFalse = seen.allFalse && !GetBooleanArrayElement(now, i);
        }
        DeleteVariable(*AppGlobals().interprocessVariables, Ref("s").bytes);
        return made && seen.kind == K::kArrayBoolean && seen.count == 20;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        if (!seen.made) return;
        // The only two states allowed are the 5 old texts and 20 booleans that are all false. An
        // array of the new type with fewer elements would mean that the old one was given up
        // before the new one was complete.
        const bool old = seen.kind == K::kArrayText && seen.count == 5;
        const bool fresh = seen.kind == K::kArrayBoolean && seen.count == 20 && seen.allFalse;
        EXPECT_TRUE(old || fresh) << run.failingStep << " kind " << int(seen.kind) << " count "
                                  << seen.count;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    // The setting applies to the whole heap and not just to this test, so it has to be switched
    // off again.
    kzplat::SetHeapScramble(false);
}

// ---- the view maker ----

TEST(FormGridViewMaker, TheGridsEntryInstallsItsMakerAndPutsItBackAtAReset) {
    // The entry may already be there from earlier in the same process, so it is registered only
    // when missing.
    if (!GetProcessWideEntry(ProcessWidePlace::kGridViewMaker)) RegisterGridState();
    const ProcessWideEntry* entry = GetProcessWideEntry(ProcessWidePlace::kGridViewMaker);
    ASSERT_NE(entry, nullptr);
    entry->make(ProcessWideStart{});
    // The addresses are compared, because it has to be the very same maker object and not just one
    // of the same type.
    EXPECT_EQ(&FormGridViews(), &FormGridViewMaker());
    EXPECT_TRUE(entry->atStart());
    // Taking the maker out gives atStart something to notice and reset something to repair. The
    // final destroy then leaves no maker installed for the tests that follow.
    SetFormGridViews(nullptr);
    EXPECT_FALSE(entry->atStart());
    entry->reset();
    EXPECT_EQ(&FormGridViews(), &FormGridViewMaker());
    entry->destroy();
    EXPECT_FALSE(IsFormGridViewsInstalled());
}

} // namespace

// ---- a list box made by the form factory ----

namespace kztest {
namespace {

class FactoryListBox : public FormObjectsFixture {
protected:
    void SetUp() override {
        // A fatal failure inside the base set-up would only leave that function, so it is checked
        // here before the form is opened on a fixture that is half ready.
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        // The maker has to be in place before the factory makes a list box, as the factory's grid
        // gets its content view from it.
        SetFormGridViews(&FormGridViewMaker());
        Open();
    }
    void TearDown() override {
        SetFormGridViews(nullptr);
        FormObjectsFixture::TearDown();
    }
    // A list box record on page 1 whose variable is the name, with saved settings.
    FormRecordHandle ListBox(const char* name, uint8_t scope) {
        // The block is cleared on allocation, so the fields not set below, the saved settings
        // among them, are zero. The caller owns the record and gives it back with
        // DisposeFormRecords.
        auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
        (*record)->type = kListBoxRecordType;
        (*record)->bounds = Rect{60, 10, 160, 300};
        ListBoxRecord* list = RecordAs<ListBoxRecord>(record);
        // The name is stored with its length in byte 0 and the text from byte 1, without the
        // terminating zero. An empty name gives a length of 0, which stands for a list box without
        // a variable.
        list->variableName[0] = uint8_t(std::strlen(name));
        std::memcpy(list->variableName + 1, name, std::strlen(name));
        list->variableScope = scope;
        return record;
    }
};

TEST_F(FactoryListBox, HasAViewWithItsSelectionBoundAndFreesTheSettingsOnce) {
    FormRecordHandle record = ListBox("picked", kVariableScopeProcess);
    // The content of the settings doesn't matter here. The test follows the life of this handle to
    // see who frees it, and how often.
    Handle settings = NewHandle(16);
    ASSERT_NE(settings, nullptr);
    // From here on the record refers to the settings and the test must not dispose of them itself.
    RecordAs<ListBoxRecord>(record)->storedState = ToRef32(settings);
    VFormObject* object = MakeFormObject(fContext, record, 1);
    auto* grid = dynamic_cast<VFormGrid*>(object);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsBuilt());
    EXPECT_EQ(grid->GetDropColumn(), -1);
    auto* view = dynamic_cast<VFormGridView*>(grid->GetContentFrame());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOwner(), grid);
    const VGridVarData* selection = view->GetSelectionVariable();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetScope(), kVariableScopeProcess);
    EXPECT_EQ(ReferenceOf(selection->GetReference()), "picked");
    // The view reaches the variable through the reference the object settled.
    ValueCell cell{};
    ASSERT_TRUE(InitEmptyBooleanArray(cell));
    ASSERT_TRUE(AppendBooleanArrayElement(cell, true));
    ASSERT_TRUE(SetVariable(nullptr, kVariableScopeProcess, Ref("picked").bytes, &cell));
    // Row 1 is taken only if the view finds the one-element array stored above, so this proves
    // that the name and scope in the reference lead to the right variable.
    view->SetCursorRow(1);
    EXPECT_EQ(view->GetCursorRow(), 1);
    (*record)->runtimeObject = ToRef32(static_cast<VObject*>(grid));
    (*record)->runtimeObject = 0;
    delete grid;
    // Deleting the grid frees the settings and also clears the field in the record. Without the
    // cleared field, the disposal of the record below would find the old reference and free it a
    // second time.
    EXPECT_FALSE(IsLiveHandle(settings));
    EXPECT_EQ(+RecordAs<ListBoxRecord>(record)->storedState, 0u);
    // A new handle of the same size may take the place of the freed one. If the record still held
    // the old reference, disposing of it would hit this handle, so its survival shows that the
    // settings were freed just once.
    Handle later = NewHandle(16);
    ASSERT_NE(later, nullptr);
    DisposeFormRecords(&record, false);
    EXPECT_TRUE(IsLiveHandle(later));
    DisposeHandle(later);
}

TEST_F(FactoryListBox, AListBoxWithoutAVariableHasNoSelectionVariable) {
    FormRecordHandle record = ListBox("", kVariableScopeProcess);
    VFormObject* object = MakeFormObject(fContext, record, 1);
    auto* grid = dynamic_cast<VFormGrid*>(object);
    ASSERT_NE(grid, nullptr);
    auto* view = dynamic_cast<VFormGridView*>(grid->GetContentFrame());
    ASSERT_NE(view, nullptr);
    // The list box still gets its view; only the selection variable is missing. Code that uses
    // GetSelectionVariable must therefore be ready for null.
    EXPECT_EQ(view->GetSelectionVariable(), nullptr);
    // The grid goes before the records, because its destruction still writes to the record it was
    // made from.
    delete grid;
    DisposeFormRecords(&record, false);
}

} // namespace
} // namespace kztest
