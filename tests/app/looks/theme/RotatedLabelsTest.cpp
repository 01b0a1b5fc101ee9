// The pixel rotations of turned labels against grids worked out by hand, at each depth they
// serve, the angles' sines and cosines, the maps they refuse, and a label turned onto a world.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEncodingConverter.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/theme/RotatedLabels.h"
#include "shell/globals/StartupValues.h"

namespace {

// A square world of a depth whose pixels the test writes and reads byte by byte.
class Square {
public:
    Square(int16_t depth, int16_t side) : fDepth(depth), fSide(side) {
        const Rect bounds{0, 0, side, side};
        EXPECT_EQ(NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 0), noErr);
    }
    ~Square() {
        if (fWorld) DisposeGWorld(fWorld);
    }
    PixMapHandle Map() const { return GetGWorldPixMap(fWorld); }
    // Shallow depths give 0 here (4 / 8), so the refusal test raises the count to 1 itself; 8, 16
    // and 32 give 1, 2 and 4.
    int BytesPerPixel() const { return fDepth / 8; }
    uint8_t* At(int row, int column) const {
        PixMapHandle map = Map();
        auto* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(map));
        // The top two bits of a PixMap's rowBytes are flags, so the mask strips them before the
        // row step. At 32 bits, row 1, column 2 lies rowBytes + 8 bytes past the base.
        return base + row * ((*map)->rowBytes & 0x3FFF) + column * BytesPerPixel();
    }
    // Pixel n gets bytes n * 16 + 0, 1, 2, 3: every byte of every pixel tells where it came from.
    void Number(const std::vector<int>& cells) {
        // Cells are laid row by row: with side 3, i = 5 is row 1, column 2. Only numbers up to 15
        // read back, since 16 * 16 no longer fits in a byte.
        for (int i = 0; i < fSide * fSide; ++i)
            for (int b = 0; b < BytesPerPixel(); ++b)
                At(i / fSide, i % fSide)[b] = static_cast<uint8_t>(cells[size_t(i)] * 16 + b);
    }
    int Cell(int row, int column) const { return At(row, column)[0] / 16; }
    std::vector<int> Cells() const {
        std::vector<int> out;
        for (int r = 0; r < fSide; ++r)
            for (int k = 0; k < fSide; ++k) {
                // Cell looks at byte 0 alone; this loop checks that the pixel's other bytes came
                // along in order. Cell 9 at 32 bits must read 0x90, 0x91, 0x92, 0x93.
                for (int b = 0; b < BytesPerPixel(); ++b)
                    EXPECT_EQ(At(r, k)[b], Cell(r, k) * 16 + b) << r << "," << k;
                out.push_back(Cell(r, k));
            }
        return out;
    }

    int16_t fDepth;
    int16_t fSide;
    GWorldPtr fWorld = nullptr;
};

// First bytes run from 0x10 to 0x90, so no cell can be mistaken for white, which is 0x00 at 8 bits
// and 0xFF above.
const std::vector<int> kGrid = {1, 2, 3, 4, 5, 6, 7, 8, 9};
// Counter-clockwise: the right column becomes the top row.
const std::vector<int> kLeft = {3, 6, 9, 2, 5, 8, 1, 4, 7};
// Clockwise: the left column, read upwards, becomes the top row.
const std::vector<int> kRight = {7, 4, 1, 8, 5, 2, 9, 6, 3};
// A half turn reverses the rows and each row in itself, which is the list read backwards.
const std::vector<int> kHalf = {9, 8, 7, 6, 5, 4, 3, 2, 1};

// The parameter is the pixel depth, used for source and target alike.
class RotationTest : public ::testing::TestWithParam<int16_t> {};

TEST_P(RotationTest, QuarterTurnsMoveEachPixelWhereTheGridSays) {
    Square source(GetParam(), 3), left(GetParam(), 3), right(GetParam(), 3);
    source.Number(kGrid);
    RotatePixMapQuarterLeft(source.Map(), left.Map());
    RotatePixMapQuarterRight(source.Map(), right.Map());
    EXPECT_EQ(left.Cells(), kLeft);
    EXPECT_EQ(right.Cells(), kRight);
    EXPECT_EQ(source.Cells(), kGrid);
}

TEST_P(RotationTest, AnyAngleTurnsAroundTheCentreToTheNearestPixel) {
    struct Case {
        double angle;
        const std::vector<int>* expected;
    };
    // Angles a full turn apart must give the same grid, as 90 and -270 do. With an odd side the
    // centre is a pixel, so quarter turns land exactly on pixels and need no rounding.
    const Case cases[] = {{0, &kGrid},    {90, &kLeft},  {-270, &kLeft}, {-90, &kRight},
                          {270, &kRight}, {180, &kHalf}, {-180, &kHalf}, {360, &kGrid}};
    for (const Case& c : cases) {
        Square source(GetParam(), 3), turned(GetParam(), 3);
        source.Number(kGrid);
        EXPECT_EQ(RotatePixMap(source.Map(), turned.Map(), c.angle), 0) << c.angle;
        EXPECT_EQ(turned.Cells(), *c.expected) << c.angle;
    }
}

TEST_P(RotationTest, PixelsWithoutSourceBecomeWhite) {
    // At 45 degrees the corner (0, 0) of a 4 x 4 square turns back to row -1: outside.
    Square source(GetParam(), 4), turned(GetParam(), 4);
    // The corner is 1.5 rows and 1.5 columns from the centre, about 2.12 away. Turned by 45
    // degrees it falls at 1.5 - 2.12 = -0.62, whose nearest row is -1.
    std::vector<int> cells(16);
    for (int i = 0; i < 16; ++i)
        cells[size_t(i)] = i + 1;
    source.Number(cells);
    ASSERT_EQ(RotatePixMap(source.Map(), turned.Map(), 45), 0);
    // At 8 bits a pixel is an index and white is entry 0 of the colour table; deeper pixels hold
    // the colour itself, with every bit set for white.
    const uint8_t white = GetParam() == 8 ? 0x00 : 0xFF;
    for (int b = 0; b < turned.BytesPerPixel(); ++b)
        EXPECT_EQ(turned.At(0, 0)[b], white);
    // The centre pixels stay inside the source.
    EXPECT_NE(turned.At(1, 1)[0], white);
}

INSTANTIATE_TEST_SUITE_P(Depths, RotationTest, ::testing::Values(8, 16, 32));

TEST(RotationRefusal, UnequalOrShallowDepthsCopyNothing) {
    struct Case {
        int16_t from, to;
    };
    // The first two pairs differ in depth, the next two are equal but below 8 bits, and the last
    // is both.
    for (const Case c : {Case{8, 32}, Case{32, 16}, Case{4, 4}, Case{1, 1}, Case{2, 8}}) {
        Square source(c.from, 3), turned(c.to, 3);
        const int bytes = std::max(1, turned.fDepth / 8);
        // The start of the top row is copied before the call, three pixels or at least three
        // bytes, to show that a refusal writes nothing there.
        std::vector<uint8_t> before(turned.At(0, 0), turned.At(0, 0) + bytes * 3);
        EXPECT_EQ(RotatePixMap(source.Map(), turned.Map(), 30), kRotateBadDepth)
            << c.from << "->" << c.to;
        EXPECT_EQ(std::vector<uint8_t>(turned.At(0, 0), turned.At(0, 0) + bytes * 3), before);
    }
    // Equal depths are not enough: a 3 x 3 map into a 4 x 4 one, and a null source, are refused
    // with the same code.
    Square a(32, 3), b(32, 4);
    EXPECT_EQ(RotatePixMap(a.Map(), b.Map(), 90), kRotateBadDepth);
    EXPECT_EQ(RotatePixMap(nullptr, b.Map(), 90), kRotateBadDepth);
}

TEST(RotationSinCos, QuarterTurnsAreExactAndOthersTurnClockwise) {
    struct Case {
        double angle, sine, cosine;
    };
    // The sine has the opposite sign to the usual one, so 90 gives -1. Quarter turns are compared
    // exactly, because a library cosine of pi / 2 is a tiny number and not 0.
    const Case cases[] = {{0, 0, 1},     {90, -1, 0}, {-270, -1, 0}, {180, 0, -1},
                          {-180, 0, -1}, {270, 1, 0}, {-90, 1, 0}};
    for (const Case& c : cases) {
        // 7 is no sine or cosine, so an output that was never written shows up.
        double s = 7, k = 7;
        GetRotationSinCos(c.angle, &s, &k);
        EXPECT_EQ(s, c.sine) << c.angle;
        EXPECT_EQ(k, c.cosine) << c.angle;
    }
    double s = 0, k = 0;
    GetRotationSinCos(30, &s, &k);
    EXPECT_NEAR(s, -0.5, 1e-9);
    EXPECT_NEAR(k, std::sqrt(3.0) / 2, 1e-9);
    GetRotationSinCos(-45, &s, &k);
    EXPECT_NEAR(s, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(k, std::sqrt(0.5), 1e-9);
}

// A turned label drawn onto a white world: its ink stands upright in the rectangle and leaves
// the rest of the world white.
class RotatedLabelTest : public kzlooktest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // The tests change this global, so its value is kept here and put back in TearDown for
        // whatever runs next.
        fSaved = gRunningOnMacOSX;
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        gRunningOnMacOSX = fSaved;
        HandlerTest::TearDown();
    }
    // The bounds of every non-white pixel.
    Rect Ink() const {
        // The limits start inside out, so a world without ink returns top above bottom, which the
        // callers test for. Bottom and right are one past the last inked pixel.
        Rect r{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                if (Pixel(h, v) != kzlooktest::kWhitePixel) {
                    r.top = std::min(r.top, v), r.left = std::min(r.left, h);
                    r.bottom = std::max<int16_t>(r.bottom, int16_t(v + 1));
                    r.right = std::max<int16_t>(r.right, int16_t(h + 1));
                }
        return r;
    }
    uint8_t fSaved = 0;
};

TEST_F(RotatedLabelTest, TurnedLabelsStandInTheirRectangle) {
    for (uint8_t macOSX : {0, 1}) {
        for (double angle : {90.0, -90.0}) {
            gRunningOnMacOSX = macOSX;
            const Rect all{0, 0, kHeight, kWidth};
            // The four runs share one world; without erasing, ink of the previous angle would
            // count in Ink().
            EraseRect(&all);
            const Rect box{10, 20, 90, 44};
            kzlooktest::PText label("Label");
            DrawRotatedLabel(label.bytes, &box, 1, kTextEncodingMacRoman, angle);
            const Rect ink = Ink();
            // An assertion that stops here, because bounds without ink would make the comparisons
            // below meaningless.
            ASSERT_LT(ink.top, ink.bottom) << int(macOSX) << " " << angle;
            EXPECT_GE(ink.top, box.top);
            EXPECT_GE(ink.left, box.left);
            EXPECT_LE(ink.bottom, box.bottom);
            EXPECT_LE(ink.right, box.right);
            // Upright: taller than wide.
            EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << int(macOSX) << " " << angle;
        }
    }
}

TEST_F(RotatedLabelTest, BeforeMacOSXThePenMovesAlongTheTurnedLabel) {
    gRunningOnMacOSX = 0;
    kzlooktest::PText label("Label");
    const int16_t width = StringWidth(label.bytes);
    struct Case {
        double angle;
        int16_t dh, dv;
    };
    // The pen advances by the text width in the direction of reading: up at 90, down at -90, left
    // at 180. With a width of 30, the turn by 90 would end at v = 30.
    for (const Case c :
         {Case{90, 0, int16_t(-width)}, Case{-90, 0, width}, Case{180, int16_t(-width), 0}}) {
        MoveTo(50, 60);
        const Rect box{10, 20, 90, 44};
        DrawRotatedLabel(label.bytes, &box, 1, kTextEncodingMacRoman, c.angle);
        Point pen{};
        GetPen(&pen);
        EXPECT_EQ(pen.h, 50 + c.dh) << c.angle;
        EXPECT_EQ(pen.v, 60 + c.dv) << c.angle;
    }
    // On Mac OS X the pen stays.
    gRunningOnMacOSX = 1;
    MoveTo(50, 60);
    const Rect box{10, 20, 90, 44};
    DrawRotatedLabel(label.bytes, &box, 1, kTextEncodingMacRoman, 90);
    Point pen{};
    GetPen(&pen);
    EXPECT_EQ(pen.h, 50);
    EXPECT_EQ(pen.v, 60);
}

TEST_F(RotatedLabelTest, MinimumModeKeepsWhatLiesBelow) {
    gRunningOnMacOSX = 1;
    // The black covers columns 0 to 29 and the box starts at column 20, so they overlap in columns
    // 20 to 29. Column 25 is read above the box and within it, column 50 outside both.
    const Rect under{0, 0, kHeight, 30};
    ForeColor(blackColor);
    PaintRect(&under);
    const Rect box{10, 20, 90, 44};
    kzlooktest::PText label("Label");
    DrawRotatedLabel(label.bytes, &box, 1, kTextEncodingMacRoman, 90);
    // Black below stays black under the white of the label's world.
    EXPECT_EQ(Pixel(25, 5), kzlooktest::kBlackPixel);
    EXPECT_EQ(Pixel(25, 50), kzlooktest::kBlackPixel);
    EXPECT_EQ(Pixel(50, 50), kzlooktest::kWhitePixel);
}

TEST_F(RotatedLabelTest, RectanglesTooLargeOrEmptyDrawNothing) {
    kzlooktest::PText label("Label");
    // One rectangle is 30000 high, one has no height and one is inside out. Nothing is erased
    // between them, since each must leave the world white.
    for (const Rect box : {Rect{0, 0, 30000, 20}, Rect{10, 10, 10, 40}, Rect{20, 20, 10, 10}}) {
        DrawRotatedLabel(label.bytes, &box, 1, kTextEncodingMacRoman, 90);
        const Rect ink = Ink();
        EXPECT_GE(ink.top, ink.bottom);
    }
}

} // namespace
