// The selection and the current cell of a cell view: what each change leaves selected, exactly
// which cells it inverts on the screen, the header redraws, the focus moves and the scrolling
// to the current cell.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CellViewDrawingSupport.h"

namespace {

using kzgriddraw::CellsOf;
using kzgriddraw::CellViewWindowTest;
using kzgriddraw::RangesOf;

// Arguments run left column, top row, right column, bottom row, counted from 1 with both ends
// included: R(4, 2, 4, 4) is column 4, rows 2 to 4. The values are passed on unchecked, so the
// tests also build reversed and out-of-range ranges with it.
VCellRange R(int32_t l, int32_t t, int32_t r, int32_t b) {
    return VCellRange(l, t, r, b);
}

// The tests share a grid of 10 columns and 30 rows without headers. A test that checks or draws
// headers calls Make again with true, and must set the view's fields after that call.
class CellSelection : public CellViewWindowTest {
protected:
    void SetUp() override {
        CellViewWindowTest::SetUp();
        Make(10, 30, false);
    }
    // The selection given without redrawing, then the window drawn whole.
    void Start(std::initializer_list<std::array<int32_t, 4>> ranges, int32_t column, int32_t row) {
        // The first range replaces whatever was selected and the later ones are added to it, so
        // Start can run again inside a loop and begins from the same state each time. An empty
        // list would leave the old selection in place.
        bool first = true;
        for (const auto& r : ranges) {
            fView->SelectCells(R(r[0], r[1], r[2], r[3]), first ? kSelectReplace : kSelectAdd,
                               column, row, false);
            first = false;
        }
        DrawAll();
        // Forgetting comes last, so the logs a test reads afterwards hold just what its own change
        // drew.
        fView->Forget();
    }
};

TEST_F(CellSelection, ReplacingInvertsOnlyTheCellsWhoseStateChanges) {
    Start({{1, 1, 3, 3}}, 1, 1);
    // InvertedCells tells which cells stand inverted on the screen now, while fView->inverted logs
    // the cells inverted since the last Forget. Comparing both catches a cell that was inverted
    // for nothing as well as one that was missed.
    EXPECT_EQ(InvertedCells(5, 6), CellsOf({{1, 1, 3, 3}}));
    fView->SelectCells(R(2, 2, 4, 4), kSelectReplace, 2, 2, true);
    // (1,1,3,3) minus (2,2,4,4) and (2,2,4,4) minus (1,1,3,3); the four shared cells stay.
    std::set<kzgriddraw::Cell> expected = CellsOf({{1, 1, 3, 1}, {1, 2, 1, 3}});
    const std::set<kzgriddraw::Cell> gained = CellsOf({{4, 2, 4, 4}, {2, 4, 3, 4}});
    expected.insert(gained.begin(), gained.end());
    // Nine cells before and nine after share four, so 5 lost and 5 gained make 10 inversions.
    // Inverting a shared cell would show it as unselected although it is still selected.
    EXPECT_EQ(fView->inverted, expected);
    // Lost and gained cells go out together in one drawing pass.
    EXPECT_EQ(fView->selectionDraws, 1);
    EXPECT_EQ(InvertedCells(5, 6), CellsOf({{2, 2, 4, 4}}));
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{2, 2, 4, 4}}));
}

TEST_F(CellSelection, AddingACoveredRangeDrawsOnlyTheFocusMove) {
    fView->currentCellMode = 1;
    Start({{1, 1, 3, 3}}, 1, 1);
    // Rows and columns 2 to 3 already lie inside (1,1,3,3), so no cell changes state, yet the
    // current cell given with the call still moves from (1,1) to (2,2).
    fView->SelectCells(R(2, 2, 3, 3), kSelectAdd, 2, 2, true);
    EXPECT_EQ(fView->selectionDraws, 0);
    // The order counts: the frame at the old cell is dealt with first, then the one at the new
    // cell.
    EXPECT_EQ(fView->frames, (std::vector<kzgriddraw::Cell>{{1, 1}, {2, 2}}));
    EXPECT_EQ(fView->GetCurrentColumn(), 2);
    EXPECT_EQ(fView->GetCurrentRow(), 2);
    // Adding a range in part new inverts the new part alone.
    fView->Forget();
    // Cell (3,3) is selected already, which leaves columns 4 and 5 of row 3. The current cell
    // stays at (2,2), so no frame is touched.
    fView->SelectCells(R(3, 3, 5, 3), kSelectAdd, 2, 2, true);
    EXPECT_EQ(fView->inverted, CellsOf({{4, 3, 5, 3}}));
    EXPECT_TRUE(fView->frames.empty());
}

TEST_F(CellSelection, InLookTwoTheChangedCellsAndTheFocusCellsAreRedrawn) {
    fView->currentCellMode = 1;
    fView->selectionLook = 2;
    Start({{1, 1, 3, 3}}, 1, 1);
    fView->SelectCells(R(2, 2, 4, 4), kSelectReplace, 2, 2, true);
    std::set<kzgriddraw::Cell> drawn;
    for (const auto& c : fView->cells)
        drawn.insert({c.column, c.row});
    // Cell (2,2) is selected before and after, and is in the set because the focus arrives there.
    // The cell the focus leaves, (1,1), is already among those that lose the selection. The other
    // three shared cells must not be drawn.
    std::set<kzgriddraw::Cell> expected =
        CellsOf({{1, 1, 3, 1}, {1, 2, 1, 3}, {4, 2, 4, 4}, {2, 4, 3, 4}, {2, 2, 2, 2}});
    EXPECT_EQ(drawn, expected);
    // Look 2 shows selection and focus through the drawing of the cell itself, so neither frames
    // nor inverted pixels may appear.
    EXPECT_TRUE(fView->frames.empty());
    EXPECT_TRUE(InvertedCells(5, 6).empty());
    // A focus move inside the selection redraws the two cells.
    fView->Forget();
    // Both cells are selected, so the selection stays and the focus alone accounts for the two
    // redraws.
    fView->MoveCurrentCell(3, 3, false, true);
    drawn.clear();
    for (const auto& c : fView->cells)
        drawn.insert({c.column, c.row});
    EXPECT_EQ(drawn, CellsOf({{2, 2, 2, 2}, {3, 3, 3, 3}}));
}

// A range taken out of (1,1,3,3) and the ranges that must remain. The remaining ranges have to be
// listed in ascending order, since the result is sorted before the comparison.
struct RemovalCase {
    std::array<int32_t, 4> removed;
    std::vector<std::array<int32_t, 4>> left;
};

TEST_F(CellSelection, RemovalSplitsAndRebuildsTheSelection) {
    const RemovalCase cases[] = {
        {{2, 1, 2, 3}, {{1, 1, 1, 3}, {3, 1, 3, 3}}},
        {{1, 1, 3, 1}, {{1, 2, 3, 3}}},
    };
    // Taking out column 2 cuts the block into columns 1 and 3; taking out row 1 leaves rows 2 to 3
    // as a single range.
    for (const RemovalCase& c : cases) {
        Start({{1, 1, 3, 3}}, 1, 1);
        fView->SelectCells(R(c.removed[0], c.removed[1], c.removed[2], c.removed[3]), kSelectRemove,
                           1, 1, true);
        std::vector<std::array<int32_t, 4>> got = RangesOf(fView->GetSelection());
        // Sorting keeps the test independent of the order in which the removal builds its pieces.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.left);
        // The removed cells were all selected before, so each of them is inverted back and nothing
        // around them is.
        EXPECT_EQ(fView->inverted, CellsOf({c.removed}));
        EXPECT_EQ(CheckCellRangeList(fView->GetSelection()).rule, 0);
    }
}

TEST_F(CellSelection, ChoosingTheCurrentCell) {
    // The two ranges compete by the sum of left and top. Nothing is drawn here, as the test reads
    // state alone.
    fView->SelectCells(R(3, 2, 4, 5), kSelectReplace, 0, 0, false);
    fView->SelectCells(R(1, 6, 2, 6), kSelectAdd, 0, 0, false);
    fView->ChooseCurrentCell(-1, -1);
    EXPECT_EQ(fView->GetCurrentColumn(), 3); // 3 + 2 = 5 < 1 + 6 = 7
    EXPECT_EQ(fView->GetCurrentRow(), 2);
    // Cell (2,6) lies in the second range, the one that lost the comparison above. A current cell
    // inside the selection is kept, whichever range holds it.
    fView->SetCurrentCell(2, 6);
    fView->ChooseCurrentCell(-1, -1);
    EXPECT_EQ(fView->GetCurrentColumn(), 2); // inside the selection: kept
    // Passing -1 for column and row asks for a cell to be chosen. With the selection emptied there
    // is none to choose, and the current cell becomes (0,0), which means no current cell.
    fView->SelectCells(R(1, 1, 10, 30), kSelectRemove, -1, -1, false);
    EXPECT_TRUE(fView->GetSelection().IsEmpty());
    EXPECT_EQ(fView->GetCurrentColumn(), 0);
    EXPECT_EQ(fView->GetCurrentRow(), 0);
    // A position given outright is taken even though nothing is selected.
    fView->ChooseCurrentCell(4, 9);
    EXPECT_TRUE(fView->IsCurrentCell(4, 9));
}

TEST_F(CellSelection, OnlyAnOpenRangeSelectsAWholeColumnOrRow) {
    // This range covers all 30 rows of column 2, but ends at a fixed row. It counts as a selected
    // range and not as a selected column.
    fView->SelectCells(R(2, 1, 2, 30), kSelectReplace, 0, 0, false);
    EXPECT_TRUE(fView->IsRangeSelected(R(2, 1, 2, 30)));
    EXPECT_FALSE(fView->IsColumnSelected(2));
    // The same column with an open end does count, as the range is no longer tied to the present
    // number of rows.
    fView->SelectCells(R(2, 1, 2, kCellRangeOpenEnd), kSelectReplace, 0, 0, false);
    EXPECT_TRUE(fView->IsColumnSelected(2));
    EXPECT_FALSE(fView->IsColumnSelected(3));
    fView->SelectCells(R(1, 4, kCellRangeOpenEnd, 4), kSelectReplace, 0, 0, false);
    EXPECT_TRUE(fView->IsRowSelected(4));
    EXPECT_FALSE(fView->IsRowSelected(5));
    // The open right end reaches column 9 without the range naming it.
    EXPECT_TRUE(fView->IsCellSelected(9, 4));
    EXPECT_FALSE(fView->IsCellSelected(9, 5));
}

TEST_F(CellSelection, ModesOutsideTheThreeChangeNothing) {
    Start({{1, 1, 3, 3}}, 1, 1);
    const std::vector<uint32_t> before = Pixels();
    // The call must stop before it looks at the rest of its arguments: the current cell (5,5)
    // passed along with the unknown mode is ignored as well.
    fView->SelectCells(R(5, 5, 6, 6), 3, 5, 5, true);
    fView->SelectCells(R(5, 5, 6, 6), -1, 5, 5, true);
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{1, 1, 3, 3}}));
    EXPECT_TRUE(fView->IsCurrentCell(1, 1));
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CellSelection, MovingToAnUnselectedCellSelectsItAlone) {
    fView->currentCellMode = 1;
    Start({{1, 1, 3, 3}}, 1, 1);
    fView->MoveCurrentCell(2, 2, false, true);
    EXPECT_EQ(fView->selectionDraws, 0); // selected: only the focus moves
    EXPECT_EQ(fView->frames, (std::vector<kzgriddraw::Cell>{{1, 1}, {2, 2}}));
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{1, 1, 3, 3}}));
    fView->Forget();
    // Cell (5,6) is outside the selection, so the move replaces it: nine cells are inverted back
    // and one is inverted, ten in the log, with one left standing inverted.
    fView->MoveCurrentCell(5, 6, false, true);
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{5, 6, 5, 6}}));
    EXPECT_TRUE(fView->IsCurrentCell(5, 6));
    std::set<kzgriddraw::Cell> expected = CellsOf({{1, 1, 3, 3}, {5, 6, 5, 6}});
    EXPECT_EQ(fView->inverted, expected);
    EXPECT_EQ(InvertedCells(5, 8), CellsOf({{5, 6, 5, 6}}));
}

TEST_F(CellSelection, FullSelectionHighlightRedrawsOnlyTheHeadersThatChange) {
    Make(10, 30, true);
    fView->highlightFullSelection = 1;
    // Whole columns 2 and 3 are selected first, then 3 and 4. Column 3 stays highlighted
    // throughout, so its header must not be drawn again.
    fView->SelectCells(R(2, 1, 3, kCellRangeOpenEnd), kSelectReplace, 2, 1, false);
    DrawAll();
    fView->Forget();
    fView->SelectCells(R(3, 1, 4, kCellRangeOpenEnd), kSelectReplace, 3, 1, true);
    EXPECT_EQ(fView->columnHeaders, (std::vector<int32_t>{2, 4}));
    // Whole columns do not make any row wholly selected, so no row header changes.
    EXPECT_TRUE(fView->rowHeaders.empty());
    // The same after adding and removing: the columns of the range alone.
    fView->Forget();
    fView->SelectCells(R(1, 1, 1, kCellRangeOpenEnd), kSelectAdd, 3, 1, true);
    EXPECT_EQ(fView->columnHeaders, (std::vector<int32_t>{1}));
    fView->Forget();
    fView->SelectCells(R(1, 5, kCellRangeOpenEnd, 5), kSelectAdd, 3, 1, true);
    EXPECT_EQ(fView->rowHeaders, (std::vector<int32_t>{5}));
}

TEST_F(CellSelection, SelectingRangesRedrawsTheDifference) {
    Start({{1, 1, 3, 3}}, 1, 1);
    VCellRangeList ranges;
    // The two ranges do not touch, so the difference is 5 cells lost, 5 gained by the first and 2
    // gained by the second, 12 in all.
    AppendCellRange(ranges, R(2, 2, 4, 4));
    AppendCellRange(ranges, R(5, 6, 5, 7));
    fView->SelectRanges(ranges, kSelectReplace, 5, 6, true);
    // The list remains the test's own after the call, to be emptied by it.
    ranges.DeleteAll(false);
    std::set<kzgriddraw::Cell> expected = CellsOf({{1, 1, 3, 1}, {1, 2, 1, 3}, {4, 2, 4, 4}});
    const std::set<kzgriddraw::Cell> more = CellsOf({{2, 4, 3, 4}, {5, 6, 5, 7}});
    expected.insert(more.begin(), more.end());
    EXPECT_EQ(fView->inverted, expected);
    EXPECT_TRUE(fView->IsCurrentCell(5, 6));
    EXPECT_EQ(InvertedCells(5, 8), CellsOf({{2, 2, 4, 4}, {5, 6, 5, 7}}));
    // An empty list in mode 0 empties the selection.
    VCellRangeList none;
    fView->SelectRanges(none, kSelectReplace, 0, 0, true);
    EXPECT_TRUE(fView->GetSelection().IsEmpty());
    EXPECT_TRUE(InvertedCells(5, 8).empty());
}

// The selection handed back as the list to select: replacing or adding it leaves it as it is.
TEST_F(CellSelection, SelectingTheSelectionItselfKeepsIt) {
    const std::vector<std::array<int32_t, 4>> kept{{1, 1, 3, 3}, {5, 6, 5, 7}};
    for (const int16_t mode : {kSelectReplace, kSelectAdd}) {
        SCOPED_TRACE(mode);
        Start({{1, 1, 3, 3}, {5, 6, 5, 7}}, 1, 1);
        // The argument is the very list the call changes. Replacing has to take in the ranges
        // before it empties the selection, or nothing would be left to select; adding must not
        // grow the list while walking it.
        fView->SelectRanges(fView->selection, mode, 5, 6, true);
        EXPECT_EQ(RangesOf(fView->GetSelection()), kept);
        EXPECT_EQ(InvertedCells(5, 8), CellsOf({{1, 1, 3, 3}, {5, 6, 5, 7}}));
    }
}

// In look 1 every change applied and then undone leaves the pixels as they were, and each
// change leaves what drawing the whole window would draw.
struct Change {
    const char* what;
    // A change always starts from (1,1,3,3) with the current cell (1,1), and undo has to bring
    // back both, in as many calls as that takes.
    std::function<void(kzgriddraw::RecordingCellView&)> apply;
    std::function<void(kzgriddraw::RecordingCellView&)> undo;
};

TEST_F(CellSelection, InLookOneEveryChangeUndoneLeavesThePixels) {
    Make(10, 30, true);
    fView->currentCellMode = 1;
    fView->highlightFullSelection = 1;
    // "move away" cannot be undone by moving back, since leaving the selection replaces it; its
    // undo selects the block anew. "remove" splits the block into two ranges, and adding the
    // column back must join them into one again.
    const Change changes[] = {
        {"replace", [](auto& v) { v.SelectCells(R(2, 2, 4, 4), kSelectReplace, 2, 2, true); },
         [](auto& v) { v.SelectCells(R(1, 1, 3, 3), kSelectReplace, 1, 1, true); }},
        {"add", [](auto& v) { v.SelectCells(R(3, 3, 6, 5), kSelectAdd, 6, 5, true); },
         [](auto& v) {
             // The added range overlaps the block in cell (3,3), which has to stay selected. So
             // the undo removes the 9 cells of columns 4 to 6 and then the 2 below (3,3), the 11
             // cells that were new.
             v.SelectCells(R(4, 3, 6, 5), kSelectRemove, 1, 1, true);
             v.SelectCells(R(3, 4, 3, 5), kSelectRemove, 1, 1, true);
         }},
        {"remove", [](auto& v) { v.SelectCells(R(2, 1, 2, 3), kSelectRemove, 3, 3, true); },
         [](auto& v) { v.SelectCells(R(2, 1, 2, 3), kSelectAdd, 1, 1, true); }},
        {"whole column",
         [](auto& v) { v.SelectCells(R(5, 1, 5, kCellRangeOpenEnd), kSelectAdd, 5, 1, true); },
         [](auto& v) { v.SelectCells(R(5, 1, 5, kCellRangeOpenEnd), kSelectRemove, 1, 1, true); }},
        {"move", [](auto& v) { v.MoveCurrentCell(3, 2, false, true); },
         [](auto& v) { v.MoveCurrentCell(1, 1, false, true); }},
        {"move away", [](auto& v) { v.MoveCurrentCell(4, 7, false, true); },
         [](auto& v) { v.SelectCells(R(1, 1, 3, 3), kSelectReplace, 1, 1, true); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        fView->SelectCells(R(1, 1, 3, 3), kSelectReplace, 1, 1, false);
        DrawAll();
        const std::vector<uint32_t> before = Pixels();
        change.apply(*fView);
        const std::vector<uint32_t> changed = Pixels();
        // Without this check a change that drew nothing would pass the undo comparison for free.
        EXPECT_NE(changed, before);
        DrawAll();
        // Drawing the whole window over the changed one must alter no pixel, or the partial redraw
        // has left something out or drawn too much.
        EXPECT_EQ(Pixels(), changed);
        change.undo(*fView);
        EXPECT_EQ(RangesOf(fView->GetSelection()),
                  (std::vector<std::array<int32_t, 4>>{{1, 1, 3, 3}}));
        EXPECT_TRUE(fView->IsCurrentCell(1, 1));
        EXPECT_EQ(Pixels(), before);
    }
}

// One scroll request: the cell made current, how to scroll to it, the position the pane starts
// from and the position it must reach.
struct ScrollCase {
    const char* what;
    int32_t column, row;
    int16_t mode;
    // Set, it scrolls even when the cell is already in view.
    bool force;
    int32_t startH, startV;
    int32_t h, v;
};

TEST_F(CellSelection, ScrollingToTheCurrentCell) {
    VCellScrolledView* content = Content();
    // The table's numbers follow from these two sizes, so the test stops at once if they differ.
    // The largest positions are 800 - 385 = 415 and 600 - 285 = 315, and the targets stay below
    // them.
    const int32_t w = content->GetWidth(), hh = content->GetHeight();
    // Columns are 80 wide and rows 20 tall; the view shows w x hh (385 x 285) of 800 x 600.
    ASSERT_EQ(w, 385);
    ASSERT_EQ(hh, 285);
    // Without snapRows and snapColumns the pane scrolls to the target itself.
    const ScrollCase cases[] = {
        {"visible, mode 0", 2, 2, kScrollLeast, false, 0, 0, 0, 0},
        {"visible, forced corner", 2, 3, kScrollToCorner, true, 0, 0, 80, 40},
        // Row 20 ends at 400: 400 - 285.
        {"below: just its bottom", 1, 20, kScrollLeast, false, 0, 0, 0, 115},
        {"above: its top", 1, 3, kScrollLeast, false, 0, 100, 0, 40},
        // Column 7 ends at 560: 560 - 385.
        {"right: just its right edge", 7, 1, kScrollLeast, false, 0, 0, 175, 0},
        {"mode 1", 6, 14, kScrollToCorner, false, 0, 0, 400, 260},
        // (320 - (385 - 80) / 2, 280 - (285 - 20) / 2) = (320 - 152, 280 - 132).
        {"mode 2", 5, 15, kScrollToCentre, false, 0, 0, 168, 148},
        {"visible, forced centre", 2, 2, kScrollToCentre, true, 0, 0, 0, 0},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own start, so no case depends on where the one before it ended.
        content->SetScrollPosition(c.startH, c.startV, false, 0);
        fView->SetCurrentCell(c.column, c.row);
        fView->ScrollToCurrentCell(c.mode, c.force, false);
        // A centring target can lie outside the content. For cell (2,2) it is (80 - 152, 20 - 132)
        // = (-72, -112), and the pane stays at 0.
        EXPECT_EQ(content->GetScrollH(), std::max(0, c.h));
        EXPECT_EQ(content->GetScrollV(), std::max(0, c.v));
    }
    // With both set the moves widen to whole lines: 115 reaches into row 6 (100 to 120),
    // 175 into column 3 (160 to 240), (168, 148) into column 3 and row 8 (140 to 160).
    fView->snapRows = fView->snapColumns = 1;
    // The position goes up to the next line start. Going down instead would cut the cell: from 100
    // the view ends at 385, short of row 20's bottom at 400, while from 120 it ends at 405.
    const ScrollCase snapped[] = {
        {"snapped: below", 1, 20, kScrollLeast, false, 0, 0, 0, 120},
        {"snapped: right", 7, 1, kScrollLeast, false, 0, 0, 240, 0},
        {"snapped: mode 2", 5, 15, kScrollToCentre, false, 0, 0, 240, 160},
    };
    for (const ScrollCase& c : snapped) {
        SCOPED_TRACE(c.what);
        content->SetScrollPosition(c.startH, c.startV, false, 0);
        fView->SetCurrentCell(c.column, c.row);
        fView->ScrollToCurrentCell(c.mode, c.force, false);
        EXPECT_EQ(content->GetScrollH(), c.h);
        EXPECT_EQ(content->GetScrollV(), c.v);
    }
    fView->snapRows = fView->snapColumns = 0;
    // Without a current cell nothing moves.
    content->SetScrollPosition(0, 60, false, 0);
    fView->SetCurrentCell(0, 0);
    // Force and corner mode would move the pane for any real cell, so an unchanged 60 shows that
    // the missing current cell alone stops it.
    fView->ScrollToCurrentCell(kScrollToCorner, true, true);
    EXPECT_EQ(content->GetScrollV(), 60);
}

TEST_F(CellSelection, ATallCellShowsItsTop) {
    VCellScrolledView* content = Content();
    // At 385 tall, row 5 does not fit into the view's 285.
    fView->SetRowHeight(content->GetHeight() + 100, 5, false);
    content->SetScrollPosition(0, 0, false, 0);
    fView->SetCurrentCell(1, 5);
    fView->ScrollToCurrentCell(kScrollLeast, false, false);
    // Row 5 starts at 4 * 20 = 80 and ends at 465. Aligning its bottom would scroll to 465 - 285 =
    // 180 and hide the first 100 pixels of the cell, so the top wins.
    EXPECT_EQ(content->GetScrollV(), 80);
}

TEST_F(CellSelection, BadInputChangesNothingHarmful) {
    Start({{1, 1, 3, 3}}, 1, 1);
    // Clipped to the grid nothing is left of this range, so there is nothing to add, while the
    // negative current cell still takes effect as no current cell.
    fView->SelectCells(R(-5, -5, -1, -1), kSelectAdd, -3, -4, true);
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{1, 1, 3, 3}}));
    EXPECT_EQ(fView->GetCurrentColumn(), 0);
    // A range partly outside is cut to the grid: -5 becomes 1 and the end at 2 stays.
    fView->SelectCells(R(-5, -5, 2, 2), kSelectReplace, 1, 1, true);
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{1, 1, 2, 2}}));
    fView->SelectCells(R(0, 0, 0, 0), kSelectRemove, 1, 1, true);
    // An empty range never joins the selection, so it cannot become the top-left range.
    fView->SelectCells(R(0, 0, 0, 0), kSelectAdd, 2, 2, false);
    fView->SelectCells(R(3, 0, 1, 0), kSelectAdd, 2, 2, false);
    EXPECT_EQ(RangesOf(fView->GetSelection()), (std::vector<std::array<int32_t, 4>>{{1, 1, 2, 2}}));
    fView->SetCurrentCell(0, 0);
    fView->ChooseCurrentCell(-1, -1);
    // Had (0,0,0,0) joined the selection, its sum 0 would have beaten the 1 + 1 = 2 of the real
    // range.
    EXPECT_TRUE(fView->IsCurrentCell(1, 1));
    // Moving to a cell that does not exist empties the selection too.
    fView->MoveCurrentCell(-2, -7, true, true);
    EXPECT_EQ(fView->GetCurrentColumn(), 0);
    EXPECT_TRUE(fView->GetSelection().IsEmpty());
    fView->MoveFocus(-9, 3);
    fView->SelectCells(R(50, 50, 60, 60), kSelectReplace, 50, 50, true); // past the counts
    EXPECT_TRUE(fView->GetSelection().IsEmpty());
    // The far end is cut in the same way, to column 10 and row 30.
    fView->SelectCells(R(9, 29, 20, 40), kSelectReplace, 9, 29, true);
    EXPECT_EQ(RangesOf(fView->GetSelection()),
              (std::vector<std::array<int32_t, 4>>{{9, 29, 10, 30}}));
    VCellRangeList empty;
    // Empty lists and an empty header range must simply be got through from here on; what is
    // checked is that empty or negative queries answer false.
    fView->SelectRanges(empty, kSelectAdd, -1, -1, true);
    fView->SelectRanges(empty, kSelectRemove, 0, 0, true);
    EXPECT_FALSE(fView->IsRangeSelected(R(0, 0, 0, 0)));
    EXPECT_FALSE(fView->IsColumnSelected(-4));
    EXPECT_FALSE(fView->IsRowSelected(-4));
    VCellRangeList ranges;
    fView->RedrawHeaderRanges(ranges, kRedrawContentViews | kRedrawColumnHeaderViews,
                              kRedrawOtherPanes);
    fView->RedrawSelectionChanges(ranges, -1, -1, -5, 2);
}

} // namespace
