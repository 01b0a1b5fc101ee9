// The ports that windows own, and conversions between global and local coordinates.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

namespace {

// The content is 250 - 50 = 200 high and 400 - 100 = 300 wide. The expected bounds and local
// points below are written out from these numbers, so a change here must be carried into them.
constexpr Rect kContent{50, 100, 250, 400}; // top, left, bottom, right (global)

GrafPtr CurrentPort() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

TEST(WindowPorts, EachWindowOwnsALivePortTheSizeOfItsContent) {
    WindowRef a = kzplat::NewTestWindow(kContent);
    WindowRef b = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CGrafPtr port = GetWindowPort(a);
    ASSERT_NE(port, nullptr);
    EXPECT_NE(port, GetWindowPort(b));
    EXPECT_TRUE(IsValidPort(port));
    EXPECT_TRUE(kzplat::IsArenaAddress(port));
    EXPECT_EQ(GetWindowFromPort(port), a);
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(b)), b);

    // A port's bounds start at 0, 0 wherever its window stands on the screen; only the size comes
    // from the content rectangle.
    Rect bounds{};
    GetPortBounds(port, &bounds);
    const Rect expected{0, 0, 200, 300};
    EXPECT_TRUE(EqualRect(&bounds, &expected));

    CGrafPtr plain = CreateNewPort();
    EXPECT_EQ(GetWindowFromPort(plain), nullptr);
    EXPECT_EQ(GetWindowFromPort(nullptr), nullptr);
    EXPECT_EQ(GetWindowPort(nullptr), nullptr);
    // The address belongs to a live port, so an answer that only tested for a usable address would
    // let it through as a window.
    EXPECT_EQ(GetWindowPort(reinterpret_cast<WindowRef>(plain)), nullptr); // forged
}

// Each row is read in both directions, so the two points must be exact inverses. With the window's
// origin at h 10, v -5, global h 130 gives 130 - 100 + 10 = 40 and global v 70 gives 70 - 50 - 5 =
// 15.
struct ConversionCase {
    bool windowPort;
    int16_t originH, originV;
    Point global; // v, h
    Point local;
};

// local = global - the content's top-left (100, 50 for the window; 0, 0 otherwise) + origin.
const ConversionCase kConversions[] = {
    {true, 0, 0, Point{70, 130}, Point{20, 30}},      {true, 0, 0, Point{50, 100}, Point{0, 0}},
    {true, 0, 0, Point{10, 20}, Point{-40, -80}},     {true, 10, -5, Point{70, 130}, Point{15, 40}},
    {true, -100, 200, Point{0, 0}, Point{150, -200}}, {false, 0, 0, Point{70, 130}, Point{70, 130}},
    {false, 7, 3, Point{70, 130}, Point{73, 137}},
};

TEST(WindowPorts, GlobalAndLocalConvertBothWaysOnTheCurrentPort) {
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(testing::Message()
                     << "window " << c.windowPort << " origin " << c.originH << "," << c.originV
                     << " global " << c.global.h << "," << c.global.v);
        // No row disposes of the window or port it makes; each pass begins with a reset instead.
        kzplat::ResetForTest();
        CGrafPtr port =
            c.windowPort ? GetWindowPort(kzplat::NewTestWindow(kContent)) : CreateNewPort();
        ASSERT_NE(port, nullptr);
        // SetOrigin and both conversions take no port and work on the current one, so the port has
        // to be made current first.
        SetPort(port);
        SetOrigin(c.originH, c.originV);
        Point pt = c.global;
        GlobalToLocal(&pt);
        EXPECT_EQ(pt.h, c.local.h);
        EXPECT_EQ(pt.v, c.local.v);
        // The conversions change the point in place, so the way back starts from the expected
        // local point and does not inherit an error from the first half.
        pt = c.local;
        LocalToGlobal(&pt);
        EXPECT_EQ(pt.h, c.global.h);
        EXPECT_EQ(pt.v, c.global.v);
    }
    GlobalToLocal(nullptr);
    LocalToGlobal(nullptr);
}

TEST(WindowPorts, SetOriginMovesTheBoundsAndTheVisibleRegionKeepingTheirSize) {
    CGrafPtr port = GetWindowPort(kzplat::NewTestWindow(kContent));
    CGrafPtr other = CreateNewPort();
    SetPort(port);
    // The arguments are h, then v: left becomes -20 and top 30, and the size of 300 by 200 carries
    // right to 280 and bottom to 230.
    SetOrigin(-20, 30);
    Rect bounds{};
    GetPortBounds(port, &bounds);
    const Rect moved{30, -20, 230, 280};
    EXPECT_TRUE(EqualRect(&bounds, &moved));
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(port, vis);
    Rect visBounds{};
    GetRegionBounds(vis, &visBounds);
    EXPECT_TRUE(EqualRect(&visBounds, &moved));
    DisposeRgn(vis);
    // Only the current port moves.
    GetPortBounds(other, &bounds);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.left, 0);
    // The origin is set, not added to: 0, 0 brings the bounds home from -20, 30, where an offset
    // would have left them.
    SetOrigin(0, 0);
    GetPortBounds(port, &bounds);
    const Rect home{0, 0, 200, 300};
    EXPECT_TRUE(EqualRect(&bounds, &home));
}

TEST(WindowPorts, DisposingOfTheWindowDisposesOfItsPortAndTheStalePortIsRefused) {
    // The port that is current before the window exists is the one expected back once the window's
    // port is gone.
    const GrafPtr screen = CurrentPort();
    WindowRef window = kzplat::NewTestWindow(kContent);
    CGrafPtr port = GetWindowPort(window);
    SetPort(port);
    // The port goes only with its window.
    DisposePort(port);
    EXPECT_TRUE(IsValidPort(port));
    EXPECT_EQ(CurrentPort(), port);

    kzplat::DisposeTestWindow(window);
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_FALSE(IsValidPort(port));
    EXPECT_EQ(GetWindowPort(window), nullptr);
    EXPECT_EQ(GetWindowFromPort(port), nullptr);
    EXPECT_EQ(CurrentPort(), screen);
    SetPort(port); // refused
    EXPECT_EQ(CurrentPort(), screen);
    // The nines are a marker: a refused call must leave the caller's rectangle as it was.
    Rect untouched{9, 9, 9, 9};
    GetPortBounds(port, &untouched);
    EXPECT_EQ(untouched.top, 9);
    kzplat::DisposeTestWindow(window); // stale: ignored
}

// A window whose title bar reaches under the menu bar does not take the menu bar's clicks.
TEST(WindowPorts, MenuBarLiesAboveAWindowThatReachesUnderIt) {
    // The title bar covers rows 8 to 29 and the menu bar ends after row 21, so rows 8 to 21 belong
    // to both. The cases probe each side of the two borders, 21 against 22 and the first content
    // row, 30.
    WindowRef window = kzplat::NewTestWindow(Rect{30, 100, 200, 300}); // title bar from 8
    ASSERT_NE(window, nullptr);
    struct Case {
        int16_t v;
        WindowPartCode part;
        bool hit;
    } const cases[] = {
        {10, inMenuBar, false}, {21, inMenuBar, false}, {22, inDrag, true}, {30, inContent, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        WindowRef hit = nullptr;
        EXPECT_EQ(FindWindow(Point{c.v, 150}, &hit), c.part);
        EXPECT_EQ(hit, c.hit ? window : nullptr);
    }
}

TEST(WindowPorts, TrackingAnswersThePortsLocalPointAndRefusesAStalePort) {
    WindowRef window = kzplat::NewTestWindow(kContent);
    CGrafPtr port = GetWindowPort(window);
    // The release is posted in global coordinates; less the content's corner, v 70 - 50 = 20 and h
    // 130 - 100 = 30. The option used below leaves the event in the queue, so the second call
    // finds it again without another post.
    EventRecord up{};
    up.what = mouseUp;
    up.where = Point{70, 130};
    kzplat::PostEvent(up);
    const GrafPtr before = CurrentPort();
    Point pt{};
    uint32_t modifiers = 0;
    MouseTrackingResult result = 0;
    EXPECT_EQ(TrackMouseLocationWithOptions(port, kTrackMouseLocationOptionDontConsumeMouseUp, 0.03,
                                            &pt, &modifiers, &result),
              noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(pt.h, 30);
    EXPECT_EQ(pt.v, 20);
    // Tracking in a port that is not current must not leave that port current.
    EXPECT_EQ(CurrentPort(), before);

    // Without a port the current one is taken.
    SetPort(port);
    EXPECT_EQ(TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                            0.03, &pt, &modifiers, &result),
              noErr);
    EXPECT_EQ(pt.h, 30);
    EXPECT_EQ(pt.v, 20);
    EXPECT_EQ(CurrentPort(), port);
    SetPort(before);

    kzplat::DisposeTestWindow(window);
    EXPECT_EQ(TrackMouseLocationWithOptions(port, 0, 0.03, &pt, &modifiers, &result), paramErr);
}

} // namespace
