// The list box's event recorder (when a deferred click stops waiting for its second half) and
// its corner gadget (the empty header right of the header row), on a cell view in a window with
// scripted mouse input.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/Events.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "grid/VGridEventRecorder.h"
#include "grid/VGridRightGadget.h"
#include "ui/VWindow.h"

namespace {

constexpr uint32_t kMouseMovedMessage = static_cast<uint32_t>(0xFA) << 24;

// The mouse (and the button) as from now on.
void PostMouse(EventKind what, int32_t h, int32_t v) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMovedMessage;
    e.when = TickCount();
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    kzplat::PostEvent(e);
}

// A cell view with column headers at (10, 20) in a shown window whose content is at (100, 50):
// 5 columns of 80 and 10 rows of 20, the headers 20 high.
class Recorder : public ::testing::Test {
protected:
    void SetUp() override {
        fWindow = new VWindow(nullptr, kWindowTypeDocument, false, false, false);
        fWindow->SetPosition(100, 50, false);
        fWindow->SetSize(500, 400, false);
        fWindow->SetVisible(true);
        fView = new VCellView(fWindow, true, true, false, false, 5, 10, false, true, false);
        fView->SetPosition(10, 20, false);
        fView->SetSize(420, 300, false);
        fPane = VCellView::ContentViewOf(fView->GetPane(1, 1));
        ASSERT_NE(fPane, nullptr);
        fView->GetScreenOrigin(&fOriginH, &fOriginV);
    }
    void TearDown() override {
        delete fWindow; // the view with it
        DisposeWindowList();
    }
    // The mouse at a point of the view (its own coordinates), button up.
    void MouseAt(int32_t h, int32_t v) { PostMouse(osEvt, fOriginH + h, fOriginV + v); }
    // Cell (2, 3), clicked now in the content pane.
    void RecordCell(VGridEventRecorder& recorder) {
        recorder.Record(2, 3, VClic(), fPane, TickCount());
    }

    VWindow* fWindow = nullptr;
    VCellView* fView = nullptr;
    VCellScrolledView* fPane = nullptr;
    int32_t fOriginH = 0;
    int32_t fOriginV = 0;
};

TEST_F(Recorder, StartsWithNoCellNoPaneAndTickZero) {
    VGridEventRecorder recorder(fView);
    EXPECT_EQ(recorder.GetView(), fView);
    EXPECT_EQ(recorder.GetColumn(), -1);
    EXPECT_EQ(recorder.GetRow(), -1);
    EXPECT_EQ(recorder.GetPane(), nullptr);
    EXPECT_EQ(recorder.GetTick(), 0u);
}

// Cell (2, 3) is (80, 40) 80 x 20 in the content; with the headers shown it lies at
// h 80..159, v 60..79 of the view.
TEST_F(Recorder, ClickExpiredRows) {
    ASSERT_TRUE(fView->AreColumnHeadersShown());
    ASSERT_EQ(GetDblTime(), 30u);
    struct Row {
        const char* what;
        uint32_t ticks; // after the click
        int32_t h, v;   // the mouse in the view
        bool buttonDown;
        bool expired;
    };
    const Row rows[] = {
        {"1 tick after, mouse still inside", 1, 100, 70, false, false},
        {"the cell's top-left pixel", 1, 80, 60, false, false},
        {"the cell's bottom-right pixel", 1, 159, 79, false, false},
        {"1 tick after, the pixel right of the cell", 1, 160, 70, false, true},
        {"1 tick after, the pixel below the cell", 1, 100, 80, false, true},
        {"1 tick after, over the header above the cell", 1, 100, 50, false, true},
        {"30 ticks after (the double-click time), inside", 30, 100, 70, false, false},
        {"31 ticks after, inside", 31, 100, 70, false, true},
        {"31 ticks after, outside", 31, 300, 200, false, true},
        {"31 ticks after, the button down", 31, 100, 70, true, false},
        {"1 tick after, outside, the button down", 1, 300, 200, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VGridEventRecorder recorder(fView);
        RecordCell(recorder);
        kzplat::AdvanceTicks(r.ticks);
        MouseAt(r.h, r.v);
        if (r.buttonDown) PostMouse(mouseDown, fOriginH + r.h, fOriginV + r.v);
        EXPECT_EQ(recorder.ClickExpired(), r.expired);
        if (r.buttonDown) PostMouse(mouseUp, fOriginH + r.h, fOriginV + r.v);
    }
}

TEST_F(Recorder, ThePaneScrollMovesTheCell) {
    fPane->SetContentWidth(800, false, 0);
    fPane->SetContentHeight(400, false, 0);
    fPane->SetScrollPosition(30, 10, false, 0);
    int32_t h = 0, v = 0;
    fPane->GetScrollPosition(&h, &v);
    ASSERT_EQ(h, 30);
    ASSERT_EQ(v, 10);
    VGridEventRecorder recorder(fView);
    RecordCell(recorder);
    kzplat::AdvanceTicks(1);
    // Now h 50..129, v 50..69.
    MouseAt(50, 50);
    EXPECT_FALSE(recorder.ClickExpired());
    MouseAt(129, 69);
    EXPECT_FALSE(recorder.ClickExpired());
    MouseAt(130, 60);
    EXPECT_TRUE(recorder.ClickExpired());
    MouseAt(100, 70);
    EXPECT_TRUE(recorder.ClickExpired());
}

TEST_F(Recorder, WithoutHeadersTheCellStartsAtItsRowTop) {
    fView->ShowColumnHeaders(false, true);
    ASSERT_FALSE(fView->AreColumnHeadersShown());
    VGridEventRecorder recorder(fView);
    RecordCell(recorder);
    kzplat::AdvanceTicks(1);
    MouseAt(100, 45);
    EXPECT_FALSE(recorder.ClickExpired());
    MouseAt(100, 65);
    EXPECT_TRUE(recorder.ClickExpired());
}

// The row header (50 wide) moves the content right: cell (2, 3) lies at h 130..209.
TEST_F(Recorder, TheRowHeaderMovesTheCell) {
    fView->ShowRowHeaders(true, true);
    VGridEventRecorder recorder(fView);
    RecordCell(recorder);
    kzplat::AdvanceTicks(1);
    MouseAt(200, 70);
    EXPECT_FALSE(recorder.ClickExpired());
    MouseAt(100, 70);
    EXPECT_TRUE(recorder.ClickExpired());
}

// A click in the second pane is measured where that pane shows the cell; once the split is
// removed the pane is gone and the click no longer waits, wherever the mouse is.
TEST_F(Recorder, ThePaneIsFoundAgainAndAnUnsplitExpiresTheClick) {
    ASSERT_TRUE(fView->AddSplit(false, 1, 200, false, false));
    VCellScrolledView* second = VCellView::ContentViewOf(fView->GetPane(2, 1));
    ASSERT_NE(second, nullptr);
    int32_t viewH = 0, viewV = 0, paneH = 0, paneV = 0, scrollH = 0, scrollV = 0;
    fView->GetWindowOrigin(&viewH, &viewV);
    second->GetWindowOrigin(&paneH, &paneV);
    second->GetScrollPosition(&scrollH, &scrollV);
    ASSERT_GT(paneH - viewH, 0);
    VGridEventRecorder recorder(fView);
    recorder.Record(2, 3, VClic(), second, TickCount());
    EXPECT_EQ(recorder.GetPane(), second);
    kzplat::AdvanceTicks(1);
    // Cell (2, 3) is (80, 40) in the content.
    const int32_t h = 80 + paneH - viewH - scrollH, v = 40 + paneV - viewV - scrollV;
    MouseAt(h + 5, v + 5);
    EXPECT_FALSE(recorder.ClickExpired());
    MouseAt(h - 5, v + 5);
    EXPECT_TRUE(recorder.ClickExpired());
    fView->RemoveSplit(false, 1);
    ASSERT_EQ(fView->GetPane(2, 1), nullptr);
    EXPECT_EQ(recorder.GetPane(), nullptr);
    MouseAt(100, 70); // inside the cell in the pane that is left
    EXPECT_TRUE(recorder.ClickExpired());
}

// The panes are the splitter's: a view of one column split in two still finds its second pane.
TEST_F(Recorder, ThePaneIsFoundWhateverTheCellCount) {
    auto* narrow = new VCellView(fWindow, true, true, false, false, 1, 1, false, true, false);
    narrow->SetSize(420, 300, false);
    ASSERT_TRUE(narrow->AddSplit(false, 1, 200, false, false));
    VCellScrolledView* second = VCellView::ContentViewOf(narrow->GetPane(2, 1));
    ASSERT_NE(second, nullptr);
    VGridEventRecorder recorder(narrow);
    recorder.Record(1, 1, VClic(), second, TickCount());
    EXPECT_EQ(recorder.GetPane(), second);
}

// A view in no window has no root frame: only the time decides.
TEST(RecorderOutsideAWindow, OnlyTheDoubleClickTimeExpiresIt) {
    VCellView view(nullptr, true, true, false, false, 5, 10, false, true, false);
    VGridEventRecorder recorder(&view);
    recorder.Record(2, 3, VClic(), nullptr, TickCount());
    kzplat::AdvanceTicks(1);
    PostMouse(osEvt, 900, 700);
    EXPECT_FALSE(recorder.ClickExpired());
    kzplat::AdvanceTicks(30);
    EXPECT_TRUE(recorder.ClickExpired());
    VGridEventRecorder none(nullptr);
    EXPECT_TRUE(none.ClickExpired()); // tick 0 lies far behind
}

// The tick count wraps: the difference is taken unsigned.
TEST(RecorderOutsideAWindow, TheTickDifferenceIsUnsigned) {
    VGridEventRecorder recorder(nullptr);
    kzplat::AdvanceTicks(100);
    recorder.Record(1, 1, VClic(), nullptr, 0xFFFFFFF0u); // 16 ticks before tick 0
    EXPECT_TRUE(recorder.ClickExpired());                 // 116 ticks
    recorder.Record(1, 1, VClic(), nullptr, TickCount() - 5u);
    EXPECT_FALSE(recorder.ClickExpired());
}

// ---- the corner gadget ----

class Gadget : public ::testing::Test {
protected:
    void SetUp() override {
        CreateLookHandlers();
        const Rect bounds{0, 0, 40, 60};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
    }
    void TearDown() override {
        fPainter.reset();
        DisposeGWorld(fWorld);
        DisposeLookHandlers();
    }
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
};

TEST_F(Gadget, IsAnEmptyFrameWithoutParent) {
    VGridRightGadget gadget;
    EXPECT_EQ(gadget.GetParent(), nullptr);
    EXPECT_EQ(gadget.GetWidth(), 0);
    EXPECT_EQ(gadget.GetHeight(), 0);
}

// Widget 39 in the theme is the list header button: one call with the rectangle
// (0, 0, width + 1, height), right and bottom exclusive, off, no sort mark, no neighbour.
TEST_F(Gadget, DrawsTheHeaderWidgetOnePixelWiderThanItself) {
    fPainter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
    VGridRightGadget gadget;
    gadget.SetSize(15, 20, false);
    kzplat::ClearThemeCalls();
    gadget.DrawBackground(*fPainter);
    const auto calls = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, "0,0,16,20 kind 10 state 1 value 0 adornment 0x0");
}

// In the classic look the same widget is drawn by QuickDraw; what it paints stays within
// (0, 0, 16, 20) and reaches its last column.
TEST_F(Gadget, TheClassicLookPaintsTheSameRectangle) {
    fPainter->SetLook(FrameworkLookNumber(FrameworkLook::kClassicMac));
    VGridRightGadget gadget;
    gadget.SetSize(15, 20, false);
    kzplat::RecordPort(fWorld, true);
    gadget.DrawBackground(*fPainter);
    const std::vector<std::string> log = kzplat::PortLog(fWorld);
    kzplat::RecordPort(fWorld, false);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(kzplat::PortPixel(fWorld, 15, 10), kzplat::PortPixel(fWorld, 16, 10));
    for (int16_t v = 0; v < 40; ++v)
        EXPECT_EQ(kzplat::PortPixel(fWorld, 17, v), 0xFFFFFFu) << v;
    for (int16_t h = 0; h < 60; ++h)
        EXPECT_EQ(kzplat::PortPixel(fWorld, h, 20), 0xFFFFFFu) << h;
}

} // namespace
