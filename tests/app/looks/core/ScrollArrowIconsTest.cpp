// The application's arrows of the tab strip's scroll buttons, 9000 to 9003, plotted as the
// looks plot application icons: a triangle pointing back (up, left) or forward (down, right).
#include "HandlerTestSupport.h"
#include "looks/core/LooksServices.h"

namespace {

using namespace kzlooktest;

class ScrollArrowIconsTest : public HandlerTest {};

TEST_F(ScrollArrowIconsTest, EachArrowPointsItsWay) {
    struct Case {
        int16_t icon;
        Point tip;  // v, h: the one-pair row or column of the triangle
        Point base; // an end of its 8-pixel base
        Point off;  // beside the tip, outside the triangle
    } const cases[] = {
        {9000, {4, 5}, {7, 2}, {4, 3}}, // up
        {9002, {7, 6}, {4, 9}, {7, 3}}, // down
        {9001, {5, 4}, {2, 7}, {3, 4}}, // left
        {9003, {6, 7}, {9, 4}, {3, 7}}, // right
    };
    int16_t left = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        Rect bounds;
        ASSERT_TRUE(LooksResources().GetIconBounds(c.icon, &bounds));
        EXPECT_EQ(bounds.right - bounds.left, 12);
        EXPECT_EQ(bounds.bottom - bounds.top, 12);
        const Rect at = MakeRect(4, left, 16, int16_t(left + 12));
        LooksResources().DrawIcon(c.icon, at, false, false);
        EXPECT_EQ(Pixel(int16_t(left + c.tip.h), int16_t(4 + c.tip.v)), kBlackPixel);
        EXPECT_EQ(Pixel(int16_t(left + c.base.h), int16_t(4 + c.base.v)), kBlackPixel);
        EXPECT_EQ(Pixel(int16_t(left + c.off.h), int16_t(4 + c.off.v)), kWhitePixel);
        left = int16_t(left + 16);
    }
}

} // namespace
