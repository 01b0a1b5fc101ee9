// Control Manager: a live scroll bar's view size, its dimmed state, how it draws and the
// tracking of a press on its thumb and its arrows over the mouse script.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <vector>

#include "MouseEvents.h"

namespace {

using kztest::Mouse;

struct Heard {
    ControlPartCode part;
    int32_t value;
};
std::vector<Heard> gHeard;

void Listen(ControlRef control, ControlPartCode part) {
    gHeard.push_back({part, GetControl32BitValue(control)});
}

class ScrollBarTracking : public ::testing::Test {
protected:
    void SetUp() override {
        gHeard.clear();
        fWindow = kzplat::NewTestWindow(Rect{100, 100, 300, 300});
        // Arrows 16 high at each end, a 16-pixel thumb and 52 pixels of travel between them.
        const Rect bounds{0, 0, 100, 16};
        fBar = NewControl(fWindow, &bounds, nullptr, true, 0, 0, 52, kControlScrollBarLiveProc, 0);
        ASSERT_NE(fBar, nullptr);
    }
    void TearDown() override { kzplat::DisposeTestWindow(fWindow); }
    // Posts the press (taken as the caller's click) and the rest of the gesture, global points.
    EventRecord Press(int16_t v, uint32_t tick) {
        kzplat::AdvanceTicks(tick - TickCount());
        kzplat::PostEvent(Mouse(mouseDown, tick, 100 + 8, int16_t(100 + v)));
        EventRecord down{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &down));
        return down;
    }
    WindowRef fWindow = nullptr;
    ControlRef fBar = nullptr;
};

TEST_F(ScrollBarTracking, TheThumbReportsEachNewValueWhileItIsDragged) {
    const uint32_t t = TickCount() + 10;
    Press(20, t); // 4 pixels into the thumb at value 0
    kzplat::PostEvent(Mouse(mouseDown, t + 2, 108, 100 + 30));
    kzplat::PostEvent(Mouse(mouseDown, t + 3, 108, 100 + 30)); // no move: nothing heard
    kzplat::PostEvent(Mouse(mouseDown, t + 4, 108, 100 + 250));
    kzplat::PostEvent(Mouse(mouseUp, t + 6, 108, 100 + 40));
    EXPECT_EQ(TrackControl(fBar, Point{20, 8}, &Listen), kControlIndicatorPart);
    ASSERT_EQ(gHeard.size(), 3u);
    EXPECT_EQ(gHeard[0].value, 10);
    EXPECT_EQ(gHeard[1].value, 52) << "held at the end of the track";
    EXPECT_EQ(gHeard[2].value, 20);
    for (const Heard& h : gHeard)
        EXPECT_EQ(h.part, kControlIndicatorPart);
}

TEST_F(ScrollBarTracking, AnArrowRepeatsAfterEightTicksThenEveryFour) {
    const uint32_t t = TickCount() + 10;
    Press(5, t);
    kzplat::PostEvent(Mouse(mouseUp, t + 20, 108, 100 + 5));
    EXPECT_EQ(TrackControl(fBar, Point{5, 8}, &Listen), kControlUpButtonPart);
    // The press, then t + 8, t + 12 and t + 16; the release comes at t + 20.
    EXPECT_EQ(gHeard.size(), 4u);
    for (const Heard& h : gHeard)
        EXPECT_EQ(h.part, kControlUpButtonPart);
}

TEST_F(ScrollBarTracking, ADimmedBarKeepsItsViewSizeAndTracksNothing) {
    EXPECT_EQ(GetControlViewSize(fBar), 0);
    SetControlViewSize(fBar, 7);
    EXPECT_EQ(GetControlViewSize(fBar), 7);
    HiliteControl(fBar, kControlInactivePart);
    EXPECT_EQ(GetControlHilite(fBar), kControlInactivePart);
    EXPECT_EQ(TrackControl(fBar, Point{5, 8}, &Listen), kControlNoPart);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(GetControlViewSize(nullptr), 0);
    EXPECT_EQ(TrackControl(nullptr, Point{5, 8}, &Listen), kControlNoPart);
}

// A bar draws its frame solid and its thumb filled; dimmed, and with nothing to scroll (a
// maximum not above the minimum), it draws a gray frame and no thumb.
TEST_F(ScrollBarTracking, ABarWithNothingToScrollDrawsAsADimmedOne) {
    struct Case {
        int32_t maximum;
        ControlPartCode hilite;
        bool drawnActive;
    };
    const Case cases[] = {
        {52, 0, true}, {52, kControlInactivePart, false}, {0, 0, false}, {-3, 0, false}};
    CGrafPtr port = GetWindowPort(fWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        SetControl32BitMaximum(fBar, c.maximum);
        HiliteControl(fBar, c.hilite);
        Draw1Control(fBar);
        // The thumb at the value 0 lies just below the up arrow; the frame runs down the left.
        EXPECT_EQ(kzplat::PortPixel(port, 8, 24), c.drawnActive ? 0x000000u : 0xFFFFFFu);
        const bool solid = kzplat::PortPixel(port, 0, 50) == 0x000000u &&
                           kzplat::PortPixel(port, 0, 51) == 0x000000u;
        EXPECT_EQ(solid, c.drawnActive);
    }
}

} // namespace
