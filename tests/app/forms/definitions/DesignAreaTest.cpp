// The areas of the design frames' windows: rectangles moved by the area's origin, grown and
// united; the invalidation of the grown area, only when it is not empty and has a window.
#include <gtest/gtest.h>

#include <vector>

#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/LayoutEditor.h"

namespace {

// One recorded call, with the rectangle copied, because the caller's reference need not outlive
// the call.
struct Invalidated {
    WindowRef window;
    Rect rect;
};

// Stands in for the windows of the design frames. It only records, so a test can pass a window
// value that refers to no real window.
class RecordingWindows final : public IDesignWindows {
public:
    void InvalidateWindowRect(WindowRef window, const Rect& rect) override {
        calls.push_back({window, rect});
    }
    std::vector<Invalidated> calls;
};

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class DesignAreaTest : public ::testing::Test {
protected:
    // The service is global and points to a member of this fixture. TearDown sets it back to null,
    // which restores the default without open windows.
    void SetUp() override { SetDesignWindows(&windows); }
    void TearDown() override { SetDesignWindows(nullptr); }
    RecordingWindows windows;
};

TEST_F(DesignAreaTest, RectanglesAreMovedGrownAndUnited) {
    struct Case {
        const char* what;
        Point origin;
        std::vector<Rect> rects;
        Rect area;
    };
    // Each rectangle is moved by the origin, grown by 5 on all sides and united with the area. For
    // {10, 20, 30, 40} and the origin v 100, h 7, the top is 10 + 100 - 5 = 105 and the left is 20
    // + 7 - 5 = 22. An empty rectangle still counts: the point at 50, 50 gives 45 to 55.
    const Case cases[] = {
        {"one rectangle", {0, 0}, {{10, 20, 30, 40}}, {5, 15, 35, 45}},
        {"moved by the origin (v, h)", {100, 7}, {{10, 20, 30, 40}}, {105, 22, 135, 52}},
        {"a point starts the area", {0, 0}, {{50, 50, 50, 50}}, {45, 45, 55, 55}},
        {"two apart", {0, 0}, {{10, 10, 20, 20}, {100, 200, 110, 220}}, {5, 5, 115, 225}},
        {"one inside the other", {0, 0}, {{0, 0, 100, 100}, {10, 10, 20, 20}}, {-5, -5, 105, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignArea area;
        area.origin = c.origin;
        for (const Rect& r : c.rects)
            AddRectToDesignArea(&area, r);
        EXPECT_TRUE(Same(area.bounds, c.area)) << area.bounds.top << "," << area.bounds.left << ","
                                               << area.bounds.bottom << "," << area.bounds.right;
    }
}

TEST_F(DesignAreaTest, AnObjectAddsItsBounds) {
    RectObject shape(nullptr);
    shape.bounds = {30, 40, 60, 90};
    DesignArea area;
    AddObjectToDesignArea(&area, &shape);
    EXPECT_TRUE(Same(area.bounds, {25, 35, 65, 95}));
}

TEST_F(DesignAreaTest, TheGrownAreaIsInvalidatedOnlyWithAWindowAndSomethingInIt) {
    // An arbitrary non-null value, compared but not followed.
    auto* window = reinterpret_cast<WindowRef>(uintptr_t(0x1000));
    DesignArea area;
    area.window = window;
    InvalidateDesignArea(&area); // empty
    EXPECT_TRUE(windows.calls.empty());
    AddRectToDesignArea(&area, {10, 20, 30, 40});
    InvalidateDesignArea(&area);
    ASSERT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(windows.calls[0].window, window);
    // The area is {5, 15, 35, 45} after its margin of 5. Invalidating grows it by another 16 on
    // each side, so the top is 5 - 16 = -11 and the right is 45 + 16 = 61.
    EXPECT_TRUE(Same(windows.calls[0].rect, {-11, -1, 51, 61}));
    area.window = nullptr; // no window open
    InvalidateDesignArea(&area);
    EXPECT_EQ(windows.calls.size(), 1u);
    // The default has no window open: nothing to invalidate, nothing happens.
    SetDesignWindows(nullptr);
    // With the window back and the area not empty, only the default service can keep the call from
    // being recorded.
    area.window = window;
    InvalidateDesignArea(&area);
    EXPECT_EQ(windows.calls.size(), 1u);
}

} // namespace
