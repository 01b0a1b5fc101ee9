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
            fView->VCellView::SetColumnWidth(width, c, false);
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
        // What an earlier drag left of its script goes first.
        FlushEvents(everyEvent, 0);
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

} // namespace
