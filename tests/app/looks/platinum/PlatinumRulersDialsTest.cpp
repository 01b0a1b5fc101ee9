// Platinum rulers and dials: the thumb's size and shape by scale, the track and thumb shades,
// the dial's face, needle and base line from the minimum to the maximum, the ellipse points, and
// ranges that are empty, reversed or not numbers, which draw without dividing by zero.
#include <cmath>
#include <limits>

#include "../core/HandlerTestSupport.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/PlatinumRulersDials.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080;
// A gray back colour: its shades are the plain gray levels.
constexpr int32_t kGrayCode = 0x808080;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum : int16_t { kNoScale = 0, kTicksAfter = 16, kTicksBefore = 17 };

uint32_t PixelOf(const RGBColor& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

class PlatinumRulersDialsTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ResetPlatinumAccents();
        Erase();
    }
    void Erase() {
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
    }
    static VI_ThermoRulerInfo Info(const Rect& inner, int16_t options) {
        VI_ThermoRulerInfo info;
        info.fOuter = inner;
        info.fInner = inner;
        info.fMinimum = 0;
        info.fMaximum = 100;
        info.fValue = 50;
        info.fStep = 10;
        info.fLabelStep = 10;
        info.fOptions = options;
        info.fShowTicks = (options & 0x10) != 0;
        info.fShowLabels = (options & 0x02) != 0;
        info.fScaleBefore = (options & 0x01) != 0;
        info.ComputeIndicator();
        return info;
    }
    // An enabled descriptor of the kind with a range record, a real value and a back colour.
    void Object(int16_t kind, const Rect& bounds, double minimum, double maximum, double value,
                int32_t back = kGrayCode) {
        Describe(&fObject, kind, bounds);
        fRange = VIRangeRecord{minimum, maximum, 10, 10, 0, {}};
        fObject.fRangeRecord = &fRange;
        fObject.fFlags |= kVIFlagRealValue;
        fObject.fRealValue = value;
        fObject.fBackColor = MakeFormColor(back);
    }

    VI_Handler_Platinum fHandler;
    VIObj fObject;
    VIRangeRecord fRange{};
};

TEST_F(PlatinumRulersDialsTest, AScaleGivesAFourteenPixelThumbAndNoneATwelvePixelOne) {
    struct Case {
        Rect inner;
        int16_t options;
        int16_t size;
        Rect thumb;
    } const cases[] = {
        // 140 wide less 14: the value's half is 63, the indicator 70.
        {MakeRect(20, 10, 60, 150), kTicksBefore, 14, MakeRect(28, 73, 44, 88)},
        {MakeRect(20, 10, 60, 150), kTicksAfter, 14, MakeRect(20, 73, 36, 88)},
        {MakeRect(20, 10, 60, 150), kNoScale, 12, MakeRect(20, 74, 36, 87)},
        // 100 high less 14: the indicator 50 up from the bottom.
        {MakeRect(10, 20, 110, 60), kTicksBefore, 14, MakeRect(53, 20, 68, 36)},
        {MakeRect(10, 20, 110, 60), kNoScale, 12, MakeRect(54, 20, 67, 36)},
    };
    for (const Case& c : cases) {
        VI_ThermoRulerInfo info = Info(c.inner, c.options);
        Rect thumb;
        GetRulerThumbRect(&fHandler, &fObject, &info, &thumb);
        EXPECT_EQ(info.fThumbWidth, c.size) << c.options;
        EXPECT_EQ(info.fThumbHeight, c.size) << c.options;
        EXPECT_TRUE(EqualRect(&thumb, &c.thumb))
            << c.options << ": " << thumb.top << "," << thumb.left << "," << thumb.bottom << ","
            << thumb.right;
    }
    // A maximum below the minimum has no thumb.
    VI_ThermoRulerInfo info = Info(MakeRect(20, 10, 60, 150), kTicksBefore);
    info.fMaximum = -1;
    Rect thumb;
    GetRulerThumbRect(&fHandler, &fObject, &info, &thumb);
    EXPECT_TRUE(EmptyRect(&thumb));
    EXPECT_EQ(thumb.right, 0);
}

TEST_F(PlatinumRulersDialsTest, APointedThumbPointsAtTheScale) {
    Object(kVIKindRuler, MakeRect(20, 10, 60, 150), 0, 100, 50);
    VI_ThermoRulerInfo info = Info(MakeRect(20, 10, 60, 150), kTicksBefore);
    DrawRulerTrack(&fHandler, &fObject, info);
    DrawRulerThumb(&fHandler, &fObject, &info);
    // The track (33, 10, 40, 150): groove, black frame inset by 1, 0xAAAA fill.
    EXPECT_EQ(Pixel(10, 35), 0xAAAAAAu);
    EXPECT_EQ(Pixel(11, 38), 0xFFFFFFu);
    EXPECT_EQ(Pixel(40, 34), 0x000000u);
    EXPECT_EQ(Pixel(40, 36), 0xAAAAAAu);
    // The thumb (28, 73, 44, 88) points up: its tip row is black, its top corners untouched.
    EXPECT_EQ(Pixel(80, 28), 0x000000u);
    EXPECT_EQ(Pixel(73, 28), kGround);
    EXPECT_EQ(Pixel(87, 28), kGround);
    EXPECT_EQ(Pixel(73, 40), 0x000000u); // the left side
    EXPECT_EQ(Pixel(79, 29), 0xEEEEEEu); // light dot at the tip
    EXPECT_EQ(Pixel(74, 38), 0xCCCCCCu); // mid-light left edge
    EXPECT_EQ(Pixel(86, 38), 0x777777u); // dark right edge
    EXPECT_EQ(Pixel(80, 42), 0x777777u); // dark bottom edge
    EXPECT_EQ(Pixel(75, 40), 0xAAAAAAu); // face
    // The grip: columns alternate darkest and mid-light (L odd: 0xAA, even columns set).
    EXPECT_EQ(Pixel(80, 36), 0x555555u);
    EXPECT_EQ(Pixel(81, 36), 0xCCCCCCu);

    // With the scale after the bar the thumb points down.
    Erase();
    info = Info(MakeRect(20, 10, 60, 150), kTicksAfter);
    DrawRulerThumb(&fHandler, &fObject, &info); // (20, 73, 36, 88)
    EXPECT_EQ(Pixel(80, 35), 0x000000u);
    EXPECT_EQ(Pixel(73, 35), kGround);
    EXPECT_EQ(Pixel(80, 20), 0x000000u);
    EXPECT_EQ(Pixel(74, 21), 0xEEEEEEu);
}

TEST_F(PlatinumRulersDialsTest, WithoutAScaleTheThumbIsARoundedSquare) {
    Object(kVIKindRuler, MakeRect(20, 10, 60, 150), 0, 100, 50);
    VI_ThermoRulerInfo info = Info(MakeRect(20, 10, 60, 150), kNoScale);
    DrawRulerThumb(&fHandler, &fObject, &info); // (20, 74, 36, 87)
    EXPECT_EQ(Pixel(80, 20), 0x000000u);
    EXPECT_EQ(Pixel(80, 35), 0x000000u);
    EXPECT_EQ(Pixel(74, 28), 0x000000u);
    EXPECT_EQ(Pixel(86, 28), 0x000000u);
    EXPECT_EQ(Pixel(74, 20), kGround); // rounded corners
    EXPECT_EQ(Pixel(86, 35), kGround);
    // Inside the frame (21, 75, 35, 86): light corner, dark right and bottom edges.
    EXPECT_EQ(Pixel(75, 21), 0xEEEEEEu);
    EXPECT_EQ(Pixel(85, 28), 0x777777u);
    EXPECT_EQ(Pixel(80, 34), 0x777777u);

    // Disabled: framed dark, the disabled face and no bevel.
    Erase();
    fObject.fFlags &= uint8_t(~kVIFlagEnabled);
    DrawRulerThumb(&fHandler, &fObject, &info);
    EXPECT_EQ(Pixel(80, 20), 0x777777u);
    EXPECT_EQ(Pixel(75, 21), 0xDDDDDDu);
    EXPECT_EQ(Pixel(85, 28), 0xDDDDDDu);
}

TEST_F(PlatinumRulersDialsTest, ADisabledTrackIsFlatInItsOwnGrays) {
    Object(kVIKindRuler, MakeRect(10, 20, 110, 60), 0, 100, 50);
    fObject.fFlags &= uint8_t(~kVIFlagEnabled);
    // Vertical without a scale: the track (10, 24, 110, 31), no groove.
    DrawRulerTrack(&fHandler, &fObject, Info(MakeRect(10, 20, 110, 60), kNoScale));
    EXPECT_EQ(Pixel(24, 60), kGround);
    EXPECT_EQ(Pixel(30, 60), kGround);
    EXPECT_EQ(Pixel(25, 60), 0x777777u);
    EXPECT_EQ(Pixel(29, 60), 0x777777u);
    EXPECT_EQ(Pixel(27, 60), 0xBBBBBBu);
    // Enabled, the groove's white right edge and the black frame.
    Erase();
    fObject.fFlags |= kVIFlagEnabled;
    DrawRulerTrack(&fHandler, &fObject, Info(MakeRect(10, 20, 110, 60), kNoScale));
    EXPECT_EQ(Pixel(24, 60), 0xAAAAAAu);
    EXPECT_EQ(Pixel(30, 60), 0xFFFFFFu);
    EXPECT_EQ(Pixel(25, 60), 0x000000u);
    EXPECT_EQ(Pixel(27, 60), 0xAAAAAAu);
}

TEST_F(PlatinumRulersDialsTest, AccentCodesColourTheThumb) {
    Object(kVIKindRuler, MakeRect(20, 10, 60, 150), 0, 100, 50, -1);
    VI_ThermoRulerInfo info = Info(MakeRect(20, 10, 60, 150), kNoScale);
    DrawRulerThumb(&fHandler, &fObject, &info);
    RGBColor light, dark;
    GetPlatinumAccent(2, &light);
    GetPlatinumAccent(9, &dark);
    EXPECT_EQ(Pixel(75, 21), PixelOf(light));
    EXPECT_EQ(Pixel(85, 28), PixelOf(dark));
}

// The dial (20, 20, 60, 100) is the upper half of the circle of radius 40 about (60, 60).
TEST_F(PlatinumRulersDialsTest, AtTheMinimumTheDialIsGrayWithoutANeedle) {
    Object(kVIKindDial, MakeRect(20, 20, 60, 100), 0, 100, 0);
    fHandler.DrawDial(&fObject);
    for (int16_t h : {30, 45, 60, 75, 90})
        EXPECT_EQ(Pixel(h, 50), 0xCCCCCCu) << h;
    EXPECT_EQ(Pixel(60, 40), 0xCCCCCCu); // no needle
    EXPECT_EQ(Pixel(40, 58), 0xCCCCCCu); // no dark base line
    EXPECT_EQ(Pixel(40, 57), 0xCCCCCCu);
    EXPECT_EQ(Pixel(60, 59), 0xFFFFFFu); // the white base line
    EXPECT_EQ(Pixel(20, 58), 0x000000u); // the black rim on the left
    EXPECT_EQ(Pixel(60, 61), kGround);   // clipped to the object
    EXPECT_EQ(Pixel(10, 50), kGround);
}

TEST_F(PlatinumRulersDialsTest, AtTheMaximumTheWholeFaceAndBaseLineShow) {
    Object(kVIKindDial, MakeRect(20, 20, 60, 100), 0, 100, 100);
    fHandler.DrawDial(&fObject);
    for (int16_t h : {30, 45, 60, 75, 90})
        EXPECT_EQ(Pixel(h, 50), 0xAAAAAAu) << h;
    for (int16_t h : {21, 40, 60, 80, 98})
        EXPECT_EQ(Pixel(h, 58), 0x555555u) << h;
    for (int16_t h : {22, 40, 80, 97})
        EXPECT_EQ(Pixel(h, 57), 0x888888u) << h;
    EXPECT_EQ(Pixel(60, 59), 0xFFFFFFu);
}

TEST_F(PlatinumRulersDialsTest, HalfwayTheNeedleStandsUpAndTheBaseLineStopsAtTheMiddle) {
    Object(kVIKindDial, MakeRect(20, 20, 60, 100), 0, 100, 50);
    fHandler.DrawDial(&fObject);
    EXPECT_EQ(Pixel(40, 45), 0xAAAAAAu);
    EXPECT_EQ(Pixel(80, 45), 0xCCCCCCu);
    // The needle from (60, 21) down to (60, 58).
    for (int16_t v : {25, 40, 55})
        EXPECT_EQ(Pixel(60, v), 0x555555u) << v;
    EXPECT_EQ(Pixel(40, 58), 0x555555u);
    EXPECT_EQ(Pixel(80, 58), 0xCCCCCCu);
    EXPECT_EQ(Pixel(40, 57), 0x888888u);
    EXPECT_EQ(Pixel(59, 57), 0xAAAAAAu); // the mid line ends at cx - 2
}

TEST_F(PlatinumRulersDialsTest, AccentCodesColourTheDial) {
    Object(kVIKindDial, MakeRect(20, 20, 60, 100), 0, 100, 100, -2);
    fHandler.DrawDial(&fObject);
    RGBColor face, dark;
    GetPlatinumAccent(6, &face);
    GetPlatinumAccent(11, &dark);
    EXPECT_EQ(Pixel(60, 50), PixelOf(face));
    EXPECT_EQ(Pixel(40, 58), PixelOf(dark));
}

// An empty range has no angle: the quotient of the value by the range per degree would divide
// by zero, and a reversed range would turn the dial full.
TEST_F(PlatinumRulersDialsTest, ARangeThatIsNotPositiveDrawsTheDialAtTheMinimum) {
    struct Case {
        double minimum, maximum, value;
    } const cases[] = {{0, 0, 0}, {5, 5, 5}, {100, 0, 50}, {0, -10, 0}, {kNaN, 100, 50},
                       {0, 100, kNaN}};
    for (const Case& c : cases) {
        Object(kVIKindDial, MakeRect(20, 20, 60, 100), c.minimum, c.maximum, c.value);
        VI_ThermoRulerInfo info;
        info.ReadRange(fObject);
        EXPECT_EQ(DialAngle(info), 0) << c.minimum << " " << c.maximum << " " << c.value;
        Erase();
        fHandler.DrawDial(&fObject);
        EXPECT_EQ(Pixel(60, 50), 0xCCCCCCu) << c.minimum << " " << c.maximum;
        EXPECT_EQ(Pixel(40, 58), 0xCCCCCCu) << c.minimum << " " << c.maximum;
    }
    // An empty format (no title, no range record) is the range 0 to 0.
    VIObj empty;
    Describe(&empty, kVIKindDial, MakeRect(20, 20, 60, 100));
    empty.fBackColor = MakeFormColor(kGrayCode);
    Erase();
    fHandler.DrawDial(&empty);
    EXPECT_EQ(Pixel(60, 50), 0xCCCCCCu);
    EXPECT_EQ(Pixel(40, 58), 0xCCCCCCu);
}

TEST_F(PlatinumRulersDialsTest, PointsOnTheEllipseTruncateAndHalveByShifting) {
    struct Case {
        Rect rect;
        int32_t angle;
        int16_t h, v;
    } const cases[] = {
        {MakeRect(0, 0, 100, 200), 0, 200, 50},  {MakeRect(0, 0, 100, 200), 45, 170, 85},
        {MakeRect(0, 0, 100, 200), 90, 100, 99}, {MakeRect(0, 0, 100, 200), 180, 1, 50},
        {MakeRect(0, 0, 100, 200), 270, 100, 1}, {MakeRect(20, 20, 100, 100), 360, 99, 60},
        // (-11 + 0) >> 1 is -6, not -5.
        {MakeRect(-11, -11, 0, 0), 0, -1, -6},
    };
    for (const Case& c : cases) {
        Point p;
        PointOnEllipse(&fHandler, c.rect, c.angle, &p);
        EXPECT_EQ(p.h, c.h) << c.angle;
        EXPECT_EQ(p.v, c.v) << c.angle;
    }
}

// A vertical ruler 40 pixels wide loses all its width to the labels' room: no scale is left,
// and no tick lands at the port's origin, above the object.
TEST_F(PlatinumRulersDialsTest, ARulerWhoseLabelsTakeAllTheRoomDrawsNoScale) {
    for (int16_t options : {kTicksAfter, kTicksBefore}) {
        Erase();
        Object(kVIKindRuler, MakeRect(20, 50, 110, 90), 0, 100, 30);
        fRange.fOptions = options;
        fHandler.DrawRuler(&fObject);
        for (int16_t v = 0; v < 20; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                ASSERT_EQ(Pixel(h, v), kGround) << options << " at " << h << "," << v;
    }
}

TEST_F(PlatinumRulersDialsTest, MalformedRangesDrawWithoutFault) {
    LoadSeparatorStrings();
    const char* formats[] = {"",           "5;5;1;1;17", "0;100;10;0;17", "0;100;10;1000000000;17",
                             "0;100;0;4;19", "100;0;10;4;16", "x;y;z;w;3", "0;100;10;4;63"};
    const Rect bounds[] = {MakeRect(10, 10, 50, 150), MakeRect(10, 10, 110, 50),
                           MakeRect(10, 10, 12, 12), MakeRect(10, 10, 10, 10)};
    for (const char* f : formats)
        for (const Rect& r : bounds)
            for (int16_t kind : {kVIKindRuler, kVIKindDial, kVIKindThermometer})
                for (bool enabled : {true, false})
                    for (double value : {50.0, kNaN, 1e300}) {
                        PText format(f);
                        Describe(&fObject, kind, r);
                        fObject.fTitle = format.bytes;
                        fObject.fFlags |= kVIFlagRealValue;
                        if (!enabled) fObject.fFlags &= uint8_t(~kVIFlagEnabled);
                        fObject.fRealValue = value;
                        if (kind == kVIKindRuler)
                            fHandler.DrawRuler(&fObject);
                        else if (kind == kVIKindDial)
                            fHandler.DrawDial(&fObject);
                        else
                            fHandler.DrawThermometer(&fObject);
                    }
    // Options 63 leave a ruler out.
    Erase();
    PText hidden("0;100;10;4;63");
    Describe(&fObject, kVIKindRuler, MakeRect(10, 10, 50, 150));
    fObject.fTitle = hidden.bytes;
    fHandler.DrawRuler(&fObject);
    for (int16_t v = 0; v < kHeight; v += 3)
        for (int16_t h = 0; h < kWidth; h += 3)
            ASSERT_EQ(Pixel(h, v), kGround) << h << "," << v;
    ResetStartupValues();
}

} // namespace
