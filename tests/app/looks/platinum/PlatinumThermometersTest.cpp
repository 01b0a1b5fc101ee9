// Platinum thermometers: the bar's place by scale position, the split by value (half full
// without one, empty for a range that is not positive), the gradient of the fill, and a scale of
// n divisions, which draws nothing for fewer than one or a huge number of divisions.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/PlatinumThermometers.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

// Checks where a platinum thermometer puts its bar, how the value divides that bar, and which
// pixels the fill and the scale leave behind. SetUp paints the whole port in this gray, and Info
// builds a record with a value of 25 in a range of 0 to 100. The geometry and scale tests change a
// few fields of such a record, call the function and compare rectangles or pixels. AllGround
// answers whether nothing was drawn, so the gray has to be painted again before it is asked after
// a drawing that left marks.
constexpr uint32_t kGround = 0x808080;

// Keeps the high byte of each 16-bit component, so that a QuickDraw colour can be compared with a
// pixel: 0x8080 in all three gives 0x808080, which is kGround.
uint32_t PixelOf(const RGBColor& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

class PlatinumThermometersTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ResetPlatinumAccents();
        // A Rect lists top, left, bottom, right, so the height comes before the width.
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        // EraseRect fills with the background colour, so the gray has to be set first.
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
    }
    static VI_ThermoRulerInfo Info(bool vertical, bool ticks, bool before) {
        VI_ThermoRulerInfo info;
        // The same 20 by 100 rectangle serves both directions, so a vertical record is wider than
        // it is high unless a test replaces fInner.
        info.fInner = MakeRect(20, 10, 40, 110);
        info.fVertical = vertical;
        info.fShowTicks = ticks;
        info.fScaleBefore = before;
        info.fMinimum = 0;
        info.fMaximum = 100;
        info.fValue = 25;
        return info;
    }
    bool AllGround() const {
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                if (Pixel(h, v) != kGround) return false;
        return true;
    }
    VI_Handler_Platinum fHandler;
};

// The bar is 14 pixels thick in all six cases and keeps the inner rectangle's full length; only
// its offset changes. Horizontally the top of 20 becomes 21, 28 or 23. Vertically the left edge of
// 10 becomes 11, or stays 10 with the scale after the bar. With the scale before a horizontal bar,
// the bottom of 42 passes the inner rectangle's 40.
TEST_F(PlatinumThermometersTest, TheBarSitsOneThreeOrEightPixelsInByItsScale) {
    struct Case {
        bool vertical, ticks, before;
        Rect bar;
    } const cases[] = {
        {false, false, false, MakeRect(21, 10, 35, 110)},
        {false, true, true, MakeRect(28, 10, 42, 110)},
        {false, true, false, MakeRect(23, 10, 37, 110)},
        {true, false, false, MakeRect(20, 11, 40, 25)},
        {true, true, true, MakeRect(20, 11, 40, 25)},
        {true, true, false, MakeRect(20, 10, 40, 24)},
    };
    for (const Case& c : cases) {
        const Rect bar = GetThermometerBar(Info(c.vertical, c.ticks, c.before));
        EXPECT_EQ(bar.top, c.bar.top) << c.vertical << c.ticks << c.before;
        EXPECT_EQ(bar.left, c.bar.left) << c.vertical << c.ticks << c.before;
        EXPECT_EQ(bar.bottom, c.bar.bottom) << c.vertical << c.ticks << c.before;
        EXPECT_EQ(bar.right, c.bar.right) << c.vertical << c.ticks << c.before;
    }
}

TEST_F(PlatinumThermometersTest, TheValueSplitsTheBarAndWithoutOneALongBarIsHalfFull) {
    VIObj object;
    Describe(&object, kVIKindThermometer, MakeRect(20, 10, 40, 110));
    object.fFlags |= kVIFlagRealValue;
    // The bar (21, 10, 35, 110) loses 2 pixels on each side, which leaves 108 - 12 = 96 pixels of
    // length to divide.
    VI_ThermoRulerInfo info = Info(false, false, false); // inset bar (23, 12, 33, 108)
    Rect empty, filled;
    GetThermometerRects(object, info, &empty, &filled);
    EXPECT_EQ(filled.left, 12);
    EXPECT_EQ(filled.right, 12 + 24); // a quarter of 96
    EXPECT_EQ(empty.left, 36);
    EXPECT_EQ(empty.right, 108);
    EXPECT_EQ(filled.top, 23);
    EXPECT_EQ(filled.bottom, 33);

    // The minimum is 0, so these maxima give a zero, a negative and a NaN range. The filled
    // rectangle must come back as zeros, not as an empty strip at 12, which is why its right edge
    // is compared with 0.
    for (double maximum : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        info.fMaximum = maximum;
        GetThermometerRects(object, info, &empty, &filled);
        EXPECT_TRUE(EmptyRect(&filled)) << maximum;
        EXPECT_EQ(filled.right, 0) << maximum;
        EXPECT_EQ(empty.left, 12) << maximum;
        EXPECT_EQ(empty.right, 108) << maximum;
    }
    info.fMaximum = 100;
    // The range is valid again and only the value is NaN, which must leave the whole bar empty
    // too.
    info.fValue = std::numeric_limits<double>::quiet_NaN();
    GetThermometerRects(object, info, &empty, &filled);
    EXPECT_EQ(empty.left, 12);

    // With the flag cleared the NaN still in fValue no longer matters: half of 96 is 48, so the
    // split lies at 12 + 48 = 60.
    object.fFlags &= uint8_t(~kVIFlagRealValue);
    GetThermometerRects(object, info, &empty, &filled);
    EXPECT_EQ(filled.right, 12 + 48);
    EXPECT_EQ(empty.left, 60);
    // A vertical bar fills its lower half.
    info.fVertical = 1;
    // The bar is 46 pixels long after the inset. Its lower 23 are filled, so the split is at 58 -
    // 23 = 35.
    info.fInner = MakeRect(10, 10, 60, 40); // inset bar (12, 13, 58, 23)
    GetThermometerRects(object, info, &empty, &filled);
    EXPECT_EQ(filled.top, 58 - 23);
    EXPECT_EQ(filled.bottom, 58);
    EXPECT_EQ(empty.bottom, 35);
    // 20 pixels or less: all empty.
    info.fInner = MakeRect(10, 10, 34, 40);
    // 24 pixels less 2 at each end is exactly 20, the longest bar that is still left empty.
    GetThermometerRects(object, info, &empty, &filled);
    EXPECT_TRUE(EmptyRect(&filled));
}

TEST_F(PlatinumThermometersTest, TheFillRunsThroughTenShadesAcrossItsThickness) {
    struct Case {
        int32_t code;
        uint32_t rows[10];
    } cases[] = {
        {-1, {}},
        {0xFF0000,
         {0xAA0000, 0xEE0000, 0xFF5555, 0xFF9999, 0xFFDDDD, 0xFF9999, 0xFF5555, 0xEE0000, 0xAA0000,
          0x660000}},
    };
    // Accent numbers for the rows from top to bottom when the colour code is -1. They fall to 2 at
    // the fifth row and rise again to 13, which gives the fill its light middle and darker last
    // edge. The rows of the first case are filled in from them at run time.
    const int16_t accents[10] = {11, 9, 6, 4, 2, 4, 6, 9, 11, 13};
    for (int i = 0; i < 10; ++i) {
        RGBColor c;
        GetPlatinumAccent(accents[i], &c);
        cases[0].rows[i] = PixelOf(c);
    }
    EXPECT_EQ(cases[0].rows[0], 0x31319Cu); // A4
    EXPECT_EQ(cases[0].rows[4], 0xEFEFEFu); // A0
    for (const Case& c : cases) {
        const Rect fill = MakeRect(30, 20, 40, 40); // 20 long, 10 thick
        DrawThermometerFill(&fHandler, fill, true, c.code);
        // Column 25 lies clear of the cap at 20 and 21 and of the end at 37 to 39, so it shows the
        // plain shades.
        for (int16_t row = 0; row < 10; ++row)
            EXPECT_EQ(Pixel(25, int16_t(30 + row)), c.rows[row]) << c.code << " row " << row;
        // The start cap, and the black end with its two dark columns before it.
        EXPECT_EQ(Pixel(20, 35), c.rows[1]) << c.code;
        EXPECT_EQ(Pixel(21, 30), c.rows[1]) << c.code;
        EXPECT_EQ(Pixel(21, 39), c.rows[8]) << c.code;
        EXPECT_EQ(Pixel(39, 35), 0x000000u) << c.code;
        EXPECT_EQ(Pixel(38, 30), c.rows[8]) << c.code;
        EXPECT_EQ(Pixel(38, 35), c.rows[9]) << c.code;
        EXPECT_EQ(Pixel(37, 31), c.rows[1]) << c.code;
        EXPECT_EQ(Pixel(40, 35), kGround) << c.code;
    }
}

TEST_F(PlatinumThermometersTest, NDivisionsGiveNPlusOneTicksAndNoneOutsideOneTo30000) {
    VIObj object;
    Describe(&object, kVIKindThermometer, MakeRect(20, 10, 40, 110));
    VI_ThermoRulerInfo info = Info(false, true, true);
    info.fScaleValid = 1;
    // The number of divisions is read from fLabelStep: 4 of them over the 96 inset pixels are 24
    // apart and need 5 ticks.
    info.fLabelStep = 4;
    DrawPlatinumScale(&fHandler, &object, info);
    // Ticks hang from r's top (20) at x = 12 + k x 24.
    int black = 0;
    // Counting black over the full width also catches a tick drawn outside the five expected
    // places.
    for (int16_t h = 0; h < kWidth; ++h)
        black += Pixel(h, 22) == 0x000000u;
    EXPECT_EQ(black, 5);
    for (int16_t x : {12, 36, 60, 84, 108})
        EXPECT_EQ(Pixel(x, 22), 0x000000u) << x;
    // The first tick has a white column on its left and a gray one on its right, so a tick is more
    // than one black line.
    EXPECT_EQ(Pixel(11, 22), 0xFFFFFFu);
    EXPECT_EQ(Pixel(13, 22), 0x999999u);

    for (double n : {0.0, 0.5, -3.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        // The ticks of the drawing before would make AllGround fail, so the ground is painted anew
        // for each number.
        EraseRect(&all);
        info.fLabelStep = n;
        DrawPlatinumScale(&fHandler, &object, info);
        EXPECT_TRUE(AllGround()) << n;
    }
}

// Label k of a scale shows the minimum plus k steps, formatted by the range's label format.
TEST_F(PlatinumThermometersTest, EachDivisionIsLabelledInTheLabelFormat) {
    TextFont(3);
    TextSize(12);
    VIObj object;
    Describe(&object, kVIKindThermometer, MakeRect(20, 10, 60, 150));
    struct Case {
        const char* format;
        const char* labels[5];
    } const cases[] = {
        {"", {"5", "30", "55", "80", "105"}},
        {"##0.00", {"5.00", "30.00", "55.00", "80.00", "105.00"}},
    };
    for (const Case& c : cases) {
        VI_ThermoRulerInfo info = Info(false, false, false);
        info.fInner = MakeRect(20, 10, 40, 150);
        info.fShowLabels = 1;
        info.fScaleValid = 1;
        info.fMinimum = 5;
        // Label k is 5 + k x 25, so the last of the five is 105, although fMaximum is still 100.
        info.fStep = 25;
        info.fLabelStep = 4;
        // A Pascal string keeps its length in byte 0 and its text from byte 1; an empty format
        // copies nothing.
        info.fFormat[0] = static_cast<uint8_t>(std::strlen(c.format));
        std::memcpy(info.fFormat + 1, c.format, info.fFormat[0]);
        const CGrafPtr port = reinterpret_cast<CGrafPtr>(fWorld);
        kzplat::RecordPort(port, true);
        DrawPlatinumScale(&fHandler, &object, info);
        // The log is copied while recording is still on, then recording is switched off before the
        // lines are examined.
        const std::vector<std::string> log = kzplat::PortLog(port);
        kzplat::RecordPort(port, false);
        std::vector<std::string> drawn;
        for (const std::string& line : log)
            if (line.rfind("DrawText \"", 0) == 0)
                drawn.push_back(line.substr(10, line.find('"', 10) - 10));
        // Stops the test on a wrong count, because the loop below indexes five entries.
        ASSERT_EQ(drawn.size(), 5u) << c.format;
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(drawn[k], c.labels[k]) << c.format << " " << k;
    }
}

TEST_F(PlatinumThermometersTest, AThermometerWithOptions63IsNotDrawn) {
    LoadSeparatorStrings(); // the format's separator
    PText format("0;100;10;4;63");
    VIObj object;
    Describe(&object, kVIKindThermometer, MakeRect(20, 10, 40, 110));
    object.fTitle = format.bytes;
    VI_ThermoRulerInfo info;
    info.ReadRange(object);
    // The last of the five numbers in the title, 63, arrives in fOptions and is what hides the
    // thermometer.
    ASSERT_EQ(info.fOptions, kThermometerHidden);
    fHandler.DrawThermometer(&object);
    EXPECT_TRUE(AllGround());
    // Any other options draw the bar.
    PText shown("0;100;10;4;0");
    object.fTitle = shown.bytes;
    fHandler.DrawThermometer(&object);
    EXPECT_FALSE(AllGround());
    ResetStartupValues();
}

} // namespace
