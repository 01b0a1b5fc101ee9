// The list-box view's structure and column API: construction (header height, corner gadget,
// defaults), destruction with an open editor, the lookups, the attribute setters and getters by
// column number with column 0 where it addresses every column, the name-scope rule of the
// variable setters and the row arrays over real interprocess variables.
#include "grid/VGridView.h"

#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/Test.h>

#include <functional>
#include <string>
#include <vector>

#include "GridVariableRefs.h"
#include "ShellTestSupport.h"
#include "ToolboxText.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormObject.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridEventRecorder.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridRightGadget.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/HelpTips.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VViewSplitter.h"
#include "ui/VWindow.h"

namespace {

using gridtest::Ref;
using kztest::Ascii;
using kztest::Text;

// The scope number of an interprocess variable. It is both the scope a name prefixed with <>
// resolves to in the tables below and the scope handed to SetVariable, GetVariable and
// BindVariable, so names and storage agree.
constexpr int32_t kInterprocess = 2;

// A grid view as the runtime and design views derive it, its fields open to the tests. Columns
// are made here as the column insertion makes them: a column record with its header.
class TestGridView : public VGridView {
public:
    // Parent and owner default to null, so the tests of structure and attributes need neither a
    // window nor a form object. The editor tests pass both.
    explicit TestGridView(VView* parent = nullptr, VFormObject* owner = nullptr)
        : VGridView(parent, owner) {}

    // Appends count columns after the existing ones. With two columns present, the next gets
    // number 3, because n is taken from the count again on each pass. A failed ASSERT leaves this
    // helper but not the test that called it.
    void AddColumns(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t n = GetColumnCount() + 1;
            // The base class call is qualified so that just the cell column is made. The record
            // and its header must then be put in the same slot by hand, or GetColumn would answer
            // null for a column that HasColumn reports.
            VCellView::InsertColumns(n, 1, true);
            auto* column = new VGridColumn(80);
            column->SetHeader(new VGridHeader(column, nullptr));
            ASSERT_EQ(GetColumnRecords()->SetItem(column, n), 0);
        }
    }
    // Off at first, so RowArrayStyle and RowArrayBackColor answer false even when references are
    // set. A test turns it on to let the drawing side see the arrays.
    bool usesRowArrays = false;
    bool UsesRowArrays() const override { return usesRowArrays; }

    using VCellView::rowsBeyondCount;
    using VGridView::defaultColors;
    using VGridView::defaultFont;
    using VGridView::editColumn;
    using VGridView::editor;
    using VGridView::editRow;
    using VGridView::rowBackColorVariable;
    using VGridView::rowStyleVariable;
    using VGridView::rowTextColorVariable;
    using VGridView::stretchedColumn;
    using VGridView::stretchedColumnWidth;
};

// A list-box owner that records what reaches it.
class RecordingOwner : public VFormObject, public IFrameOwner {
public:
    // A form object with no parents is enough here, since the tests ask it for its script context,
    // its international manager and the count below.
    RecordingOwner() : VFormObject(nullptr, nullptr, 0) {}
    // Counts the call and does no work, so an event sent while an editor closes shows up in
    // dispatched without running a script.
    int32_t DispatchPendingEvent() override {
        ++dispatched;
        return 0;
    }
    int dispatched = 0;
};

// An editor box and a value that count their deletion.
class CountedBox : public VGridInputTextBox {
public:
    // The counter belongs to the fixture and is held by pointer, because it has to be read after
    // the box is gone.
    CountedBox(VView* parent, int* deleted)
        : VGridInputTextBox(parent, ValueKind::kString), fDeleted(deleted) {}
    // A count of exactly 1 shows that the box was neither leaked nor deleted twice.
    ~CountedBox() override { ++*fDeleted; }
    int* fDeleted;
};

// Given to an editor box as its loaded value, which makes the deletion of that value visible
// separately from the deletion of the box.
class CountedReal : public VReal {
public:
    CountedReal(double x, int* deleted) : VReal(x), fDeleted(deleted) {}
    ~CountedReal() override { ++*fDeleted; }
    int* fDeleted;
};

// Copies a string out unit by unit so that names with the lozenge U+25CA can be compared, which an
// ASCII conversion could not express. VString positions run from 1 to the length inclusive.
std::u16string Units(const VString& s) {
    std::u16string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i)
        out.push_back(char16_t(s.GetUniChar(i)));
    return out;
}

// Runs a getter on an empty 255-character string and returns the result as ASCII. The buffer is
// far longer than the 31 and 63 character limits tested below, so a shortened name was cut by the
// view and not by this string.
std::string Str(const std::function<void(VString&)>& get) {
    VStr<255> s;
    get(s);
    return Ascii(s);
}

// --- construction ---

TEST(GridViewConstruction, WithoutALookTheHeaderIs17High) {
    // The look handlers are shared by the whole process, so they are dropped first in case
    // something earlier created them.
    DisposeLookHandlers();
    TestGridView view;
    EXPECT_EQ(view.GetColumnHeaderHeight(false), kGridHeaderHeightNoLook);
}

// The default look is the theme's, whose list header is 18 high in the stand-in.
TEST(GridViewConstruction, TheHeaderHeightIsTheLooksMetric12) {
    CreateLookHandlers();
    // Clears the log of theme calls before the view exists, so a metric request found later was
    // made during this view's life.
    kzplat::ClearThemeCalls();
    {
        TestGridView view;
        EXPECT_EQ(view.GetColumnHeaderHeight(false), 18);
        // The height of 18 alone would not prove where it came from, so the call log is searched
        // for the request as well.
        bool asked = false;
        // rfind with position 0 tests for a prefix. The space after the number keeps a metric from
        // matching a longer one with the same leading digits, as 12 would otherwise match 120.
        for (const kzplat::ThemeCall& call : kzplat::ThemeCallsNamed("GetThemeMetric"))
            asked = asked ||
                    call.args.rfind("metric " + std::to_string(kThemeMetricListHeaderHeight) + " ",
                                    0) == 0;
        EXPECT_TRUE(asked);
    }
    // Runs after the inner block has destroyed the view, so no view outlives the handlers it was
    // built with.
    DisposeLookHandlers();
}

// Pins the state of a view with no columns, parent or owner. Note the different empty values: -1
// for look, line colors, style sheet and stretched column, but 0 for sorted, locked and control
// columns.
TEST(GridViewConstruction, SetsTheDefaultsAndInstallsTheCornerGadget) {
    TestGridView view;
    EXPECT_EQ(view.GetColumnCount(), 0);
    EXPECT_EQ(view.GetSelectionMode(), kGridSelectionSeveral);
    EXPECT_EQ(view.GetLook(), -1);
    EXPECT_EQ(view.rowsBeyondCount, 1);
    EXPECT_TRUE(view.IsSortable());
    EXPECT_TRUE(view.GetRowsMovable());
    EXPECT_TRUE(view.GetHorizontalLines());
    EXPECT_TRUE(view.GetVerticalLines());
    EXPECT_EQ(PackedColorValue(view.GetHorizontalLineColor()), -1);
    EXPECT_EQ(PackedColorValue(view.GetVerticalLineColor()), -1);
    PackedColor even, odd;
    view.GetDefaultColors().GetColors(&even, &odd);
    EXPECT_EQ(PackedColorValue(even), 0xFFFFFF);
    EXPECT_EQ(PackedColorValue(odd), 0xFFFFFF);
    EXPECT_EQ(view.GetDefaultFont().GetStyleSheet(), -1);
    EXPECT_EQ(view.GetStretchedColumn(), -1);
    EXPECT_EQ(view.GetStretchedColumnWidth(), -1);
    EXPECT_EQ(view.GetSortedColumn(), 0);
    EXPECT_EQ(view.GetLockedColumns(), 0);
    EXPECT_EQ(view.GetControlColumn(), 0);
    EXPECT_EQ(view.GetControlRow(), 0);
    EXPECT_EQ(view.GetPendingWork(), 0);
    // The recorder exists from construction and points back to its view. Its column and row start
    // at -1, unlike the view's control column and row, which start at 0.
    ASSERT_NE(view.GetEventRecorder(), nullptr);
    EXPECT_EQ(view.GetEventRecorder()->GetView(), &view);
    EXPECT_EQ(view.GetEventRecorder()->GetColumn(), -1);
    EXPECT_EQ(view.GetEventRecorder()->GetRow(), -1);
    // The corner gadget is held in three places that must agree: the view's own pointer, the
    // pane's top right box and the gadget's parent, which is the pane and not the view.
    VSplittedPane* pane = view.GetCurrentPane();
    ASSERT_NE(pane, nullptr);
    VGridRightGadget* gadget = view.GetCornerGadget();
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(pane->GetTopRightBox(), gadget);
    EXPECT_EQ(gadget->GetParent(), pane);
    EXPECT_EQ(view.GetEditor(), nullptr);
    EXPECT_EQ(view.GetSelectionVariable(), nullptr);
    EXPECT_EQ(view.GetHeaderMarks(), nullptr);
    EXPECT_EQ(view.GetColumnMarks(), nullptr);
    // The three row arrays are numbered from 0: 0 is the style, 1 the text color and 2 the
    // background color, as the variable tests below show.
    for (int32_t k = 0; k <= 2; ++k)
        EXPECT_EQ(view.GetRowArrayReference(k), nullptr);
    // Without an owner the manager is null and the language falls back to 0, so these getters may
    // be called on a view that stands alone.
    EXPECT_EQ(view.GetOwner(), nullptr);
    EXPECT_EQ(view.GetOwnerIntlMgr(), nullptr);
    EXPECT_EQ(view.GetOwnerLanguage(), 0);
}

// --- lookups ---

TEST(GridViewLookups, FindColumnsAndHeadersOnlyInTheCountAndSkipEmptySlots) {
    TestGridView view;
    view.AddColumns(2);
    // The qualified base call raises the column count to 3 but leaves slot 3 of the record array
    // empty.
    view.VCellView::InsertColumns(3, 1, true); // a slot without a column
    // Column 3 is the case that separates the two questions: HasColumn goes by the count and says
    // true, while GetColumn and GetHeader need a record and answer null. Numbers 0, -1 and 4 lie
    // outside the count and fail both.
    struct Row {
        int32_t n;
        bool column, hasColumn;
    } rows[] = {{-1, false, false}, {0, false, false}, {1, true, true},
                {2, true, true},    {3, false, true},  {4, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(view.GetColumn(r.n) != nullptr, r.column) << r.n;
        EXPECT_EQ(view.GetHeader(r.n) != nullptr, r.column) << r.n;
        EXPECT_EQ(view.HasColumn(r.n), r.hasColumn) << r.n;
    }
    EXPECT_EQ(view.GetHeader(1), view.GetColumn(1)->GetHeader());
    // Rows are numbered from 1 as well, so after three are appended 1 and 3 are valid while 0 and
    // 4 are not.
    view.AppendRows(3, true);
    EXPECT_FALSE(view.HasRow(0));
    EXPECT_TRUE(view.HasRow(1));
    EXPECT_TRUE(view.HasRow(3));
    EXPECT_FALSE(view.HasRow(4));
}

// The pane scrolls by the amounts, held to its content.
TEST(GridViewScrolling, ScrollByScrollsThePaneConstrained) {
    TestGridView view;
    view.SetSize(200, 100, false);
    view.AddColumns(1);
    view.AppendRows(50, true);
    // The scroll position is kept by the content view inside the pane, not by the grid view, so it
    // is read from there. Pane (1, 1) is the one ScrollBy is told to move.
    VCellScrolledView* content = VCellView::ContentViewOf(view.GetPane(1, 1));
    ASSERT_NE(content, nullptr);
    view.ScrollBy(0, 40, 1, 1, false);
    int32_t h = 0, v = 0;
    content->GetScrollPosition(&h, &v);
    EXPECT_EQ(v, 40);
    // Asks for far more than the content holds, so the next check sees the limit and not the
    // requested amount.
    view.ScrollBy(0, 100000, 1, 1, false);
    content->GetScrollPosition(&h, &v);
    // The 50 rows are 20 high each, 1000 in all, so the furthest scroll is 1000 less the visible
    // height. One step further would show space below the last row.
    EXPECT_EQ(v, 50 * 20 - content->GetHeight());
    // The hooks do nothing here.
    VRect rect(1, 2, 3, 4);
    // The rectangle is handed to the hooks and compared afterwards, because a derived view may do
    // real work in them while this base must leave it unchanged.
    view.InvalidateRectHook(rect);
    view.ClipRectHook(rect);
    view.InvalidateFrameHook(&view);
    EXPECT_TRUE(rect.GetLeft() == 1 && rect.GetTop() == 2 && rect.GetWidth() == 3 &&
                rect.GetHeight() == 4);
    EXPECT_FALSE(view.IsDesignView());
    EXPECT_EQ(view.GetGridFrame(), &view);
}

// --- the name-scope rule ---

TEST(GridViewVariables, ColumnNamesTakeTheirScopeFromThePrefixAndAreCutTo31) {
    // Forty characters are more than the 31 a column variable name keeps, so the cut is certain to
    // apply.
    const std::string long40(40, 'a');
    const std::u16string lozenge = u"\u25CAlz";
    // With code 10 the scope comes from the prefix: <> or the lozenge gives 2, $ gives 0 and no
    // prefix gives 1. With code 1 or 2 that code is the scope and the name is stored whole, prefix
    // included. The display name puts a lozenge before scope 2 and nothing before the others, so
    // $local is shown as local. The cut follows the removal of the prefix: <> and 35 letters leave
    // 31 letters, not 29.
    struct Row {
        std::u16string name;
        int32_t code;
        std::string stored;
        int32_t scope;
        std::u16string display;
    } rows[] = {
        {u"<>ipc", 10, "ipc", 2, u"\u25CAipc"},
        {u"$local", 10, "local", 0, u"local"},
        {lozenge, 10, "lz", 2, u"\u25CAlz"},
        {u"proc", 10, "proc", 1, u"proc"},
        {u"<>kept", 1, "<>kept", 1, u"<>kept"},
        {u"$kept", 2, "$kept", 2, u"\u25CA$kept"},
        {std::u16string(long40.begin(), long40.end()), 10, std::string(31, 'a'), 1,
         std::u16string(31, u'a')},
        {u"<>" + std::u16string(35, u'b'), 10, std::string(31, 'b'), 2,
         u"\u25CA" + std::u16string(31, u'b')},
    };
    for (const Row& r : rows) {
        TestGridView view;
        view.AddColumns(1);
        view.SetColumnVariable(1, Text(r.name), r.code);
        EXPECT_EQ(Str([&](VString& s) { view.GetColumnVariable(1, s); }), r.stored);
        EXPECT_EQ(view.GetColumnVariableScope(1), r.scope);
        VStr<255> display;
        view.GetColumnVariableDisplayName(1, display);
        EXPECT_EQ(Units(display), r.display);
        // Setting the name also gave the column a data source, since the new column had none. Its
        // data kind is 1 when no display mode was set before.
        auto* source = dynamic_cast<VGridVarData*>(view.GetColumn(1)->GetDataSource());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetDataKind(), 1);
    }
}

// Headers follow the same prefix rule as columns but keep 63 characters of the name instead of 31.
TEST(GridViewVariables, HeaderNamesTakeTheirScopeFromThePrefixAndAreCutTo63) {
    TestGridView view;
    view.AddColumns(1);
    view.SetHeaderVariable(1, Text("<>h"), 10);
    EXPECT_EQ(Str([&](VString& s) { view.GetHeaderVariable(1, s); }), "h");
    EXPECT_EQ(view.GetHeaderVariableScope(1), 2);
    VStr<255> display;
    view.GetHeaderVariableDisplayName(1, display);
    // The display name has two characters, the lozenge and the h, although the stored name has
    // one.
    EXPECT_EQ(display.GetLength(), 2);
    EXPECT_EQ(display.GetUniChar(1), 0x25CA);
    // Sets the same header again with an unprefixed name, so the scope must go from 2 back to 1
    // rather than stay from the first call.
    view.SetHeaderVariable(1, Text(std::string(70, 'x')), 10);
    EXPECT_EQ(Str([&](VString& s) { view.GetHeaderVariable(1, s); }), std::string(63, 'x'));
    EXPECT_EQ(view.GetHeaderVariableScope(1), 1);
}

// A source of another kind is replaced; an existing VGridVarData keeps its data kind.
TEST(GridViewVariables, TheDataSourceIsMadeOnceAndItsKindKept) {
    TestGridView view;
    view.AddColumns(1);
    // The column has no source yet, so setting the display mode has to make one. It carries kind 5
    // but no name and no scope until a variable is set.
    view.SetColumnDisplayMode(1, 5);
    auto* source = dynamic_cast<VGridVarData*>(view.GetColumn(1)->GetDataSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDataKind(), 5);
    EXPECT_EQ(source->GetScope(), kGridScopeUnbound);
    EXPECT_EQ(source->GetVariableName().GetLength(), 0);
    view.SetColumnVariable(1, Text("arr"), 10);
    // The pointer is compared, not just the type: a new source in place of this one would lose the
    // display mode set earlier and leave other holders of the pointer dangling.
    EXPECT_EQ(view.GetColumn(1)->GetDataSource(), source);
    EXPECT_EQ(source->GetDataKind(), 5);
}

// --- column 0 addresses every column only where the API says so ---

TEST(GridViewColumnZero, AddressesEveryColumnOnlyForTheSettersThatSaySo) {
    // These three objects are captured by reference in the table's lambdas, so they must live
    // until the loop at the end has finished.
    VGridFont bold;
    bold.SetBold(true);
    VGridFormat format;
    format.SetBooleanDisplay(kGridBooleanCheckBox);
    VGridColor colors;
    colors.SetColors(MakePackedColor(0x112233), MakePackedColor(0x445566));
    // Each entry pairs a setter with a test of its effect. The field all tells whether column 0
    // means every column for that setter. The predicate has to be false for an untouched column,
    // or the checks on the columns not addressed would fail.
    struct Row {
        const char* name;
        bool all;
        std::function<void(TestGridView&, int32_t)> set;
        std::function<bool(TestGridView&, int32_t)> changed;
    } rows[] = {
        {"SetColumnName", false, [](TestGridView& v, int32_t c) { v.SetColumnName(c, Text("n")); },
         [](TestGridView& v, int32_t c) {
             return Str([&](VString& s) { v.GetColumnName(c, s); }) == "n";
         }},
        {"SetColumnVariable", false,
         [](TestGridView& v, int32_t c) { v.SetColumnVariable(c, Text("a"), 10); },
         [](TestGridView& v, int32_t c) { return v.GetColumnVariableScope(c) == 1; }},
        {"SetColumnDisplayMode", false,
         [](TestGridView& v, int32_t c) { v.SetColumnDisplayMode(c, 3); },
         [](TestGridView& v, int32_t c) { return v.GetColumn(c)->GetDataSource() != nullptr; }},
        {"SetColumnsFont", true,
         [&](TestGridView& v, int32_t c) { v.SetColumnsFont(c, bold, kGridFontBold); },
         [](TestGridView& v, int32_t c) { return v.GetColumn(c)->GetFont() != nullptr; }},
        {"SetColumnFormat", true,
         [&](TestGridView& v, int32_t c) { v.SetColumnFormat(c, format, kGridFormatAll); },
         [](TestGridView& v, int32_t c) { return v.GetColumn(c)->GetFormat() != nullptr; }},
        {"SetColumnEnterable", true,
         [](TestGridView& v, int32_t c) { v.SetColumnEnterable(c, false); },
         [](TestGridView& v, int32_t c) { return v.GetColumn(c)->enterable == 0; }},
        {"SetColumnText", true, [](TestGridView& v, int32_t c) { v.SetColumnText(c, Text("f")); },
         [](TestGridView& v, int32_t c) {
             return Str([&](VString& s) { v.GetColumnText(c, s); }) == "f";
         }},
        {"SetColumnChoiceList", true,
         [](TestGridView& v, int32_t c) { v.SetColumnChoiceList(c, 7); },
         [](TestGridView& v, int32_t c) { return v.GetColumnChoiceList(c) == 7; }},
        {"SetColumnRequiredList", true,
         [](TestGridView& v, int32_t c) { v.SetColumnRequiredList(c, 8); },
         [](TestGridView& v, int32_t c) { return v.GetColumnRequiredList(c) == 8; }},
        {"SetColumnExcludedList", true,
         [](TestGridView& v, int32_t c) { v.SetColumnExcludedList(c, 9); },
         [](TestGridView& v, int32_t c) { return v.GetColumnExcludedList(c) == 9; }},
        {"SetColumnColors", true,
         [&](TestGridView& v, int32_t c) { v.SetColumnColors(c, colors, 3); },
         [](TestGridView& v, int32_t c) {
             // Reading the first color is enough here because mask 3 sets both. The test of colors
             // past the count covers the two mask bits apart.
             VGridColor out;
             v.GetColumnColors(c, out);
             PackedColor a, b;
             out.GetColors(&a, &b);
             return PackedColorValue(a) == 0x112233;
         }},
        {"SetColumnWidth", true, [](TestGridView& v, int32_t c) { v.SetColumnWidth(c, 55); },
         [](TestGridView& v, int32_t c) { return v.GetColumnWidth(c, false) == 55; }},
        {"SetColumnVisible", true, [](TestGridView& v, int32_t c) { v.SetColumnVisible(c, false); },
         [](TestGridView& v, int32_t c) {
             // Both the effective visibility and the stored setting are checked, since hiding a
             // column has to change the two together.
             return !v.IsColumnVisible(c) && v.GetColumn(c)->visibleSetting == 0;
         }},
        {"SetColumnScriptId", false, [](TestGridView& v, int32_t c) { v.SetColumnScriptId(c, 4); },
         [](TestGridView& v, int32_t c) { return v.GetColumnScriptId(c) == 4; }},
        {"SetColumnScriptData", true,
         [](TestGridView& v, int32_t c) { v.SetColumnScriptData(c, 0x10, 0x20); },
         [](TestGridView& v, int32_t c) {
             // The script data is a pair of 32-bit words. Different values in the two words would
             // reveal a swap.
             uint32_t mask[2] = {};
             v.GetColumnScriptData(c, mask);
             return mask[0] == 0x10 && mask[1] == 0x20;
         }},
        {"SetHeaderName", false, [](TestGridView& v, int32_t c) { v.SetHeaderName(c, Text("h")); },
         [](TestGridView& v, int32_t c) {
             return Str([&](VString& s) { v.GetHeaderName(c, s); }) == "h";
         }},
        {"SetHeaderVariable", false,
         [](TestGridView& v, int32_t c) { v.SetHeaderVariable(c, Text("$h"), 10); },
         [](TestGridView& v, int32_t c) { return v.GetHeaderVariableScope(c) == 0; }},
        {"SetHeaderTitle", false,
         [](TestGridView& v, int32_t c) { v.SetHeaderTitle(c, Text("T")); },
         [](TestGridView& v, int32_t c) { return Ascii(v.GetHeader(c)->title) == "T"; }},
        {"SetHeadersFont", true,
         [&](TestGridView& v, int32_t c) { v.SetHeadersFont(c, bold, kGridFontBold); },
         [](TestGridView& v, int32_t c) { return v.GetHeader(c)->font != nullptr; }},
        {"SetHeaderTip", false, [](TestGridView& v, int32_t c) { v.SetHeaderTip(c, 12); },
         [](TestGridView& v, int32_t c) { return v.GetHeaderTip(c) == 12; }},
        {"ResetColumn", true, [](TestGridView& v, int32_t c) { v.ResetColumn(c); },
         [](TestGridView& v, int32_t c) { return v.GetColumnMinWidth(c) == 10; }},
        {"ApplyDefaultFontToHeaders", true,
         [](TestGridView& v, int32_t c) { v.ApplyDefaultFontToHeaders(c); },
         [](TestGridView& v, int32_t c) { return v.GetHeader(c)->font != nullptr; }},
    };
    // A fresh view for each pass keeps the effect of one setter from satisfying the predicate of
    // another, for example the fonts, which both SetHeadersFont and ApplyDefaultFontToHeaders
    // change.
    for (const Row& r : rows) {
        TestGridView view;
        view.AddColumns(3);
        r.set(view, 0);
        for (int32_t c = 1; c <= 3; ++c)
            EXPECT_EQ(r.changed(view, c), r.all) << r.name << " column " << c;
        TestGridView one;
        one.AddColumns(3);
        // Column 2 of 3 has a neighbor on each side, so a setter that is off by one in either
        // direction is noticed.
        r.set(one, 2);
        for (int32_t c = 1; c <= 3; ++c)
            EXPECT_EQ(r.changed(one, c), c == 2) << r.name << " on 2, column " << c;
        // Past the count nothing is addressed, and nothing breaks.
        r.set(one, 4);
        // A negative number must be ignored like one past the count and must not be taken for the
        // column 0 that addresses all of them.
        r.set(one, -1);
    }
}

// --- getters for no column ---

TEST(GridViewGetters, AnswerTheirValueForNoColumn) {
    TestGridView view;
    view.AddColumns(1);
    // With one column present, 0 lies below the range, 2 just past it and -3 is negative. None of
    // them names a column for a getter, even where the matching setter accepts 0.
    for (int32_t c : {0, 2, -3}) {
        VStr<255> out;
        // GetColumnName is the exception among the string getters: it leaves the caller's string
        // as it was, while those in the list below empty it. A caller that reuses a string must
        // know which of the two it gets.
        out.FromString(Text("kept"));
        view.GetColumnName(c, out);
        EXPECT_EQ(Ascii(out), "kept");
        for (auto get : std::vector<std::function<void(VString&)>>{
                 [&](VString& s) { view.GetColumnVariable(c, s); },
                 [&](VString& s) { view.GetColumnVariableDisplayName(c, s); },
                 [&](VString& s) { view.GetColumnText(c, s); },
                 [&](VString& s) { view.GetHeaderName(c, s); },
                 [&](VString& s) { view.GetHeaderVariable(c, s); },
                 [&](VString& s) { view.GetHeaderVariableDisplayName(c, s); },
                 [&](VString& s) { view.GetRowArrayVariable(c == 0 ? 3 : c, s); }}) {
            // Refilled before each getter, so an empty result was produced by that getter and not
            // left by the previous one. For the row arrays 0 is a valid index, so 3 is asked for
            // instead.
            out.FromString(Text("x"));
            get(out);
            EXPECT_EQ(out.GetLength(), 0) << c;
        }
        out.FromString(Text("x"));
        EXPECT_EQ(view.GetHeaderPictureVariable(c, out), kGridScopeUnbound);
        EXPECT_EQ(out.GetLength(), 0);
        EXPECT_EQ(view.GetColumnVariableScope(c), 10);
        EXPECT_EQ(view.GetHeaderVariableScope(c), 10);
        EXPECT_EQ(view.GetColumnChoiceList(c), 0);
        EXPECT_EQ(view.GetColumnRequiredList(c), 0);
        EXPECT_EQ(view.GetColumnExcludedList(c), 0);
        EXPECT_EQ(view.GetColumnMinWidth(c), 0);
        EXPECT_EQ(view.GetColumnMaxWidth(c), 0);
        EXPECT_EQ(view.GetColumnScriptId(c), 0);
        EXPECT_EQ(view.GetHeaderPictureKind(c), 0);
        EXPECT_EQ(view.GetHeaderTip(c), 0);
        EXPECT_FALSE(view.IsColumnVisible(c));
        EXPECT_FALSE(view.IsColumnEditable(c));
        // Filled with 7 so that the zeros afterwards show the getter wrote both words.
        uint32_t mask[2] = {7, 7};
        view.GetColumnScriptData(c, mask);
        EXPECT_EQ(mask[0], 0u);
        EXPECT_EQ(mask[1], 0u);
        VGridFont font;
        // Like the column name, the font of a missing column is left untouched, so the size of 30
        // set here survives the call.
        font.SetSize(30);
        view.GetColumnFont(c, font);
        EXPECT_EQ(font.GetSize(), 30);
    }
    EXPECT_EQ(view.GetRowArrayScope(3), 10);
    EXPECT_EQ(view.GetRowArrayScope(-1), 10);
}

// The getter never leaves the caller's colors in place: for a missing column, 0 included, both
// become white.
TEST(GridViewGetters, ColorsPastTheCountAnswerWhiteTwice) {
    TestGridView view;
    view.AddColumns(2);
    VGridColor set;
    set.SetColors(MakePackedColor(1), MakePackedColor(2));
    // Mask 3 has both bits set, so the even and the odd color are stored, and column 0 spreads
    // them over both columns.
    view.SetColumnColors(0, set, 3);
    struct Row {
        int32_t column;
        int32_t even, odd;
    } rows[] = {{1, 1, 2}, {2, 1, 2}, {3, 0xFFFFFF, 0xFFFFFF}, {0, 0xFFFFFF, 0xFFFFFF}};
    for (const Row& r : rows) {
        VGridColor out;
        // The value 9 occurs in no expected result, so a getter that did nothing would be noticed.
        out.SetColors(MakePackedColor(9), MakePackedColor(9));
        view.GetColumnColors(r.column, out);
        PackedColor a, b;
        out.GetColors(&a, &b);
        EXPECT_EQ(PackedColorValue(a), r.even) << r.column;
        EXPECT_EQ(PackedColorValue(b), r.odd) << r.column;
    }
    // One mask bit sets one of the two.
    VGridColor odd;
    // The even color 5 must not arrive, because mask 2 selects the odd color alone. Column 1 goes
    // from (1, 2) to (1, 6).
    odd.SetColors(MakePackedColor(5), MakePackedColor(6));
    view.SetColumnColors(1, odd, 2);
    VGridColor out;
    view.GetColumnColors(1, out);
    PackedColor a, b;
    out.GetColors(&a, &b);
    EXPECT_EQ(PackedColorValue(a), 1);
    EXPECT_EQ(PackedColorValue(b), 6);
}

// A column that never got a font answers the shared default column font, not the view's.
TEST(GridViewGetters, AFontlessColumnAnswersTheDefaultColumnFont) {
    TestGridView view;
    view.AddColumns(1);
    // Size 14 and style sheet 3 are set on the view so that an answer taken from the view would
    // differ from the expected 9 and -1.
    view.defaultFont.SetSize(14);
    view.defaultFont.SetStyleSheet(3);
    VGridFont out;
    out.SetSize(40);
    view.GetColumnFont(1, out);
    // The shared defaults have not been set up by this test yet, and the getter still answers a
    // usable font of size 9.
    EXPECT_EQ(out.GetStyleSheet(), -1);
    EXPECT_EQ(out.GetSize(), 9);
    // Sets up the shared fonts, which makes DefaultColumnFont and DefaultHeaderFont usable. A
    // change to the shared font then shows in the column at once, because a column without its own
    // font holds no copy.
    ASSERT_TRUE(InitGridDefaults());
    DefaultColumnFont()->SetSize(11);
    view.GetColumnFont(1, out);
    EXPECT_EQ(out.GetSize(), 11);
    // Its own font once it has one; the header alike.
    VGridFont twelve;
    twelve.SetSize(12);
    view.SetColumnsFont(1, twelve, kGridFontSize);
    view.GetColumnFont(1, out);
    EXPECT_EQ(out.GetSize(), 12);
    DefaultHeaderFont()->SetSize(13);
    view.GetHeaderFont(1, out);
    EXPECT_EQ(out.GetSize(), 13);
    // Header 5 does not exist, yet the shared header font is answered. This differs from
    // GetColumnFont, which leaves the caller's font alone for a missing column.
    view.GetHeaderFont(5, out);
    EXPECT_EQ(out.GetSize(), 13);
    // The shared fonts were changed to 11 and 13, so they are dropped to keep those sizes out of
    // later tests.
    DisposeGridDefaults();
}

// A reset mixes two sources: the widths 120, 10 and 32000 and data kind 1 are fixed, while font
// and colors come from the view's current defaults.
TEST(GridViewSetters, ResetColumnTakesTheViewsDefaults) {
    TestGridView view;
    view.AddColumns(1);
    view.defaultFont.SetSize(14);
    view.defaultColors.SetColors(MakePackedColor(0x10), MakePackedColor(0x20));
    // Kind 5 is set beforehand so that the kind of 1 found after the reset is a real change.
    view.SetColumnDisplayMode(1, 5);
    view.ResetColumn(1);
    VGridColumn* c = view.GetColumn(1);
    EXPECT_EQ(view.GetColumnWidth(1, false), 120);
    EXPECT_EQ(view.GetColumnMinWidth(1), 10);
    EXPECT_EQ(view.GetColumnMaxWidth(1), 32000);
    EXPECT_EQ(dynamic_cast<VGridVarData*>(c->GetDataSource())->GetDataKind(), 1);
    ASSERT_NE(c->GetFont(), nullptr);
    EXPECT_EQ(c->GetFont()->GetSize(), 14);
    ASSERT_NE(c->GetFormat(), nullptr);
    PackedColor a, b;
    c->colors.GetColors(&a, &b);
    EXPECT_EQ(PackedColorValue(a), 0x10);
    EXPECT_EQ(PackedColorValue(b), 0x20);
    // The header's font is set by a separate call, which copies the view's default size of 14 to
    // it.
    view.ApplyDefaultFontToHeaders(1);
    ASSERT_NE(view.GetHeader(1)->font, nullptr);
    EXPECT_EQ(view.GetHeader(1)->font->GetSize(), 14);
}

// The stretched column's width is the one it returns to; the stretch stays until the layout.
TEST(GridViewSetters, SetColumnWidthOnTheStretchedColumnChangesTheWidthItReturnsTo) {
    TestGridView view;
    // Wide enough that the layout stretches column 2 to 300.
    view.SetSize(380, 200, false);
    view.AddColumns(2);
    // The base version takes the width first and the column second, the reverse of the view's own
    // SetColumnWidth used below. It is called to give the cells their stretched width without
    // touching the remembered one.
    view.VCellView::SetColumnWidth(300, 2, false);
    // The two fields are set by hand to put the view in the stretched state: column 2 is drawn 300
    // wide and would return to 80.
    view.stretchedColumn = 2;
    view.stretchedColumnWidth = 80;
    // The remembered width changes from 80 to 100 while the cells stay 300 wide. Column 1 is not
    // stretched, so its new width takes effect directly.
    view.SetColumnWidth(2, 100);
    EXPECT_EQ(view.GetStretchedColumnWidth(), 100);
    EXPECT_EQ(view.GetColumnWidth(2, false), 300);
    view.SetColumnWidth(1, 60);
    EXPECT_EQ(view.GetColumnWidth(1, false), 60);
    EXPECT_EQ(view.GetStretchedColumnWidth(), 100);
}

TEST(GridViewSetters, SetHeaderTipWithoutDesignTipsLeavesTheReferenceZero) {
    TestGridView view;
    view.AddColumns(1);
    VGridHeader* h = view.GetHeader(1);
    // Starts from nonzero values, so the zeros afterwards prove that an old tip reference is
    // cleared and does not survive next to the new number.
    h->tipListId = 5;
    h->tipItem = 6;
    DeleteDesignTipsManager();
    view.SetHeaderTip(1, 3);
    // The number itself is kept although no tip could be found for it. Just the resolved list and
    // item fall back to 0.
    EXPECT_EQ(h->tipNumber, 3);
    EXPECT_EQ(h->tipListId, 0);
    EXPECT_EQ(h->tipItem, 0);
    // A manager without an open structure finds no tip either.
    CreateDesignTipsManager();
    view.SetHeaderTip(1, 4);
    EXPECT_EQ(h->tipNumber, 4);
    EXPECT_EQ(h->tipListId, 0);
    EXPECT_EQ(h->tipItem, 0);
    DeleteDesignTipsManager();
}

TEST(GridViewSetters, GridLinesAndHeaderPicturesAsStored) {
    TestGridView view;
    view.AddColumns(1);
    view.SetHorizontalLines(false);
    // The two line colors get different values, one of them negative, to show that they are stored
    // apart and read back without being changed.
    view.SetVerticalLineColor(MakePackedColor(-7));
    view.SetHorizontalLineColor(MakePackedColor(0x123456));
    EXPECT_FALSE(view.GetHorizontalLines());
    EXPECT_TRUE(view.GetVerticalLines());
    EXPECT_EQ(PackedColorValue(view.GetVerticalLineColor()), -7);
    EXPECT_EQ(PackedColorValue(view.GetHorizontalLineColor()), 0x123456);
    VGridHeader* h = view.GetHeader(1);
    h->pictureName.FromString(Text("pic"));
    h->pictureScope = 0;
    VStr<63> out;
    EXPECT_EQ(view.GetHeaderPictureVariable(1, out), 0);
    EXPECT_EQ(Ascii(out), "pic");
    // A picture taken from the library has no variable, so the getter must report no scope and
    // empty the string even though pictureName still holds pic.
    h->pictureKind = kHeaderPictureLibrary;
    EXPECT_EQ(view.GetHeaderPictureVariable(1, out), kGridScopeUnbound);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(view.GetHeaderPictureKind(1), kHeaderPictureLibrary);
}

// --- with variables ---

class GridViewVariablesTest : public kztest::ShellTest {
protected:
    // The base fixture comes first, as the interprocess table is hung on the application globals
    // it prepares. TearDown undoes the table before it ends the base fixture.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
    }
    void TearDown() override {
        // The table is released, then the global pointer cleared, so nothing run afterwards can
        // reach the freed table through it.
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
    // Puts a cell in the interprocess table. The first argument can be null because no process
    // table is involved in that scope.
    static void Store(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kInterprocess, Ref(name).bytes, &cell));
    }
    // Builds a long array in which the first value given becomes element 1, since element 0 exists
    // from the start.
    static void Longs(const char* name, const std::vector<int32_t>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyLongArray(c));
        for (int32_t x : elements)
            ASSERT_TRUE(AppendNumberArrayElement(c, x));
        Store(name, c);
    }
    // Makes a reference with both its parts: the name, which the name getters answer, and the
    // binding, through which values are read. The view takes over the result when it is assigned
    // to one of its row array fields.
    static VGridVarData* Reference(const char* name) {
        auto* d = new VGridVarData;
        d->SetVariableName(Text(name));
        d->BindVariable(Ref(name).bytes, kInterprocess);
        return d;
    }
};

// No reference at all answers -255, while a reference that yields no number answers 0. Code that
// reads a row attribute can therefore tell an unset array from an unusable one.
TEST_F(GridViewVariablesTest, RowArraysAnswerMinus255WithoutAReferenceAnd0OffALongArray) {
    // Elements 1 to 4; element 0 is the cleared one every array has.
    Longs("style", {7, 1, 2, 4});
    ValueCell text{};
    ASSERT_TRUE(InitEmptyTextArray(text));
    ASSERT_TRUE(AppendTextArrayElement(text, reinterpret_cast<ConstStr255Param>("\x01x")));
    Store("texts", text);
    TestGridView view;
    EXPECT_EQ(view.GetRowStyle(1), -255);
    EXPECT_EQ(view.GetRowTextColor(1), -255);
    EXPECT_EQ(view.GetRowBackColor(1), -255);
    view.rowStyleVariable = Reference("style");
    // A text array where numbers are expected, and below it a name that was never stored: both
    // references are present but give 0 for each row.
    view.rowTextColorVariable = Reference("texts");
    view.rowBackColorVariable = Reference("missing");
    // Row 1 gives 7 and row 3 gives 2, straight from the long array. Row 0 reads the cleared
    // element, and rows -1 and 5 lie outside the array, so all three give 0.
    struct Row {
        int32_t row, style, text, back;
    } rows[] = {{-1, 0, 0, 0}, {0, 0, 0, 0}, {1, 7, 0, 0},
                {3, 2, 0, 0},  {4, 4, 0, 0}, {5, 0, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(view.GetRowStyle(r.row), r.style) << r.row;
        EXPECT_EQ(view.GetRowTextColor(r.row), r.text) << r.row;
        EXPECT_EQ(view.GetRowBackColor(r.row), r.back) << r.row;
    }
    EXPECT_EQ(Str([&](VString& s) { view.GetRowArrayVariable(0, s); }), "style");
    EXPECT_EQ(Str([&](VString& s) { view.GetRowArrayVariable(1, s); }), "texts");
    EXPECT_EQ(view.GetRowArrayScope(2), kInterprocess);
    // The column drawing sees the row arrays only when the view uses them.
    int32_t style = 0;
    // The style reference is already set here, so the refusal comes from usesRowArrays being false
    // and not from a lack of data.
    EXPECT_FALSE(view.RowArrayStyle(1, &style));
    view.usesRowArrays = true;
    EXPECT_TRUE(view.RowArrayStyle(4, &style));
    EXPECT_EQ(style, 4);
    // Row 1 holds -255, which counts as no color of its own, so RowArrayBackColor answers false.
    // Row 2 holds the palette index 3, which is converted to a color.
    Longs("back", {-255, 3});
    // The view's field is a plain owning pointer, so the old reference has to be deleted before it
    // is overwritten.
    delete view.rowBackColorVariable;
    view.rowBackColorVariable = Reference("back");
    PackedColor color = PackedColor::kNone;
    EXPECT_FALSE(view.RowArrayBackColor(1, &color));
    EXPECT_TRUE(view.RowArrayBackColor(2, &color));
    EXPECT_EQ(color, VFormObject::PaletteIndexToColor(3));
}

// A column can be edited when it is visible, enterable and has a source not bound to a picture
// array. The steps below take away one condition at a time.
TEST_F(GridViewVariablesTest, AColumnIsEditableVisibleEnterableAndBoundToNoPictureArray) {
    Longs("num", {0, 1});
    ValueCell pictures{};
    ASSERT_TRUE(InitEmptyPictureArray(pictures));
    Store("pics", pictures);
    TestGridView view;
    view.AddColumns(3);
    // The name and scope are set here and the binding in the next loop, as both are needed before
    // the kind of the array can be looked at.
    for (int32_t c = 1; c <= 3; ++c)
        view.SetColumnVariable(c, Text(c == 2 ? "pics" : "num"), kInterprocess);
    for (int32_t c = 1; c <= 3; ++c)
        dynamic_cast<VGridVarData*>(view.GetColumn(c)->GetDataSource())
            ->BindVariable(Ref(c == 2 ? "pics" : "num").bytes, kInterprocess);
    view.GetColumn(3)->GetDataSource();
    EXPECT_TRUE(view.IsColumnEditable(1));
    EXPECT_FALSE(view.IsColumnEditable(2));
    view.SetColumnEnterable(3, false);
    EXPECT_FALSE(view.IsColumnEditable(3));
    // Turned on again so that the next refusal can come from visibility alone.
    view.SetColumnEnterable(3, true);
    EXPECT_TRUE(view.IsColumnEditable(3));
    view.SetColumnVisible(3, false);
    EXPECT_FALSE(view.IsColumnEditable(3));
    // With column 3 hidden the search from the end stops at 2. That column cannot be edited, which
    // does not matter for visibility.
    EXPECT_EQ(view.LastVisibleColumn(), 2);
    // Without a data source there is nothing to store an entry in, so the column stops being
    // editable though it is still visible and enterable.
    view.GetColumn(1)->SetDataSource(nullptr);
    EXPECT_FALSE(view.IsColumnEditable(1));
}

// --- editing that goes with the view or with the enterable flag ---

// A view in a window, with a column bound to a real array and an editor box open over (1, 2)
// showing a typed value.
class GridViewEditorTest : public GridViewVariablesTest {
protected:
    void SetUp() override {
        GridViewVariablesTest::SetUp();
        ValueCell reals{};
        ASSERT_TRUE(InitEmptyRealArray(reals));
        for (double x : {1.5, 2.5})
            ASSERT_TRUE(AppendRealArrayElement(reals, x));
        Store("reals", reals);
        fWindow = new VWindow(nullptr, kWindowTypeDocument, false, false, false);
        fWindow->SetSize(400, 300, false);
        // The view is a child of the window and goes with it. The owner is a member of the fixture
        // and so outlives both.
        fView = new TestGridView(fWindow, &fOwner);
        fView->SetSize(300, 200, false);
        fView->AddColumns(1);
        fView->AppendRows(2, true);
        fView->SetColumnVariable(1, Text("reals"), kInterprocess);
        dynamic_cast<VGridVarData*>(fView->GetColumn(1)->GetDataSource())
            ->BindVariable(Ref("reals").bytes, kInterprocess);
        fView->GetColumn(1)->GetDataSource()->Refresh();
    }
    // Puts the view in the editing state by hand, without the event path that would normally lead
    // there, so a dispatched event counted later must come from the closing.
    void Open() {
        auto* box = new CountedBox(fView, &fBoxesDeleted);
        // The loaded value passes to the box, which deletes it, and equals element 2 of the array.
        // The typed value stays on the stack and is just shown.
        box->SetLoadedValue(new CountedReal(2.5, &fValuesDeleted));
        VReal typed(99);
        box->DisplayValue(&typed, nullptr, false);
        // With 99 typed and the box marked as modified, a close that stored the entry would change
        // element 2 from 2.5 to 99.
        box->SetModified(true);
        // The box sits in the cell frame as well as in the editor field. Closing has to clear
        // both, along with the edit position and the column's editing flag.
        fView->SetCellFrameInPanes(1, 2, box, false, false);
        fView->editor = box;
        fView->editColumn = 1;
        fView->editRow = 2;
        fView->GetColumn(1)->editing = 1;
    }
    void TearDown() override {
        // Deletes the view too, unless the test has done so already. The window list and the
        // variables are dropped afterwards, since the view refers to the variables until it is
        // gone.
        delete fWindow;
        DisposeWindowList();
        GridViewVariablesTest::TearDown();
    }
    // Reads the array back from the interprocess table, so it sees what an entry would have stored
    // rather than a copy kept by the view.
    double Element(int32_t i) {
        ValueCell c{};
        GetVariable(nullptr, kInterprocess, Ref("reals").bytes, &c);
        return GetRealArrayElement(c, i);
    }

    RecordingOwner fOwner;
    VWindow* fWindow = nullptr;
    TestGridView* fView = nullptr;
    int fBoxesDeleted = 0;
    int fValuesDeleted = 0;
};

// Deleting the view must also delete the box and its value, once each. The array keeps 2.5, and no
// script context or event reaches the owner, which would otherwise be called back by a view half
// destroyed.
TEST_F(GridViewEditorTest, TheDestructorClosesAnOpenEditorWithoutStoringOrEvents) {
    Open();
    ASSERT_NE(fView->GetEditor()->GetParent(), nullptr);
    delete fView;
    fView = nullptr;
    EXPECT_EQ(fBoxesDeleted, 1);
    EXPECT_EQ(fValuesDeleted, 1);
    EXPECT_EQ(Element(2), 2.5);
    EXPECT_EQ(Element(0), 0.0);
    EXPECT_EQ(fOwner.GetScriptContext(), nullptr);
    EXPECT_EQ(fOwner.dispatched, 0);
}

TEST_F(GridViewEditorTest, TurningEnterableOffEndsTheEditingWithoutStoring) {
    Open();
    // Turning the flag on where it is already on must leave the open editor alone, so nothing is
    // deleted yet.
    fView->SetColumnEnterable(1, true);
    EXPECT_EQ(fView->GetEditor(), fView->editor);
    EXPECT_EQ(fBoxesDeleted, 0);
    // This ends the editing and resets all its traces: the editor pointer, the column and row, the
    // column's flag and the cell frame. The typed 99 is dropped.
    fView->SetColumnEnterable(1, false);
    EXPECT_EQ(fView->GetEditor(), nullptr);
    EXPECT_EQ(fView->editColumn, 0);
    EXPECT_EQ(fView->editRow, 0);
    EXPECT_EQ(fView->GetColumn(1)->editing, 0);
    EXPECT_FALSE(fView->IsEditedCell(1, 2));
    EXPECT_EQ(fBoxesDeleted, 1);
    EXPECT_EQ(fValuesDeleted, 1);
    EXPECT_EQ(Element(2), 2.5);
    EXPECT_EQ(fOwner.GetScriptContext(), nullptr);
    EXPECT_EQ(fOwner.dispatched, 0);
    // No cell keeps the deleted box.
    VCellColumn* record = fView->GetColumnRecord(1);
    VCell* cell = record ? record->GetCell(2) : nullptr;
    EXPECT_TRUE(cell == nullptr || cell->IsEmpty());
}

TEST_F(GridViewEditorTest, TheOwnersLanguageIsItsManagers) {
    VIntlMgr* intl = fOwner.GetIntlMgr();
    EXPECT_EQ(fView->GetOwnerIntlMgr(), intl);
    // The owner may have no manager, in which case both getters answer null and there is no
    // language to compare. The release comes after the last use of the manager.
    if (intl) {
        EXPECT_EQ(fView->GetOwnerLanguage(), intl->GetLanguage());
        intl->Release();
    }
    EXPECT_EQ(fView->GetOwner(), &fOwner);
}

} // namespace
