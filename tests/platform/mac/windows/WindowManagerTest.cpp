#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "MouseEvents.h"

namespace {

using kztest::Mouse;

TEST(WindowManager, HiddenWindowsAreNotFoundButKeepTheirPlace) {
    WindowRef back = kzplat::NewTestWindow(Rect{100, 100, 200, 200});
    WindowRef front = kzplat::NewTestWindow(Rect{120, 120, 220, 220});
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_TRUE(IsWindowVisible(front));
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(Point{150, 150}, &hit), inContent);
    EXPECT_EQ(hit, front);
    HideWindow(front);
    EXPECT_FALSE(IsWindowVisible(front));
    EXPECT_EQ(FindWindow(Point{150, 150}, &hit), inContent);
    EXPECT_EQ(hit, back);
    EXPECT_EQ(FrontWindow(), front); // hidden, still first in the list
    ShowWindow(front);
    EXPECT_EQ(FindWindow(Point{150, 150}, &hit), inContent);
    EXPECT_EQ(hit, front);
    SelectWindow(back);
    EXPECT_EQ(FrontWindow(), back);
    BringToFront(front);
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_FALSE(IsWindowVisible(nullptr));
    kzplat::DisposeTestWindow(back);
    kzplat::DisposeTestWindow(front);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST(WindowManager, MovingKeepsTheSizeAndCarriesThePort) {
    WindowRef back = kzplat::NewTestWindow(Rect{10, 10, 20, 20});
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 160, 200}); // 100 wide, 60 high
    SelectWindow(back);
    MoveWindow(w, 300, 40, false);
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 300);
    EXPECT_EQ(content.top, 40);
    EXPECT_EQ(content.right, 400);
    EXPECT_EQ(content.bottom, 100);
    EXPECT_EQ(FrontWindow(), back);
    // The port's local (0, 0) is the content's new top-left.
    SetPort(GetWindowPort(w));
    Point p{0, 0};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 300);
    EXPECT_EQ(p.v, 40);
    MoveWindow(w, 0, 30, true);
    EXPECT_EQ(FrontWindow(), w);
    kzplat::DisposeTestWindow(w);
    kzplat::DisposeTestWindow(back);
}

TEST(WindowManager, SizingKeepsTheTopLeftAndResizesThePort) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 160, 200});
    // Drawn once, so that the port has pixels of the old size.
    SetPort(GetWindowPort(w));
    Rect all{0, 0, 60, 100};
    PaintRect(&all);
    SizeWindow(w, 250, 120, true);
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 100);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.right, 350);
    EXPECT_EQ(content.bottom, 220);
    Rect port{};
    GetPortBounds(GetWindowPort(w), &port);
    EXPECT_EQ(port.right - port.left, 250);
    EXPECT_EQ(port.bottom - port.top, 120);
    // The whole new size can be drawn.
    Rect grown{0, 0, 120, 250};
    PaintRect(&grown);
    SizeWindow(w, -1, 10, true);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.right, 350);
    SizeWindow(nullptr, 10, 10, true);
    kzplat::DisposeTestWindow(w);
}

// The port's pixels are made again at the new size, so the whole content waits for its update,
// what the old size showed as much as what the new size uncovers; growing and shrinking alike.
TEST(WindowManager, AResizedWindowsWholeContentIsUpdated) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 160, 200});
    ShowWindow(w);
    auto holds = [w](int16_t h, int16_t v) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, rgn);
        const bool in =
            PtInRgn(Point{static_cast<int16_t>(100 + v), static_cast<int16_t>(100 + h)}, rgn);
        DisposeRgn(rgn);
        return in;
    };
    struct Case {
        int16_t width, height;
    } const cases[] = {{250, 120}, {80, 40}, {80, 41}};
    for (const Case& c : cases) {
        BeginUpdate(w);
        EndUpdate(w);
        ASSERT_FALSE(holds(2, 2));
        SizeWindow(w, c.width, c.height, true);
        EXPECT_TRUE(holds(2, 2)) << c.width;
        EXPECT_TRUE(holds(static_cast<int16_t>(c.width / 2), static_cast<int16_t>(c.height / 2)))
            << c.width;
        EXPECT_TRUE(holds(static_cast<int16_t>(c.width - 1), static_cast<int16_t>(c.height - 1)))
            << c.width;
        EXPECT_FALSE(holds(c.width, c.height)) << c.width;
    }
    // The same size again changes nothing.
    BeginUpdate(w);
    EndUpdate(w);
    SizeWindow(w, 80, 41, true);
    EXPECT_FALSE(holds(2, 2));
    kzplat::DisposeTestWindow(w);
}

TEST(WindowManager, KindsStartAsTheApplicationsOwn) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 160, 200});
    EXPECT_EQ(GetWindowKind(w), kApplicationWindowKind);
    WindowClass windowClass = 0;
    EXPECT_EQ(GetWindowClass(w, &windowClass), noErr);
    EXPECT_EQ(windowClass, kDocumentWindowClass);
    EXPECT_EQ(GetWindowClass(w, nullptr), paramErr);
    SetWindowKind(w, 20);
    EXPECT_EQ(GetWindowKind(w), 20);
    kzplat::DisposeTestWindow(w);
    EXPECT_EQ(GetWindowKind(w), 0);
    EXPECT_EQ(GetWindowClass(w, &windowClass), -5600);
}

// Where the button comes up -> whether TrackBox answers true. The content is at (100, 100),
// so the structure's top-left is (100, 78) and the zoom box spans h 148..161, v 82..95.
TEST(WindowManager, TrackBoxAnswersWhereTheButtonComesUp) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    struct Case {
        int16_t h, v;
        bool inside;
    } const cases[] = {
        {148, 82, true}, {161, 95, true}, {162, 90, false}, {150, 81, false}, {120, 90, false}};
    uint32_t tick = 10;
    for (const Case& c : cases) {
        kzplat::PostEvent(Mouse(mouseDown, tick, 150, 88));
        kzplat::PostEvent(Mouse(mouseUp, tick + 5, c.h, c.v));
        EventRecord down{};
        // The click that starts the tracking has been taken by the caller.
        kzplat::AdvanceTicks(tick - TickCount());
        ASSERT_TRUE(GetNextEvent(mDownMask, &down));
        EXPECT_EQ(TrackBox(w, down.where, inZoomOut) != 0, c.inside) << c.h << "," << c.v;
        EXPECT_FALSE(Button());
        tick += 20;
    }
    EXPECT_FALSE(TrackBox(nullptr, Point{0, 0}, inZoomIn));
    kzplat::DisposeTestWindow(w);
}

} // namespace
