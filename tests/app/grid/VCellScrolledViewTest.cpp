// The scrolled views of a cell view and the routing of events to them: clicks on frames, cells,
// headers and panes, the wheel, line steps, clones with the frames of cells, the spreading of
// a size change over the columns, the horizontal bar with frozen columns, scrolling and the
// drawing stamps.
#include <gtest/gtest.h>
#include <kzmac/Events.h>

#include <array>
#include <vector>

#include "FrameTestSupport.h"
#include "grid/GridState.h"
#include "grid/VCell.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "toolbox/core/ProcessWideState.h"
#include "ui/VViewSplitter.h"

namespace {

using kzdrawtest::kBlue;
using kzframes::ClickAt;
using kzframes::ColourFrame;
using kzframes::FrameTest;
using kzframes::SentMessage;
using kzframes::TestRoot;

// A Rect lists top, left, bottom, right, so the width is 640 - 40 and the height 440 - 40.
constexpr Rect kContent{40, 40, 440, 640}; // 600 x 400

// One call of a hook. The coordinates are those the hook received, which for a content view
// include its scroll position. Tracking calls name no cell and leave column and row at 0.
struct Hit {
    VCellScrolledView* view;
    int32_t column;
    int32_t row;
    int32_t x;
    int32_t y;
};

// A cell view that logs what its hooks receive and the messages that reach it.
class LoggingCellView : public VCellView {
public:
    // The one headers flag fills two of the base's arguments. The view is made 400 x 300 to fit
    // inside the 600 x 400 window.
    LoggingCellView(VView* parent, int32_t columns, int32_t rows, bool headers = false)
        : VCellView(parent, true, true, true, true, columns, rows, headers, headers, false) {
        SetSize(400, 300, false);
    }
    // Logs each click it is offered, whatever it answers. Returning true takes the click, and
    // CellClicked is then not called for it.
    bool FilterCellsClick(VCellScrolledView*, VClic& click) override {
        filtered.push_back(VPoint(click.GetX(), click.GetY()));
        return filterCells;
    }
    void CellClicked(VCellScrolledView* view, int32_t column, int32_t row, VClic& click) override {
        cells.push_back({view, column, row, click.GetX(), click.GetY()});
    }
    void ColumnHeaderClicked(VCellScrolledView* view, int32_t column, int32_t row,
                             VClic& click) override {
        headers.push_back({view, column, row, click.GetX(), click.GetY()});
    }
    void TrackCellMouse(VCellScrolledView* view, const VPoint& point) override {
        tracked.push_back({view, 0, 0, point.GetX(), point.GetY()});
    }
    // The cursor test looks for this number, which shows that the answer came from this hook.
    int32_t GetCellCursor(VCellScrolledView*, const VPoint&) override { return 4242; }
    // Logs scroll messages only, so size and bar messages don't disturb the counts. Every message
    // still goes on to the base, without which the view would not scroll.
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        if (message == kMsgScrollBurstBegins || message == kMsgScrollBurstEnds ||
            message == kMsgScrollHorizontal || message == kMsgScrollVertical)
            messages.push_back(SentMessage{sender, message, MessageValue(param)});
        return VCellView::SendMessage(sender, message, param);
    }

    // The content view of one pane, the only pane unless a test has added a split. Columns and
    // rows of panes count from 1.
    VCellScrolledView* Content(int16_t column = 1, int16_t row = 1) const {
        return ContentViewOf(GetPane(column, row));
    }

    using VCellView::autoFitColumns;
    using VCellView::autoFitRows;
    using VCellView::snapColumns;
    using VCellView::snapRows;

    // What FilterCellsClick answers: true keeps the next clicks from the cells.
    bool filterCells = false;
    std::vector<VPoint> filtered;
    std::vector<Hit> cells;
    std::vector<Hit> headers;
    std::vector<Hit> tracked;
    // The scroll messages only.
    std::vector<SentMessage> messages;
};

// Gives each test a fresh window to build its cell views in. The base's SetUp has to run before
// the window is created, and the window is deleted before the base's TearDown.
class CellScrolledViews : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Event times come from TickCount(), so a virtual clock keeps them independent of how fast
        // the test runs.
        kzplat::UseVirtualClock(true);
        fWindow = new TestRoot(kContent);
    }
    void TearDown() override {
        delete fWindow;
        FrameTest::TearDown();
    }
    // A wheel event of delta notches, its axis flag (the shift key) set as asked.
    static VClic Wheel(int16_t delta, bool axis, int32_t h, int32_t v) {
        EventRecord e{};
        e.what = kEventKindMouseWheel;
        // The signed notch count travels as its 16-bit pattern: -3 is stored as 65533. Without the
        // cast the sign would spread over the whole message field.
        e.message = static_cast<uint16_t>(delta);
        e.modifiers = axis ? shiftKey : 0;
        e.when = TickCount();
        VClic wheel(e, nullptr);
        // The event carries no window or global point here, so the position is set directly in the
        // receiving view's coordinates.
        wheel.SetPosTo(h, v);
        return wheel;
    }
    // The cell view grows, and with it its one pane's content view and header and footer
    // views, by the amounts.
    static void Grow(LoggingCellView* view, int32_t dw, int32_t dh) {
        // Sizes are compared before and after rather than with fixed numbers, since bars and
        // headers take part of the cell view. A test that goes on after this knows the content
        // view changed by exactly dw and dh.
        VCellScrolledView* content = view->Content();
        const int32_t w = content->GetWidth(), h = content->GetHeight();
        view->SetSize(view->GetWidth() + dw, view->GetHeight() + dh, false);
        EXPECT_EQ(content->GetWidth(), w + dw);
        EXPECT_EQ(content->GetHeight(), h + dh);
    }
    // The window port's clip as an update would leave it: the whole port.
    void OpenWindowClip() {
        // ClipRect acts on the current port, so the window's port is made current first and the
        // former one is restored afterwards.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
        SetPort(port);
        Rect bounds{};
        GetPortBounds(port, &bounds);
        ClipRect(&bounds);
        SetPort(saved);
    }
    // The widths of columns 1 to 3 as one array, so that a test can compare a whole spread at
    // once. The view must have at least three columns.
    static std::array<int32_t, 3> Widths(const VCellView& view) {
        return {view.GetColumnWidth(1, false), view.GetColumnWidth(2, false),
                view.GetColumnWidth(3, false)};
    }

    TestRoot* fWindow = nullptr;
};

TEST_F(CellScrolledViews, AClickOnACellFrameGoesToTheFrameAndAnyOtherToItsCell) {
    auto* view = new LoggingCellView(fWindow, 5, 5);
    VCellScrolledView* content = view->Content();
    ASSERT_NE(content, nullptr);
    auto* frame = new ColourFrame(nullptr, VRect(0, 0, 10, 10), kBlue);
    // Cell (2, 3) starts at (80, 40), so the click at (92, 45) is at (12, 5) inside the frame.
    ASSERT_TRUE(view->SetCellFrame(content, 2, 3, frame, false));
    VClic onFrame = ClickAt(80 + 12, 40 + 5);
    EXPECT_TRUE(view->HandleClick(onFrame));
    ASSERT_EQ(frame->fClicks.size(), 1u);
    EXPECT_EQ(frame->fClicks[0].GetX(), 12);
    EXPECT_EQ(frame->fClicks[0].GetY(), 5);
    EXPECT_TRUE(view->cells.empty());
    // Scrolled by one column and one row, (10, 5) is in cell (2, 2).
    content->SetScrollPosition(80, 20, false, 0);
    VClic onCell = ClickAt(10, 5);
    EXPECT_TRUE(view->HandleClick(onCell));
    ASSERT_EQ(view->cells.size(), 1u);
    EXPECT_EQ(view->cells[0].view, content);
    EXPECT_EQ(view->cells[0].column, 2);
    EXPECT_EQ(view->cells[0].row, 2);
    EXPECT_EQ(view->cells[0].x, 90);
    EXPECT_EQ(view->cells[0].y, 25);
    // The filter was asked both times, so it comes before the frames as well as before the cells.
    ASSERT_EQ(view->filtered.size(), 2u);
    EXPECT_EQ(view->filtered[1].GetX(), 90);
    // A filter that takes the click keeps it from the cells.
    view->filterCells = true;
    // The same point as before, so only the filter can account for the hook not being called
    // again.
    VClic filtered = ClickAt(10, 5);
    view->HandleClick(filtered);
    EXPECT_EQ(view->cells.size(), 1u);
    EXPECT_EQ(frame->fClicks.size(), 1u);
}

TEST_F(CellScrolledViews, AClickBelowTheLastRowGivesRowZero) {
    auto* view = new LoggingCellView(fWindow, 3, 3);
    // Three rows end at 60 and this click is at 100. Its x of 85 is still in column 2, so only the
    // row is reported as 0.
    VClic below = ClickAt(85, 3 * 20 + 40);
    EXPECT_TRUE(view->HandleClick(below));
    ASSERT_EQ(view->cells.size(), 1u);
    EXPECT_EQ(view->cells[0].column, 2);
    EXPECT_EQ(view->cells[0].row, 0);
    // Three columns end at 240 and this click is at 260. The click is still delivered, with column
    // 0, so a hook must expect 0 for either number.
    VClic right = ClickAt(3 * 80 + 20, 10);
    EXPECT_TRUE(view->HandleClick(right));
    EXPECT_EQ(view->cells[1].column, 0);
    EXPECT_EQ(view->cells[1].row, 1);
}

TEST_F(CellScrolledViews, AClickInTheSecondPaneMakesItCurrentFirst) {
    auto* view = new LoggingCellView(fWindow, 8, 8);
    ASSERT_TRUE(view->AddSplit(false, 1, 200, false, false));
    VSplittedPane* first = view->GetPane(1, 1);
    VSplittedPane* second = view->GetPane(2, 1);
    ASSERT_NE(second, nullptr);
    view->SetCurrentPane(first);
    int32_t h = 0, v = 0;
    // HandleClick on the cell view takes the cell view's coordinates, so the pane's position is
    // added to the point inside it.
    second->GetPosition(h, v);
    // A mouse-up changes no pane.
    VClic up = ClickAt(h + 10, v + 10, true);
    view->HandleClick(up);
    EXPECT_TRUE(view->IsCurrentPane(first));
    VClic down = ClickAt(h + 10, v + 10);
    EXPECT_TRUE(view->HandleClick(down));
    EXPECT_TRUE(view->IsCurrentPane(second));
    // Two calls: the mouse-up reached the cell hook as well, although it left the current pane
    // alone.
    ASSERT_EQ(view->cells.size(), 2u);
    VCellScrolledView* content = view->Content(2, 1);
    EXPECT_EQ(view->cells[1].view, content);
    // The second pane has a scroll position of its own, so the column expected is worked out from
    // it rather than written as a number.
    EXPECT_EQ(view->cells[1].column, view->GetColumnAt(content->GetScrollH() + 10, true));
    EXPECT_EQ(view->cells[1].row, 1);
}

TEST_F(CellScrolledViews, HeaderClicksGoToTheHeaderHookWithoutChangingThePane) {
    auto* view = new LoggingCellView(fWindow, 4, 4, true);
    VSplittedPane* pane = view->GetPane(1, 1);
    // Header views are of the same class as content views and sit in the pane as its top
    // accessory; their role decides which hook gets the click.
    auto* header = dynamic_cast<VCellScrolledView*>(pane->GetTopAccessory());
    ASSERT_NE(header, nullptr);
    int32_t h = 0, v = 0;
    header->GetPosition(h, v);
    // 165 pixels into the header view is in column 3, which runs from 160 to 240.
    VClic click = ClickAt(h + 165, v + 4);
    EXPECT_TRUE(view->HandleClick(click));
    ASSERT_EQ(view->headers.size(), 1u);
    EXPECT_EQ(view->headers[0].view, header);
    EXPECT_EQ(view->headers[0].column, 3);
    EXPECT_TRUE(view->cells.empty());
}

// A wheel turn of 3 notches sends -972, then -989 (axis set) or -988 with -144, then -971,
// even in a view lower than the frames' least wheel height.
TEST_F(CellScrolledViews, TheWheelSendsItsThreeMessagesOnBothAxes) {
    struct Case {
        bool axis;
        int32_t scroll;
    };
    // Each case builds its own view, so the scroll position left by one axis can't affect the
    // other.
    for (const Case c : {Case{true, kMsgScrollHorizontal}, Case{false, kMsgScrollVertical}}) {
        auto* view = new LoggingCellView(fWindow, 40, 40);
        VCellScrolledView* content = view->Content();
        // Building the view may already have sent scroll messages; only those of the wheel are to
        // be counted.
        view->messages.clear();
        VClic wheel = Wheel(3, c.axis, 20, 20);
        content->HandleWheel(wheel);
        ASSERT_EQ(view->messages.size(), 3u) << c.axis;
        EXPECT_EQ(view->messages[0].message, kMsgScrollBurstBegins);
        EXPECT_EQ(view->messages[0].param, 0);
        EXPECT_EQ(view->messages[1].message, c.scroll);
        // Three notches of 48 pixels make 144. The sign turns round: a positive wheel delta
        // scrolls back towards the start. The messages are sent even though the view is already at
        // 0.
        EXPECT_EQ(view->messages[1].param, -144);
        EXPECT_EQ(view->messages[2].message, kMsgScrollBurstEnds);
        // Only 4 pixels high, the view must still answer the wheel with all three messages.
        content->SetSize(content->GetWidth(), 4, false);
        view->messages.clear();
        content->MouseWheel(wheel);
        EXPECT_EQ(view->messages.size(), 3u);
        delete view;
    }
}

TEST_F(CellScrolledViews, LineStepsAreTwentyPixelsOrTheRowsHeightWhenSnapping) {
    auto* view = new LoggingCellView(fWindow, 10, 10);
    VCellScrolledView* content = view->Content();
    // The rows now start at 0 (30 tall), 30 (45 tall), 75 (20 tall), 95 (no height) and 95 again
    // for row 5. Column 2 runs from 80 to 180.
    view->SetRowHeight(30, 1, false);
    view->SetRowHeight(45, 2, false);
    view->SetRowHeight(0, 4, false);
    view->SetColumnWidth(100, 2, false);
    struct Case {
        uint8_t snap;
        int32_t position;
        int32_t down, up;
    };
    // Row 4 has no height: going back from row 5 steps over it to row 3.
    const Case rows[] = {{0, 0, 20, 20},  {0, 30, 20, 20}, {1, 0, 30, 20},   {1, 30, 45, 30},
                         {1, 40, 45, 45}, {1, 95, 20, 20}, {1, 5000, 20, 20}};
    for (const Case& c : rows) {
        view->snapRows = c.snap;
        content->SetScrollPosition(0, c.position, false, 0);
        EXPECT_EQ(content->GetVerticalLineStep(false), c.down) << int(c.snap) << " " << c.position;
        EXPECT_EQ(content->GetVerticalLineStep(true), c.up) << int(c.snap) << " " << c.position;
    }
    // At 80 the next column is 100 wide and the one before 80; at 180 it is the other way round.
    const Case columns[] = {{0, 80, 20, 20}, {1, 80, 100, 80}, {1, 180, 80, 100}};
    for (const Case& c : columns) {
        view->snapColumns = c.snap;
        content->SetScrollPosition(c.position, 0, false, 0);
        EXPECT_EQ(content->GetHorizontalLineStep(false), c.down) << c.position;
        EXPECT_EQ(content->GetHorizontalLineStep(true), c.up) << c.position;
    }
}

// Rows are 20 tall: 144 wheel pixels reach into row 8, whose end is at 160.
TEST_F(CellScrolledViews, AWheelTurnScrollsItsPixelsOrOnToTheRowsEndWhenSnapping) {
    for (const auto& [snap, scrolled] : {std::array<int32_t, 2>{0, 144}, {1, 160}}) {
        auto* view = new LoggingCellView(fWindow, 10, 100);
        view->snapRows = static_cast<uint8_t>(snap);
        VCellScrolledView* content = view->Content();
        // A negative delta scrolls forward. The hundred rows are 2000 pixels high, so the end of
        // the content doesn't cut the distance short.
        VClic wheel = Wheel(-3, false, 20, 20);
        content->HandleWheel(wheel);
        EXPECT_EQ(content->GetScrollV(), scrolled) << snap;
        delete view;
    }
}

// With 35-pixel rows (columns) a 20-pixel delta from 0 reaches into the first line: snapping
// takes it on to 35; without snapping it stays 20, and so does every other delta.
TEST_F(CellScrolledViews, DeltasWidenToWholeLinesOnlyWhenSnapping) {
    auto* view = new LoggingCellView(fWindow, 10, 10);
    for (int32_t i = 1; i <= 10; ++i) {
        view->SetRowHeight(35, i, false);
        view->SetColumnWidth(35, i, false);
    }
    VCellScrolledView* content = view->Content();
    struct Case {
        uint8_t snap;
        int32_t delta, vertical, horizontal;
    };
    // Snapping rounds up to whole lines: 50 reaches into the second line, which ends at 70.
    for (const Case& c :
         {Case{0, 20, 20, 20}, Case{0, 144, 144, 144}, Case{1, 20, 35, 35}, Case{1, 50, 70, 70}}) {
        view->snapRows = c.snap;
        // Only one axis snaps at a time, so a method that read the other axis's flag would give a
        // wrong value here.
        view->snapColumns = 0;
        // The plus turns the 8-bit flag into an int, so a failure prints it as a number and not as
        // a character.
        EXPECT_EQ(content->ConstrainVerticalDelta(c.delta, 0), c.vertical) << +c.snap << c.delta;
        EXPECT_EQ(content->ConstrainHorizontalDelta(c.delta, 0), c.delta) << c.delta;
        view->snapRows = 0;
        view->snapColumns = c.snap;
        EXPECT_EQ(content->ConstrainHorizontalDelta(c.delta, 0), c.horizontal) << +c.snap;
        EXPECT_EQ(content->ConstrainVerticalDelta(c.delta, 0), c.delta) << c.delta;
    }
    delete view;
}

// The wheel event as the window receives it, at a global point over the content view.
TEST_F(CellScrolledViews, AWheelEventOverTheWindowReachesTheContentView) {
    auto* view = new LoggingCellView(fWindow, 10, 100);
    VCellScrolledView* content = view->Content();
    int32_t gh = 0, gv = 0;
    // The event's point is global, so the content view's origin on the screen is added to a point
    // 30 pixels inside it.
    content->GetScreenOrigin(&gh, &gv);
    EventRecord e{};
    e.what = kEventKindMouseWheel;
    e.message = static_cast<uint16_t>(-2);
    e.when = TickCount();
    // A Point names its vertical coordinate first, hence gv before gh.
    e.where = Point{static_cast<int16_t>(gv + 30), static_cast<int16_t>(gh + 30)};
    // With a window given, the event goes through the window's own handling, unlike the wheel
    // events from Wheel(), whose position is set by hand.
    VClic wheel(e, fWindow->GetWindowRef());
    view->messages.clear();
    fWindow->HandleWheel(wheel);
    ASSERT_EQ(view->messages.size(), 3u);
    EXPECT_EQ(view->messages[1].message, kMsgScrollVertical);
    EXPECT_EQ(view->messages[1].param, 96);
    // Two notches of 48 pixels, without snapRows not widened to the end of row 5 (100).
    EXPECT_EQ(content->GetScrollV(), 96);
}

// Cloning a content view copies the frames of cells and enters each copy in the same cell under
// the clone, so that a cell has one frame for each view. The original must keep its own children
// and their order.
TEST_F(CellScrolledViews, ClonesKeepOneFrameForEveryFrameOfACell) {
    auto* view = new LoggingCellView(fWindow, 6, 6);
    VCellScrolledView* content = view->Content();
    auto* a = new ColourFrame(nullptr, VRect(0, 0, 5, 5), kBlue);
    auto* b = new ColourFrame(nullptr, VRect(0, 0, 5, 5), kBlue);
    ASSERT_TRUE(view->SetCellFrame(content, 2, 2, a, false));
    ASSERT_TRUE(view->SetCellFrame(content, 4, 5, b, false));
    // A child that no cell holds is not copied.
    new ColourFrame(content, VRect(0, 0, 5, 5), kBlue);
    // Set to a value of its own so that the clone can be seen to carry it over.
    content->SetFirstScrollingColumn(2);
    auto* pane = new VSplittedPane(view);
    auto* clone = dynamic_cast<VCellScrolledView*>(content->Clone(pane, false));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetOwner(), view);
    EXPECT_EQ(clone->GetFirstScrollingColumn(), 2);
    // The stamp is not copied: each view has its own.
    EXPECT_NE(clone->GetDrawStamp(), content->GetDrawStamp());
    // The two cell frames and the loose child are still there, and only the first two have copies
    // in the clone.
    EXPECT_EQ(content->CountChildren(), 3);
    EXPECT_EQ(content->GetChild(1), a);
    EXPECT_EQ(clone->CountChildren(), 2);
    const struct {
        int32_t column, row;
        VFrame* original;
    } cells[] = {{2, 2, a}, {4, 5, b}};
    for (const auto& c : cells) {
        VCell* cell = view->GetColumnRecord(c.column)->GetCell(c.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetFrames().GetCount(), 2);
        EXPECT_EQ(cell->FindFrameOfView(content), c.original);
        VFrame* copy = cell->FindFrameOfView(clone);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParent(), clone);
        int32_t h = 0, v = 0;
        // The copy stands at its cell's place: (80, 20) for cell (2, 2) and (240, 80) for cell (4,
        // 5).
        copy->GetPosition(h, v);
        EXPECT_EQ(h, view->GetColumnLeft(c.column, true));
        EXPECT_EQ(v, view->GetRowTop(c.row, true));
    }
    delete pane;
}

// 30 pixels over three 100-pixel columns: 30 x 100 / 300 = 10, 20 x 100 / 300 = 6, the last
// takes 14. Header and footer views follow the content view and spread nothing again.
TEST_F(CellScrolledViews, WideningTheContentViewSpreadsOnceOverTheColumns) {
    auto* view = new LoggingCellView(fWindow, 3, 3, true);
    view->ShowColumnFooters(true);
    for (int32_t c = 1; c <= 3; ++c)
        view->SetColumnWidth(100, c, false);
    // Switched on only after the widths are set, so that the change of size below is the first one
    // to be spread.
    view->autoFitColumns = 1;
    Grow(view, 30, 0);
    EXPECT_EQ(Widths(*view), (std::array<int32_t, 3>{110, 106, 114}));
    // The spread leaves the setting on, ready for the next change of size.
    EXPECT_EQ(view->autoFitColumns, 1);
    VSplittedPane* pane = view->GetPane(1, 1);
    for (VFrame* follower : {pane->GetTopAccessory(), pane->GetBottomAccessory()}) {
        ASSERT_NE(follower, nullptr);
        // The accessory views are widened directly. If they spread too, the columns would grow by
        // another 30 for each of them.
        follower->SetSize(follower->GetWidth() + 30, follower->GetHeight(), false);
        EXPECT_EQ(Widths(*view), (std::array<int32_t, 3>{110, 106, 114}));
    }
}

// The bar between two panes moved 30 to the left: the first pane's content view narrows and
// the columns give up 30 once; the second pane's widens and spreads nothing.
TEST_F(CellScrolledViews, OnlyTheFirstPanesContentViewSpreads) {
    auto* view = new LoggingCellView(fWindow, 3, 3);
    // The split comes before the widths and the setting, so its own resizing of the first pane
    // doesn't alter the columns.
    ASSERT_TRUE(view->AddSplit(false, 1, 200, false, false));
    for (int32_t c = 1; c <= 3; ++c)
        view->SetColumnWidth(100, c, false);
    view->autoFitColumns = 1;
    VCellScrolledView* first = view->Content(1, 1);
    VCellScrolledView* second = view->Content(2, 1);
    ASSERT_NE(second, nullptr);
    const int32_t firstWidth = first->GetWidth(), secondWidth = second->GetWidth();
    const int16_t bar = view->GetMultiSplitBar()->GetColumnBarPosition(1);
    // One number carries two 16-bit values, the bar's position above and the distance below. The
    // distance goes through uint16_t first; otherwise the sign bits of -30 would overwrite the
    // position.
    const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(bar)) << 16) |
                            static_cast<uint16_t>(int16_t{-30});
    view->SendMessage(view, kMsgMoveBar, MessageParam(static_cast<intptr_t>(packed)));
    ASSERT_EQ(first->GetWidth(), firstWidth - 30);
    ASSERT_EQ(second->GetWidth(), secondWidth + 30);
    // Division drops the fraction towards zero: -30 * 100 / 300 = -10, then -20 * 100 / 300 = -6,
    // and the last column takes the remaining -14.
    EXPECT_EQ(Widths(*view), (std::array<int32_t, 3>{90, 94, 86}));
}

// Columns that add up to nothing: no share is computed, the last column takes the change and
// no width goes below 0.
TEST_F(CellScrolledViews, SpreadingOverHiddenOrEmptyColumnsDividesByNothing) {
    struct Case {
        bool hide;
        int32_t delta;
        std::array<int32_t, 3> widths;
    };
    // With a total width of 0 there is nothing to divide by. Visible columns let the last one take
    // +30, and -30 stops at 0; hidden columns report 0 in both directions.
    for (const Case& c : {Case{false, 30, {0, 0, 30}}, Case{false, -30, {0, 0, 0}},
                          Case{true, 30, {0, 0, 0}}, Case{true, -30, {0, 0, 0}}}) {
        auto* view = new LoggingCellView(fWindow, 3, 3);
        for (int32_t col = 1; col <= 3; ++col) {
            if (c.hide)
                view->SetColumnVisible(col, false, false);
            else
                view->SetColumnWidth(0, col, false);
        }
        view->autoFitColumns = 1;
        Grow(view, c.delta, 0);
        EXPECT_EQ(Widths(*view), c.widths) << c.hide << " " << c.delta;
        // Hidden or not, a column may have no record at all, so the stored width is checked only
        // where there is one.
        for (int32_t col = 1; col <= 3; ++col)
            if (VCellColumn* record = view->GetColumnRecord(col)) {
                EXPECT_GE(record->width, -1);
            }
        delete view;
    }
}

TEST_F(CellScrolledViews, TallerContentViewSpreadsOverTheRows) {
    auto* view = new LoggingCellView(fWindow, 2, 2);
    view->SetRowHeight(50, 1, false);
    view->SetRowHeight(50, 2, false);
    view->autoFitRows = 1;
    Grow(view, 0, 21);
    // Rows share like columns: 21 * 50 / 100 = 10 for the first, and the last takes the other 11,
    // so no pixel is lost to rounding.
    EXPECT_EQ(view->GetRowHeight(1, false), 60);
    EXPECT_EQ(view->GetRowHeight(2, false), 61);
}

// With firstScrollingColumn 3 the bar starts at column 3's left edge (160): E = 800 - 160 - 2
// = 638, the bar's maximum 638 - 300 = 338, so the position runs from 160 to 160 + 338 = 498.
TEST_F(CellScrolledViews, HorizontalBarValuesStartAtTheFirstScrollingColumn) {
    auto* view = new LoggingCellView(fWindow, 10, 10);
    VCellScrolledView* content = view->Content();
    // A fixed size makes the page 300 and the numbers below independent of bars. Ten columns of 80
    // give the 800 pixels of content.
    content->SetSize(300, 200, false);
    content->SetFirstScrollingColumn(3);
    struct Case {
        int32_t scroll;
        int32_t value, maximum, page, scrolledTo;
    };
    for (const Case& c :
         {Case{0, 0, 338, 300, 160}, Case{200, 40, 338, 300, 200},
          // 400 is inside the range: value 400 - 160; fully right (500) stops at 498, the end.
          Case{400, 240, 338, 300, 400}, Case{500, 338, 338, 300, 498}}) {
        // A position before the first scrolling column is moved up to 160 and one past the end
        // back to 498. The bar's value is the resulting position less 160, as in 200 - 160 = 40.
        content->SetScrollPosition(c.scroll, 0, false, 0);
        int32_t value = -1, maximum = -1, page = -1;
        content->GetHorizontalBarState(value, maximum, page);
        EXPECT_EQ(value, c.value) << c.scroll;
        EXPECT_EQ(maximum, c.maximum) << c.scroll;
        EXPECT_EQ(page, c.page) << c.scroll;
        EXPECT_EQ(content->GetScrollH(), c.scrolledTo) << c.scroll;
    }
    // Below 2 the base's values.
    content->SetFirstScrollingColumn(1);
    content->SetScrollPosition(200, 0, false, 0);
    int32_t value = 0, maximum = 0, page = 0;
    content->GetHorizontalBarState(value, maximum, page);
    EXPECT_EQ(value, 200);
    // Without frozen columns the maximum is the content less the page: 800 - 300 = 500.
    EXPECT_EQ(maximum, 500);
    // A column past the count starts at 0: the base's range, nothing outside it.
    content->SetFirstScrollingColumn(INT32_MAX);
    content->GetHorizontalBarState(value, maximum, page);
    // Only the range is checked here, because the exact value depends on where the view was left
    // before the column was changed.
    EXPECT_GE(value, 0);
    EXPECT_LE(value, maximum);
}

TEST_F(CellScrolledViews, CursorsAndTrackingGoToTheHooksOfTheRole) {
    auto* view = new LoggingCellView(fWindow, 4, 4, true);
    VCellScrolledView* content = view->Content();
    auto* header = dynamic_cast<VCellScrolledView*>(view->GetPane(1, 1)->GetTopAccessory());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(content->WantsTrackingWhileDown());
    // One pixel past the edge between columns 1 and 2. The header offers to resize there, while
    // the content view asks the cell hook for the cursor.
    VClic at = ClickAt(81, 5);
    EXPECT_EQ(content->GetCursorAt(at), 4242);
    EXPECT_EQ(header->GetCursorAt(at), kColumnResizeCursor);
    content->SetScrollPosition(10, 20, false, 0);
    VClic still = ClickAt(5, 5);
    content->StillDown(still);
    ASSERT_EQ(view->tracked.size(), 1u);
    EXPECT_EQ(view->tracked[0].view, content);
    // The hook gets the point with the scroll position added: 5 + 10 = 15 and 5 + 20 = 25.
    EXPECT_EQ(view->tracked[0].x, 15);
    EXPECT_EQ(view->tracked[0].y, 25);
    header->StillDown(still);
    // Still one: a header view doesn't pass mouse tracking on to the cell hook.
    EXPECT_EQ(view->tracked.size(), 1u);
}

// Scrolled through its pane, a content view moves its pixels and draws what comes in: only the
// frames of cells in the uncovered band are drawn again.
TEST_F(CellScrolledViews, ScrollingAdvancesTheStampAndDrawsOnlyWhatItUncovers) {
    auto* view = new LoggingCellView(fWindow, 10, 40);
    VCellScrolledView* content = view->Content();
    auto* low = new ColourFrame(nullptr, VRect(0, 0, 5, 5), kBlue);
    auto* high = new ColourFrame(nullptr, VRect(0, 0, 5, 5), kBlue);
    ASSERT_TRUE(view->SetCellFrame(content, 1, 1, high, false));
    ASSERT_TRUE(view->SetCellFrame(content, 1, 30, low, false));
    auto* mid = new ColourFrame(nullptr, VRect(0, 0, 5, 5), kBlue);
    // Cell (2, 5) starts at (80, 80), so the pixel (85, 85) tested below lies inside this frame.
    ASSERT_TRUE(view->SetCellFrame(content, 2, 5, mid, false));
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(painter, nullptr);
    // One complete drawing puts real pixels in the window, since scrolling moves what is already
    // there. The draw counts are taken or cleared after it.
    painter->PushClip(true);
    fWindow->Draw(*painter);
    painter->PopClip();
    fWindow->ReleasePainter();
    const int32_t midDrawn = mid->fDrawn;
    high->fDrawn = low->fDrawn = 0;
    EXPECT_EQ(fWindow->Pixel(85, 85), kzframes::kBluePixel);
    // The scroll draws outside a window update, so the clip has to be opened for its drawing to
    // reach the port.
    OpenWindowClip();
    const int32_t stamp = content->GetDrawStamp();
    const int32_t height = content->GetHeight();
    // Row 30 starts at 580. It must still be below the visible part after scrolling by 40, or the
    // first step would already draw its frame.
    ASSERT_LT(height + 40, 29 * 20);
    content->SendMessage(content, kMsgScrollVertical, MessageParam(40));
    // Each scroll raises the view's stamp by one, even when no cell frame is drawn again.
    EXPECT_EQ(content->GetDrawStamp(), stamp + 1);
    EXPECT_EQ(content->GetScrollV(), 40);
    // No redraw is left waiting: the uncovered band has been drawn within the scroll itself.
    EXPECT_FALSE(content->GetRedrawMark());
    EXPECT_EQ(high->fDrawn, 0);
    EXPECT_EQ(low->fDrawn, 0);
    // The frame of cell (2, 5) moved up with the pixels, without being drawn again.
    EXPECT_EQ(mid->fDrawn, midDrawn);
    EXPECT_EQ(fWindow->Pixel(85, 85 - 40), kzframes::kBluePixel);
    EXPECT_NE(fWindow->Pixel(85, 85), kzframes::kBluePixel);
    // Down until row 30 comes in at the bottom.
    const int32_t delta = (29 * 20 - 40 - height) / 20 * 20 + 20;
    content->SendMessage(content, kMsgScrollVertical, MessageParam(delta));
    EXPECT_EQ(content->GetScrollV(), 40 + delta);
    EXPECT_EQ(low->fDrawn, 1);
    EXPECT_EQ(high->fDrawn, 0);
    EXPECT_EQ(content->GetDrawStamp(), stamp + 2);
    // Two pixels below the top of row 30, taken back by the scroll position to the view's
    // coordinates.
    EXPECT_EQ(fWindow->Pixel(5, 29 * 20 - content->GetScrollV() + 2), kzframes::kBluePixel);
}

TEST_F(CellScrolledViews, NewViewsTakeDescendingStampsFromTheProcessCounter) {
    // The counter is reached through its entry in the process-wide state, so it must be registered
    // before that entry can be looked up.
    RegisterGridState();
    ASSERT_NE(GetProcessWideEntry(ProcessWidePlace::kGridDrawStamps), nullptr);
    // Earlier tests have created views and used up stamps, so the counter is set back before exact
    // values are compared.
    VCellScrolledView::ResetDrawStamps();
    EXPECT_TRUE(VCellScrolledView::DrawStampsAtStart());
    VCellScrolledView first(nullptr, nullptr);
    VCellScrolledView second(nullptr, nullptr);
    EXPECT_EQ(first.GetDrawStamp(), kFirstDrawStamp);
    // New views count down from the first stamp, while scrolling counts a view's own stamp up.
    EXPECT_EQ(second.GetDrawStamp(), kFirstDrawStamp - 1);
    EXPECT_FALSE(VCellScrolledView::DrawStampsAtStart());
    // Resetting the process-wide entry must have the same effect as ResetDrawStamps(), which shows
    // that both work on the same counter.
    GetProcessWideEntry(ProcessWidePlace::kGridDrawStamps)->reset();
    EXPECT_TRUE(VCellScrolledView::DrawStampsAtStart());
}

// A view without owner or pane, and points anywhere, answer without harm.
TEST_F(CellScrolledViews, BadInputNeverCrashes) {
    VCellScrolledView lone(nullptr, nullptr);
    lone.SetSize(100, 100, false);
    lone.SetSize(-5, INT32_MAX, false);
    VClic click = ClickAt(INT32_MIN, INT32_MAX);
    EXPECT_FALSE(lone.HandleClick(click));
    // A click that nobody takes keeps its coordinates, even the extreme ones: converting them to
    // the view's coordinates must leave no trace.
    EXPECT_EQ(click.GetX(), INT32_MIN);
    EXPECT_EQ(lone.GetCursorAt(click), 0);
    lone.MouseStillDown(click);
    // Without an owner there are no rows to snap to, so the step is the plain line step and a
    // delta comes back unchanged.
    EXPECT_EQ(lone.GetVerticalLineStep(true), kScrollLineStep);
    EXPECT_EQ(lone.ConstrainVerticalDelta(33, 0), 33);
    lone.SetFirstScrollingColumn(5);
    int32_t value = 0, maximum = 0, page = 0;
    lone.GetHorizontalBarState(value, maximum, page);
    // The view is copied from itself, with no parent to go to.
    lone.CopyFrom(nullptr, lone, false);
    auto* view = new LoggingCellView(fWindow, 3, 3);
    for (const auto& p : {std::array<int32_t, 2>{INT32_MIN, INT32_MIN},
                          std::array<int32_t, 2>{INT32_MAX, INT32_MAX},
                          std::array<int32_t, 2>{-1, 10}, std::array<int32_t, 2>{10, -1}}) {
        VClic anywhere = ClickAt(p[0], p[1]);
        view->HandleClick(anywhere);
        // The largest negative notch count: its opposite, 32768, doesn't fit in 16 bits, so
        // turning the sign has to happen in a wider type.
        VClic wheel = Wheel(INT16_MIN, true, p[0], p[1]);
        view->Content()->HandleWheel(wheel);
    }
    view->snapRows = 1;
    // Snapping has to look for a row from the furthest position there is, far beyond the last row.
    view->Content()->SetScrollPosition(0, INT32_MAX, false, 0);
    view->Content()->GetVerticalLineStep(false);
    view->Content()->GetVerticalLineStep(true);
    view->autoFitColumns = 1;
    // The change of width is close to INT32_MAX, so multiplying it by a column's width of 80 needs
    // more than 32 bits. Going back to 0 then takes the same huge amount off the columns, and none
    // may end below 0.
    view->Content()->SetSize(INT32_MAX, INT32_MAX, false);
    view->Content()->SetSize(0, 0, false);
    for (int32_t c = 1; c <= 3; ++c)
        EXPECT_GE(view->GetColumnWidth(c, false), 0);
}

} // namespace
