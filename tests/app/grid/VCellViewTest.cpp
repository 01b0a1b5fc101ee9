// The cell view: its geometry, widths with automatic fitting, insertion and deletion of columns
// and rows with the selection and the current cell, layout of the content views, header and
// footer views, pane margins and the resize cursors.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "ui/VViewSplitter.h"

namespace {

// A cell view whose settings the tests set, and that logs its header hooks.
class TestCellView : public VCellView {
public:
    // The scale is set once the base constructor has finished and before SetSize, so a layout done
    // for the 400 x 300 size already uses it.
    explicit TestCellView(int32_t columns, int32_t rows, double scale = 1.0, bool headers = false)
        : VCellView(nullptr, true, true, true, true, columns, rows, headers, headers, false) {
        zoom = scale;
        SetSize(400, 300, false);
    }
    bool WantsColumnHeaderUpdates() override { return wantsHeaderUpdates; }
    // Calls made while the base constructor runs do not reach this override. A test that wants to
    // see a header being made therefore builds the view without headers and shows them afterwards.
    void ColumnHeaderViewChanged(VCellScrolledView* view) override {
        // Logging the column count at each call shows both how often the hook ran and how far the
        // insertion had got by then.
        headerChanges.push_back(GetColumnCount());
        lastHeader = view;
    }

    using VCellView::autoFitColumns;
    using VCellView::autoFitRows;
    using VCellView::columnsResizable;
    using VCellView::countsFrozen;
    using VCellView::selection;
    using VCellView::snapColumns;
    using VCellView::stretchLastColumn;
    using VCellView::visibleColumnCount;
    using VCellView::zoom;

    bool wantsHeaderUpdates = false;
    std::vector<int32_t> headerChanges;
    VCellScrolledView* lastHeader = nullptr;
};

VCellRange R(int32_t l, int32_t t, int32_t r, int32_t b) {
    return VCellRange(l, t, r, b);
}

// Copies the ranges into plain arrays that compare by value, in the order of the list and
// unsorted, so a test using it also fixes that order. List items count from 1.
std::vector<std::array<int32_t, 4>> Ranges(const VCellRangeList& list) {
    std::vector<std::array<int32_t, 4>> out;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        const VCellRange* r = CellRangeOf(list.GetItem(i));
        out.push_back({r->left, r->top, r->right, r->bottom});
    }
    return out;
}

TEST(CellView, ConstructionMakesOnePaneWithItsContentView) {
    TestCellView view(10, 20);
    EXPECT_EQ(view.GetColumnCount(), 10);
    EXPECT_EQ(view.GetRowCount(), 20);
    EXPECT_EQ(view.GetVisibleColumnCount(), 10);
    EXPECT_EQ(view.GetPaneMargin(), kCellPaneMargin);
    EXPECT_TRUE(view.IsIncrementalScroll());
    VSplittedPane* pane = view.GetPane(1, 1);
    ASSERT_NE(pane, nullptr);
    VCellScrolledView* content = VCellView::ContentViewOf(pane);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetOwner(), &view);
    EXPECT_EQ(content->GetRole(), VCellScrolledView::Role::Content);
    // Ten columns of the default width 80 and twenty rows of the default height 20.
    EXPECT_EQ(content->GetContentWidth(), 800);
    EXPECT_EQ(content->GetContentHeight(), 400);
}

struct GeometryCase {
    const char* what;
    int32_t got;
    int32_t expected;
};

TEST(CellView, GeometryTable) {
    TestCellView view(10, 10);
    EXPECT_EQ(view.GetColumnLeft(5, false), 320);
    // A boundary belongs to the column on its right: 320 is the first pixel of column 5 and 319
    // the last of column 4. The end of the last column, 800, is in no column, which is reported as
    // 0.
    EXPECT_EQ(view.GetColumnAt(320, false), 5);
    EXPECT_EQ(view.GetColumnAt(319, false), 4);
    EXPECT_EQ(view.GetColumnAt(800, false), 0);
    view.SetColumnVisible(3, false, false);
    // Hidden, column 3 measures 0, so columns 3 and 4 both start at 160. The lookup there must
    // pass over the hidden one and find column 4.
    EXPECT_EQ(view.GetColumnWidth(3, false), 0);
    EXPECT_EQ(view.GetColumnLeft(4, false), 160);
    EXPECT_FALSE(view.IsColumnVisible(3));
    EXPECT_EQ(view.GetColumnAt(160, false), 4);
    view.SetColumnVisible(3, true, false);
    // Once shown again the column differs in nothing from the default, so its record is dropped.
    EXPECT_EQ(view.GetColumnRecords()->GetCount(), 0);
    // Setting the default width on a column without record makes none.
    view.SetColumnWidth(80, 2, false);
    EXPECT_EQ(view.GetColumnRecords()->GetCount(), 0);
    // Column 0 stands for the default width: the columns without records all become 50 wide, and
    // column 5 starts at 4 * 50.
    view.SetColumnWidth(50, 0, false);
    EXPECT_EQ(view.GetColumnLeft(5, false), 200);
}

TEST(CellView, FrozenCountsKeepInsertedColumnsOutOfTheGeometry) {
    TestCellView view(5, 5);
    view.countsFrozen = 1;
    view.InsertColumns(6, 3, true);
    EXPECT_EQ(view.GetColumnCount(), 8);
    // The count grows to 8 while the geometry keeps working with 5 columns. So x = 410, ten pixels
    // into what would be column 6, hits no column, and column 7 measures 0.
    EXPECT_EQ(view.GetVisibleColumnCount(), 5);
    EXPECT_EQ(view.GetColumnAt(5 * 80 + 10, false), 0);
    EXPECT_EQ(view.GetColumnWidth(7, false), 0);
}

TEST(CellView, AutomaticFittingSharesAWidthChange) {
    TestCellView view(3, 1);
    for (int32_t c = 1; c <= 3; ++c)
        view.SetColumnWidth(100, c, false);
    // Fitting is switched on after the widths are set, or each of those calls would itself have
    // shifted the other columns.
    view.autoFitColumns = 1;
    view.SetColumnWidth(120, 1, false);
    EXPECT_EQ(view.GetColumnWidth(1, false), 120);
    // The 20 pixels gained by column 1 are taken from the columns after it in proportion to their
    // widths: 100 of 200 each, so 10 each, and the total stays 300.
    EXPECT_EQ(view.GetColumnWidth(2, false), 90);
    EXPECT_EQ(view.GetColumnWidth(3, false), 90);
    EXPECT_EQ(view.autoFitColumns, 1);
}

// With every following column hidden, T is 0: no share, the last column takes what it can and
// no width goes below 0.
TEST(CellView, AutomaticFittingOverHiddenColumnsDividesByNothing) {
    TestCellView view(3, 1);
    view.SetColumnWidth(100, 1, false);
    view.SetColumnVisible(2, false, false);
    view.SetColumnVisible(3, false, false);
    view.autoFitColumns = 1;
    view.SetColumnWidth(120, 1, false);
    EXPECT_EQ(view.GetColumnWidth(1, false), 120);
    EXPECT_EQ(view.GetColumnWidth(2, false), 0);
    EXPECT_EQ(view.GetColumnWidth(3, false), 0);
    // The hidden column keeps its record, whose stored width could go negative unseen, as
    // GetColumnWidth reports 0 for it anyway.
    ASSERT_NE(view.GetColumnRecord(3), nullptr);
    EXPECT_GE(view.GetColumnRecord(3)->width, 0);
    // Columns of width 0 that are shown: the last one takes a narrowing.
    TestCellView zero(3, 1);
    zero.SetColumnWidth(100, 1, false);
    zero.SetColumnWidth(0, 2, false);
    zero.SetColumnWidth(0, 3, false);
    zero.autoFitColumns = 1;
    // Narrowing column 1 from 100 to 80 frees 20 pixels. The following widths add up to 0, so
    // there are no proportions to share by and the last column gets the whole 20.
    zero.SetColumnWidth(80, 1, false);
    EXPECT_EQ(zero.GetColumnWidth(2, false), 0);
    EXPECT_EQ(zero.GetColumnWidth(3, false), 20);
}

TEST(CellView, InsertionPointIsAtMostAfterTheLastColumn) {
    TestCellView view(5, 3);
    view.SetColumnWidth(100, 5, false);
    view.SelectCells(R(5, 1, 5, 1), kSelectReplace, 5, 1, false);
    view.SetCurrentCell(5, 2);
    // Position 10 is past the end and is taken as 6, right after the last column. Nothing stands
    // behind it, so the width, the selection and the current cell of column 5 stay put.
    view.InsertColumns(10, 2, true);
    EXPECT_EQ(view.GetColumnCount(), 7);
    EXPECT_EQ(view.GetColumnWidth(5, false), 100);
    EXPECT_EQ(Ranges(view.selection), (std::vector<std::array<int32_t, 4>>{{5, 1, 5, 1}}));
    EXPECT_EQ(view.GetCurrentColumn(), 5);
    // Inserting two columns at 2 pushes column 5 to 7, and its width, its selected range and the
    // current cell must all move with it.
    view.InsertColumns(2, 2, true);
    EXPECT_EQ(view.GetColumnWidth(7, false), 100);
    EXPECT_EQ(view.GetCurrentColumn(), 7);
    EXPECT_EQ(Ranges(view.selection), (std::vector<std::array<int32_t, 4>>{{7, 1, 7, 1}}));
}

TEST(CellView, DeletingColumnsMovesOrClearsTheCurrentCellAndMergesTheSelection) {
    TestCellView view(6, 3);
    view.SelectCells(R(1, 1, 4, 1), kSelectReplace, 1, 1, false);
    view.SetCurrentCell(5, 1);
    // Columns 2 and 3 go. Of the selected columns 1 to 4 the outer two remain as one range, 1 to
    // 2, and the current column moves from 5 to 3.
    view.DeleteColumns(2, 2, true, true);
    EXPECT_EQ(view.GetColumnCount(), 4);
    EXPECT_EQ(Ranges(view.selection), (std::vector<std::array<int32_t, 4>>{{1, 1, 2, 1}}));
    EXPECT_EQ(view.GetCurrentColumn(), 3);
    // This time the current column itself is deleted, which clears the row as well as the column.
    view.DeleteColumns(3, 1, true, true);
    EXPECT_EQ(view.GetCurrentColumn(), 0);
    EXPECT_EQ(view.GetCurrentRow(), 0);
}

// Count below 1 and position below 1 change nothing; counts never pass 2147483646.
TEST(CellView, BadCountsAndPositionsChangeNothing) {
    TestCellView view(4, 4);
    view.SelectCells(R(1, 1, 4, 4), kSelectReplace, 1, 1, false);
    struct Call {
        int32_t first, count;
    };
    // The last pair, position 5 with count 1, is out of range for deleting from four columns,
    // though not for inserting.
    for (Call c : {Call{0, 1}, Call{-3, 2}, Call{1, 0}, Call{2, -5}, Call{INT32_MIN, INT32_MIN},
                   Call{5, 1}}) {
        view.DeleteColumns(c.first, c.count, true, true);
        view.DeleteRows(c.first, c.count, false, true);
        // A position past the end is valid for an insertion, so where both numbers are positive
        // the count is turned into 0. The other pairs go through as they are.
        view.InsertColumns(c.first, c.count > 0 && c.first > 0 ? 0 : c.count, true);
        EXPECT_EQ(view.GetColumnCount(), 4) << c.first << "," << c.count;
        EXPECT_EQ(view.GetRowCount(), 4) << c.first << "," << c.count;
        EXPECT_EQ(Ranges(view.selection), (std::vector<std::array<int32_t, 4>>{{1, 1, 4, 4}}));
    }
    // 4 + INT32_MAX does not fit into 32 bits, so the count has to be limited before the sum is
    // formed.
    view.InsertColumns(1, INT32_MAX, true);
    EXPECT_EQ(view.GetColumnCount(), kCellRangeLastShifted);
    // At the limit further columns are refused.
    view.InsertColumns(1, 10, true);
    EXPECT_EQ(view.GetColumnCount(), kCellRangeLastShifted);
    view.AppendRows(INT32_MAX, true);
    EXPECT_EQ(view.GetRowCount(), kCellRangeLastShifted);
    // At 80 pixels a column the true width is far beyond 32 bits, so the content width stops at
    // its own limit.
    EXPECT_EQ(VCellView::ContentViewOf(view.GetPane(1, 1))->GetContentWidth(), kCellIndexLimit);
    view.SetColumnCount(-7, true);
    EXPECT_EQ(view.GetColumnCount(), 0);
}

TEST(CellView, HeaderCursorAtBoundaries) {
    TestCellView view(3, 3);
    VCellScrolledView* header = nullptr;
    // The boundaries lie at 80, 160 and 240, and 2 pixels to either side still hit them. The left
    // edge of column 1 is no boundary, as there is no column before it to resize; the right edge
    // of the last column is one.
    const struct {
        int32_t x;
        int32_t cursor;
    } cases[] = {{78, kColumnResizeCursor},
                 {82, kColumnResizeCursor},
                 {40, 0},
                 {2, 0},
                 {238, kColumnResizeCursor},
                 {300, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(view.GetColumnHeaderCursor(header, VPoint(c.x, 5)), c.cursor) << c.x;
    // A stretched last column takes its width from the view, so its right edge no longer offers
    // resizing. The boundary at 160 still does.
    view.stretchLastColumn = 1;
    EXPECT_EQ(view.GetColumnHeaderCursor(header, VPoint(238, 5)), 0);
    EXPECT_EQ(view.GetColumnHeaderCursor(header, VPoint(162, 5)), kColumnResizeCursor);
    view.columnsResizable = 0;
    EXPECT_EQ(view.GetColumnHeaderCursor(header, VPoint(82, 5)), 0);
    // Rows have a setting of their own, so switching off column resizing leaves the row boundary
    // at 20 working.
    EXPECT_EQ(view.GetRowHeaderCursor(header, VPoint(5, 21)), kRowResizeCursor);
    EXPECT_EQ(view.GetRowHeaderCursor(header, VPoint(5, 10)), 0);
}

TEST(CellView, ZoomTruncatesAndCapsLimits) {
    TestCellView view(4, 4, 1.5);
    // Setting a width other than the default also makes the record that the lines below reach
    // into.
    view.SetColumnWidth(33, 2, false);
    EXPECT_EQ(view.GetColumnWidth(1, true), 120);
    // 33 * 1.5 = 49.5 is cut to 49 and not rounded, and column 3 starts at 120 + 49 = 169.
    EXPECT_EQ(view.GetColumnWidth(2, true), 49);
    EXPECT_EQ(view.GetColumnLeft(3, true), 169);
    view.GetColumnRecord(2)->maxWidth = 30000;
    view.GetColumnRecord(2)->minWidth = 7;
    int32_t min = 0, max = 0;
    view.GetColumnWidthLimits(2, min, max, true);
    // Limits are scaled the same way, 7 * 1.5 = 10.5 giving 10, but the upper one is capped: 30000
    // * 1.5 = 45000 becomes 32000. Column 3 has no record and reports the widest limits, 0 to
    // 32000.
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 32000);
    view.GetColumnWidthLimits(3, min, max, false);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 32000);
    EXPECT_EQ(view.GetColumnHeaderHeight(true), 30);
}

TEST(CellView, SnapExtentsCountDefaultWidthRecords) {
    TestCellView view(10, 3);
    VCellScrolledView* content = VCellView::ContentViewOf(view.GetPane(1, 1));
    ASSERT_NE(content, nullptr);
    content->SetSize(250, content->GetHeight(), false);
    // A record that only holds a frame measures the default width, here as everywhere.
    ASSERT_TRUE(view.SetCellFrame(content, 9, 1, new VFrame(nullptr, nullptr), false));
    // The record holds a marker here and not 80, so a sum over record widths has to put the
    // default in its place.
    EXPECT_EQ(view.GetColumnRecord(9)->width, kCellSizeDefault);
    // The field is set directly, which lays nothing out, so the layout is asked for explicitly
    // here and again after it is reset.
    view.snapColumns = 1;
    view.UpdateColumnLayout(false);
    // 800 - 250 = 550 lies in column 7 (480 .. 560); the 3 columns after it are 240 wide, so
    // the extent grows by 10 and, scrolled fully right, column 8 starts at the left edge.
    EXPECT_EQ(content->GetContentWidth(), 810);
    EXPECT_EQ(content->GetContentWidth() - 250, view.GetColumnLeft(8, false) + 0);
    view.snapColumns = 0;
    view.UpdateColumnLayout(false);
    EXPECT_EQ(content->GetContentWidth(), 800);
}

TEST(CellView, PaneMarginsWithHeadersAndBars) {
    TestCellView view(4, 4, 1.0, true);
    int32_t l = 0, t = 0, r = 0, b = 0;
    // On each side the pane margin of 16 comes first; the row headers add 50 on the left, the
    // column headers 20 at the top, and the scroll bars their width on the right and at the
    // bottom.
    view.GetPaneMargins(1, 1, l, t, r, b);
    EXPECT_EQ(l, 16 + 50);
    EXPECT_EQ(t, 16 + 20);
    EXPECT_EQ(r, 16 + view.ScrollBarWidth());
    EXPECT_EQ(b, 16 + view.ScrollBarWidth());
    view.ShowRowHeaders(false, false);
    view.ShowColumnHeaders(false, false);
    view.ShowVerticalScrollBarsOfColumn(false, true);
    view.ShowHorizontalScrollBarsOfRow(false, true);
    view.GetPaneMargins(1, 1, l, t, r, b);
    // With headers and bars gone the four margins of 16 remain.
    EXPECT_EQ(l + t + r + b, 64);
}

TEST(CellView, HeaderViewsAndTheirUpdates) {
    TestCellView view(2, 2);
    view.ShowColumnHeaders(true, false);
    VSplittedPane* pane = view.GetPane(1, 1);
    auto* header = dynamic_cast<VCellScrolledView*>(pane->GetTopAccessory());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetRole(), VCellScrolledView::Role::ColumnHeader);
    EXPECT_EQ(header->GetHeight(), 20);
    EXPECT_EQ(view.lastHeader, header);
    // Showing the headers has already run the hook, and that entry must not count among those of
    // the insertion.
    view.headerChanges.clear();
    view.wantsHeaderUpdates = true;
    view.InsertColumns(2, 3, true);
    // Three columns are added to two, and the hook runs after each one with the count already
    // raised.
    EXPECT_EQ(view.headerChanges, (std::vector<int32_t>{3, 4, 5}));
    view.SetColumnHeaderHeight(31);
    EXPECT_EQ(header->GetHeight(), 31);
}

TEST(CellView, FramesInEveryPaneAndDisposal) {
    // The view is made on the heap so that the test can delete it while a frame still sits in a
    // cell.
    auto* view = new TestCellView(4, 4);
    auto* frame = new VFrame(nullptr, nullptr);
    view->SetCellFrameInPanes(2, 3, frame, false, false);
    VCellScrolledView* content = VCellView::ContentViewOf(view->GetPane(1, 1));
    EXPECT_EQ(frame->GetParent(), content);
    int32_t h = 0, v = 0;
    frame->GetPosition(h, v);
    // Both coordinates in one number: 80 * 1000 + 40. Column 2 starts at 80, and row 3 at 2 * 20 =
    // 40.
    EXPECT_EQ(h * 1000 + v, 80040);
    view->SetColumnWidth(50, 1, true);
    frame->GetPosition(h, v);
    // The frame follows the geometry: a narrower column 1 pulls it left to 50, and a first row of
    // 30 pushes it down to 30 + 20 = 50.
    EXPECT_EQ(h, 50);
    view->SetRowHeight(30, 1, true);
    frame->GetPosition(h, v);
    EXPECT_EQ(v, 50);
    view->SetCellFrameInPanes(2, 3, nullptr, false, true);
    // Taking the frame away destroys it, so the pointer must not be used after this call. Column 2
    // held nothing else and loses its record.
    EXPECT_EQ(view->GetColumnRecord(2), nullptr);
    view->SetCellFrameInPanes(2, 3, new VFrame(nullptr, nullptr), true, false);
    // Column 0 is no cell, so this call must leave the frame just placed alone.
    view->SetCellFrameInPanes(0, 3, nullptr, true, false);
    delete view;
}

} // namespace

namespace {

// Two panes side by side: a frame placed before the split is cloned onto the same cell of the
// new pane; one placed in every pane afterwards gets a clone there too.
TEST(CellView, SplitPanesShowTheFramesOfCells) {
    TestCellView view(6, 6);
    VCellScrolledView* first = VCellView::ContentViewOf(view.GetPane(1, 1));
    ASSERT_NE(first, nullptr);
    auto* before = new VFrame(nullptr, nullptr);
    ASSERT_TRUE(view.SetCellFrame(first, 2, 2, before, false));
    // The split comes after the first frame is placed, so the new pane has to pick up frames that
    // already exist.
    ASSERT_TRUE(view.AddSplit(false, 1, 200, false, false));
    ASSERT_EQ(view.Panes().size(), 2u);
    VCellScrolledView* second = VCellView::ContentViewOf(view.Panes()[1]);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetOwner(), &view);
    VCell* cell = view.GetColumnRecord(2)->GetCell(2);
    ASSERT_NE(cell, nullptr);
    // One cell holds a frame for each pane: the original stays with the first, and the second gets
    // its own clone rather than sharing it.
    EXPECT_EQ(cell->GetFrames().GetCount(), 2);
    EXPECT_EQ(cell->FindFrameOfView(first), before);
    ASSERT_NE(cell->FindFrameOfView(second), nullptr);

    auto* frame = new VFrame(nullptr, nullptr);
    view.SetCellFrameInPanes(4, 5, frame, false, false);
    VCell* placed = view.GetColumnRecord(4)->GetCell(5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->FindFrameOfView(first), frame);
    VFrame* clone = placed->FindFrameOfView(second);
    ASSERT_NE(clone, nullptr);
    int32_t h = 0, v = 0;
    clone->GetPosition(h, v);
    // The clone stands at the cell's place in its own pane: column 4 starts at 3 * 80 = 240 and
    // row 5 at 4 * 20 = 80.
    EXPECT_EQ(h * 1000 + v, 240080);
    // Removing it in every pane destroys both and prunes the record.
    view.SetCellFrameInPanes(4, 5, nullptr, false, true);
    EXPECT_EQ(view.GetColumnRecord(4), nullptr);
    // Deleting the column with frames in both panes disposes them; later records move left.
    view.SetColumnWidth(120, 3, false);
    // The children are counted just before the deletion, as the earlier steps have added and
    // removed frames in both panes.
    const int32_t firstChildren = first->CountChildren();
    const int32_t secondChildren = second->CountChildren();
    view.DeleteColumns(2, 1, true, true);
    // Each pane loses exactly one child, the frame it showed in cell (2,2).
    EXPECT_EQ(first->CountChildren(), firstChildren - 1);
    EXPECT_EQ(second->CountChildren(), secondChildren - 1);
    // The record of column 3 is now that of column 2 and carries its width of 120 along; none may
    // stay behind at the old number.
    EXPECT_EQ(view.GetColumnRecord(3), nullptr);
    ASSERT_NE(view.GetColumnRecord(2), nullptr);
    EXPECT_EQ(view.GetColumnRecord(2)->width, 120);
}

} // namespace
