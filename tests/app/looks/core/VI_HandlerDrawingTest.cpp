// One object of each drawing kind through the base handler (inverted rectangles; a tab control
// without a description draws nothing), a boolean field of two labels, a combo box with its
// title in box glyphs, scroll buttons and triangles, against a golden PNG, with pixels worked
// out by hand so that a golden made again cannot hide a fault.
#include <cstdlib>
#include <string>

#include "Bytes.h"
#include "HandlerTestSupport.h"
#include "TempFolder.h"
#include "looks/core/VI_Manager.h"

namespace {

using namespace kzlooktest;

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/looks/core/base-kinds.png";

constexpr uint32_t kFace = 0xC0C0C0;   // Windows framework code 17
constexpr uint32_t kLight = 0xE0E0E0;  // code 20
constexpr uint32_t kShadow = 0x7F7F7F; // codes 21 and 22

constexpr int16_t kRowA[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
constexpr int16_t kRowB[] = {11, 12, 13, 14, 15, 16, 17, 18, 20};

class VI_HandlerDrawingTest : public HandlerTest {
protected:
    void DrawScene() {
        VI_Handler handler(kWindows2000Look);
        TextFont(3);
        TextSize(12);
        for (int i = 0; i < 10; ++i)
            Draw(handler, kRowA[i], Cell(i, 4));
        for (int i = 0; i < 9; ++i)
            Draw(handler, kRowB[i], Cell(i, 18));

        PText labels("Yes;No");
        VIObj boolean;
        Describe(&boolean, kVIKindBooleanField, MakeRect(34, 4, 50, 150));
        boolean.fTitle = labels.bytes;
        handler.DrawObject(&boolean, kVIModeActive, false, false);

        PText title("Ab");
        VIObj combo;
        Describe(&combo, kVIKindComboBox, MakeRect(56, 4, 76, 104));
        combo.fObjectType = kVITypeComboBox;
        combo.fTitle = title.bytes;
        handler.DrawObject(&combo, kVIModeActive, false, false);

        // Scroll buttons enabled up and right, disabled left; triangles below.
        const Rect up = MakeRect(80, 4, 96, 20), right = MakeRect(80, 24, 96, 40),
                   left = MakeRect(80, 44, 96, 60);
        handler.DrawScrollButton(&up, kScrollArrowUp, true);
        handler.DrawScrollButton(&right, kScrollArrowRight, true);
        handler.DrawScrollButton(&left, kScrollArrowLeft, false);
        ForeColor(blackColor);
        const Rect triangle = MakeRect(100, 4, 110, 15), grip = MakeRect(100, 24, 110, 34);
        handler.DrawDownTriangle(&triangle, 7, false);
        handler.DrawDownTriangle(&grip, 7, true);
    }
    static Rect Cell(int i, int16_t top) {
        const int16_t left = static_cast<int16_t>(4 + 12 * i);
        return MakeRect(top, left, static_cast<int16_t>(top + 10), static_cast<int16_t>(left + 10));
    }
    static void Draw(VI_Handler& handler, int16_t kind, const Rect& bounds) {
        VIObj object;
        Describe(&object, kind, bounds);
        handler.DrawObject(&object, kVIModeActive, false, false);
    }
    void ExpectRect(const Rect& r, uint32_t pixel) {
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h)
                ASSERT_EQ(Pixel(h, v), pixel) << h << "," << v;
    }
};

TEST_F(VI_HandlerDrawingTest, EveryKindMatchesItsGoldenAndTheHandWorkedPixels) {
    DrawScene();
    kztest::TempFolder folder("kzlooks");
    const std::string path = folder.Path("base-kinds.png");
    ASSERT_EQ(kzplat::WritePortPNG(reinterpret_cast<CGrafPtr>(fWorld), path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(kGolden));

    // Every kind but the tab control and the scroll bar (18 and 20, nothing) is its rectangle
    // inverted, white around it.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kRowA[i]);
        ExpectRect(Cell(i, 4), kBlackPixel);
        EXPECT_EQ(Pixel(static_cast<int16_t>(14 + 12 * i), 8), kWhitePixel);
    }
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(kRowB[i]);
        ExpectRect(Cell(i, 18), kBlackPixel);
    }
    // A tab control without a tab description has no strip or panel: nothing.
    ExpectRect(Cell(7, 18), kWhitePixel);
    ExpectRect(Cell(8, 18), kWhitePixel);
    EXPECT_EQ(Pixel(8, 3), kWhitePixel);
    EXPECT_EQ(Pixel(8, 14), kWhitePixel);

    // The boolean field: two radio items, "Yes" 3 x 8 + 40 wide from 4 to 68 and "No"
    // 2 x 8 + 40 from 68 to 124, each the mark box at 34 + 8 - 6 grown to the line of 15 by 2.
    ExpectRect(MakeRect(34, 4, 50, 124), kBlackPixel);
    EXPECT_EQ(Pixel(124, 40), kWhitePixel);
    EXPECT_EQ(Pixel(3, 40), kWhitePixel);
    EXPECT_EQ(Pixel(60, 33), kWhitePixel);
    EXPECT_EQ(Pixel(60, 50), kWhitePixel);

    // The combo box (56, 4, 76, 104): outer bottom and right edges light, outer top and left
    // and the inner top and left shadow, the face between them and the arrow button.
    EXPECT_EQ(Pixel(50, 75), kLight);
    EXPECT_EQ(Pixel(103, 60), kLight);
    EXPECT_EQ(Pixel(50, 56), kShadow);
    EXPECT_EQ(Pixel(4, 60), kShadow);
    EXPECT_EQ(Pixel(50, 57), kShadow);
    EXPECT_EQ(Pixel(5, 60), kShadow);
    // The arrow button (58, 86, 74, 102): the light inner top and left, the shadow outer and
    // inner bottom and right, the face inside and the black arrow centred on (94, 66): rows
    // 64 to 67 of 7, 5, 3 and 1 pixels.
    EXPECT_EQ(Pixel(87, 59), kLight);
    EXPECT_EQ(Pixel(101, 73), kShadow);
    EXPECT_EQ(Pixel(100, 72), kShadow);
    EXPECT_EQ(Pixel(88, 61), kFace);
    for (int16_t h = 91; h <= 97; ++h)
        EXPECT_EQ(Pixel(h, 64), kBlackPixel) << h;
    EXPECT_EQ(Pixel(90, 64), kFace);
    EXPECT_EQ(Pixel(98, 64), kFace);
    EXPECT_EQ(Pixel(92, 65), kBlackPixel);
    EXPECT_EQ(Pixel(91, 65), kFace);
    EXPECT_EQ(Pixel(94, 67), kBlackPixel);
    EXPECT_EQ(Pixel(93, 67), kFace);
    EXPECT_EQ(Pixel(94, 68), kFace);
    // Between the face band and the arrow the text area (58, 6, 74, 85) is white; its title
    // starts at the area's left inset by 2 (h 8): box glyphs of 7 by 12 at advances of 8.
    EXPECT_EQ(Pixel(6, 60), kWhitePixel);
    EXPECT_EQ(Pixel(84, 60), kWhitePixel);
    EXPECT_EQ(Pixel(85, 60), kFace);
    EXPECT_EQ(Pixel(7, 66), kWhitePixel);
    int16_t inkTop = -1;
    for (int16_t v = 58; v < 74 && inkTop < 0; ++v)
        if (Pixel(8, v) == kBlackPixel) inkTop = v;
    ASSERT_GE(inkTop, 58);
    for (int16_t h = 8; h <= 14; ++h)
        EXPECT_EQ(Pixel(h, inkTop), kBlackPixel) << h;
    EXPECT_EQ(Pixel(15, inkTop), kWhitePixel);
    for (int16_t h = 16; h <= 22; ++h)
        EXPECT_EQ(Pixel(h, inkTop), kBlackPixel) << h;
    EXPECT_EQ(Pixel(23, inkTop), kWhitePixel);
    EXPECT_EQ(Pixel(8, inkTop + 11), kBlackPixel);
    EXPECT_EQ(Pixel(11, inkTop + 5), kWhitePixel);
    EXPECT_LE(inkTop + 11, 73);

    // The up button (80, 4, 96, 20): arrow on (12, 88), rows 89 down to 86 of 7, 5, 3, 1.
    for (int16_t h = 9; h <= 15; ++h)
        EXPECT_EQ(Pixel(h, 89), kBlackPixel) << h;
    EXPECT_EQ(Pixel(12, 86), kBlackPixel);
    EXPECT_EQ(Pixel(11, 86), kFace);
    EXPECT_EQ(Pixel(12, 85), kFace);
    // The right button (80, 24, 96, 40): columns 30 to 33 of 7, 5, 3, 1 on (32, 88).
    for (int16_t v = 85; v <= 91; ++v)
        EXPECT_EQ(Pixel(30, v), kBlackPixel) << v;
    EXPECT_EQ(Pixel(33, 88), kBlackPixel);
    EXPECT_EQ(Pixel(33, 87), kFace);
    EXPECT_EQ(Pixel(34, 88), kFace);
    // The disabled left button (80, 44, 96, 60): on (52, 88) in shadow, with its light copy
    // one pixel right and down showing where the shadow does not cover it.
    for (int16_t v = 85; v <= 91; ++v)
        EXPECT_EQ(Pixel(53, v), kShadow) << v;
    EXPECT_EQ(Pixel(50, 88), kShadow);
    EXPECT_EQ(Pixel(54, 92), kLight);
    EXPECT_EQ(Pixel(54, 86), kLight);
    EXPECT_EQ(Pixel(50, 89), kFace);

    // The triangle 7 wide in (100, 4, 110, 15): 4 rows from (10 - 4) / 2 = 103, starting at
    // 4 + (11 - 7) / 2 = 6: 6..12, 7..11, 8..10, 9.
    for (int16_t h = 6; h <= 12; ++h)
        EXPECT_EQ(Pixel(h, 103), kBlackPixel) << h;
    EXPECT_EQ(Pixel(5, 103), kWhitePixel);
    EXPECT_EQ(Pixel(13, 103), kWhitePixel);
    EXPECT_EQ(Pixel(7, 104), kBlackPixel);
    EXPECT_EQ(Pixel(6, 104), kWhitePixel);
    EXPECT_EQ(Pixel(9, 106), kBlackPixel);
    EXPECT_EQ(Pixel(8, 106), kWhitePixel);
    EXPECT_EQ(Pixel(9, 107), kWhitePixel);
    EXPECT_EQ(Pixel(9, 102), kWhitePixel);
    // The grip in (100, 24, 110, 34): diagonals through (33, 108)-(32, 109), (33, 106)-(30, 109)
    // and so on, the upper left half left white.
    EXPECT_EQ(Pixel(33, 108), kBlackPixel);
    EXPECT_EQ(Pixel(32, 109), kBlackPixel);
    EXPECT_EQ(Pixel(33, 109), kWhitePixel);
    EXPECT_EQ(Pixel(31, 108), kBlackPixel);
    EXPECT_EQ(Pixel(25, 101), kWhitePixel);
}

} // namespace
