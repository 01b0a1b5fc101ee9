// The stroke of a line object across its rectangle, per direction flag and pen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "looks/core/LineInRect.h"

namespace {

// Draws lines with DrawLineInRect into a 20 by 20 offscreen world and reads the pixels back to
// find where the stroke lies. Clear gives each drawing a white ground, and Painted reduces the
// black pixels to one bounding box, so a test checks the ends and also that nothing lies outside
// them. The world stays the current port from set-up to tear-down, because the drawing calls name
// no port.
constexpr uint32_t kBlack = 0x000000;

class LineInRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier port and device are kept so that tear-down can make them current again
        // before it disposes of the world.
        GetGWorld(&fOldPort, &fOldDevice);
        const Rect bounds{0, 0, 20, 20};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
    }
    void TearDown() override {
        SetGWorld(fOldPort, fOldDevice);
        if (fWorld) DisposeGWorld(fWorld);
    }
    // Also sets the pen back to one pixel, so a test that wants a larger pen calls PenSize after
    // this.
    void Clear() {
        const Rect bounds{0, 0, 20, 20};
        PenNormal();
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&bounds);
    }
    bool Black(int h, int v) const {
        return kzplat::PortPixel(fWorld, int16_t(h), int16_t(v)) == kBlack;
    }
    // The smallest rectangle holding every black pixel.
    Rect Painted() const {
        // Starts inside out: with nothing painted, top stays 20 and bottom 0, which matches no
        // expected stroke. A single black pixel at h 3, v 2 gives top 2, left 3, bottom 3, right
        // 4.
        Rect box{20, 20, 0, 0};
        for (int v = 0; v < 20; ++v)
            for (int h = 0; h < 20; ++h)
                if (Black(h, v)) {
                    box.top = std::min<int16_t>(box.top, int16_t(v));
                    box.left = std::min<int16_t>(box.left, int16_t(h));
                    box.bottom = std::max<int16_t>(box.bottom, int16_t(v + 1));
                    box.right = std::max<int16_t>(box.right, int16_t(h + 1));
                }
        return box;
    }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fOldPort = nullptr;
    GDHandle fOldDevice = nullptr;
};

TEST_F(LineInRectTest, EachFlagPicksTheEndsOfTheStroke) {
    const Rect r{2, 3, 10, 9}; // top, left, bottom, right
    struct Case {
        int16_t flags;
        Point from, to; // (v, h)
    } const cases[] = {
        {0, {2, 3}, {9, 8}},                        // falling, the far ends less the 1-pixel pen
        {1, {9, 3}, {2, 8}},                        // rising
        {2, {2, 9}, {9, 3}},                        // from the right edge itself
        {3, {9, 9}, {2, 3}},  {4, {10, 3}, {2, 8}}, // upper end at the bottom edge itself
        {5, {2, 3}, {10, 8}}, {6, {10, 9}, {2, 3}}, {7, {2, 9}, {10, 3}},
    };
    for (const Case& c : cases) {
        Clear();
        DrawLineInRect(r, 1, 1, c.flags);
        EXPECT_TRUE(Black(c.from.h, c.from.v)) << "flags " << c.flags;
        EXPECT_TRUE(Black(c.to.h, c.to.v)) << "flags " << c.flags;
        const Rect box = Painted();
        EXPECT_EQ(box.left, std::min(c.from.h, c.to.h)) << "flags " << c.flags;
        // The far sides are exclusive, hence the 1. With flags 2 the stroke starts in column 9, so
        // right is 10, one past the rectangle's own edge.
        EXPECT_EQ(box.right, std::max(c.from.h, c.to.h) + 1) << "flags " << c.flags;
        EXPECT_EQ(box.top, std::min(c.from.v, c.to.v)) << "flags " << c.flags;
        EXPECT_EQ(box.bottom, std::max(c.from.v, c.to.v) + 1) << "flags " << c.flags;
    }
}

TEST_F(LineInRectTest, ALargerPenStaysInsideTheRectangleWithoutExchanges) {
    const Rect r{2, 3, 10, 9};
    Clear();
    PenSize(2, 3);
    DrawLineInRect(r, 2, 3, 0);
    const Rect box = Painted();
    // The pen hangs below and right of its position: it ends at v 10 - 3 = 7, h 9 - 2 = 7 and
    // covers rows 7 to 9, columns 7 and 8.
    EXPECT_EQ(box.top, r.top);
    EXPECT_EQ(box.left, r.left);
    EXPECT_EQ(box.bottom, r.bottom);
    EXPECT_EQ(box.right, r.right);
    // A horizontal line one pen high fills its row band.
    Clear();
    PenSize(1, 2);
    const Rect flat{5, 2, 7, 12};
    DrawLineInRect(flat, 1, 2, 0);
    for (int h = 2; h < 12; ++h) {
        EXPECT_TRUE(Black(h, 5)) << h;
        EXPECT_TRUE(Black(h, 6)) << h;
    }
    // Column 12 and row 7 are the exclusive right and bottom edges.
    EXPECT_FALSE(Black(12, 5));
    EXPECT_FALSE(Black(2, 7));
}

} // namespace
