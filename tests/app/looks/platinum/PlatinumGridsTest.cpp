// Platinum button grids and the plain bevel button: cell geometry and hit tests, pressed and
// released cells, and the bevel's raised and pressed edges with its one-pixel shift.
#include "../core/HandlerTestSupport.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

// The erased background as Pixel reports it, eight bits a channel; the buttons' grays, white and
// black all differ from it.
constexpr uint32_t kGround = 0x808080;

// Each test starts on an even gray ground, so a pixel that still has the ground colour was either
// not painted or was uncovered by a scroll. The geometry tests need no drawing; the others call
// the handler and read single pixels back.
class PlatinumGridsTest : public HandlerTest {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the erasing and the separator strings
        // sit inside its set-up and clean-up.
        HandlerTest::SetUp();
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
        LoadSeparatorStrings(); // the grid sizes' separator
    }
    void TearDown() override {
        ResetStartupValues();
        HandlerTest::TearDown();
    }
    // Paints a single pixel, as the line starts and ends at the same point. Placed inside a cell
    // or button, it is the marker that shows by how much the contents were shifted.
    void Dot(int16_t h, int16_t v) {
        ForeColor(blackColor);
        MoveTo(h, v);
        LineTo(h, v);
        // The ground stays the back colour, as the scrolls erase with it.
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
    }

    VI_Handler_Platinum fHandler;
};

TEST_F(PlatinumGridsTest, CellsShareLeftoverPixelsFromTheLeftAndCountRowByRow) {
    const Rect grid = MakeRect(0, 20, 20, 30); // 10 pixels wide, 3 columns by 2 rows
    // The expected edges fit (size - 1) * i / count, rounded down: 9 * i / 3 gives 20, 23, 26, 29
    // across, and 19 * i / 2 gives 0, 9, 19 down. The last pixel column and row stay outside the
    // cells, for the closing lines. Cells count from 1 along the rows, so cell 4 is the first of
    // the second row.
    struct Case {
        int16_t cell;
        bool exists;
        Rect rect;
    } const cases[] = {
        {1, true, MakeRect(0, 20, 9, 23)},
        {2, true, MakeRect(0, 23, 9, 26)},
        {3, true, MakeRect(0, 26, 9, 29)},
        {4, true, MakeRect(9, 20, 19, 23)},
        {6, true, MakeRect(9, 26, 19, 29)},
        {7, false, {}},
        {0, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : cases) {
        Rect got{1, 1, 1, 1};
        EXPECT_EQ(fHandler.GetGridCellRect(&grid, c.cell, 3, 2, &got), c.exists) << c.cell;
        if (!c.exists) continue;
        EXPECT_EQ(got.top, c.rect.top) << c.cell;
        EXPECT_EQ(got.left, c.rect.left) << c.cell;
        EXPECT_EQ(got.bottom, c.rect.bottom) << c.cell;
        EXPECT_EQ(got.right, c.rect.right) << c.cell;
    }
    Rect got;
    // No columns or no rows means no cell exists; the answer is false even for cell 1.
    EXPECT_FALSE(fHandler.GetGridCellRect(&grid, 1, 0, 2, &got));
    EXPECT_FALSE(fHandler.GetGridCellRect(&grid, 1, 3, 0, &got));
}

TEST_F(PlatinumGridsTest, TheHitTestFindsTheCellOrAnswersTheFallbackOutside) {
    const Rect grid = MakeRect(0, 20, 20, 30);
    // A line between two cells belongs to the cell on its left or above it. The point v 9, h 23
    // lies on both inner lines and still gives cell 1; one pixel further each way, v 10, h 24,
    // gives cell 5. The closing lines count for the last cells, so v 19, h 29 is cell 6, while v
    // 20 or h 30 is outside and gives the fallback 99.
    struct Case {
        Point point; // v, h
        int16_t cell;
    } const cases[] = {
        {{5, 24}, 2},  {{12, 21}, 4},  {{19, 29}, 6}, {{0, 20}, 1},   {{9, 23}, 1},
        {{10, 24}, 5}, {{20, 25}, 99}, {{5, 30}, 99}, {{-1, 22}, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fHandler.FindGridCell(&grid, 3, 2, 99, c.point), c.cell)
            << c.point.h << "," << c.point.v;
}

TEST_F(PlatinumGridsTest, PressingACellShiftsAndEdgesItAndReleasingPutsItBack) {
    const Rect grid = MakeRect(0, 0, 40, 60); // cell 1 is (0, 0, 19, 19)
    Dot(10, 10);
    EXPECT_EQ(fHandler.DrawPressedGridCell(&grid, 1, 3, 2, true), noErr);
    // The contents move one pixel right and down, so the dot goes from 10 to 11 both ways and its
    // old place shows the ground again. The pressed edge, gray 7 then gray 3, takes the first two
    // pixels inside the left and top.
    EXPECT_EQ(Pixel(11, 11), 0x000000u);
    EXPECT_EQ(Pixel(10, 10), kGround);
    EXPECT_EQ(Pixel(1, 10), 0x999999u);
    EXPECT_EQ(Pixel(10, 1), 0x999999u);
    EXPECT_EQ(Pixel(2, 10), 0xDDDDDDu);
    EXPECT_EQ(Pixel(10, 2), 0xDDDDDDu);
    // Column 19 is the line shared with cell 2 and must stay untouched by the pressing of cell 1.
    EXPECT_EQ(Pixel(19, 10), kGround);

    const RGBColor ground{0x8080, 0x8080, 0x8080};
    // The scroll back fills the uncovered pixels with the back colour, so the ground has to be
    // current again before the release.
    RGBBackColor(&ground);
    EXPECT_EQ(fHandler.DrawPressedGridCell(&grid, 1, 3, 2, false), noErr);
    // The dot returns to where it was drawn, and the edge turns raised: white inside the left and
    // top, gray 7 at 18, the last pixel before the shared line.
    EXPECT_EQ(Pixel(10, 10), 0x000000u);
    EXPECT_EQ(Pixel(1, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 18), 0x999999u);
    EXPECT_EQ(Pixel(18, 10), 0x999999u);

    // Cell 7 of 3 x 2 does not exist: nothing changes, and the answer is not a success.
    const Rect all{0, 0, kHeight, kWidth};
    RGBBackColor(&ground);
    EraseRect(&all);
    for (int16_t missing : {7, 0, -1})
        EXPECT_EQ(fHandler.DrawPressedGridCell(&grid, missing, 3, 2, true), paramErr) << missing;
    EXPECT_EQ(fHandler.DrawPressedGridCell(&grid, 1, 0, 2, true), paramErr);
    // The whole drawing area is scanned, since a wrongly computed cell could land anywhere. ASSERT
    // ends the test at the first wrong pixel instead of reporting thousands.
    for (int16_t v = 0; v < kHeight; ++v)
        for (int16_t h = 0; h < kWidth; ++h)
            ASSERT_EQ(Pixel(h, v), kGround) << h << "," << v;
}

TEST_F(PlatinumGridsTest, ThePlainBevelButtonIsRaisedOrPressedAndShiftsItsInside) {
    VIObj bevel;
    // The button covers columns 10 to 49 and rows 10 to 29. Its outer edge lies on those limits
    // and the inner one a pixel further in, hence the probes at 10 and 11, 28 and 29, 48 and 49.
    Describe(&bevel, kVIKindBevelButton, MakeRect(10, 10, 30, 50));
    fHandler.DrawBevelButton(&bevel);
    EXPECT_EQ(Pixel(20, 10), 0x666666u);
    EXPECT_EQ(Pixel(10, 20), 0x666666u);
    EXPECT_EQ(Pixel(49, 20), 0x000000u);
    EXPECT_EQ(Pixel(20, 29), 0x000000u);
    EXPECT_EQ(Pixel(20, 11), 0xFFFFFFu);
    EXPECT_EQ(Pixel(11, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20, 28), 0x999999u);
    EXPECT_EQ(Pixel(48, 20), 0x999999u);

    const Rect all{0, 0, kHeight, kWidth};
    const RGBColor ground{0x8080, 0x8080, 0x8080};
    RGBBackColor(&ground);
    // Clears the raised edges first, so the pressed drawing cannot pass on pixels left from
    // before.
    EraseRect(&all);
    Dot(30, 20);
    // A value of 1 means pressed: the dot at 30, 20 moves to 31, 21, and the white inner edge
    // gives way to two dark-to-light lines at 11 and 12.
    bevel.fValue = 1;
    fHandler.DrawBevelButton(&bevel);
    EXPECT_EQ(Pixel(31, 21), 0x000000u);
    EXPECT_EQ(Pixel(20, 11), 0x555555u);
    EXPECT_EQ(Pixel(11, 20), 0x555555u);
    EXPECT_EQ(Pixel(20, 12), 0xDDDDDDu);
    EXPECT_EQ(Pixel(12, 20), 0xDDDDDDu);

    // Releasing shifts the inside back up and left.
    RGBBackColor(&ground);
    fHandler.ReleaseGridCell(&bevel);
    EXPECT_EQ(Pixel(30, 20), 0x000000u);
}

} // namespace

namespace {

using namespace kzlooktest;

TEST_F(PlatinumGridsTest, TheGridHasEdgedCellsItsLinesAndThePressedCell) {
    // The grid takes its size from its title, columns before rows. The object holds a pointer to
    // these bytes, so the string has to live until the drawing is done.
    PText size("3;2");
    VIObj grid;
    Describe(&grid, kVIKindButtonGrid, MakeRect(0, 0, 40, 60));
    grid.fTitle = size.bytes;
    int32_t columns = 0, rows = 0;
    grid.GetGridSize(&columns, &rows);
    // The pixel positions below hold for 3 by 2 alone, so a size read wrongly ends the test here.
    ASSERT_EQ(columns, 3);
    ASSERT_EQ(rows, 2);
    // The value is the number of the pressed cell, counted from 1: 5 is the middle of the second
    // row.
    grid.fValue = 5;
    ForeColor(blackColor);
    fHandler.DrawButtonGrid(&grid);
    // Lines at x = 0, 19, 39, 59 and y = 0, 19, 39 in the fore colour; each cell has white just
    // inside its left and top and gray 7 just inside its right and bottom neighbour's line.
    for (int16_t x : {0, 19, 39, 59})
        EXPECT_EQ(Pixel(x, 10), 0x000000u) << x;
    for (int16_t y : {0, 19, 39})
        EXPECT_EQ(Pixel(10, y), 0x000000u) << y;
    EXPECT_EQ(Pixel(1, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(18, 10), 0x999999u);
    EXPECT_EQ(Pixel(10, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 18), 0x999999u);
    // Cell 5 (19, 19, 39, 39) pressed: gray 7 then gray 3 inside its left and top.
    EXPECT_EQ(Pixel(20, 30), 0x999999u);
    EXPECT_EQ(Pixel(21, 30), 0xDDDDDDu);
    EXPECT_EQ(Pixel(30, 20), 0x999999u);
    EXPECT_EQ(Pixel(30, 21), 0xDDDDDDu);
}

TEST_F(PlatinumGridsTest, AGridWithoutColumnsOrRowsDrawsNothing) {
    // An empty title, a zero on either side and a negative count. The value still names cell 1 as
    // pressed, so this also shows that no pressed cell is drawn in a grid without cells.
    for (const char* title : {"", "0;2", "3;0", "-3;2"}) {
        PText size(title);
        VIObj grid;
        Describe(&grid, kVIKindButtonGrid, MakeRect(0, 0, 40, 60));
        grid.fTitle = size.bytes;
        grid.fValue = 1;
        fHandler.DrawButtonGrid(&grid);
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                ASSERT_EQ(Pixel(h, v), kGround) << title << " at " << h << "," << v;
    }
}

} // namespace
