// Pane splitters: the layout of columns and rows when the splitter is resized, scrolling a
// pane with its column and row, adding and removing splits, bar moves packed in -976, fixed
// bars, the current pane across splits, the pane margins, and forged messages.
#include <gtest/gtest.h>
#include <kzmac/Events.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FrameTestSupport.h"
#include "TempFolder.h"
#include "toolbox/system/VSystem.h"
#include "ui/VPaneSplitter.h"
#include "ui/VScrollBar.h"
#include "ui/VScrolledView.h"
#include "ui/VViewScroller.h"

namespace {

using kzframes::FrameTest;
using kzframes::TestRoot;

// A Rect lists top, left, bottom, right, so the width is 600 - 100 and the height 500 - 100.
constexpr Rect kContent{100, 100, 500, 600}; // 500 x 400

// Writes a frame as "h,v WxH", for instance "205,155 195x145", so one comparison covers position
// and size and a failure shows both. A null frame gives "none" instead of a crash.
std::string Text(const VFrame* f) {
    if (!f) return "none";
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    return std::to_string(h) + "," + std::to_string(v) + " " + std::to_string(f->GetWidth()) + "x" +
           std::to_string(f->GetHeight());
}

// A pane splitter that counts its bar moves.
class CountingSplitter : public VPaneSplitter {
public:
    explicit CountingSplitter(VView* parent) : VPaneSplitter(parent) {}
    // Replaces the inherited handler and only counts. Make builds a new splitter, so the count
    // starts again at 0 after each call.
    void BarsMoved() override { ++fMoves; }
    int fMoves = 0;
};

// A row bar at p moved by d, and a column bar.
intptr_t RowMove(int32_t p, int32_t d) {
    // The sign tells a row bar from a column bar: the position goes negated into the part above
    // the low 16 bits, and the distance fills those 16 bits. RowMove(100, -10) is 65526 - 6553600
    // = -6488074. The low part is at most 65535, so the sum stays negative for p of 1 or more.
    return static_cast<intptr_t>(static_cast<uint16_t>(d)) - intptr_t{p} * 65536;
}
intptr_t ColumnMove(int32_t p, int32_t d) {
    // The same packing with a positive position: ColumnMove(150, 20) is 150 * 65536 + 20 =
    // 9830420. The cast keeps a negative distance from borrowing from the position.
    return intptr_t{p} * 65536 + static_cast<uint16_t>(d);
}

// Holds one window with one splitter. The window is the splitter's parent, so tests delete only
// the window and never the splitter itself.
class PaneSplitters : public FrameTest {
protected:
    void TearDown() override {
        // The window goes before the base fixture ends. A test that never called Make has a null
        // pointer here, which delete accepts.
        delete fWindow;
        FrameTest::TearDown();
    }
    // A splitter of the size with one pane that has a 2000 x 2000 view and, when asked, both
    // bars.
    CountingSplitter* Make(int32_t width, int32_t height, bool bars = true) {
        // Make can be called again and again in one test, and each call drops the window of the
        // call before. Pointers to panes, views and bars from an earlier call must not be used
        // after it.
        delete fWindow;
        fWindow = new TestRoot(kContent);
        fSplitter = new CountingSplitter(fWindow);
        fSplitter->SetSize(width, height, false);
        auto* pane = new VSplittedPane(fSplitter);
        pane->SetSize(width, height, false);
        auto* view = new VScrolledView(pane);
        view->SetContentSize(2000, 2000, false, 0);
        pane->SetScrolledView(view, false);
        pane->SetVerticalBar(bars, false);
        pane->SetHorizontalBar(bars, false);
        pane->SetVerticalSplitArea(true, false);
        pane->SetHorizontalSplitArea(true, true);
        // The pane joins the grid only once it has its view, bars and split areas, since later
        // splits divide these pieces among the panes.
        fSplitter->AddFirstPane(pane, true);
        return fSplitter;
    }
    std::string Pane(int16_t c, int16_t r) { return Text(fSplitter->GetPane(c, r)); }
    // Bars count from 1, and the bar after row i has index i. A bar that does not exist reads 0,
    // which tests use to show that a split is gone.
    int16_t RowBar(int16_t i) { return fSplitter->GetMultiSplitBar()->GetRowBarPosition(i); }
    int16_t ColumnBar(int16_t i) { return fSplitter->GetMultiSplitBar()->GetColumnBarPosition(i); }
    VScrolledView* View(int16_t c, int16_t r) {
        // Gives null for a place outside the grid, so callers may ask for any column and row.
        VSplittedPane* pane = fSplitter->GetPane(c, r);
        return pane ? pane->GetScrolledView(false) : nullptr;
    }
    // Every pane where the bars say.
    void ExpectInvariant() {
        // The rules that must hold after each change: n columns have n - 1 bars, and rows
        // likewise. An ASSERT that fails here ends this helper, not the test that called it.
        const auto* bars = fSplitter->GetMultiSplitBar();
        ASSERT_EQ(bars->CountColumnBars(), fSplitter->GetColumnCount() - 1);
        ASSERT_EQ(bars->CountRowBars(), fSplitter->GetRowCount() - 1);
        for (int16_t c = 1; c <= fSplitter->GetColumnCount(); ++c)
            for (int16_t r = 1; r <= fSplitter->GetRowCount(); ++r) {
                VSplittedPane* pane = fSplitter->GetPane(c, r);
                ASSERT_NE(pane, nullptr) << c << "," << r;
                // A bar is 5 thick. A pane starts 5 past the bar before it and ends where its own
                // bar starts; the first starts at 0 and the last runs to the splitter's edge. With
                // a bar at 200 in a width of 400, the columns are 0 to 200 and 205 to 400, so 200
                // and 195 wide.
                const int32_t left = c == 1 ? 0 : ColumnBar(c - 1) + 5;
                const int32_t top = r == 1 ? 0 : RowBar(r - 1) + 5;
                const int32_t right =
                    c == fSplitter->GetColumnCount() ? fSplitter->GetWidth() : ColumnBar(c);
                const int32_t bottom =
                    r == fSplitter->GetRowCount() ? fSplitter->GetHeight() : RowBar(r);
                EXPECT_EQ(Text(pane), std::to_string(left) + "," + std::to_string(top) + " " +
                                          std::to_string(right - left) + "x" +
                                          std::to_string(bottom - top));
                // Just the last row has horizontal scroll bars and just the last column vertical
                // ones. This check therefore fits only splitters whose pane was made with both
                // bars.
                EXPECT_EQ(pane->GetHorizontalBar() != nullptr, r == fSplitter->GetRowCount());
                EXPECT_EQ(pane->GetVerticalBar() != nullptr, c == fSplitter->GetColumnCount());
            }
    }

    VWindow* fWindow = nullptr;
    CountingSplitter* fSplitter = nullptr;
};

TEST_F(PaneSplitters, ColumnsKeepTheirShareAndTheFirstFreeColumnTakesTheRest) {
    Make(300, 200);
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
    EXPECT_EQ(fSplitter->GetColumnWidth(1), 100);
    // 300 less the bar of 5 leaves 295 for the columns, and 100 of it is taken.
    EXPECT_EQ(fSplitter->GetColumnWidth(2), 195);
    fSplitter->SetSize(400, 200, true);
    // The space to share grows from 295 to 395. The exact shares are 100 * 395 / 295 = 133.9 and
    // 195 * 395 / 295 = 261.1. They come out as 134 and 261, which fill the 395 without a gap.
    EXPECT_EQ(fSplitter->GetColumnWidth(1), 134);
    EXPECT_EQ(fSplitter->GetColumnWidth(2), 261);
    EXPECT_EQ(ColumnBar(1), 134);
    ExpectInvariant();
}

TEST_F(PaneSplitters, RowsWithAFixedRowGrowAroundIt) {
    Make(300, 305);
    // The last argument makes the new row fixed, as IsRowFixed confirms below.
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 60, false, true));
    // The position counts from the start of the pane being split, not of the splitter. Row 2
    // starts at 65, so 100 puts the new bar at 165 and leaves 305 - 170 = 135 for row 3.
    ASSERT_TRUE(fSplitter->AddSplit(true, 2, 100, false, false));
    EXPECT_EQ(fSplitter->GetRowHeight(1), 60);
    EXPECT_EQ(fSplitter->GetRowHeight(2), 100);
    EXPECT_EQ(fSplitter->GetRowHeight(3), 135);
    EXPECT_TRUE(fSplitter->IsRowFixed(1));
    EXPECT_FALSE(fSplitter->IsRowFixed(2));
    fSplitter->SetSize(300, 405, true);
    EXPECT_EQ(fSplitter->GetRowHeight(1), 60);
    // Two bars and the fixed 60 are taken off first, so the free space goes from 235 to 335. The
    // shares are 100 * 335 / 235 = 142.6 and 135 * 335 / 235 = 192.4, giving 143 and 192.
    EXPECT_EQ(fSplitter->GetRowHeight(2), 143);
    EXPECT_EQ(fSplitter->GetRowHeight(3), 192);
    EXPECT_EQ(RowBar(1), 60);
    // 60 for the fixed row, 5 for its bar and 143 for row 2.
    EXPECT_EQ(RowBar(2), 208);
    ExpectInvariant();
}

TEST_F(PaneSplitters, WithEveryColumnFixedTheLastTakesTheChange) {
    Make(300, 200);
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, true));
    // Column 1 was added as fixed, so this leaves no free column to take the new width. The last
    // one must then grow all the same, to 400 - 5 - 100 = 295.
    fSplitter->GetMultiSplitBar()->SetLastColumnFixed(true);
    fSplitter->SetSize(400, 200, true);
    EXPECT_EQ(ColumnBar(1), 100);
    EXPECT_EQ(fSplitter->GetColumnWidth(1), 100);
    EXPECT_EQ(fSplitter->GetColumnWidth(2), 295);
}

TEST_F(PaneSplitters, ALayoutWithNothingToScaleGivesTheRestToTheFirstFreeColumn) {
    // Old widths at or below the bars leave a divisor of 0 or less.
    const struct {
        int32_t oldWidth;
        bool rows;
    } cases[] = {{5, false}, {3, false}, {0 + 1, false}, {5, true}, {2, true}};
    for (const auto& c : cases) {
        Make(300, 300);
        ASSERT_TRUE(fSplitter->AddSplit(c.rows, 1, 100, false, false));
        // Layout takes the old size, while the splitter itself stays 300 wide and high. An old
        // width of 5 less the bar leaves 0 to divide by, and 3 leaves -2.
        if (c.rows)
            fSplitter->Layout(300, c.oldWidth);
        else
            fSplitter->Layout(c.oldWidth, 300);
        const int16_t bar = c.rows ? RowBar(1) : ColumnBar(1);
        // All the free space, 300 - 5 = 295, goes to the first pane. The second starts at 300 and
        // is 0 wide, which still satisfies the invariant.
        EXPECT_EQ(bar, 295) << c.oldWidth << " " << c.rows;
        EXPECT_EQ(c.rows ? fSplitter->GetRowHeight(2) : fSplitter->GetColumnWidth(2), 0);
        ExpectInvariant();
    }
}

TEST_F(PaneSplitters, ScrollingTheUpperLeftPaneMovesItsRowAndTheRowsBarOnly) {
    // Each mode is tried with and without incremental scrolling, because the scroll positions must
    // come out the same however the drawing is done.
    for (const int16_t mode : {kInvalMark, kInvalDrawNow}) {
        for (const bool incremental : {false, true}) {
            Make(400, 300);
            fSplitter->SetIncrementalScroll(incremental);
            ASSERT_TRUE(fSplitter->AddSplit(false, 1, 200, false, false));
            ASSERT_TRUE(fSplitter->AddSplit(true, 1, 150, false, false));
            ExpectInvariant();
            const int32_t below = View(1, 2)->GetScrollV();
            // After the split the lower pane goes on showing the content where it was: it starts
            // at 150 + 5, so its view is scrolled by 155. The same rule gives the right column its
            // 205 further down.
            EXPECT_EQ(below, 155);
            EXPECT_EQ(View(2, 2)->GetScrollV(), 155);
            // The bars of both rows are looked up in column 2, the last one, since a row has its
            // vertical bar there.
            VScrollBar* rowBar = fSplitter->GetPane(2, 1)->GetVerticalBar();
            VScrollBar* lowBar = fSplitter->GetPane(2, 2)->GetVerticalBar();
            const int32_t rowValue = rowBar->GetValue(), lowValue = lowBar->GetValue();
            // The drawing mode goes through the message a pane sends, the other through the direct
            // call, so both ways in are covered.
            if (mode == kInvalDrawNow)
                fSplitter->SendMessage(fSplitter->GetPane(1, 1), kMsgScrollVertical,
                                       MessageParam(30));
            else
                fSplitter->ScrollPanes(0, 30, 1, 1, mode, true);
            EXPECT_EQ(View(1, 1)->GetScrollV(), 30);
            EXPECT_EQ(View(2, 1)->GetScrollV(), 30);
            // The lower row and its scroll bar keep their values. Only panes that share the row of
            // the scrolled pane follow a vertical move.
            EXPECT_EQ(View(1, 2)->GetScrollV(), below);
            EXPECT_EQ(View(2, 2)->GetScrollV(), below);
            EXPECT_EQ(rowBar->GetValue(), rowValue + 30);
            EXPECT_EQ(lowBar->GetValue(), lowValue);
            EXPECT_EQ(View(1, 1)->GetScrollH(), 0);
            EXPECT_EQ(View(2, 1)->GetScrollH(), 205);
        }
    }
    // No pane there: nothing.
    fSplitter->ScrollPanes(10, 10, 3, 7, kInvalMark, true);
    fSplitter->SendMessage(nullptr, kMsgScrollBoth, MessageParam(0x00100010));
    EXPECT_EQ(View(1, 1)->GetScrollV(), 30);
}

// A splitter scrolled inside another scroller's burst gets that burst's buffered painter: it
// did not begin the buffer, so it must not end it and lose what the scroller drew there.
TEST_F(PaneSplitters, AScrollDrawnInsideAnotherBurstLeavesThatBurstsBuffer) {
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "whole panes");
        delete fWindow;
        fWindow = new TestRoot(kContent);
        // The nesting is scroller, outer view, splitter: the splitter draws within a view whose
        // scroller may already be buffering. Make is not used, as it puts the splitter directly in
        // the window.
        auto* scroller = new VViewScroller(fWindow, false, false, false);
        scroller->SetSize(500, 400, false);
        auto* outer = new VScrolledView(scroller);
        outer->SetContentSize(500, 400, false, 0);
        scroller->SetScrolledView(outer, true);
        fSplitter = new CountingSplitter(outer);
        fSplitter->SetSize(400, 300, false);
        auto* pane = new VSplittedPane(fSplitter);
        pane->SetSize(400, 300, false);
        auto* view = new VScrolledView(pane);
        view->SetContentSize(2000, 2000, false, 0);
        pane->SetScrolledView(view, false);
        pane->SetVerticalBar(true, true);
        fSplitter->AddFirstPane(pane, true);
        fSplitter->SetIncrementalScroll(incremental);
        static_cast<TestRoot*>(fWindow)->OpenClip();

        // Starts the outer burst, which makes the scroller's painter buffered until the matching
        // end message.
        scroller->SendMessage(scroller, kMsgScrollBurstBegins, nullptr);
        ASSERT_TRUE(scroller->IsInBurst());
        VPainter* painter = scroller->GetPainter();
        ASSERT_NE(painter, nullptr);
        ASSERT_TRUE(painter->IsBuffered());
        painter->SetFillColor(kzframes::kRed);
        // The square lies beyond the splitter's 400 x 300, so the splitter's own drawing cannot
        // cover it. Pixel 455, 355 is inside the square.
        painter->PaintRect(450, 350, 20, 20);
        scroller->ReleasePainter();

        fSplitter->SendMessage(fSplitter->GetPane(1, 1), kMsgScrollVertical, MessageParam(30));
        EXPECT_EQ(View(1, 1)->GetScrollV(), 30);
        // The pane's scroll has run its own drawing by now, and the buffer must still be open.
        EXPECT_TRUE(painter->IsBuffered());
        // The window stays white at this point, because the red is still only in the buffer.
        EXPECT_EQ(static_cast<TestRoot*>(fWindow)->Pixel(455, 355), kzframes::kWhitePixel);
        scroller->SendMessage(scroller, kMsgScrollBurstEnds, nullptr);
        // The end of the outer burst brings the buffer to the window. Red here proves that nothing
        // painted before the splitter's scroll was lost.
        EXPECT_EQ(static_cast<TestRoot*>(fWindow)->Pixel(455, 355), kzframes::kRedPixel);
    }
}

TEST_F(PaneSplitters, AddSplitRefusesWhatWouldLeaveNoPane) {
    // Each row gets a new 300 x 200 splitter. The last position accepted is the size less the bar:
    // 195 for rows, where 195 + 5 reaches the edge and the lower pane is 0 high, and 295 for
    // columns.
    const struct {
        bool isRow;
        int16_t index;
        int32_t position, minimum;
        bool added;
    } rows[] = {
        {true, 1, 0, -1, false}, // not positive
        {true, 1, -5, -1, false},
        {true, 1, 196, -1, false}, // beyond the pane: no room left for the bar
        {true, 1, 201, -1, false},
        {true, 1, 195, -1, true},
        {true, 1, 50, 98, false}, // (200 - 5) / 2 = 97 is below the minimum
        {true, 1, 50, 97, true},
        {false, 1, 296, -1, false},
        {false, 1, 150, -1, true},
        {true, 0, 50, -1, false}, // no such row
        {true, 2, 50, -1, false},
        {false, -3, 50, -1, false},
    };
    for (const auto& r : rows) {
        Make(300, 200);
        // The minimum is compared with half the room left by the bar, not with the position. So a
        // split at 50 is accepted with a minimum of 97 and refused with 98.
        fSplitter->GetPane(1, 1)->SetMinimumPaneSize(r.minimum, r.minimum);
        EXPECT_EQ(fSplitter->AddSplit(r.isRow, r.index, r.position, false, false), r.added)
            << r.isRow << " " << r.index << " " << r.position << " " << r.minimum;
        // Two panes after a split and one after a refusal; no refusal may leave part of a split
        // behind.
        EXPECT_EQ(fSplitter->GetRowCount() * fSplitter->GetColumnCount(), r.added ? 2 : 1);
        ExpectInvariant();
    }
}

TEST_F(PaneSplitters, PackedBarMovesMoveRemoveOrChangeNothing) {
    Make(300, 300);
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 150, false, false));
    // The steps run on one splitter, each from the state the step before left. The expected values
    // are the whole state after the step, with 0 for a bar that no longer exists.
    const struct {
        intptr_t param;
        int16_t rows, columns, rowBar, columnBar;
    } steps[] = {
        {RowMove(100, -10), 2, 2, 90, 150},   {RowMove(77, -10), 2, 2, 90, 150},   // no bar there
        {ColumnMove(150, 20), 2, 2, 90, 170}, {ColumnMove(170, 0), 2, 2, 90, 170}, // no movement
        {ColumnMove(-170, 5), 2, 2, 90, 170}, // a row bar at 170: none
        {INT32_MIN, 2, 2, 90, 170},           {0, 2, 2, 90, 170},
        {RowMove(90, -75), 1, 2, 0, 170},   // 15 is within the margin of the top: removed
        {ColumnMove(170, 200), 1, 1, 0, 0}, // past the far margin
    };
    int moves = 0;
    for (const auto& s : steps) {
        fSplitter->SendMessage(nullptr, kMsgMoveBar, MessageParam(s.param));
        // The notice comes once for each message, even when the message names no bar or moves
        // nothing, so callers cannot take it as a sign of change.
        EXPECT_EQ(fSplitter->fMoves, ++moves);
        EXPECT_EQ(fSplitter->GetRowCount(), s.rows) << s.param;
        EXPECT_EQ(fSplitter->GetColumnCount(), s.columns) << s.param;
        EXPECT_EQ(RowBar(1), s.rowBar) << s.param;
        EXPECT_EQ(ColumnBar(1), s.columnBar) << s.param;
        ExpectInvariant();
    }
}

TEST_F(PaneSplitters, ForgedRemovalsChangeNothing) {
    Make(300, 300);
    // The only bar is a row bar at 100, and -100 is the one value that names it. Of the values
    // tried first, -99 misses it by one, 100 asks for a column bar, and the last two do not fit in
    // 32 bits.
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
    for (const intptr_t param :
         {intptr_t{-99}, intptr_t{100}, intptr_t{0}, intptr_t{1} << 40, -(intptr_t{1} << 40)}) {
        fSplitter->SendMessage(nullptr, kMsgRemoveSplit, MessageParam(param));
        EXPECT_EQ(fSplitter->GetRowCount(), 2) << param;
    }
    // Valid indexes run from 1 to the count. With two rows, 3 is the first one too many.
    for (const int16_t index : {0, -1, 3, 32767}) {
        fSplitter->RemoveSplit(true, index);
        fSplitter->RemoveSplit(false, index);
    }
    fSplitter->RemoveSplit(false, 1); // one column: no bar
    EXPECT_EQ(fSplitter->GetRowCount(), 2);
    EXPECT_EQ(fSplitter->GetColumnCount(), 1);
    // Shows that the message does work when it matches, so the unchanged counts above are not the
    // result of a message that is never handled.
    fSplitter->SendMessage(nullptr, kMsgRemoveSplit, MessageParam(-100));
    EXPECT_EQ(fSplitter->GetRowCount(), 1);
    ExpectInvariant();
}

TEST_F(PaneSplitters, TheLastRowRemovedLeavesTheOneBeforeItsOwnScroll) {
    Make(300, 300);
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
    // The pointer is kept to check that the very same view survives, not a copy of it.
    VScrolledView* upper = View(1, 1);
    upper->SetScrollV(40, false, 0);
    fSplitter->RemoveSplit(true, 2);
    EXPECT_EQ(fSplitter->GetRowCount(), 1);
    EXPECT_EQ(View(1, 1), upper);
    EXPECT_EQ(upper->GetScrollV(), 40);
    // The horizontal scroll bar belonged to the lower row while there were two. It has to pass to
    // the upper pane, which is now the last.
    EXPECT_NE(fSplitter->GetPane(1, 1)->GetHorizontalBar(), nullptr);
    ExpectInvariant();
}

TEST_F(PaneSplitters, AFixedBarShowsTheArrowAndIgnoresPressesAndDoubleClicks) {
    VSystem system;
    // The framework reads the system object through this global. It points to a local here, so it
    // is set to null again before the test returns.
    gSystem = &system;
    Make(300, 300);
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, true));
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 150, false, false));
    VMultiSplitBar* bars = fSplitter->GetMultiSplitBar();
    // The points are local, horizontal first. The row bar covers 100 to 105 down, so 102 is on it,
    // and the column bar covers 150 to 155 across, so 152 is on that.
    VClic onRow = kzframes::ClickAt(50, 102);
    VClic onColumn = kzframes::ClickAt(152, 50);
    VClic elsewhere = kzframes::ClickAt(50, 50);
    // 0 stands for no special cursor: the fixed bar gives the same answer as a point off the bars,
    // and only the movable bar gives 9010.
    EXPECT_EQ(bars->GetCursorAt(onRow), 0);
    EXPECT_EQ(bars->GetCursorAt(onColumn), 9010);
    EXPECT_EQ(bars->GetCursorAt(elsewhere), 0);
    EXPECT_TRUE(bars->ContainsLocalPoint(VPoint(50, 102)));
    EXPECT_FALSE(bars->ContainsLocalPoint(VPoint(50, 50)));
    // Off the bars the frame claims neither the point nor the click, so the pane there can receive
    // it.
    EXPECT_EQ(bars->FindTarget(VPoint(50, 50), true), nullptr);
    EXPECT_FALSE(bars->MouseDown(elsewhere));
    // A press on the fixed bar counts as handled although it moves nothing; it must not fall
    // through to what lies behind.
    EXPECT_TRUE(bars->MouseDown(onRow));
    // A double click on the fixed bar.
    int32_t gh = 0, gv = 0;
    // Event records hold screen positions, so the splitter's origin has to be added to the local
    // point.
    bars->GetScreenOrigin(&gh, &gv);
    for (int i = 0; i < 2; ++i) {
        EventRecord e{};
        e.what = mouseDown;
        // The two presses are one tick apart, close enough for the second to count as a double
        // click.
        e.when = TickCount() + 100 + i;
        // A Point lists the vertical part first, the reverse of the order used by SetPosTo.
        e.where = Point{static_cast<int16_t>(gv + 102), static_cast<int16_t>(gh + 50)};
        VClic click(e, fWindow->GetWindowRef());
        click.CountClicks();
        click.SetPosTo(50, 102);
        EXPECT_EQ(click.IsMultiClick(), i == 1);
        EXPECT_TRUE(bars->MouseDown(click));
    }
    // Both presses were taken, and the split and its bar are as before.
    EXPECT_EQ(fSplitter->GetRowCount(), 2);
    EXPECT_EQ(RowBar(1), 100);
    gSystem = nullptr;
}

TEST_F(PaneSplitters, TheCurrentPaneSurvivesSplitsAboveItAndItsRowsRemoval) {
    Make(300, 300);
    VSplittedPane* first = fSplitter->GetCurrentPane();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
    // The new pane is put above the current one. The current pane stays the same object, and only
    // its row number changes, from 1 to 2.
    EXPECT_EQ(fSplitter->GetCurrentPane(), first);
    EXPECT_EQ(fSplitter->GetCurrentRow(), 2);
    EXPECT_TRUE(fSplitter->IsCurrentPane(first));
    fSplitter->RemoveSplit(true, 1); // the current pane's row goes
    ASSERT_NE(fSplitter->GetCurrentPane(), nullptr);
    // One row is left, so the current row must be 1 again. A number kept from before the removal
    // would point outside the grid.
    EXPECT_EQ(fSplitter->GetCurrentRow(), 1);
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
    fSplitter->SetCurrentPane(fSplitter->GetPane(1, 1));
    // A positive parameter names a column bar, here the one at 100. Which pane becomes current is
    // left open; the test asks only that there is one.
    fSplitter->SendMessage(nullptr, kMsgRemoveSplit, MessageParam(100));
    ASSERT_NE(fSplitter->GetCurrentPane(), nullptr);
    // A pane of another splitter is not taken.
    VSplittedPane stranger(nullptr);
    // Place 5, 5 is outside this splitter's grid, so taking the pane by its place would leave no
    // current pane.
    stranger.SetPlaceInGrid(5, 5);
    fSplitter->SetCurrentPane(&stranger);
    EXPECT_NE(fSplitter->GetCurrentPane(), nullptr);
}

TEST_F(PaneSplitters, PaneMarginsAre16PlusTheBarsAtTheFarEdges) {
    const struct {
        bool bars;
        int16_t column, row;
        int32_t left, top, right, bottom;
    } rows[] = {
        {false, 1, 1, 16, 16, 16, 16}, {false, 2, 2, 16, 16, 16, 16}, {true, 1, 1, 16, 16, 16, 16},
        {true, 2, 1, 16, 16, 31, 16},  {true, 1, 2, 16, 16, 16, 31},  {true, 2, 2, 16, 16, 31, 31},
    };
    for (const auto& r : rows) {
        // The row and the column are added after the bars are chosen, so the scroll bars end up in
        // the far panes alone.
        Make(300, 300, r.bars);
        ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
        ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
        EXPECT_EQ(fSplitter->GetPaneMargin(), 16);
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        fSplitter->GetPaneMargins(r.column, r.row, left, top, right, bottom);
        EXPECT_EQ(left, r.left);
        EXPECT_EQ(top, r.top);
        // A far pane with a scroll bar has 16 + 15 = 31 on that side. Pane 2, 1 is in the last
        // column but not in the last row, so its right is 31 and its bottom stays 16.
        EXPECT_EQ(right, r.right) << r.bars << r.column << r.row;
        EXPECT_EQ(bottom, r.bottom) << r.bars << r.column << r.row;
    }
    // A bare splitter too.
    VPaneSplitter bare(nullptr);
    EXPECT_EQ(bare.GetPaneMargin(), 16);
}

TEST_F(PaneSplitters, TwoByTwoSplitsGiveEachPaneItsPiecesAndBars) {
    Make(400, 300);
    auto* top = new VFrame(nullptr, nullptr);
    top->SetSize(10, 20, false);
    fSplitter->GetPane(1, 1)->SetTopAccessory(top, true);
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 150, false, false));
    // The top accessory goes with the upper pane; the lower one continues below it.
    EXPECT_EQ(fSplitter->GetPane(1, 1)->GetTopAccessory(), top);
    EXPECT_EQ(fSplitter->GetPane(1, 2)->GetTopAccessory(), nullptr);
    // The lower pane starts at 155, but 20 of the upper pane's height was the accessory and not
    // content. The content at that place is therefore 135 down.
    EXPECT_EQ(View(1, 2)->GetScrollV(), 155 - 20);
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 200, false, false));
    // The left column got a copy of the top accessory.
    ASSERT_NE(fSplitter->GetPane(1, 1)->GetTopAccessory(), nullptr);
    // Both columns need the accessory after a column split. The original stays with the right pane
    // and the left one gets the copy, so pointers kept by callers refer to the right column.
    EXPECT_NE(fSplitter->GetPane(1, 1)->GetTopAccessory(), top);
    EXPECT_EQ(fSplitter->GetPane(2, 1)->GetTopAccessory(), top);
    ExpectInvariant();
    EXPECT_EQ(Pane(1, 1), "0,0 200x150");
    EXPECT_EQ(Pane(2, 2), "205,155 195x145");
    // Removing the first row gives the stay row the removed row's top pieces.
    fSplitter->RemoveSplit(true, 1);
    // The accessory was on the row that went. It must be the same object on the row that stays,
    // not lost with the removed pane.
    EXPECT_EQ(fSplitter->GetPane(2, 1)->GetTopAccessory(), top);
    ExpectInvariant();
}

TEST_F(PaneSplitters, BadNumbersNeverCrash) {
    Make(300, 300);
    // Adding the bar to this position would overflow 32 bits, so the refusal has to come without
    // such a sum.
    EXPECT_FALSE(fSplitter->AddSplit(true, 1, INT32_MAX, true, false));
    EXPECT_FALSE(fSplitter->AddSplit(false, INT16_MIN, 50, false, false));
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 100, false, false));
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
    // The scrolls have no check of their own: they pass if the extreme distances do no harm and
    // the panes below are still in order.
    fSplitter->ScrollPanes(INT32_MAX, INT32_MIN, 1, 1, kInvalMark, true);
    fSplitter->ScrollPanes(INT32_MIN, INT32_MAX, 2, 2, kInvalDrawNow, false);
    fSplitter->ScrollPanes(5, 5, -1, INT16_MAX, kInvalDrawNow, true);
    // The sizes go through negative, empty and far beyond 16 bits, and end at the starting size.
    // Each one starts from the layout the last one left, so damage done by one would carry into
    // the next.
    for (const auto& size : {VPoint(-50, -50), VPoint(0, 0), VPoint(40000, 40000),
                             VPoint(INT32_MAX, INT32_MAX), VPoint(300, 300)}) {
        fSplitter->SetSize(size.GetX(), size.GetY(), true);
        for (int16_t c = 1; c <= fSplitter->GetColumnCount(); ++c)
            for (int16_t r = 1; r <= fSplitter->GetRowCount(); ++r) {
                ASSERT_NE(fSplitter->GetPane(c, r), nullptr);
                EXPECT_GE(fSplitter->GetPane(c, r)->GetWidth(), 0);
                EXPECT_GE(fSplitter->GetPane(c, r)->GetHeight(), 0);
            }
    }
    // An old size that no splitter can have; the layout must not rely on it being positive.
    fSplitter->Layout(-7, INT32_MIN);
    fSplitter->GetMultiSplitBar()->DeleteRowBar(9);
    fSplitter->GetMultiSplitBar()->SetRowBarPosition(-3, 5);
    // Reading a bar that does not exist gives 0, and the row asked for next is simply not fixed.
    EXPECT_EQ(fSplitter->GetMultiSplitBar()->GetRowBarPosition(40), 0);
    EXPECT_FALSE(fSplitter->IsRowFixed(-1));
    int32_t l = 0, t = 0, r = 0, b = 0;
    fSplitter->GetPaneMargins(-4, 99, l, t, r, b);
    // Even for a place outside the grid the margins are filled in, with the plain 16 on the left.
    EXPECT_EQ(l, 16);
    // Messages from frames that are not its panes scroll nothing.
    VSplittedPane stranger(nullptr);
    fSplitter->SendMessage(&stranger, kMsgScrollBoth, MessageParam(0x00100010));
    fSplitter->SendMessage(nullptr, kMsgSplitAreaPressed, nullptr);
    fSplitter->SendMessage(nullptr, kMsgGetFocusedView, nullptr);
    // None of the calls above may have added or removed a split.
    EXPECT_EQ(fSplitter->GetRowCount(), 2);
    EXPECT_EQ(fSplitter->GetColumnCount(), 2);
}

// A 2 x 2 pane splitter with its bars, scroll bars, split areas, accessories and corner
// pieces, drawn in the theme look.
TEST_F(PaneSplitters, ATwoByTwoPaneSplitterMatchesTheGolden) {
    Make(400, 300);
    VSplittedPane* pane = fSplitter->GetPane(1, 1);
    // The accessories are 18 high and 24 wide. Those two sizes return in the scroll positions
    // checked after the splits.
    pane->SetTopAccessory(new kzframes::ColourFrame(nullptr, VRect(0, 0, 10, 18), kzframes::kBlue),
                          false);
    pane->SetLeftAccessory(new kzframes::ColourFrame(nullptr, VRect(0, 0, 24, 10), kzframes::kRed),
                           false);
    pane->SetTopLeftCorner(new VFrame(nullptr, nullptr), false);
    pane->SetCornerBox(new VFrame(nullptr, nullptr), true);
    // A red block in the content where the lower-right pane shows it.
    new kzframes::ColourFrame(pane->GetScrolledView(false), VRect(180, 120, 90, 60),
                              kzframes::kRed);
    // The block is added before the splits, so they carry it along in the view. The splits then
    // create the other three panes from this one.
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 180, false, false));
    ASSERT_TRUE(fSplitter->AddSplit(true, 1, 120, false, false));
    ExpectInvariant();
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(painter, nullptr);
    // The look is set by number so that the picture does not depend on what the painter had
    // before.
    painter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
    painter->PushClip(true);
    fWindow->Draw(*painter);
    painter->PopClip();
    fWindow->ReleasePainter();
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    // The lower-right pane still holds the red block, scrolled on with its column and row.
    EXPECT_EQ(fSplitter->GetPane(2, 2)->GetScrolledView(false)->GetScrollH(), 185 - 24);
    EXPECT_EQ(fSplitter->GetPane(2, 2)->GetScrolledView(false)->GetScrollV(), 125 - 18);
    kztest::TempFolder folder("kzsplitters");
    const std::string path = folder.Path("pane-splitter-2x2.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    // With this variable set, the new picture is also written to the path it names, before the
    // comparison. The comparison runs either way.
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    // The files are compared byte by byte, so a change in how the PNG is written fails as well as
    // a change in the picture.
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                    "/ui/splitters/pane-splitter-2x2.png"));
}

} // namespace

TEST_F(PaneSplitters, RemovingASplitKeepsTheFarPieces) {
    // The bottom (right) pieces stay on the far pane when splitting, so removing the split must
    // hand them to the pane that stays, whichever bar goes.
    const struct {
        // True splits into rows and checks the bottom piece, false splits into columns and checks
        // the right one.
        bool rows;
        // Index of the row or column to remove. With 2, the pane that holds the piece goes, so the
        // piece has to move to the other pane first; with 1 it is already in the right one.
        int16_t removed;
    } cases[] = {{true, 1}, {true, 2}, {false, 1}, {false, 2}};
    for (const auto& c : cases) {
        Make(400, 300);
        auto* piece = new VFrame(nullptr, nullptr);
        piece->SetSize(20, 20, false);
        if (c.rows)
            fSplitter->GetPane(1, 1)->SetBottomAccessory(piece, true);
        else
            fSplitter->GetPane(1, 1)->SetRightAccessory(piece, true);
        ASSERT_TRUE(fSplitter->AddSplit(c.rows, 1, 150, false, false));
        fSplitter->RemoveSplit(c.rows, c.removed);
        ASSERT_EQ(c.rows ? fSplitter->GetRowCount() : fSplitter->GetColumnCount(), 1);
        VSplittedPane* pane = fSplitter->GetPane(1, 1);
        // Compared by pointer, so a copy of the piece would not pass.
        EXPECT_EQ(pane->GetPlace(c.rows ? VViewSplitter::kBottomAccessory
                                        : VViewSplitter::kRightAccessory),
                  piece)
            << c.rows << " " << c.removed;
        // The place and the parent must agree; a piece still attached to the removed pane would go
        // away with it.
        EXPECT_EQ(piece->GetParent(), pane);
        ExpectInvariant();
    }
}

TEST_F(PaneSplitters, ShrinkingBelowTheFixedColumnsKeepsBarsInOrder) {
    Make(500, 200);
    ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
    // Column 2 starts at 105, so this bar lands at 295 and the third column is 500 - 300 = 200
    // wide.
    ASSERT_TRUE(fSplitter->AddSplit(false, 2, 190, false, false));
    fSplitter->GetMultiSplitBar()->SetLastColumnFixed(true);
    ASSERT_EQ(fSplitter->GetColumnWidth(3), 200);
    // The fixed column alone needs 200 and the two bars 10, more than the new width of 150. The
    // free space is negative, and a plain share of it would push the bars past each other.
    fSplitter->SetSize(150, 200, true);
    int32_t previous = 0;
    for (int16_t i = 1; i <= 2; ++i) {
        // Each bar must start at or after the far edge of the one before; touching bars are
        // allowed, with a column 0 wide between them.
        EXPECT_GE(ColumnBar(i), previous) << i;
        previous = ColumnBar(i) + 5;
    }
    for (int16_t i = 1; i <= 3; ++i)
        EXPECT_GE(fSplitter->GetColumnWidth(i), 0) << i;
    ExpectInvariant();
}

TEST_F(PaneSplitters, AMovedBarIsJudgedFromTheFarEdgeOfTheBarBefore) {
    // Bars at 100 and 300: the second column starts at 105, so a bar moved to 118 leaves it 13,
    // under the margin of 16, and the split goes; at 125 it stays.
    const struct {
        int32_t to;
        int16_t columns;
    } cases[] = {{118, 2}, {125, 3}};
    for (const auto& c : cases) {
        Make(500, 200);
        ASSERT_TRUE(fSplitter->AddSplit(false, 1, 100, false, false));
        ASSERT_TRUE(fSplitter->AddSplit(false, 2, 195, false, false));
        ASSERT_EQ(ColumnBar(2), 300);
        // The message holds the distance from the old place: for 118 it is 118 - 300 = -182.
        // Measured from the near edge of the first bar, 118 would leave 18 and the split would
        // wrongly stay, so this case tells the two edges apart.
        fSplitter->SendMessage(nullptr, kMsgMoveBar, MessageParam(ColumnMove(300, c.to - 300)));
        EXPECT_EQ(fSplitter->GetColumnCount(), c.columns) << c.to;
        ExpectInvariant();
    }
}

// A pane that cannot be copied.
class UncopiedPane : public VSplittedPane {
public:
    explicit UncopiedPane(VView* parent) : VSplittedPane(parent) {}
    // Returning null makes the copy fail in the middle of a split, after the splitter has accepted
    // the position.
    VFrame* Clone(VView*, bool) override { return nullptr; }
};

TEST_F(PaneSplitters, ASplitWhosePaneCannotBeCopiedChangesNothing) {
    for (const bool rows : {true, false}) {
        // Built by hand because Make creates a plain pane that can be copied.
        delete fWindow;
        fWindow = new TestRoot(kContent);
        fSplitter = new CountingSplitter(fWindow);
        fSplitter->SetSize(400, 300, false);
        auto* pane = new UncopiedPane(fSplitter);
        pane->SetSize(400, 300, false);
        auto* bottom = new VFrame(nullptr, nullptr);
        bottom->SetSize(20, 20, false);
        pane->SetBottomAccessory(bottom, false);
        pane->SetVerticalBar(true, false);
        // Both scroll bars are on because ExpectInvariant looks for them in the last row and
        // column.
        pane->SetHorizontalBar(true, true);
        fSplitter->AddFirstPane(pane, true);
        // The position is valid for both directions, so the missing copy is what causes the
        // refusal.
        EXPECT_FALSE(fSplitter->AddSplit(rows, 1, 150, false, false)) << rows;
        EXPECT_EQ(fSplitter->GetRowCount(), 1);
        EXPECT_EQ(fSplitter->GetColumnCount(), 1);
        // The grid must still hold the original pane with its accessory, as if no split had been
        // tried.
        EXPECT_EQ(fSplitter->GetPane(1, 1), pane);
        EXPECT_EQ(pane->GetBottomAccessory(), bottom);
        ExpectInvariant();
    }
}
