// Splitter drags on scripted mouse input: split areas dragged out of the scroll bars, split bars
// moved, dragged past a pane's minimum or double-clicked, the bars of pane splitters moved and
// removed, and the focus kept through every step.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <string>

#include "FrameTestSupport.h"
#include "toolbox/system/VSystem.h"
#include "ui/VPaneSplitter.h"
#include "ui/VScrollBar.h"
#include "ui/VScrolledView.h"
#include "ui/VSplitDragger.h"
#include "ui/VViewSplitter.h"

namespace {

using kzframes::ClickAt;
using kzframes::FrameTest;
using kzframes::TestRoot;

// Rect lists top, left, bottom, right, so the width is 600 - 100 and the height 500 - 100.
constexpr Rect kContent{100, 100, 500, 600}; // 500 x 400
// An osEvt event tells its kind in the high byte of the message; 0xFA there means that the mouse
// moved.
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;

// Takes h before v, but Point stores v first, hence the swapped order when where is filled. The
// coordinates are global.
void PostMouse(EventKind what, int32_t h, int32_t v, uint32_t when) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMoved;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    kzplat::PostEvent(e);
}

// A focusable view of 2000 x 2000.
VScrolledView* NewView(VView* parent) {
    auto* view = new VScrolledView(parent);
    view->SetContentSize(2000, 2000, false, 0);
    view->SetTabStop(true);
    return view;
}

// gSystem is set before the window is made and cleared only after it is deleted, so the system
// object is there for the window's whole life. Click counting depends on it as well: without
// gSystem every click count stays 0.
class SplitterDrags : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gSystem = &fSystem;
        fWindow = new TestRoot(kContent);
    }
    void TearDown() override {
        delete fWindow;
        gSystem = nullptr;
        FrameTest::TearDown();
    }
    // Presses the frame at (h, v), moves the mouse by (dh, dv) in two steps and lets go.
    bool Drag(VFrame* frame, int32_t h, int32_t v, int32_t dh, int32_t dv) {
        // The whole gesture is queued before MouseDown is called, because the tracking runs inside
        // that call and finds its movements and the release in the queue. Queued events hold
        // global points, while the click handed to the frame is local, so the frame's screen
        // origin is added only to the former.
        int32_t gh = 0, gv = 0;
        frame->GetScreenOrigin(&gh, &gv);
        gh += h;
        gv += v;
        const uint32_t t0 = TickCount();
        PostMouse(mouseDown, gh, gv, t0);
        // The halves are integer divisions, so a distance of 5 stops at 2 first; the next event
        // always holds the full distance.
        PostMouse(osEvt, gh + dh / 2, gv + dv / 2, t0 + 2);
        PostMouse(osEvt, gh + dh, gv + dv, t0 + 4);
        PostMouse(mouseUp, gh + dh, gv + dv, t0 + 6);
        VClic click = ClickAt(h, v);
        const bool taken = frame->MouseDown(click);
        // Events that the tracking left behind, such as those of a press that was not taken, would
        // otherwise leak into the next drag.
        FlushEvents(everyEvent, 0);
        return taken;
    }
    // Two presses at (h, v) of the frame, the second counted as a double click.
    bool DoubleClick(VFrame* frame, int32_t h, int32_t v) {
        int32_t gh = 0, gv = 0;
        frame->GetScreenOrigin(&gh, &gv);
        bool taken = false;
        // The first press is only counted, never handed to the frame; the second comes a tick or
        // so later at the same point and is the one the frame sees. Counting compares global
        // points, so the position is made local to the frame only after CountClicks.
        for (int i = 0; i < 2; ++i) {
            EventRecord e{};
            e.what = mouseDown;
            e.when = TickCount() + 1 + static_cast<uint32_t>(i);
            e.where = Point{static_cast<int16_t>(gv + v), static_cast<int16_t>(gh + h)};
            VClic click(e, fWindow->GetWindowRef());
            click.CountClicks();
            click.SetPosTo(h, v);
            if (i == 1) {
                EXPECT_TRUE(click.IsMultiClick());
                taken = frame->MouseDown(click);
            }
        }
        return taken;
    }
    // The focus is a live view inside the frame.
    void ExpectFocusIn(VView* view, const char* step) {
        VFrame* focus = fWindow->GetFocus();
        // A failed assertion leaves only this helper, not the calling test, and protects the uses
        // of focus below.
        ASSERT_NE(focus, nullptr) << step;
        EXPECT_TRUE(view->IsAncestorOf(focus, false)) << step;
        EXPECT_NE(dynamic_cast<VScrolledView*>(focus), nullptr) << step;
    }
    // The first view gets the focus here, which is what gives ExpectFocusIn something to follow
    // through later splits and removals. Tests that loop delete the splitter at the end of each
    // row, so the next row starts without it.
    VViewSplitter* MakeSplitter(int32_t width, int32_t height, bool horizontalBar) {
        auto* splitter = new VViewSplitter(fWindow, true, horizontalBar, true, true);
        splitter->SetSize(width, height, false);
        VScrolledView* view = NewView(splitter);
        splitter->SetScrolledView(view, true);
        view->GainFocus();
        return splitter;
    }
    // Builds a single pane that fills the splitter, complete with scrolled view, both scroll bars
    // and both split areas, before it is added as the first pane. Rows and columns then count from
    // 1, and GetPane takes the column first.
    VPaneSplitter* MakePanes(int32_t width, int32_t height) {
        auto* splitter = new VPaneSplitter(fWindow);
        splitter->SetSize(width, height, false);
        auto* pane = new VSplittedPane(splitter);
        pane->SetSize(width, height, false);
        VScrolledView* view = NewView(pane);
        pane->SetScrolledView(view, false);
        pane->SetVerticalBar(true, false);
        pane->SetHorizontalBar(true, false);
        pane->SetVerticalSplitArea(true, false);
        pane->SetHorizontalSplitArea(true, true);
        splitter->AddFirstPane(pane, true);
        view->GainFocus();
        return splitter;
    }
    static int32_t Top(const VFrame* frame) {
        int32_t h = 0, v = 0;
        frame->GetPosition(h, v);
        return v;
    }

    VSystem fSystem;
    TestRoot* fWindow = nullptr;
};

TEST_F(SplitterDrags, ASplitAreaDraggedFortyPixelsSplitsThereFiveAddNothing) {
    // The limit lies between 5 and 6 pixels. A shorter or backward drag is still taken by the
    // area, but leaves the splitter whole.
    const struct {
        int32_t distance;
        bool split;
    } rows[] = {{40, true}, {5, false}, {-3, false}, {6, true}};
    for (const auto& r : rows) {
        VViewSplitter* splitter = MakeSplitter(300, 205, true);
        VSplitArea* area = splitter->GetVerticalSplitArea();
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(Drag(area, 7, 2, 0, r.distance));
        EXPECT_EQ(splitter->IsSplit(), r.split) << r.distance;
        if (r.split) {
            // The bar lands at the distance moved, not at the mouse: pressed at 2 and dragged by
            // 40, its top is 40 and not 42.
            EXPECT_EQ(Top(splitter->GetSplitBar()), r.distance);
        }
        ExpectFocusIn(splitter, "split area");
        delete splitter;
    }
    // The horizontal area splits into panes side by side.
    VViewSplitter* splitter = MakeSplitter(300, 205, true);
    // The false answer of IsSplitHorizontal below stands for side by side panes, so the bar's h is
    // the coordinate to check.
    EXPECT_TRUE(Drag(splitter->GetHorizontalSplitArea(), 2, 7, 60, 0));
    ASSERT_TRUE(splitter->IsSplit());
    EXPECT_FALSE(splitter->IsSplitHorizontal());
    int32_t h = 0, v = 0;
    splitter->GetSplitBar()->GetPosition(h, v);
    EXPECT_EQ(h, 60);
}

TEST_F(SplitterDrags, ABarMovesOrUnsplitsWhenTheSecondPaneGetsTooSmall) {
    // 205 high, split at 100: the second pane is 100; its minimum 16, 32 with a horizontal bar.
    const struct {
        // The bar is 5 thick, so the second pane gets 205 - bar - 5. With a scroll bar, +60 leaves
        // 40 and stays, while +70 leaves 30, under 32, and unsplits. Without one, +80 leaves 20
        // and stays, while +85 leaves 15, under 16. Upwards the first pane counts: 20 high it
        // stays, 10 high it goes.
        bool horizontalBar;
        int32_t delta;
        bool split;
        int32_t bar;
    } rows[] = {
        {true, 30, true, 130}, {true, 60, true, 160}, {true, 70, false, 0},  {false, 80, true, 180},
        {false, 85, false, 0}, {true, -80, true, 20}, {true, -90, false, 0},
    };
    for (const auto& r : rows) {
        VViewSplitter* splitter = MakeSplitter(300, 205, r.horizontalBar);
        // Both views are noted before the drag to tell afterwards which one survived. The other
        // may be gone by then, so the pointers are only compared.
        VScrolledView* first = splitter->GetScrolledView();
        ASSERT_TRUE(splitter->Split(true, 100));
        VScrolledView* second = splitter->GetSecondPane()->GetScrolledView();
        EXPECT_TRUE(Drag(splitter->GetSplitBar(), 50, 2, 0, r.delta));
        EXPECT_EQ(splitter->IsSplit(), r.split) << r.horizontalBar << " " << r.delta;
        if (r.split) {
            EXPECT_EQ(Top(splitter->GetSplitBar()), r.bar);
        } else {
            // Dragged down the second pane goes, dragged up the first.
            EXPECT_EQ(splitter->GetScrolledView(), r.delta > 0 ? first : second);
        }
        ExpectFocusIn(splitter, "bar");
        delete splitter;
    }
}

TEST_F(SplitterDrags, ADoubleClickOnTheSplitBarKeepsTheSecondPane) {
    VViewSplitter* splitter = MakeSplitter(300, 205, true);
    ASSERT_TRUE(splitter->Split(true, 100));
    VScrolledView* second = splitter->GetSecondPane()->GetScrolledView();
    EXPECT_TRUE(DoubleClick(splitter->GetSplitBar(), 50, 2));
    EXPECT_FALSE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetScrolledView(), second);
    ExpectFocusIn(splitter, "double click");
    // Stricter than ExpectFocusIn, which accepts any scrolled view inside the splitter: the focus
    // must be the surviving view itself.
    EXPECT_EQ(fWindow->GetFocus(), second);
}

TEST_F(SplitterDrags, APaneSplitAreaDraggedBeyondTheMarginSplitsThere) {
    // Here the margin is 16: a drag of 16 adds nothing and 17 splits, where the view splitter
    // already splits at 6. A vertical drag adds a row, a horizontal one a column.
    const struct {
        bool vertical;
        int32_t distance;
        bool split;
    } rows[] = {{true, 40, true}, {true, 5, false},  {true, 16, false},
                {true, 17, true}, {false, 40, true}, {false, 5, false}};
    for (const auto& r : rows) {
        VPaneSplitter* splitter = MakePanes(300, 300);
        VSplittedPane* pane = splitter->GetPane(1, 1);
        VSplitArea* area =
            r.vertical ? pane->GetVerticalSplitArea() : pane->GetHorizontalSplitArea();
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(Drag(area, 2, 2, r.vertical ? 0 : r.distance, r.vertical ? r.distance : 0));
        const int16_t count = r.vertical ? splitter->GetRowCount() : splitter->GetColumnCount();
        EXPECT_EQ(count, r.split ? 2 : 1) << r.vertical << " " << r.distance;
        if (r.split) {
            const VMultiSplitBar* bars = splitter->GetMultiSplitBar();
            EXPECT_EQ(r.vertical ? bars->GetRowBarPosition(1) : bars->GetColumnBarPosition(1),
                      r.distance);
        }
        ExpectFocusIn(splitter, "pane split area");
        delete splitter;
    }
}

TEST_F(SplitterDrags, PaneBarsMoveAndDraggedPastTheirNeighbourRemoveTheRowBelow) {
    VPaneSplitter* splitter = MakePanes(300, 300);
    // The distance counts from the top of the row being split. Row 2 begins at 105, below the
    // first bar and its 5 pixels, so 95 puts the second bar at 105 + 95 = 200.
    ASSERT_TRUE(splitter->AddSplit(true, 1, 100, false, false));
    ASSERT_TRUE(splitter->AddSplit(true, 2, 95, false, false)); // the second bar at 200
    VMultiSplitBar* bars = splitter->GetMultiSplitBar();
    ASSERT_EQ(bars->GetRowBarPosition(2), 200);
    // The focus in the lowest row, which a removal takes away.
    splitter->GetPane(1, 3)->GetScrolledView(false)->GainFocus();
    // Moved by 20.
    EXPECT_TRUE(Drag(bars, 50, 102, 0, 20));
    // Row 1 starts at 0, so its height equals the position of the bar below it.
    EXPECT_EQ(bars->GetRowBarPosition(1), 120);
    EXPECT_EQ(splitter->GetRowHeight(1), 120);
    ExpectFocusIn(splitter, "moved");
    // The second bar dragged up past the first plus the margin: the row below it goes.
    EXPECT_TRUE(Drag(bars, 50, 202, 0, -80));
    EXPECT_EQ(splitter->GetRowCount(), 2);
    EXPECT_EQ(bars->CountRowBars(), 1);
    // The second bar would have come to 200 - 80 = 120, right on the first. With it gone, row 2
    // runs from 125, below the bar at 120, to the bottom, 175 high.
    EXPECT_EQ(splitter->GetRowHeight(2), 300 - 125);
    // The horizontal scroll bar sits in the lowest row, so when that row is removed the new lowest
    // one must have it.
    EXPECT_NE(splitter->GetPane(1, 2)->GetHorizontalBar(), nullptr);
    ExpectFocusIn(splitter, "removed");
    // A press off the bars is not taken.
    VClic off = ClickAt(50, 50);
    EXPECT_FALSE(bars->MouseDown(off));
}

TEST_F(SplitterDrags, ADoubleClickOnTheOnlyBarLeavesOneRowWithItsScrollBar) {
    VPaneSplitter* splitter = MakePanes(300, 300);
    ASSERT_TRUE(splitter->AddSplit(true, 1, 100, false, false));
    // After the split the upper pane has no horizontal scroll bar. This makes the later check
    // meaningful: the one remaining pane must have got it back.
    ASSERT_EQ(splitter->GetPane(1, 1)->GetHorizontalBar(), nullptr);
    splitter->GetPane(1, 2)->GetScrolledView(false)->GainFocus();
    // The bar covers 100 to 105, so a press at 102 hits it.
    EXPECT_TRUE(DoubleClick(splitter->GetMultiSplitBar(), 50, 102));
    EXPECT_EQ(splitter->GetRowCount(), 1);
    EXPECT_NE(splitter->GetPane(1, 1)->GetHorizontalBar(), nullptr);
    EXPECT_EQ(splitter->GetPane(1, 1)->GetHeight(), 300);
    ExpectFocusIn(splitter, "double click");
}

TEST_F(SplitterDrags, TheOutlineStaysBetweenItsLimitsWhileTheMovementIsTheMouses) {
    VViewSplitter* splitter = MakeSplitter(300, 205, true);
    // The drag starts at 50 and may go from 20 to 80.
    VSplitDragger dragger(splitter, ClickAt(10, 50), 50, 20, 80, true);
    EXPECT_EQ(dragger.GetOutline().GetTop(), 50);
    EXPECT_EQ(dragger.GetOutline().GetWidth(), 300);
    EXPECT_EQ(dragger.GetOutline().GetHeight(), 5);
    DragDropInfo info;
    const struct {
        // Each dv is added to the unlimited mouse position and only the result is limited. From 50
        // the mouse goes to 60, 100, 130, 110, 60, 20, 15 and 85, so the outline stays at 80 until
        // the mouse itself is back below it. Adding to the limited value instead would give 60 at
        // the fourth step.
        int32_t dv, current;
    } steps[] = {{10, 60}, {40, 80}, {30, 80}, {-20, 80}, {-50, 60}, {-40, 20}, {-5, 20}, {70, 80}};
    for (const auto& s : steps) {
        dragger.DragMoved(nullptr, nullptr, 0, s.dv, info);
        EXPECT_EQ(dragger.GetCurrent(), s.current) << s.dv;
        EXPECT_EQ(dragger.GetOutline().GetTop(), s.current);
    }
}

} // namespace
