// The grid view's columns, layout and scrolling: the stretch of the last visible column,
// inserting and deleting columns with their headers, the resize zones and the drop arithmetic of
// header presses, moving a row through the bound arrays over real interprocess variables,
// scrolling a row or a column into view and the next editable cell of Tab.
#include "grid/VGridView.h"

#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "GridVariableRefs.h"
#include "ShellTestSupport.h"
#include "ToolboxText.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridHeader.h"
#include "grid/VGridRightGadget.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "ui/VClic.h"
#include "ui/VFrame.h"
#include "ui/VView.h"
#include "ui/VViewSplitter.h"

namespace {

using gridtest::Ref;

// A grid view whose state the tests set and read.
class TestGridView : public VGridView {
public:
    // The size is set before the columns go in, so the insertion already finds the view at its
    // final width. A count of 0 or less leaves the view without columns. The numbers in the tests
    // below count on new columns being 80 wide.
    explicit TestGridView(int32_t columns, int32_t width = 400, int32_t height = 300,
                          VView* parent = nullptr)
        : VGridView(parent, nullptr) {
        SetSize(width, height, false);
        if (columns > 0) InsertColumns(1, columns, false);
    }
    using VGridView::editColumn;
    using VGridView::editRow;
    using VGridView::lockedColumns;
    using VGridView::rowBackColorVariable;
    using VGridView::rowStyleVariable;
    using VGridView::rowTextColorVariable;
    using VGridView::selectionVariable;
    using VGridView::stretchedColumn;
    using VGridView::stretchedColumnWidth;

    // The tests look only at the pane in row 1, column 1 of the splitter, whose content view holds
    // the scroll position and the visible size.
    VCellScrolledView* Content() { return ContentViewOf(GetPane(1, 1)); }
    // The width the column shows and the width it keeps of its own.
    int32_t Shown(int32_t column) const { return GetColumnWidth(column, false); }
    // The qualified call goes straight to the cell view's setter, past the grid view's own, so the
    // stretch is not worked out again here. A test that needs it calls UpdateColumnLayout
    // afterwards. The argument order also differs: width first here, column first in the grid
    // view's setter.
    void SetOwnWidth(int32_t column, int32_t width) {
        VCellView::SetColumnWidth(width, column, false);
    }
    // Like SetOwnWidth, this works on the cell view directly, so the column that was stretched
    // before stays so until the test asks for a new layout or restores the stretch.
    void Hide(int32_t column) { VCellView::SetColumnVisible(column, false, false); }
    // A position without a column is passed over silently; NameOf shows the difference afterwards.
    void Name(int32_t column, const char* name) {
        if (VGridColumn* c = GetColumn(column)) c->name.FromString(kztest::Text(name));
    }
    std::string NameOf(int32_t column) {
        VGridColumn* c = GetColumn(column);
        return c ? kztest::Ascii(c->name) : "<none>";
    }
};

// --- the stretch ---

struct StretchStep {
    // The steps run in order on one view, and each starts from the widths the one before left
    // behind, so they can't be reordered or taken out singly.
    const char* what;
    int32_t viewWidth; // 0: unchanged
    int32_t ownWidth;  // through the grid view's setter, 0: none
    int32_t shown;     // what column 1 shows afterwards
    int32_t returnsTo; // the width it keeps while stretched (-1: not stretched)
};

// A stretched column has two widths: the one it shows and the one it goes back to. Setting 100
// while the pane is 300 changes only the second, so it still shows 300. At 50 there is no free
// width left, so the column shows its own 100 and the stretch ends. Back at 300 it stretches again
// and remembers 100, not the first 80.
TEST(GridViewLayout, LastVisibleColumnStretchesOverTheFreeWidth) {
    const StretchStep steps[] = {
        {"80 in a pane of 300", 300, 0, 300, 80},
        {"its own width set to 100", 0, 100, 300, 100},
        {"the pane shrunk to 50", 50, 0, 100, -1},
        {"the pane back to 300", 300, 0, 300, 100},
    };
    TestGridView view(1, 300);
    // The widths in the table equal the view's width only if nothing, such as a scroll bar, takes
    // room from the content view.
    ASSERT_EQ(view.Content()->GetWidth(), 300);
    for (const StretchStep& s : steps) {
        SCOPED_TRACE(s.what);
        // A zero in the table means leave as is, so a step can change the pane, the column or
        // both.
        if (s.viewWidth) view.SetSize(s.viewWidth, 200, false);
        if (s.ownWidth) view.SetColumnWidth(1, s.ownWidth);
        EXPECT_EQ(view.Shown(1), s.shown);
        EXPECT_EQ(view.stretchedColumnWidth, s.returnsTo);
        // Both fields must change together: -1 in the kept width goes with -1 in the column
        // number, and a kept width goes with column 1 here.
        EXPECT_EQ(view.stretchedColumn, s.returnsTo == -1 ? -1 : 1);
    }
    // Undoing the stretch gives the column its kept width of 100 although the pane still has room
    // for 300.
    view.RestoreStretch();
    EXPECT_EQ(view.Shown(1), 100);
    EXPECT_EQ(view.stretchedColumn, -1);
}

// With column 3 hidden, column 2 becomes the last visible one and takes what column 1 leaves: 400
// - 80 = 320. The hidden column adds nothing to the content width, which comes out at exactly 400.
TEST(GridViewLayout, OnlyTheLastVisibleColumnStretches) {
    TestGridView view(3, 400);
    view.Hide(3);
    // Hide went past the grid view, so the stretch moves from column 3 to column 2 only with this
    // call.
    view.UpdateColumnLayout(false);
    EXPECT_EQ(view.Shown(1), 80);
    EXPECT_EQ(view.Shown(2), 400 - 80);
    EXPECT_EQ(view.stretchedColumn, 2);
    EXPECT_EQ(view.Content()->GetContentWidth(), 400);
}

struct CornerCase {
    const char* what;
    bool headers;
    bool verticalBar;
    bool shown;
};

TEST(GridViewLayout, TheCornerGadgetShowsWithTheHeaderAndTheVerticalBar) {
    const CornerCase cases[] = {
        {"header and vertical bar", true, true, true},
        {"header without vertical bar", true, false, false},
        {"vertical bar without header", false, true, false},
        {"neither", false, false, false},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestGridView view(2);
        VSplittedPane* pane = view.GetPane(1, 1);
        // The bar is switched at the pane itself, because the view has no rows that would call for
        // one.
        pane->SetVerticalBar(c.verticalBar, true);
        view.ShowColumnHeaders(c.headers, false);
        // The bar and the header were set one by one; this call brings the corner gadget in line
        // with both.
        view.LayoutAndUpdateCorner();
        VGridRightGadget* gadget = view.GetCornerGadget();
        // The gadget exists in all four cases and is merely hidden, so callers may fetch it before
        // asking whether it shows.
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(gadget->IsVisible(), c.shown);
        if (c.shown) {
            // The gadget sits beside the header, so it has to be as high as the header; the height
            // is checked only while it shows.
            EXPECT_EQ(gadget->GetHeight(), view.GetColumnHeaderHeight(false));
        }
    }
}

// The two bars are set separately so that each direction is tried once with its own bar and once
// with only the other one.
struct WheelCase {
    const char* what;
    bool shift;
    bool verticalBar, horizontalBar;
    int32_t scrollH, scrollV;
};

// One notch down moves the content 48 along the vertical axis, or along the horizontal one with
// Shift held. If the bar of that axis is missing nothing moves, and the notch is not passed on to
// the other axis either.
TEST(GridViewLayout, TheWheelScrollsOnlyAlongAShownBar) {
    const WheelCase cases[] = {
        {"down with the vertical bar", false, true, false, 0, 48},
        {"down without it", false, false, true, 0, 0},
        {"across with the horizontal bar", true, false, true, 48, 0},
        {"across without it", true, true, false, 0, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The splitter scrolls its panes only inside a parent.
        VView root(nullptr);
        root.SetSize(300, 200, false);
        // The root is declared first and therefore outlives the view that has it as parent. Ten
        // columns of 80 make 800 in a width of 300, so a horizontal position of 0 comes from the
        // missing bar and not from a lack of content.
        TestGridView view(10, 300, 200, &root);
        view.SetRowCount(50, false);
        VSplittedPane* pane = view.GetPane(1, 1);
        pane->SetVerticalBar(c.verticalBar, true);
        pane->SetHorizontalBar(c.horizontalBar, true);
        EventRecord e{};
        e.what = kEventKindMouseWheel;
        // The notch count is a signed 16-bit number: -1 becomes 65535, and the unsigned type keeps
        // the sign from spreading into higher bits of the message.
        e.message = static_cast<uint16_t>(int16_t{-1});
        e.modifiers = c.shift ? shiftKey : 0;
        VClic wheel(e, nullptr);
        wheel.SetPosTo(20, 20);
        view.HandleWheel(wheel);
        EXPECT_EQ(view.Content()->GetScrollH(), c.scrollH);
        EXPECT_EQ(view.Content()->GetScrollV(), c.scrollV);
    }
}

// --- inserting and deleting ---

TEST(GridViewLayout, InsertingColumnsGivesEachItsHeaderAndHeaderFont) {
    // The default header font has to exist before the view is made, since the new headers take
    // their font settings from it.
    ASSERT_TRUE(InitGridDefaults());
    DefaultHeaderFont()->SetSize(12);
    // Right alignment is set so that the check below can tell it from the default: new headers
    // take over the size of 12 but not the alignment.
    DefaultHeaderFont()->SetAlignment(kGridAlignRight);
    {
        // The inner block destroys the view and its headers before the defaults are disposed of.
        TestGridView view(4);
        for (int32_t i = 1; i <= 4; ++i)
            view.Name(i, ("old" + std::to_string(i)).c_str());
        // Three columns go in at position 2, so old column 2 moves to 5, 3 to 6 and 4 to 7, while
        // column 1 stays.
        view.InsertColumns(2, 3, true);
        ASSERT_EQ(view.GetColumnCount(), 7);
        EXPECT_EQ(view.GetVisibleColumnCount(), 7);
        const std::vector<std::string> expected = {"old1", "", "", "", "old2", "old3", "old4"};
        std::vector<const VGridFont*> fonts;
        for (int32_t i = 1; i <= 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(view.NameOf(i), expected[i - 1]);
            VGridColumn* column = view.GetColumn(i);
            ASSERT_NE(column, nullptr);
            VGridHeader* header = column->GetHeader();
            ASSERT_NE(header, nullptr);
            // The link has to hold both ways, for the moved columns as well as for the new ones:
            // the column knows its header and the header its column.
            EXPECT_EQ(header->column, column);
            EXPECT_EQ(view.GetHeader(i), header);
            ASSERT_NE(header->font, nullptr);
            EXPECT_EQ(header->font->GetSize(), 12);
            EXPECT_EQ(header->font->GetAlignment(), kGridAlignDefault);
            fonts.push_back(header->font);
        }
        // Comparing each pair shows that no two headers share a font object; with a shared one, a
        // change to one header's font would show in another.
        for (size_t i = 0; i < fonts.size(); ++i)
            for (size_t j = i + 1; j < fonts.size(); ++j)
                EXPECT_NE(fonts[i], fonts[j]);
    }
    DisposeGridDefaults();
}

// Position 10 in a view of two columns counts as the position after the last, so the new columns
// become 3 and 4 and nothing shifts.
TEST(GridViewLayout, InsertingPastTheEndAppends) {
    TestGridView view(2);
    view.Name(2, "last");
    view.InsertColumns(10, 2, false);
    EXPECT_EQ(view.GetColumnCount(), 4);
    EXPECT_EQ(view.NameOf(2), "last");
    EXPECT_NE(view.GetColumn(4), nullptr);
}

// With each allocation of the insertion failing in turn (the view made and destroyed without
// faults), every slot holds a column with its header or nothing, and the view gives back all.
TEST(GridViewLayout, InsertingColumnsUnderFailingAllocationsStoresNoColumnWithoutHeader) {
    // The loop has no upper bound of its own. It ends with the first step that is larger than the
    // number of allocations the insertion makes, which is also a run without any fault.
    for (long step = 1;; ++step) {
        SCOPED_TRACE(testing::Message() << "allocation " << step << " failing");
        // The arena is measured before the view exists and again after it is destroyed, so
        // whatever a broken-off insertion leaves behind shows as a difference.
        const size_t bytes = kzplat::ArenaBytesInUse(), blocks = kzplat::ArenaBlocksInUse();
        bool reached = false;
        {
            TestGridView view(4);
            // The fault is armed only after the constructor has put in its four columns, so the
            // count starts with the insertion under test.
            kzplat::FailStep(kzplat::StepKind::Allocation, step);
            view.InsertColumns(2, 3, true);
            // True if the insertion got as far as the allocation that was to fail; false means it
            // finished with fewer, and the loop can stop.
            reached = kzplat::StepsCounted(kzplat::StepKind::Allocation) >= step;
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            const int32_t count = view.GetColumnCount();
            // The column count changes by all three or not at all; 5 or 6 would mean that the
            // insertion stopped halfway.
            EXPECT_TRUE(count == 4 || count == 7) << count;
            for (int32_t i = 1; i <= count; ++i) {
                VGridColumn* column = view.GetColumn(i);
                // An empty slot is a permitted outcome of a failed allocation, so code that walks
                // the columns has to expect null below the count.
                if (!column) continue;
                VGridHeader* header = column->GetHeader();
                ASSERT_NE(header, nullptr) << "column " << i;
                EXPECT_EQ(header->column, column);
            }
        }
        EXPECT_EQ(kzplat::ArenaBytesInUse(), bytes);
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
        // A failure ends the loop as well, so one broken step is not reported again for the steps
        // after it.
        if (!reached || HasFailure()) break;
    }
}

struct EditShiftCase {
    const char* what;
    // The position counts from 1. A count that runs past the end is cut, while a position outside
    // the columns or a count below 1 deletes nothing.
    int32_t first, count;
    int32_t columns;    // the count afterwards
    int32_t editColumn; // the edited column afterwards
};

// Only deletions in front of the edited column move it: taking out 2 and 3 turns 4 into 2, while
// taking out 5 and 6 leaves it at 4. The frame must travel along with the number, or the editor
// would sit in a cell the view no longer takes for the edited one.
TEST(GridViewLayout, DeletingColumnsMovesTheEditedColumn) {
    const EditShiftCase cases[] = {
        {"2 to 3 while 4 is edited", 2, 2, 4, 2},
        {"5 to 6 while 4 is edited", 5, 2, 4, 4},
        {"a count past the end is clipped", 5, 99, 4, 4},
        {"position 0", 0, 2, 6, 4},
        {"count 0", 2, 0, 6, 4},
        {"a count below 0", 2, -1, 6, 4},
        {"a position past the count", 7, 1, 6, 4},
    };
    for (const EditShiftCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestGridView view(6);
        // The edited cell is in row 1, so the view needs rows before a frame can be put there.
        view.SetRowCount(3, false);
        // A frame on the edited cell stands for the editor.
        auto* editorFrame = new VFrame(nullptr, nullptr);
        view.SetCellFrameInPanes(4, 1, editorFrame, false, false);
        view.editColumn = 4;
        view.editRow = 1;
        view.DeleteColumns(c.first, c.count, true, true);
        EXPECT_EQ(view.GetColumnCount(), c.columns);
        EXPECT_EQ(view.GetVisibleColumnCount(), c.columns);
        EXPECT_EQ(view.editColumn, c.editColumn);
        // The record is looked up under the new number, so this finds the frame only if the cells
        // moved together with editColumn.
        VCellColumn* record = view.GetColumnRecord(c.editColumn);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->GetCell(1), nullptr);
        EXPECT_EQ(record->GetCell(1)->FindFrameOfView(view.Content()), editorFrame);
        // Both numbers go back to 0, which means no edited cell, before the view is destroyed at
        // the end of the pass.
        view.editColumn = view.editRow = 0;
    }
}

TEST(GridViewLayout, DeletingColumnsKeepsTheOthersInOrder) {
    TestGridView view(5);
    for (int32_t i = 1; i <= 5; ++i)
        view.Name(i, ("c" + std::to_string(i)).c_str());
    view.DeleteColumns(2, 2, false, true);
    ASSERT_EQ(view.GetColumnCount(), 3);
    EXPECT_EQ(view.NameOf(1), "c1");
    EXPECT_EQ(view.NameOf(2), "c4");
    EXPECT_EQ(view.NameOf(3), "c5");
    // A position past the new count answers null, so the old slots 4 and 5 are no longer
    // reachable.
    EXPECT_EQ(view.GetColumn(4), nullptr);
}

// --- header presses ---

struct ZoneCase {
    const char* what;
    int32_t x;
    int32_t hidden;       // a column hidden first, 0 none
    int32_t notResizable; // a column not marked resizable, 0 none
    // When set, a column that is not resizable is not chosen; when clear, its mark is ignored.
    bool resizableOnly;
    int32_t chosen;
};

// A press within the last three pixels of a column, 77 to 79 for column 1, chooses that column; 76
// chooses none. Just right of a left edge, as at 162, the visible column before it is chosen.
// There the search goes on leftwards past hidden and, if asked, not resizable columns, so 162
// gives 1 when 2 is fixed. At the right edge of a fixed column, as at 158, there is no such search
// and the answer is 0.
TEST(GridViewLayout, ResizeZonesOfAHeaderPress) {
    // Columns of 80: 1 at 0, 2 at 80, 3 at 160, 4 at 240.
    const ZoneCase cases[] = {
        {"2 left of column 1's right edge", 78, 0, 0, false, 1},
        {"on column 1's right edge, inside it", 79, 0, 0, false, 1},
        {"3 left of column 1's right edge", 77, 0, 0, false, 1},
        {"4 left of column 1's right edge", 76, 0, 0, false, 0},
        {"2 right of column 1's left edge", 2, 0, 0, false, 0},
        {"in the middle of column 2", 120, 0, 0, false, 0},
        {"2 right of column 3's left edge", 162, 0, 0, false, 2},
        {"3 right of column 3's left edge", 163, 0, 0, false, 2},
        {"2 right of column 3's left edge, 2 hidden", 82, 2, 0, false, 1},
        {"2 right of column 3's left edge, 2 not resizable", 162, 0, 2, true, 1},
        {"2 right of column 3's left edge, 2 not resizable, any", 162, 0, 2, false, 2},
        {"at column 2's right edge, 2 not resizable", 158, 0, 2, true, 0},
        {"2 right of column 2's left edge, 1 hidden", 2, 1, 0, false, 0},
        {"2 right of column 2's left edge, 1 not resizable", 82, 0, 1, true, 0},
        {"past the last column", 400, 0, 0, false, 0},
        {"left of the first column", -5, 0, 0, false, 0},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestGridView view(4, 500);
        if (c.hidden) view.Hide(c.hidden);
        if (c.notResizable) view.GetColumn(c.notResizable)->resizable = 0;
        // The stretch of column 4 stays out of the widths measured here.
        view.RestoreStretch();
        EXPECT_EQ(view.ChooseResizeColumn(c.x, c.resizableOnly), c.chosen);
        VClic click;
        // No column has the number -7, so finding it again proves that a press outside the zones
        // leaves the caller's variable untouched.
        int32_t column = -7;
        EXPECT_EQ(view.TrackColumnResize(click, VPoint(c.x, 5), c.resizableOnly, &column),
                  c.chosen != 0);
        EXPECT_EQ(column, c.chosen != 0 ? c.chosen : -7);
    }
}

// Position 78 chooses column 1 in the table above, so the refusal here comes from the view's flag
// alone, even with resizableOnly false.
TEST(GridViewLayout, NoResizeWhileColumnsAreNotResizable) {
    class Fixed : public TestGridView {
    public:
        Fixed() : TestGridView(4, 500) { columnsResizable = 0; }
    } view;
    VClic click;
    int32_t column = -7;
    EXPECT_FALSE(view.TrackColumnResize(click, VPoint(78, 5), false, &column));
    EXPECT_EQ(column, -7);
}

struct DropCase {
    const char* what;
    int32_t column;
    int32_t locked;
    int32_t drop;   // in the pane's coordinates
    int32_t scroll; // the pane's horizontal scroll position
    int32_t target;
};

// The left half of a column means the gap before it, the right half the gap after it. Moving
// right, the dragged column frees its own place, so the target is one less: 330 lies in the left
// half of 5 (320 to 400) and gives 4. Moving left, 90 lies in the left half of 2 and gives 2. A
// gap next to the column itself gives 0, no move, as does a drop on a limit. Locked columns
// neither move nor give up their place, so with 2 locked the lowest target is 3.
TEST(GridViewLayout, DropArithmeticOfAColumnMove) {
    // Six columns of 80 (column k from 80(k - 1)); the dragger's limits are 0 and 480.
    const DropCase cases[] = {
        {"3 into the left half of 5", 3, 0, 330, 0, 4},
        {"3 into the right half of 5", 3, 0, 370, 0, 5},
        {"3 into the right half of 3", 3, 0, 220, 0, 0},
        {"3 into the left half of 4", 3, 0, 250, 0, 0},
        {"3 into the left half of 3", 3, 0, 170, 0, 0},
        {"3 into the right half of 2", 3, 0, 150, 0, 0},
        {"3 into the left half of 2", 3, 0, 90, 0, 2},
        {"3 into the left half of 1", 3, 0, 10, 0, 1},
        {"3 into the right half of 6", 3, 0, 470, 0, 6},
        {"3 into the left half of 5, scrolled by 80", 3, 0, 250, 80, 4},
        {"on the lower limit", 3, 0, 0, 0, 0},
        {"on the upper limit", 3, 0, 480, 0, 0},
        {"locked 2: column 2 is not dragged", 2, 2, 330, 0, 0},
        {"locked 2: column 1 is not dragged", 1, 2, 330, 0, 0},
        {"locked 2: 4 into the left half of 1", 4, 2, 10, 0, 0},
        {"locked 2: 4 into the left half of 2", 4, 2, 90, 0, 0},
        {"locked 2: 4 into the right half of 2", 4, 2, 150, 0, 3},
        {"locked 2: 3 into the left half of 5", 3, 2, 330, 0, 4},
    };
    // The method only works out the target and moves nothing, so all cases can share one view. The
    // scroll position is added to the drop: 250 + 80 = 330, the same place as in the first case.
    TestGridView view(6, 480);
    view.RestoreStretch();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view.ColumnMoveTarget(c.column, c.locked, c.drop, 0, 480, c.scroll), c.target);
    }
}

// --- rows, over real interprocess variables ---

class GridViewRowsTest : public kztest::ShellTest {
protected:
    // The interprocess variables need an owner in the globals before a test stores its first
    // array, and the runtime error is cleared so that none is carried in from an earlier test.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        gLanguageRuntimeError = 0;
    }
    // The variables are released while the shell is still set up, and the pointer is cleared so
    // that the rest of the teardown can't reach the released object.
    void TearDown() override {
        gLanguageRuntimeError = 0;
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
    // Interprocess variables belong to no single process, hence the null. The ASSERT macros need a
    // function that returns void, and a failure leaves only this helper, not the test that called
    // it.
    static void Store(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &cell));
    }
    // The cell starts zeroed, so a lookup that writes nothing reads as zeros and not as leftover
    // memory.
    static ValueCell Read(const char* name) {
        ValueCell c{};
        GetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &c);
        return c;
    }
    // Builds a fresh array and stores it under the name, so a test can call this again to put
    // changed elements back. The helpers for reals and Booleans work the same way.
    static void Longs(const char* name, const std::vector<int32_t>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyLongArray(c));
        for (int32_t x : elements)
            ASSERT_TRUE(AppendNumberArrayElement(c, x));
        Store(name, c);
    }
    static void Reals(const char* name, const std::vector<double>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyRealArray(c));
        for (double x : elements)
            ASSERT_TRUE(AppendRealArrayElement(c, x));
        Store(name, c);
    }
    static void Booleans(const char* name, const std::vector<bool>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyBooleanArray(c));
        for (bool b : elements)
            ASSERT_TRUE(AppendBooleanArrayElement(c, b));
        Store(name, c);
    }
    // Array elements count from 1 and the vector from 0, so element 1 arrives at out[0].
    static std::vector<int32_t> LongsOf(const char* name) {
        const ValueCell c = Read(name);
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            out.push_back(GetNumberArrayElement(c, i));
        return out;
    }
    static std::vector<double> RealsOf(const char* name) {
        const ValueCell c = Read(name);
        std::vector<double> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            out.push_back(GetRealArrayElement(c, i));
        return out;
    }
    static std::vector<bool> BooleansOf(const char* name) {
        const ValueCell c = Read(name);
        std::vector<bool> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            out.push_back(GetBooleanArrayElement(c, i));
        return out;
    }
    // The current element is kept in the array part of the cell's union, so this is meaningful
    // only for variables that hold an array.
    static int32_t CurrentOf(const char* name) { return Read(name).uValue.fArray.fCurrent; }
    // The source refers to the variable by name and does not hold the array, so what MoveRow
    // changes through it can be read back with the helpers above.
    static VGridVarData* Bound(const char* name) {
        auto* d = new VGridVarData;
        d->SetVariableName(kztest::Text(name));
        d->BindVariable(Ref(name).bytes, kVariableScopeInterprocess);
        return d;
    }
};

TEST_F(GridViewRowsTest, MoveRowCarriesEveryArrayAndTheRowArrays) {
    Reals("a", {1, 2, 3, 4});
    Longs("b", {10, 20, 30, 40});
    Reals("c", {100, 200, 300, 400});
    Longs("style", {1, 2, 4, 0});
    Longs("ink", {5, 6, 7, 8});
    Longs("paper", {-255, 9, -255, 11});
    Booleans("sel", {true, false, false, true});
    TestGridView view(3);
    view.GetColumn(1)->SetDataSource(Bound("a"));
    view.GetColumn(2)->SetDataSource(Bound("b"));
    view.GetColumn(3)->SetDataSource(Bound("c"));
    view.rowStyleVariable = Bound("style");
    view.rowTextColorVariable = Bound("ink");
    view.rowBackColorVariable = Bound("paper");
    view.selectionVariable = Bound("sel");
    // The row count is set by hand to the length of the arrays, and MoveRow takes its bounds from
    // it.
    view.SetRowCount(4, false);

    // The element is taken out and put back at the target, and those between close up: 1, 2, 3, 4
    // becomes 2, 3, 1, 4. It is not a swap, which would give 3, 2, 1, 4.
    view.MoveRow(1, 3);
    EXPECT_EQ(RealsOf("a"), (std::vector<double>{2, 3, 1, 4}));
    EXPECT_EQ(LongsOf("b"), (std::vector<int32_t>{20, 30, 10, 40}));
    EXPECT_EQ(RealsOf("c"), (std::vector<double>{200, 300, 100, 400}));
    EXPECT_EQ(LongsOf("style"), (std::vector<int32_t>{2, 4, 1, 0}));
    EXPECT_EQ(LongsOf("ink"), (std::vector<int32_t>{6, 7, 5, 8}));
    EXPECT_EQ(LongsOf("paper"), (std::vector<int32_t>{9, -255, -255, 11}));
    // The selection stays where it was; every bound array's current element is 3.
    EXPECT_EQ(BooleansOf("sel"), (std::vector<bool>{true, false, false, true}));
    // The selection array is in the list too: its elements stay put, but its current element
    // follows the moved row.
    for (const char* name : {"a", "b", "c", "style", "ink", "paper", "sel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CurrentOf(name), 3);
    }

    // The second move starts from the result of the first and goes the other way, so 2, 3, 1, 4
    // becomes 4, 2, 3, 1.
    view.MoveRow(4, 1);
    EXPECT_EQ(RealsOf("a"), (std::vector<double>{4, 2, 3, 1}));
    EXPECT_EQ(LongsOf("paper"), (std::vector<int32_t>{11, 9, -255, -255}));
    EXPECT_EQ(CurrentOf("ink"), 1);
}

TEST_F(GridViewRowsTest, MoveRowOutsideTheRowsMovesNothing) {
    struct Case {
        int32_t from, to;
    };
    // Rows run from 1 to 4. Either end may be out of range, and a move from 2 to 2 is refused just
    // the same.
    const Case cases[] = {{0, 2}, {2, 0}, {2, 5}, {5, 2}, {-1, 2}, {2, 99}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // The arrays are stored anew in each pass, so a case can't inherit a change from the one
        // before.
        Reals("a", {1, 2, 3, 4});
        Longs("style", {1, 2, 4, 0});
        TestGridView view(1);
        view.GetColumn(1)->SetDataSource(Bound("a"));
        view.rowStyleVariable = Bound("style");
        view.SetRowCount(4, false);
        view.MoveRow(c.from, c.to);
        EXPECT_EQ(RealsOf("a"), (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(LongsOf("style"), (std::vector<int32_t>{1, 2, 4, 0}));
        // The current element stays 0 as well, so a refused move leaves no trace in the variable
        // at all.
        EXPECT_EQ(CurrentOf("a"), 0);
    }
}

// --- scrolling into view ---

struct RowScrollCase {
    const char* what;
    int32_t defaultHeight;
    int32_t startAt;
    // A row of -1 asks for the first selected row, which is looked up in the selection array.
    int32_t row;
    bool toTop;
    int32_t scrolledTo;
    bool rowsSelected = true; // rows 4 and 5 selected, else none
};

// Row 10 starts at 24 + 8 * 17 = 160. To the top, a downward scroll is cut to whole default rows:
// 9 * 17 = 153, counted from the present position, hence 7 + 153. A default height of 0 can't be
// divided by, and an upward scroll is not cut, so both land on 160. Without toTop the scroll is
// the least that shows the row: row 20 ends at 347, and 347 - 200 = 147.
TEST_F(GridViewRowsTest, ScrollingARowIntoView) {
    // 60 rows of the default height but row 1, which is 24 high; a content view 200 high.
    const RowScrollCase cases[] = {
        {"row 10 to the top, whole rows of 17", 17, 0, 10, true, 153},
        {"row 10 to the top from 7 below", 17, 7, 10, true, 7 + 153},
        {"row 10 to the top, default height 0", 0, 0, 10, true, 160},
        {"row 10 to the top, row above the view", 17, 400, 10, true, 160},
        {"row 20 into view from the top", 17, 0, 20, false, 24 + 19 * 17 - 200},
        {"row 2 into view from below", 17, 300, 2, false, 24},
        {"row 5 already in view", 17, 0, 5, false, 0},
        {"row 61 does not exist", 17, 0, 61, true, 0},
        {"the first selected row (4) to the top", 17, 0, -1, true, 51},
        {"the first selected row, none selected", 17, 0, -1, true, 0, false},
    };
    for (const RowScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The array has 5 elements for 60 rows, so looking for the first selected row has to cope
        // with an array shorter than the grid.
        if (c.rowsSelected)
            Booleans("sel", {false, false, false, true, true});
        else
            Booleans("sel", {false, false, false, false, false});
        TestGridView view(1, 300, 200);
        view.selectionVariable = Bound("sel");
        view.SetRowCount(60, false);
        // Row 0 addresses the default height and not a row.
        view.SetRowHeight(c.defaultHeight, 0, false);
        // Without a default height each row gets its 17 singly, so the row tops are the same as in
        // the other cases and only the rounding differs.
        if (c.defaultHeight == 0)
            for (int32_t r = 2; r <= 60; ++r)
                view.SetRowHeight(17, r, false);
        view.SetRowHeight(24, 1, false);
        VCellScrolledView* content = view.Content();
        ASSERT_EQ(content->GetHeight(), 200);
        content->SetScrollV(c.startAt, false, 0);
        view.ScrollRowIntoView(view.GetPane(1, 1), c.row, c.toTop, false);
        EXPECT_EQ(content->GetScrollV(), c.scrolledTo);
    }
}

// The scroll goes just as far as needed: column 4 ends at 320, and 320 - 200 = 120. A column wider
// than the view can't be shown whole, so its left edge at 160 wins over its right edge. A missing
// column leaves the position alone.
TEST(GridViewLayout, ScrollingAColumnIntoView) {
    struct Case {
        const char* what;
        int32_t startAt, column, widthOf3, scrolledTo;
    };
    // Eight columns of 80 in a content view 200 wide.
    const Case cases[] = {
        {"column 4 from the left", 0, 4, 80, 120},
        {"column 1 from the right", 300, 1, 80, 0},
        {"column 2 in view", 0, 2, 80, 0},
        {"a column 3 wider than the view aligns on its left", 0, 3, 300, 160},
        {"column 9 does not exist", 0, 9, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGridView view(8, 200, 200);
        view.SetOwnWidth(3, c.widthOf3);
        // SetOwnWidth skips the grid view's layout, so the content width has to be brought up to
        // date before the scrolling is measured.
        view.UpdateColumnLayout(false);
        VCellScrolledView* content = view.Content();
        ASSERT_EQ(content->GetWidth(), 200);
        content->SetScrollH(c.startAt, false, 0);
        view.ScrollColumnIntoView(view.GetPane(1, 1), c.column, false);
        EXPECT_EQ(content->GetScrollH(), c.scrolledTo);
    }
}

// --- Tab ---

struct TabCase {
    const char* what;
    int32_t column, row;
    bool back;
    bool answer;
    // When there is no answer both are set to -1, unlike the column of TrackColumnResize, which is
    // left as it was.
    int32_t toColumn, toRow;
};

// The search leaves the starting cell at once and goes along the row, then to the next row, and
// from the last row round to the first: Tab from column 4 in row 3 ends at column 2 in row 1, and
// Shift-Tab runs the same way backwards. The starting cell need not be editable itself, but it
// must lie inside the grid.
TEST_F(GridViewRowsTest, NextEditableCellWrapsOverColumnsAndRows) {
    // Columns 2 and 4 are editable; 1 is unbound, 3 is not enterable, 5 shows pictures.
    const TabCase cases[] = {
        {"Tab from the last editable cell", 4, 3, false, true, 2, 1},
        {"Tab within a row", 2, 2, false, true, 4, 2},
        {"Tab from a cell before the first", 1, 2, false, true, 2, 2},
        {"Shift-Tab from the first editable cell", 2, 1, true, true, 4, 3},
        {"Shift-Tab within a row", 4, 2, true, true, 2, 2},
        {"column 0", 0, 1, false, false, -1, -1},
        {"column 6", 6, 1, false, false, -1, -1},
        {"row 0", 2, 0, false, false, -1, -1},
        {"row 4", 2, 4, false, false, -1, -1},
    };
    Reals("a", {1, 2, 3});
    Reals("b", {1, 2, 3});
    Reals("c", {1, 2, 3});
    ValueCell pictures{};
    ASSERT_TRUE(InitEmptyPictureArray(pictures));
    Store("p", pictures);
    TestGridView view(5);
    view.GetColumn(2)->SetDataSource(Bound("a"));
    view.GetColumn(3)->SetDataSource(Bound("b"));
    // Column 3 is bound to the same kind of array as 2 and 4, so this flag alone takes it out of
    // the search.
    view.GetColumn(3)->enterable = 0;
    view.GetColumn(4)->SetDataSource(Bound("c"));
    view.GetColumn(5)->SetDataSource(Bound("p"));
    view.SetRowCount(3, false);
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start at 0, so the -1 expected for a start outside the grid must have been written
        // by the method.
        int32_t column = 0, row = 0;
        EXPECT_EQ(view.NextEditableCell(c.column, c.row, c.back, c.back, &column, &row), c.answer);
        EXPECT_EQ(column, c.toColumn);
        EXPECT_EQ(row, c.toRow);
    }
}

// Columns 1 and 3 are unbound, so each step has to change the row: Tab from row 2 goes to row 3,
// and Shift-Tab from row 1 wraps to row 3.
TEST_F(GridViewRowsTest, NextEditableCellWithOneCandidateStaysInItsColumn) {
    Reals("a", {1, 2, 3});
    TestGridView view(3);
    view.GetColumn(2)->SetDataSource(Bound("a"));
    view.SetRowCount(3, false);
    int32_t column = 0, row = 0;
    EXPECT_TRUE(view.NextEditableCell(2, 2, false, false, &column, &row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(view.NextEditableCell(2, 1, true, true, &column, &row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 3);
}

} // namespace
