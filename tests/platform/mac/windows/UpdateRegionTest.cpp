// The pending update region: what is invalidated joins it, what is validated leaves it.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

namespace {

// The pending update region, in the window's local coordinates.
bool UpdateHolds(WindowRef w, int16_t h, int16_t v) {
    RgnHandle rgn = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, rgn);
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    const bool holds = PtInRgn(
        Point{static_cast<int16_t>(v + content.top), static_cast<int16_t>(h + content.left)}, rgn);
    DisposeRgn(rgn);
    return holds;
}

TEST(UpdateRegion, ValidatingTakesTheRectangleOutOfTheWholeContent) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 200, 300}); // 200 wide, 100 high
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(UpdateHolds(w, 10, 10));
    const Rect part{0, 0, 50, 100};
    ValidWindowRect(w, &part);
    EXPECT_FALSE(UpdateHolds(w, 10, 10));
    EXPECT_FALSE(UpdateHolds(w, 99, 49));
    EXPECT_TRUE(UpdateHolds(w, 100, 10));
    EXPECT_TRUE(UpdateHolds(w, 10, 50));
    kzplat::DisposeTestWindow(w);
}

TEST(UpdateRegion, ValidatingAfterInvalidatingLeavesTheRest) {
    WindowRef w = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    ASSERT_NE(w, nullptr);
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(UpdateHolds(w, 10, 10));
    const Rect a{0, 0, 20, 40};
    InvalWindowRect(w, &a);
    const Rect b{0, 0, 20, 20};
    ValidWindowRect(w, &b);
    EXPECT_FALSE(UpdateHolds(w, 10, 10));
    EXPECT_TRUE(UpdateHolds(w, 30, 10));
    // Nothing happens without a rectangle or for a forged window.
    ValidWindowRect(w, nullptr);
    ValidWindowRect(reinterpret_cast<WindowRef>(uintptr_t{0x1000}), &a);
    EXPECT_TRUE(UpdateHolds(w, 30, 10));
    kzplat::DisposeTestWindow(w);
}

} // namespace
