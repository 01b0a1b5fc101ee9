// The list box's two header drags on scripted mouse input: the column sizer between its limits
// (and a stored maximum below the minimum), the column dragger's floating header, drop column
// and marker, one copy to the screen a step, the images under failing allocations, and a
// column move drawn as the user sees it.
#include "grid/VGridColumnTrackers.h"

#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "FrameTestSupport.h"
#include "TempFolder.h"
#include "drawing/painters/ScreenPainters.h"
#include "grid/GridState.h"
#include "grid/VCell.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridView.h"
#include "toolbox/core/ProcessWideState.h"
#include "ui/VViewSplitter.h"

namespace {

constexpr Rect kContent{100, 100, 400, 500}; // 400 x 300 at (100, 100)
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;
constexpr uint32_t kMarkerPixel = 0x800000;

void PostMouse(EventKind what, int32_t h, int32_t v, uint32_t when) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMoved;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    kzplat::PostEvent(e);
}

// A grid view as the runtime and design views derive it.
class TestGridView : public VGridView {
public:
    explicit TestGridView(VView* parent) : VGridView(parent, nullptr) {}
    void DrawColumnHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                              int32_t column, int32_t x, int32_t y, int32_t width, int32_t height,
                              int16_t pass, bool zoomed) override {
        headerCells.push_back({column, x});
        VGridView::DrawColumnHeaderCell(painter, update, pane, column, x, y, width, height, pass,
                                        zoomed);
    }
    // Each header cell drawn: column and left edge.
    std::vector<std::pair<int32_t, int32_t>> headerCells;
};

class ColumnTrackers : public kzframes::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        VGridColumnSizer::ResetPinnedRight();
        fWindow = new kzframes::TestRoot(kContent);
        fWindow->OpenClip();
        fView = new TestGridView(fWindow);
        fView->SetPosition(10, 10, false);
        fView->SetSize(380, 200, false);
        fView->ShowColumnHeaders(true, false);
        fView->AppendRows(6, true);
    }
    void TearDown() override {
        delete fWindow; // the view with it
        fWindow = nullptr;
        EXPECT_EQ(VDragger::CountLiveDraggers(), 0);
        FrameTest::TearDown();
    }
    // n columns of the width, each with its record.
    void MakeColumns(int32_t n, int16_t width) {
        fView->AppendColumns(n, true);
        for (int32_t c = 1; c <= n; ++c)
            fView->SetColumnWidth(c, width);
    }
    VCellColumn* Record(int32_t column) { return fView->GetColumnRecord(column); }
    // The frame the header row shows in, and the content view it scrolls with.
    VCellScrolledView* Header() {
        return dynamic_cast<VCellScrolledView*>(fView->GetPane(1, 1)->GetTopAccessory());
    }
    VCellScrolledView* Content() { return VCellView::ContentViewOf(fView->GetPane(1, 1)); }
    CGrafPtr Port() { return GetWindowPort(fWindow->GetWindowRef()); }
    // The mouse pressed at a position of the header frame, then moved to each position in turn
    // (one step a tick pair), then let go at the last.
    void Script(int32_t start, const std::vector<int32_t>& positions) {
        int32_t gh = 0, gv = 0;
        Header()->GetScreenOrigin(&gh, &gv);
        const int32_t v = gv + 5;
        // What an earlier drag left of its script goes first, and its time with it.
        FlushEvents(everyEvent, 0);
        kzplat::AdvanceTicks(10);
        uint32_t t = TickCount();
        PostMouse(mouseDown, gh + start, v, t);
        int32_t last = start;
        for (int32_t p : positions) {
            t += 2;
            PostMouse(osEvt, gh + p, v, t);
            last = p;
        }
        PostMouse(mouseUp, gh + last, v, t + 2);
    }
    // The whole window drawn as an update would draw it.
    void DrawAll() {
        VPainter* painter = fWindow->GetPainter();
        ASSERT_NE(painter, nullptr);
        painter->PushClip(true);
        fWindow->Draw(*painter);
        painter->PopClip();
        fWindow->ReleasePainter();
    }
    // A pixel of the header frame at its own (unscrolled) position.
    uint32_t HeaderPixel(int32_t h, int32_t v) {
        int32_t wh = 0, wv = 0;
        Header()->GetWindowOrigin(&wh, &wv);
        return kzplat::PortPixel(Port(), static_cast<int16_t>(wh + h),
                                 static_cast<int16_t>(wv + v));
    }
    int CopiesToScreen() {
        int copies = 0;
        for (const std::string& line : kzplat::PortLog(Port()))
            if (line.rfind("CopyBits", 0) == 0) ++copies;
        return copies;
    }

    kzframes::TestRoot* fWindow = nullptr;
    TestGridView* fView = nullptr;
};

// --- the frame of a header press ---

// A press at content position 150 of the scrolled header row is tracked in the header view, at
// 150 less the scroll; with no header row, in the content view.
TEST_F(ColumnTrackers, AHeaderPressIsTrackedInTheHeaderViewUnderTheMouse) {
    MakeColumns(8, 100);
    fView->ScrollBy(30, 0, 1, 1, false);
    int32_t gh = 0, gv = 0;
    Header()->GetScreenOrigin(&gh, &gv);
    FlushEvents(everyEvent, 0);
    PostMouse(mouseDown, gh + 120, gv + 5, TickCount());
    VClic local;
    EXPECT_EQ(ColumnTrackerFrame(fView, kzframes::ClickAt(150, 5), VPoint(150, 5), local),
              Header());
    EXPECT_EQ(local.GetX(), 120);
    EXPECT_EQ(local.GetY(), 5);
    fView->ShowColumnHeaders(false, false);
    EXPECT_EQ(ColumnTrackerFrame(fView, kzframes::ClickAt(150, 5), VPoint(150, 5), local),
              Content());
    EXPECT_EQ(local.GetX(), 120);
    EXPECT_EQ(ColumnTrackerFrame(nullptr, kzframes::ClickAt(150, 5), VPoint(150, 5), local),
              nullptr);
    FlushEvents(everyEvent, 0);
}

// --- the two header presses of the view ---

// Column 2 (100 .. 199) pressed 2 left of its right edge is resized by the drag; a press in its
// middle starts nothing and leaves the scripted drag alone.
TEST_F(ColumnTrackers, AResizePressDragsTheColumnsWidth) {
    MakeColumns(3, 100);
    Script(198, {188, 168});
    VClic click = kzframes::ClickAt(198, 5);
    int32_t column = 0;
    EXPECT_TRUE(fView->TrackColumnResize(click, VPoint(198, 5), false, &column));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(fView->GetColumnWidth(2, false), 70);
    Script(150, {120});
    column = 0;
    EXPECT_FALSE(fView->TrackColumnResize(click, VPoint(150, 5), false, &column));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(fView->GetColumnWidth(2, false), 70);
}

// Five columns of 80 (the fifth 320 .. 399, the pane 380 wide). Column 3 pressed in its middle
// (200) and dropped in the left half of column 5 goes to 4; in the right half of column 3 or
// the left half of column 4 it stays; with 2 locked columns column 2 is not dragged and
// nothing lands at 1 or 2; four pixels are no drag.
TEST_F(ColumnTrackers, AMovePressDragsTheHeaderAndAnswersTheTarget) {
    MakeColumns(5, 80);
    struct Row {
        const char* what;
        int32_t column, locked;
        std::vector<int32_t> positions;
        bool answer;
        int32_t target;
    };
    const Row rows[] = {
        {"column 3 to the left half of column 5", 3, 0, {250, 330}, true, 4},
        {"column 3 to the right half of column 3", 3, 0, {230}, true, 0},
        {"column 3 to the left half of column 4", 3, 0, {250}, true, 0},
        {"column 3 to the left half of column 1", 3, 0, {100, 20}, true, 1},
        {"column 3 to column 1 with 2 locked", 3, 2, {100, 20}, true, 0},
        {"column 3 to the right half of column 2 with 2 locked", 3, 2, {130}, true, 0},
        {"column 3 to column 5 with 2 locked", 3, 2, {330}, true, 4},
        {"column 2 with 2 locked", 2, 2, {40}, false, 0},
        {"column 3 moved 4 pixels", 3, 0, {204}, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int32_t press = fView->GetColumnLeft(r.column, false) + 40;
        Script(press, r.positions);
        VClic click = kzframes::ClickAt(press, 5);
        int32_t target = -1;
        EXPECT_EQ(fView->TrackColumnMove(click, VPoint(press, 5), r.column, r.locked, &target),
                  r.answer);
        EXPECT_EQ(target, r.target);
        // The view moves nothing itself.
        EXPECT_EQ(fView->GetColumnCount(), 5);
    }
}

// --- the sizer ---

// Column 2 of three 100 wide starts at 100; the press is 2 left of its right edge, at 198. Its
// limits are 20 + 100 and 200 + 100.
TEST_F(ColumnTrackers, TheSizerClampsTo20And200AndComesBackFromTheClampedWidth) {
    MakeColumns(3, 100);
    Record(2)->minWidth = 20;
    Record(2)->maxWidth = 200;
    struct Row {
        const char* what;
        std::vector<int32_t> positions;
        int32_t width;
    };
    const Row rows[] = {
        {"a little left", {188}, 90},
        {"far to the left", {150, 60, 10}, 20},
        {"back, still left of the lower limit", {10, 80}, 20},
        {"back past the lower limit: 20 grows by the step", {10, 130}, 140},
        {"far to the right", {250, 330, 390}, 200},
        {"back inside from the right: 200 shrinks by the step", {390, 260}, 70},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fView->SetColumnWidth(2, 100);
        Script(198, r.positions);
        VGridColumnSizer sizer(fView, Header(), kzframes::ClickAt(198, 5), Record(2), 2);
        EXPECT_EQ(sizer.GetMinimumWidth(), 20);
        EXPECT_EQ(sizer.GetMaximumWidth(), 200);
        sizer.DoDrag();
        EXPECT_EQ(sizer.GetLowerLimit(), 120);
        EXPECT_EQ(sizer.GetUpperLimit(), 300);
        EXPECT_EQ(sizer.GetWidth(), r.width);
        EXPECT_EQ(fView->GetColumnWidth(2, false), r.width);
        EXPECT_EQ(sizer.GetMousePosition(), r.positions.back());
    }
}

TEST_F(ColumnTrackers, ANegativeMaximumLetsTheColumnGrowTo32000) {
    MakeColumns(3, 100);
    Record(1)->minWidth = -1;
    Record(1)->maxWidth = -1;
    Script(98, {1098, 32100});
    VGridColumnSizer sizer(fView, Header(), kzframes::ClickAt(98, 5), Record(1), 1);
    EXPECT_EQ(sizer.GetMinimumWidth(), 0);
    EXPECT_EQ(sizer.GetMaximumWidth(), kSizerNoMaximum);
    sizer.DoDrag();
    EXPECT_EQ(sizer.GetUpperLimit(), 32000);
    EXPECT_EQ(fView->GetColumnWidth(1, false), 32000);
    // On the way it followed the mouse past any smaller bound.
    fView->SetColumnWidth(1, 100);
    Script(98, {1098});
    VGridColumnSizer again(fView, Header(), kzframes::ClickAt(98, 5), Record(1), 1);
    again.DoDrag();
    EXPECT_EQ(fView->GetColumnWidth(1, false), 1100);
}

// A stored maximum of 30 below a minimum of 50 would let a drag to the right shrink the column
// to 30 (the mouse past the upper limit before it reaches the lower one): the minimum holds.
TEST_F(ColumnTrackers, AStoredMaximumBelowTheMinimumIsTakenAsTheMinimum) {
    MakeColumns(3, 100);
    fView->SetColumnWidth(2, 50);
    Record(2)->minWidth = 50;
    Record(2)->maxWidth = 30;
    Script(148, {158, 168});
    VGridColumnSizer sizer(fView, Header(), kzframes::ClickAt(148, 5), Record(2), 2);
    EXPECT_EQ(sizer.GetMaximumWidth(), 50);
    sizer.DoDrag();
    EXPECT_EQ(fView->GetColumnWidth(2, false), 50);
}

// Scrolled as far right as it goes, the pane keeps the right end in view while the column
// grows; the shared flag says so until the process-wide reset.
TEST_F(ColumnTrackers, ThePinnedRightPaneScrollsWithTheGrowingColumn) {
    MakeColumns(6, 100);
    VCellScrolledView* content = Content();
    const int32_t right = content->GetContentWidth() - content->GetWidth();
    ASSERT_GT(right, 0);
    fView->ScrollBy(right, 0, 1, 1, false);
    ASSERT_EQ(content->GetScrollH(), right);
    // Column 6's right edge in the header frame.
    const int32_t edge = fView->GetColumnRight(6, false) - right;
    Script(edge - 2, {edge + 18});
    VGridColumnSizer sizer(fView, Header(), kzframes::ClickAt(edge - 2, 5), Record(6), 6);
    sizer.DoDrag();
    EXPECT_TRUE(VGridColumnSizer::IsPinnedRight());
    EXPECT_EQ(fView->GetColumnWidth(6, false), 120);
    EXPECT_EQ(content->GetScrollH(), content->GetContentWidth() - content->GetWidth());
    EXPECT_EQ(Header()->GetScrollH(), content->GetScrollH());
    RegisterGridState();
    const ProcessWideEntry* entry = GetProcessWideEntry(ProcessWidePlace::kGridColumnSizer);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->atStart());
    entry->reset();
    EXPECT_TRUE(entry->atStart());
}

// --- the dragger ---

// Column 2 (100 .. 199) pressed at 150: four pixels show nothing, the fifth floats the header
// under the mouse, and each step after it copies to the screen once.
TEST_F(ColumnTrackers, TheHeaderFloatsAtTheFifthPixelWithOneScreenCopyAStep) {
    MakeColumns(3, 100);
    DrawAll();
    struct Row {
        std::vector<int32_t> positions;
        bool moved;
        int copies;
    };
    const Row rows[] = {
        {{151, 152, 153, 154}, false, 0},
        {{149, 148, 147, 146}, false, 0},
        {{151, 152, 153, 154, 155}, true, 1},
        {{146, 145}, true, 1},
        {{155, 160, 170, 180}, true, 4},
        // No horizontal movement, no step.
        {{155, 155}, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.positions));
        Script(150, r.positions);
        VGridColumnDragger dragger(Header(), kzframes::ClickAt(150, 5), fView, 2, 0);
        kzplat::RecordPort(Port(), true);
        dragger.DoDrag();
        const int copies = CopiesToScreen();
        kzplat::RecordPort(Port(), false);
        EXPECT_EQ(dragger.HasMoved(), r.moved);
        EXPECT_EQ(copies, r.copies);
        EXPECT_EQ(dragger.GetMousePosition(), r.positions.back());
        EXPECT_EQ(dragger.GetImageRect().GetLeft(), 100 + r.positions.back() - 150);
        EXPECT_EQ(dragger.GetImageRect().GetWidth(), 100);
        EXPECT_EQ(dragger.GetImageRect().GetHeight(), fView->GetColumnHeaderHeight(false));
    }
}

TEST_F(ColumnTrackers, DropColumnsAndTheMarker) {
    MakeColumns(3, 100);
    DrawAll();
    const int32_t count = fView->GetColumnCount();
    const int32_t lastLeft = fView->GetColumnLeft(count, false);
    const int32_t lastRight = fView->GetColumnRight(count, false);
    const int32_t upper = std::min(Content()->GetWidth(), Content()->GetContentWidth());
    ASSERT_LT(lastLeft + (lastRight - lastLeft) / 2, upper - 6);
    ASSERT_EQ(lastRight, upper);
    struct Row {
        const char* what;
        int32_t at;
        int32_t drop;
    };
    const Row rows[] = {
        {"left half of column 1", 20, 1},
        {"right half of column 1", 60, 2},
        {"left half of column 2", 120, 2},
        {"the middle of column 2 itself", 150, 2},
        {"one past the middle of column 2", 151, 3},
        {"left of the lower limit", -5, 0},
        {"on the lower limit", 0, 0},
        {"on the upper limit", upper, 0},
        {"past the last column's middle", upper - 6, count + 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Pressed at column 1's last pixel, so that the header floats left of the mouse.
        Script(99, {50, r.at});
        VGridColumnDragger dragger(Header(), kzframes::ClickAt(99, 5), fView, 1, 0);
        dragger.DoDrag();
        EXPECT_EQ(dragger.GetLowerLimit(), 0);
        EXPECT_EQ(dragger.GetUpperLimit(), upper);
        EXPECT_EQ(dragger.GetDropColumn(), r.drop);
    }
    // The marker of count + 1 lies 3 pixels left of the last column's right edge, 2 wide.
    const int32_t marker = lastRight - 3;
    EXPECT_EQ(HeaderPixel(marker, 4), kMarkerPixel);
    EXPECT_EQ(HeaderPixel(marker + 1, 4), kMarkerPixel);
    EXPECT_NE(HeaderPixel(marker - 1, 4), kMarkerPixel);
    EXPECT_NE(HeaderPixel(marker + 2, 4), kMarkerPixel);
}

// With 2 locked columns no marker is drawn among them; the drop column still says where. Column
// 4 (240 ..) is pressed near its left edge, so the header floats right of the mouse.
TEST_F(ColumnTrackers, NoMarkerAmongTheLockedColumns) {
    MakeColumns(4, 80);
    DrawAll();
    Script(242, {200, 85});
    VGridColumnDragger dragger(Header(), kzframes::ClickAt(242, 5), fView, 4, 2);
    dragger.DoDrag();
    EXPECT_EQ(dragger.GetDropColumn(), 2);
    EXPECT_NE(HeaderPixel(80, 4), kMarkerPixel);
    EXPECT_NE(HeaderPixel(81, 4), kMarkerPixel);
    Script(242, {200, 165});
    VGridColumnDragger again(Header(), kzframes::ClickAt(242, 5), fView, 4, 2);
    again.DoDrag();
    EXPECT_EQ(again.GetDropColumn(), 3);
    EXPECT_EQ(HeaderPixel(160, 4), kMarkerPixel);
    EXPECT_EQ(HeaderPixel(161, 4), kMarkerPixel);
}

// A drag past the pane's right edge scrolls it; the strip is drawn again from the column the
// pane now shows first, at its left edge less the new scroll position.
TEST_F(ColumnTrackers, ScrollingDrawsTheStripAgain) {
    MakeColumns(8, 100);
    DrawAll();
    VCellScrolledView* content = Content();
    Script(150, {200, content->GetWidth() + 10});
    VGridColumnDragger dragger(Header(), kzframes::ClickAt(150, 5), fView, 2, 0);
    fView->headerCells.clear();
    dragger.DoDrag();
    const int32_t s = content->GetScrollH();
    ASSERT_GT(s, 0);
    EXPECT_EQ(Header()->GetScrollH(), s);
    // The header image, the strip from column 1, then the strip again.
    ASSERT_GE(fView->headerCells.size(), 3u);
    EXPECT_EQ(fView->headerCells[0], std::make_pair(2, 0));
    EXPECT_EQ(fView->headerCells[1], std::make_pair(1, 0));
    const int32_t first = fView->GetColumnAt(s, false);
    std::vector<std::pair<int32_t, int32_t>> again;
    for (size_t i = 2; i < fView->headerCells.size(); ++i)
        if (fView->headerCells[i].first == first) again.push_back(fView->headerCells[i]);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back().second, fView->GetColumnLeft(first, false) - s);
}

// Every allocation of the dragger's images failing in turn: nothing leaks and nothing is drawn
// from an image that could not be made.
TEST_F(ColumnTrackers, TheDraggersImagesFailingEachAllocationLeakNothing) {
    MakeColumns(3, 100);
    DrawAll();
    kztest::FailEachStepSpec spec;
    spec.prepare = [&] { Script(150, {160, 170, 230}); };
    spec.operation = [&] {
        auto* dragger = new VGridColumnDragger(Header(), kzframes::ClickAt(150, 5), fView, 2, 0);
        if (!dragger) {
            FlushEvents(everyEvent, 0);
            return false;
        }
        dragger->DoDrag();
        const bool whole = dragger->GetHeaderImage() && dragger->GetStripImage();
        const int32_t drop = dragger->GetDropColumn();
        delete dragger;
        FlushEvents(everyEvent, 0);
        return whole && drop == 3;
    };
    const long steps = kztest::FailEachStep(spec);
    EXPECT_GE(steps, 3);
}

// Column 2 (80 .. 159), pressed 10 left of its right edge, dragged into the right half of column
// 3: the strip of headers, the red marker at column 4's left edge and the header half-blended
// left of the mouse, as the screen shows them.
TEST_F(ColumnTrackers, AColumnMoveMatchesTheGolden) {
    MakeColumns(4, 80);
    DrawAll();
    Script(150, {160, 180, 200, 210});
    VGridColumnDragger dragger(Header(), kzframes::ClickAt(150, 5), fView, 2, 0);
    dragger.DoDrag();
    ASSERT_EQ(dragger.GetDropColumn(), 4);
    EXPECT_EQ(HeaderPixel(240, 4), kMarkerPixel);
    EXPECT_EQ(HeaderPixel(241, 4), kMarkerPixel);
    kztest::TempFolder folder("kzcolumnmove");
    const std::string path = folder.Path("grid-column-move.png");
    ASSERT_EQ(kzplat::WritePortPNG(Port(), path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/grid/grid-column-move.png"));
}

} // namespace
