// The painter's lines, rectangles, regions, scrolling and clipping, read back from the port's
// pixels and its call log.
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PainterTestSupport.h"
#include "toolbox/core/VUniString.h"

namespace {

using namespace kzpaint;

// Most checks here take one of two routes: reading pixels back, or comparing entries of the port's
// call log. A test that uses Log first turns recording on with RecordPort, before the drawing it
// wants to see.
class PainterDrawingTest : public PainterTest {
protected:
    std::vector<std::string> Log() const { return kzplat::PortLog(fPort); }
    // The bounds of the port's clip.
    Rect ClipBounds() const {
        // The region is scratch space that receives the port's clip, so it is disposed of before
        // returning. Only the bounds come back: an empty clip gives 0, 0, 0, 0, and a clip with
        // holes looks the same as its enclosing rectangle.
        RgnHandle rgn = NewRgn();
        GetPortClipRegion(fPort, rgn);
        Rect r{};
        GetRegionBounds(rgn, &r);
        DisposeRgn(rgn);
        return r;
    }
    // Whether exactly the pixels of the rectangle (left, top, right, bottom) are black inside
    // the area (0, 0)-(w, h).
    ::testing::AssertionResult OnlyBlackIn(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                           int16_t w, int16_t h) const {
        for (int16_t y = 0; y < h; ++y)
            for (int16_t x = 0; x < w; ++x) {
                // Right and bottom are exclusive, so a line covering columns 0 to 100 is passed as
                // 0 and 101. A stray pixel outside fails just as a missing one inside does.
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                const uint32_t want = inside ? kBlackPixel : kWhitePixel;
                if (Pixel(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << Pixel(x, y);
            }
        return ::testing::AssertionSuccess();
    }
};

// End points worked out by hand from the pen of w by w hanging below-right of each point.
TEST_F(PainterDrawingTest, ThickLinesAreStrokedBetweenAdjustedEnds) {
    // With w the width rounded up, a horizontal line moves up by w / 2 and its right end comes
    // back by w - 1. For width 3, (0, 10)-(100, 10) becomes (0, 9)-(98, 9), and the pen at 98
    // still reaches column 100. Vertical lines do the same leftwards and at the bottom end; the
    // diagonal case does both: 10 - 2 - 3 = 5. Width 1.01 counts as 2, while widths 0 and 1 change
    // nothing.
    struct Case {
        double width;
        int64_t ha, va, hb, vb;
        int64_t wantHa, wantVa, wantHb, wantVb;
    } const cases[] = {
        {3, 0, 10, 100, 10, 0, 9, 98, 9},
        {3, 100, 10, 0, 10, 98, 9, 0, 9},
        {2, 10, 0, 10, 20, 9, 0, 9, 19},
        {2, 10, 20, 10, 0, 9, 19, 9, 0},
        {4, 0, 0, 10, 10, -2, -2, 5, 5},
        {1, 0, 0, 10, 10, 0, 0, 10, 10},
        {1.01, 0, 10, 100, 10, 0, 9, 99, 9},
        {0, 0, 10, 100, 10, 0, 10, 100, 10},
        // Mostly horizontal: only the vertical shift and the right end.
        {3, 0, 0, 100, 10, 0, -1, 98, 9},
        // Mostly vertical.
        {3, 0, 0, 10, 100, -1, 0, 9, 98},
    };
    for (const Case& c : cases) {
        VPainter painter(fPort, true);
        painter.SetLineWidth(c.width);
        // AdjustLineEnds changes its arguments in place, so it gets copies and the case stays
        // intact for the failure messages.
        int64_t ha = c.ha, va = c.va, hb = c.hb, vb = c.vb;
        painter.AdjustLineEnds(&ha, &va, &hb, &vb);
        EXPECT_EQ(ha, c.wantHa) << c.width << " " << c.ha << "," << c.va;
        EXPECT_EQ(va, c.wantVa) << c.width << " " << c.ha << "," << c.va;
        EXPECT_EQ(hb, c.wantHb) << c.width << " " << c.ha << "," << c.va;
        EXPECT_EQ(vb, c.wantVb) << c.width << " " << c.ha << "," << c.va;
    }
}

TEST_F(PainterDrawingTest, AThickHorizontalLineCoversItsRowsAndColumns) {
    for (bool reversed : {false, true}) {
        CGrafPtr port = fPort;
        VPainter painter(port, true);
        // Wipes the line of the previous pass; otherwise the reversed line could pass on pixels
        // left by the first.
        painter.EraseRect(0, 0, 120, 30);
        painter.SetLineWidth(3);
        if (reversed)
            painter.DrawLine(100, 10, 0, 10);
        else
            painter.DrawLine(0, 10, 100, 10);
        // Rows 9 to 11, columns 0 to 100.
        EXPECT_TRUE(OnlyBlackIn(0, 9, 101, 12, 120, 30)) << reversed;
    }
}

TEST_F(PainterDrawingTest, AWidthTwoVerticalLineMovesLeftAndUp) {
    VPainter painter(fPort, true);
    painter.SetLineWidth(2);
    painter.DrawLine(10, 0, 10, 20);
    // Stroked from (9, 0) to (9, 19) with a 2 by 2 pen: columns 9 and 10, rows 0 to 20.
    EXPECT_TRUE(OnlyBlackIn(9, 0, 11, 21, 30, 30));
}

TEST_F(PainterDrawingTest, AWidthFourDiagonalIsCentred) {
    VPainter painter(fPort, true);
    // The offset keeps the whole stroke on the port: the adjusted start is (-2, -2), which would
    // otherwise fall off the top-left.
    painter.PushOffset(10, 10);
    painter.SetLineWidth(4);
    painter.DrawLine(0, 0, 10, 10);
    // From (8, 8) to (15, 15) in the port with a 4 by 4 pen.
    for (int16_t d = 8; d <= 15; ++d) {
        // The pen hangs from (d, d) to (d + 3, d + 3), so this pair checks its top-left and
        // top-right corners. The last pen, at 15, ends at 18, which is why 19 must be white.
        EXPECT_EQ(Pixel(d, d), kBlackPixel) << d;
        EXPECT_EQ(Pixel(d + 3, d), kBlackPixel) << d;
    }
    EXPECT_EQ(Pixel(7, 7), kWhitePixel);
    EXPECT_EQ(Pixel(19, 19), kWhitePixel);
}

TEST_F(PainterDrawingTest, LinesByAndBentLinesAddUpTheirLegs) {
    VPainter painter(fPort, true);
    kzplat::RecordPort(fPort, true);
    painter.PushOffset(1, 2);
    // The last two arguments are distances, not an end point: 5 + 10 plus the offset 1 gives 16,
    // and 5 + 2 gives 7. Each leg of the bent line likewise starts where the one before ended.
    painter.DrawLineBy(5, 5, 10, 0);
    painter.DrawBentLine(0, 0, 10, 0, 0, 10);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 3u);
    // rfind with position 0 tests for a prefix, so whatever the log adds after the coordinates
    // does not matter.
    EXPECT_EQ(log[0].rfind("LineTo 16,7 from 6,7 ", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("LineTo 11,2 from 1,2 ", 0), 0u) << log[1];
    EXPECT_EQ(log[2].rfind("LineTo 11,12 from 11,2 ", 0), 0u) << log[2];
}

TEST_F(PainterDrawingTest, CoordinatesBeyondSixteenBitsClampAndInvertedRectanglesDrawNothing) {
    VPainter painter(fPort, true);
    kzplat::RecordPort(fPort, true);
    // Offset and left edge add up to 4,000,000,000, more than a signed 32-bit integer holds, so
    // the sum needs a wider type before it is clamped to 32767. Left and right then meet and the
    // rectangle is empty.
    painter.PushOffset(2000000000, 0);
    painter.PaintRect(2000000000, 0, 10, 10);
    painter.PopOffset();
    painter.PaintRect(-2000000000, -2000000000, 2000000000, 10);
    // A width of -10 puts the right edge at 40, left of 50. The edges must not be swapped, or
    // pixel (45, 45) would be painted.
    painter.PaintRect(50, 50, -10, -10);
    EXPECT_EQ(Pixel(45, 45), kWhitePixel);
    painter.SetLineWidth(32767);
    painter.DrawLine(0, 0, 5, 0);
    // No integer type holds 1e300, and C++ leaves converting such a double undefined, so the width
    // has to be limited first. The log is checked only for a minimum size because these lines may
    // add entries.
    painter.SetLineWidth(1e300);
    painter.DrawLine(-70000, 0, 70000, 0);
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].rfind("PaintRect 32767,0,32767,10", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("PaintRect -32768,-32768,0,-32768", 0), 0u) << log[1];
    EXPECT_EQ(log[2].rfind("PaintRect 50,50,40,40", 0), 0u) << log[2];
}

TEST_F(PainterDrawingTest, ScrollRectWidensTowardTheMove) {
    VPainter painter(fPort, true);
    kzplat::RecordPort(fPort, true);
    // ScrollRect moves only pixels inside its rectangle, so the painter extends it to take in the
    // destination. Rows 20 to 70 moved by -10 need a top of 10; the second call grows right to 105
    // and down to 77.
    painter.ScrollRect(VRect(0, 20, 100, 50), 0, -10);
    painter.ScrollRect(VRect(0, 20, 100, 50), 5, 7);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("ScrollRect 0,10,100,70 by 0,-10", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("ScrollRect 0,20,105,77 by 5,7", 0), 0u) << log[1];
}

TEST_F(PainterDrawingTest, ScrollRectMovesThePixels) {
    VPainter painter(fPort, true);
    painter.SetFillColor(kRed);
    painter.PaintRect(10, 30, 10, 10);
    painter.ScrollRect(VRect(0, 20, 100, 50), 0, -10);
    EXPECT_EQ(Pixel(15, 25), kRedPixel);
    EXPECT_EQ(Pixel(15, 35), kWhitePixel);
}

TEST_F(PainterDrawingTest, AnIntersectingClipNeverGrows) {
    VPainter painter(fPort, true);
    painter.ClipToRect(VRect(10, 10, 50, 50), false);
    Rect r = ClipBounds();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 60);
    // The wanted Rect is in the order top, left, bottom, right, unlike VRect's left, top, width,
    // height. The second case spans columns 20 to 120, cut at 60, and rows 20 to 30.
    struct Case {
        VRect rect;
        Rect want;
    } const cases[] = {
        {VRect(0, 0, 200, 200), Rect{10, 10, 60, 60}},
        {VRect(20, 20, 100, 10), Rect{20, 20, 30, 60}},
        {VRect(100, 100, 5, 5), Rect{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Saving and restoring the clip around each case makes every one start from 10 to 60;
        // without it the cuts would pile up.
        painter.PushClip(false);
        painter.ClipToRect(c.rect, true);
        r = ClipBounds();
        EXPECT_EQ(r.left, c.want.left) << c.rect.GetLeft();
        EXPECT_EQ(r.top, c.want.top) << c.rect.GetLeft();
        EXPECT_EQ(r.right, c.want.right) << c.rect.GetLeft();
        EXPECT_EQ(r.bottom, c.want.bottom) << c.rect.GetLeft();
        painter.PopClip();
    }
    r = ClipBounds();
    EXPECT_EQ(r.right, 60);
    // The clip limits the drawing.
    painter.SetFillColor(kRed);
    painter.PaintRect(0, 0, 100, 100);
    EXPECT_EQ(Pixel(5, 5), kWhitePixel);
    EXPECT_EQ(Pixel(15, 15), kRedPixel);
    EXPECT_EQ(Pixel(65, 15), kWhitePixel);
}

TEST_F(PainterDrawingTest, OffsetRegionsAreCopiedAndPortRegionsMovedBack) {
    VPainter painter(fPort, true);
    painter.PushOffset(10, 20);
    VRegion region(0, 0, 5, 5);
    painter.ClipToOffsetRegion(&region, false);
    Rect r = ClipBounds();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(region.GetLeft(), 0);
    EXPECT_EQ(region.GetTop(), 0);
    // ClipToRegion takes port coordinates, so the pushed offset is not applied and the clip starts
    // at (0, 0).
    painter.ClipToRegion(&region, false);
    r = ClipBounds();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(region.GetLeft(), 0);
    // IsRectVisible does add the offset: (-10, -20) lands on (0, 0), inside the 5 by 5 clip, while
    // (0, 0) lands on (10, 20), outside it.
    EXPECT_TRUE(painter.IsRectVisible(VRect(-10, -20, 3, 3)));
    EXPECT_FALSE(painter.IsRectVisible(VRect(0, 0, 3, 3)));
}

TEST_F(PainterDrawingTest, ClipToFrameUsesWindowCoordinatesAndTheScroll) {
    VPainter painter(fPort, true);
    painter.PushOffset(500, 500); // not used for frames
    TestFrame frame(30, 40, 100, 50);
    painter.ClipToFrame(&frame, nullptr, false);
    Rect r = ClipBounds();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.bottom, 90);
    EXPECT_TRUE(painter.IsFrameVisible(&frame));
    TestFrame outside(300, 300, 10, 10);
    EXPECT_FALSE(painter.IsFrameVisible(&outside));
    frame.fScrolled = true;
    frame.fScrollH = 5;
    frame.fScrollV = 8;
    const VRect inner(10, 10, 20, 20);
    // The inner rectangle is relative to the frame and moves against the scroll: left is 30 + 10 -
    // 5 = 35, top is 40 + 10 - 8 = 42.
    painter.ClipToFrame(&frame, &inner, false);
    r = ClipBounds();
    EXPECT_EQ(r.left, 35);
    EXPECT_EQ(r.top, 42);
    EXPECT_EQ(r.right, 55);
    EXPECT_EQ(r.bottom, 62);
}

TEST_F(PainterDrawingTest, InvertRegionUsesTheHighlightAndPutsTheColoursBack) {
    VPainter painter(fPort, true);
    painter.PushOffset(5, 5);
    VRegion region(0, 0, 10, 10);
    const uint8_t mode = LMGetHiliteMode();
    const RGBColor red{0xFFFF, 0, 0};
    // A foreground other than black shows that the colour is really restored, not just reset to
    // the default.
    RGBForeColor(&red);
    painter.InvertRegion(&region);
    EXPECT_EQ(LMGetHiliteMode(), mode);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.green, 0);
    EXPECT_NE(Pixel(7, 7), kWhitePixel);
    // With the offset the region covers 5 to 15; this pixel would change only if the offset were
    // ignored.
    EXPECT_EQ(Pixel(2, 2), kWhitePixel);
    EXPECT_EQ(region.GetLeft(), 0);
}

TEST_F(PainterDrawingTest, DeadRegionsAndNullsDrawNothing) {
    VPainter painter(fPort, true);
    painter.FrameRegion(nullptr);
    painter.InvertRegion(nullptr);
    painter.ClipToRegion(nullptr, true);
    painter.ClipToOffsetRegion(nullptr, true);
    painter.ClipToFrame(nullptr, nullptr, true);
    EXPECT_FALSE(painter.IsFrameVisible(nullptr));
    VRegion empty;
    painter.FrameRegion(&empty);
    // Intersecting with an empty region, unlike passing null, is a real request: it leaves an
    // empty clip in which no rectangle is visible.
    painter.ClipToRegion(&empty, true);
    EXPECT_FALSE(painter.IsRectVisible(VRect(0, 0, 100, 100)));
    EXPECT_EQ(Pixel(0, 0), kWhitePixel);
}

// The plain default of a widget the look does not draw: white in a black frame, the label
// inside.
TEST_F(PainterDrawingTest, AWidgetTheLookLeavesIsAFramedWhiteBox) {
    VPainter painter(fPort, true);
    painter.SetFillColor(kRed);
    // The red underneath proves that the white interior is painted by the widget and not just left
    // over.
    painter.PaintRect(0, 0, 60, 30);
    VStr<80> label;
    label.FromMacCString("ab");
    painter.DrawLookWidget(38, 0, 5, 5, 40, 20, &label, nullptr);
    EXPECT_EQ(Pixel(5, 10), kBlackPixel);
    // Left 5 plus width 40 puts the last frame column at 44.
    EXPECT_EQ(Pixel(44, 10), kBlackPixel);
    EXPECT_EQ(Pixel(40, 10), kWhitePixel);
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    // The label's box glyphs lie inside, left aligned and centred vertically.
    bool ink = false;
    // The scan stays within the frame, whose rows are 5 and 24 and whose left column is 5, so
    // black found here can only be the label.
    for (int16_t x = 6; x < 30; ++x)
        for (int16_t y = 6; y < 24; ++y)
            ink = ink || Pixel(x, y) == kBlackPixel;
    EXPECT_TRUE(ink);
}

} // namespace
