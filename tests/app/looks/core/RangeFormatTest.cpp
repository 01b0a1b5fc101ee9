// Range formats as thermometers, rulers and dials keep them, the room their labels take, and
// the geometry every look gives them: the value clamped into the range, the indicator's
// position and whether a scale can be drawn.
#include <gtest/gtest.h>

#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cmath>
#include <limits>
#include <string>

#include "PascalStrings.h"
#include "drawing/quickdraw/PortSavers.h"
#include "looks/core/RangeFormatText.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "shell/globals/StartupValues.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// Text measuring and drawing both go through the current port, so every test starts with a fresh
// window's port set. Tests that draw into an offscreen world switch away from it and must set it
// back themselves.
class RangeFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetStartupValues();
        // The separator of the application's resources' first item.
        gSeparatorStrings[0][0] = 1;
        // Byte 0 of a Pascal string is its length and byte 1 its first character. The formats in
        // these tests are written with semicolons, so they only split into fields while this
        // separator is in place; it is set after the reset so that the reset cannot undo it.
        gSeparatorStrings[0][1] = ';';
        fWindow = kzplat::NewTestWindow(Rect{100, 100, 400, 500});
        // A fatal failure here leaves SetUp before a null window reaches GetWindowPort, and
        // GoogleTest then skips the test body.
        ASSERT_NE(fWindow, nullptr);
        SetPort(GetWindowPort(fWindow));
    }
    void TearDown() override {
        kzplat::DisposeTestWindow(fWindow);
        ResetStartupValues();
    }
    WindowRef fWindow = nullptr;
};

TEST_F(RangeFormatTest, TheFieldsAreReadInOrder) {
    struct Case {
        const char* format;
        double minimum, maximum, step, fourth;
        int16_t options;
        const char* label;
    };
    // Columns follow the order of the fields in the string. In the last row the options "-1-6"
    // come out as 16: the digits join and the result is positive in spite of the minus signs.
    const Case cases[] = {
        {"0;100;10;0;2;", 0, 100, 10, 0, 2, ""},
        {"0;100", 0, 100, 0, 0, 0, ""}, // one separator: the rest are empty
        {"", 0, 0, 0, 0, 0, ""},
        {"-5;5;0.5;1;19;###0.0", -5, 5, 0.5, 1, 19, "###0.0"},
        {";;;;;a;b", 0, 0, 0, 0, 0, "a;b"}, // the label format is the whole rest
        {"x;y;z;w;v", 0, 0, 0, 0, 0, ""},   // what is no number reads as 0
        {"1;2;3;4;-1-6", 1, 2, 3, 4, 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // No case expects -1, so an output the parser leaves unwritten fails the comparison
        // instead of passing as 0.
        double minimum = -1, maximum = -1, step = -1, fourth = -1;
        int16_t options = -1;
        Str255 label;
        // A length of 3 plays the same part for the label: an empty result has to come from the
        // parser setting the length byte.
        label[0] = 3;
        ParseRangeFormat(PStr(c.format), &minimum, &maximum, &step, &fourth, &options, label);
        EXPECT_EQ(c.minimum, minimum);
        EXPECT_EQ(c.maximum, maximum);
        EXPECT_EQ(c.step, step);
        EXPECT_EQ(c.fourth, fourth);
        EXPECT_EQ(c.options, options);
        EXPECT_EQ(c.label, PascalText(label));
    }
}

// A null output must still use up its field. If step and the fourth value were skipped without
// moving on, options would read 1 here instead of 16.
TEST_F(RangeFormatTest, FieldsAreConsumedWhenTheirOutputsAreNotWanted) {
    double minimum = -1, maximum = -1;
    int16_t options = -1;
    ParseRangeFormat(PStr("3;9;1;2;16;fmt"), &minimum, &maximum, nullptr, nullptr, &options,
                     nullptr);
    EXPECT_EQ(3, minimum);
    EXPECT_EQ(9, maximum);
    EXPECT_EQ(16, options);
    Str255 label;
    ParseRangeFormat(PStr("3;9;1;2;16;fmt"), &minimum, &maximum, nullptr, nullptr, nullptr, label);
    EXPECT_EQ("fmt", PascalText(label));
}

TEST_F(RangeFormatTest, TheLabelsTakeRoomByTheOptions) {
    FontInfo font{};
    GetFontInfo(&font);
    const int16_t line = static_cast<int16_t>(font.ascent + font.descent + font.leading);
    const int16_t wide = StringWidth(PStr("99999"));
    const int16_t label = StringWidth(PStr("-12.5"));
    // With no text width the expected side margins would shrink to the fixed 5 pixels, and the
    // table could no longer tell whether the label was measured.
    ASSERT_GT(wide, 0);
    struct Case {
        Rect r;
        int16_t options;
        const char* label;
        Rect expected;
    };
    // Bit 0x01 moves the room to the top or left; without it the room is at the bottom or right.
    // Either 0x02 or 0x10 is enough to reserve it, and an empty label is measured as "99999". With
    // a line of 12 and a width of 20, the first row gives left 20 / 2 + 5 = 15, bottom 20 - 12 - 5
    // = 3 and right 200 - 10 - 5 = 185. A rectangle taller than wide swaps the roles: half a line
    // at top and bottom, the full width plus 5 at one side.
    const Case cases[] = {
        // A 200 x 20 ruler with labels: the width of "99999" sets the side margins.
        {{0, 0, 20, 200},
         2,
         "",
         {0, int16_t(wide / 2 + 5), int16_t(20 - line - 5), int16_t(200 - wide / 2 - 5)}},
        {{0, 0, 20, 200},
         0x13,
         "-12.5",
         {int16_t(line + 5), int16_t(label / 2 + 5), 20, int16_t(200 - label / 2 - 5)}},
        {{0, 0, 20, 200}, 1, "", {0, 0, 20, 200}}, // neither ticks nor labels
        {{0, 0, 200, 30},
         0x10,
         "",
         {int16_t(line / 2), 0, int16_t(200 - line / 2), int16_t(30 - wide - 5)}},
        {{0, 0, 200, 30},
         0x03,
         "",
         {int16_t(line / 2), int16_t(wide + 5), int16_t(200 - line / 2), 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.options) + " " + c.label);
        Rect r = c.r;
        ReserveTitleSpace(&r, c.options, PStr(c.label));
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.bottom, r.bottom);
        EXPECT_EQ(c.expected.right, r.right);
    }
}

// An info as ReadRange and ReserveLabelSpace would leave it, over an inner rectangle.
VI_ThermoRulerInfo Info(double minimum, double maximum, double step, double value, Rect inner,
                        int16_t options = 0x12) {
    VI_ThermoRulerInfo info;
    // Both rectangles are the same, so the track has the full length given by the caller and the
    // expected pixels need no label margins.
    info.fOuter = inner;
    info.fInner = inner;
    info.fMinimum = minimum;
    info.fMaximum = maximum;
    info.fStep = step;
    info.fValue = value;
    info.fOptions = options;
    // The default options 0x12 switch on ticks and labels; passing 0 switches off both, which by
    // itself makes a scale not valid.
    info.fShowTicks = (options & 0x10) != 0;
    info.fShowLabels = (options & 0x02) != 0;
    return info;
}

TEST_F(RangeFormatTest, TheScaleIsDrawnOnlyWithAReasonableStep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        VI_ThermoRulerInfo info;
        bool valid;
        double steps;
        double pixels;
    };
    // Steps are range / step and pixels are length / steps: 100 / 10 = 10 steps, 200 / 10 = 20
    // pixels each. A step of 0.5 gives 200 steps on 100 pixels, half a pixel each, which is
    // refused. The counts are still stored for such a refused scale.
    const Case cases[] = {
        {"0..100 by 10 on 200", Info(0, 100, 10, 50, {0, 0, 20, 200}), true, 10, 20},
        {"0.5 over 100 on 100", Info(0, 100, 0.5, 0, {0, 0, 20, 100}), false, 200, 0.5},
        {"1 over 40000", Info(0, 40000, 1, 0, {0, 0, 20, 200}), false, 40000, 0.005},
        {"step 0", Info(0, 100, 0, 0, {0, 0, 20, 200}), false, 0, 0},
        {"range 0", Info(0, 0, 0, 0, {0, 0, 20, 200}), false, 0, 0},
        {"no ticks, no labels", Info(0, 100, 10, 0, {0, 0, 20, 200}, 0), false, 0, 0},
        {"NaN step", Info(0, 100, nan, 0, {0, 0, 20, 200}), false, 0, 0},
        {"huge range", Info(-huge, huge, 1, 0, {0, 0, 20, 200}), false, 0, 0},
        {"no length", Info(0, 100, 10, 0, {0, 0, 20, 0}), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VI_ThermoRulerInfo info = c.info;
        // ComputeIndicator also settles fVertical, and it runs before ComputeScale wherever these
        // tests compute a scale.
        info.ComputeIndicator();
        info.ComputeScale();
        EXPECT_EQ(c.valid, info.fScaleValid != 0);
        // Zero in the table means the counts are not compared, as for a zero or NaN step, where no
        // useful quotient exists.
        if (c.steps > 0) {
            EXPECT_DOUBLE_EQ(c.steps, info.fStepCount);
            EXPECT_DOUBLE_EQ(c.pixels, info.fPixelsPerStep);
        }
        if (c.valid) {
            EXPECT_DOUBLE_EQ(c.pixels, info.fStepPixels);
        }
    }
}

TEST_F(RangeFormatTest, TheIndicatorFollowsTheValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        VI_ThermoRulerInfo info;
        int16_t thumbWidth, thumbHeight;
        bool vertical;
        int16_t indicator;
    };
    // The indicator is the thumb's centre: (length - thumb) * fraction, truncated, plus half the
    // thumb. In the vertical row the thumb's height counts: (200 - 10) * 0.25 = 47.5, cut to 47,
    // plus 5 is 52. A thumb of 40 on a bar of 30 has its travel held at 0, leaving 20; a negative
    // travel would give 15. For the infinite range the fraction would be infinity / infinity, a
    // NaN, so the start is expected.
    const Case cases[] = {
        {"middle", Info(0, 100, 10, 50, {0, 0, 20, 200}), 0, 0, false, 100},
        {"thumb", Info(0, 100, 10, 50, {0, 0, 20, 200}), 10, 8, false, 95 + 5},
        {"end", Info(0, 100, 10, 100, {0, 0, 20, 200}), 0, 0, false, 200},
        {"vertical", Info(0, 100, 10, 25, {0, 0, 200, 20}), 8, 10, true, 47 + 5},
        {"truncated", Info(0, 3, 1, 1, {0, 0, 20, 100}), 0, 0, false, 33},
        // A zero range puts the indicator at the start, without a division.
        {"zero range", Info(0, 0, 0, 0, {0, 0, 20, 200}), 0, 0, false, 0},
        {"NaN value", Info(0, 100, 10, nan, {0, 0, 20, 200}), 0, 0, false, 0},
        {"infinite range", Info(-inf, inf, 10, 0, {0, 0, 20, 200}), 0, 0, false, 0},
        {"thumb wider than the bar", Info(0, 100, 10, 50, {0, 0, 20, 30}), 40, 0, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VI_ThermoRulerInfo info = c.info;
        info.fThumbWidth = c.thumbWidth;
        info.fThumbHeight = c.thumbHeight;
        info.ComputeIndicator();
        EXPECT_EQ(c.vertical, info.fVertical != 0);
        EXPECT_EQ(c.indicator, info.fIndicator);
    }
}

} // namespace

namespace {

TEST_F(RangeFormatTest, TheRangeComesFromTheRecordOrTheTitle) {
    VIObj object;
    object.fBounds = Rect{0, 0, 20, 200};
    PStr title("0;100;10;5;18;###");
    object.fTitle = title;
    struct Case {
        const char* name;
        bool real;
        double value;
        double shown;
    };
    // Without the flag the stored 7 must be ignored, although it lies within the range, and (0 +
    // 100) / 2 is shown.
    const Case cases[] = {
        {"no real value: the middle", false, 7, 50},
        {"within", true, 30, 30},
        {"below", true, -4, 0},
        {"above", true, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object.fFlags = c.real ? kVIFlagRealValue : 0;
        object.fRealValue = c.value;
        VI_ThermoRulerInfo info;
        info.ReadRange(object);
        EXPECT_EQ(c.shown, info.fValue);
        EXPECT_EQ(100, info.fMaximum);
        EXPECT_EQ(5, info.fLabelStep);
        EXPECT_TRUE(info.fShowTicks);
        EXPECT_TRUE(info.fShowLabels);
        EXPECT_FALSE(info.fScaleBefore);
        EXPECT_EQ("###", PascalText(info.fFormat));
    }
    VIRangeRecord range{-10, 10, 2, 0, 0x01, {}};
    kztest::SetPascal(range.fFormat, "0.0");
    // The title stays set, so a minimum of -10 instead of 0 shows that the record wins over it.
    object.fRangeRecord = &range;
    object.fFlags = 0;
    VI_ThermoRulerInfo info;
    info.ReadRange(object);
    EXPECT_EQ(-10, info.fMinimum);
    EXPECT_EQ(0, info.fValue);
    EXPECT_TRUE(info.fScaleBefore);
    EXPECT_FALSE(info.fShowTicks);
    EXPECT_EQ("0.0", PascalText(info.fFormat));
}

TEST_F(RangeFormatTest, TheScaleHasATickPerStep) {
    // 0 to 100 by 10 across 200 pixels, ticks only, below the bar: 11 ticks 20 pixels apart.
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 60, 260};
    ASSERT_EQ(noErr, NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    VIObj object;
    object.fKind = kVIKindRuler;
    object.fBounds = Rect{10, 20, 30, 220};
    PStr title("0;100;10;0;16;");
    object.fTitle = title;
    VI_ThermoRulerInfo info;
    info.ReadRange(object);
    // ReserveLabelSpace is left out because ticks alone would already take room. The track keeps
    // its 200 pixels, and ticks fall at 20 + 20 * n for n from 0 to 10.
    info.fOuter = info.fInner = object.fBounds; // no room kept for labels
    info.ComputeIndicator();
    info.ComputeScale();
    ASSERT_TRUE(info.fScaleValid);
    VI_Handler handler(6);
    {
        // The look's colours last only as long as the saver.
        RGBSaver saver;
        DrawScale(&handler, &object, info, kScaleOnEdge, false, false);
    }
    RGBColor back{};
    // The background must be white again once the saver has gone out of scope, otherwise later
    // erasing would use the look's colour.
    GetBackColor(&back);
    EXPECT_EQ(0xFFFF, back.red);
    int ticks = 0;
    for (int16_t h = 0; h < 260; ++h) {
        const bool black = kzplat::PortPixel(world, h, 31) == 0;
        ticks += black;
        // The last tick stands at 220, the rectangle's right edge, which is one column past its
        // last pixel.
        EXPECT_EQ(black, h >= 20 && h <= 220 && (h - 20) % 20 == 0) << h;
    }
    EXPECT_EQ(11, ticks);
    // Each tick runs 4 pixels down from the inner bottom edge (29).
    for (int16_t v = 27; v <= 34; ++v)
        EXPECT_EQ(v >= 29 && v <= 32, kzplat::PortPixel(world, 40, v) == 0) << v;
    // The same scale, not valid, draws nothing.
    BackColor(whiteColor);
    EraseRect(&bounds);
    info.fScaleValid = 0;
    DrawScale(&handler, &object, info, kScaleOnEdge, false, false);
    // This pixel lay on the tick at column 40 in the first drawing, so it would turn black again
    // if the flag were ignored.
    EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(world, 40, 30));
    // The port goes back to the window before the world is disposed of, so the current port never
    // refers to a freed world.
    SetGWorld(GetWindowPort(fWindow), nullptr);
    DisposeGWorld(world);
}

} // namespace

namespace {

TEST_F(RangeFormatTest, MalformedFormatsStayDrawable) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 80, 300};
    ASSERT_EQ(noErr, NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
    SetGWorld(world, nullptr);
    VI_Handler handler(6);
    // These strings overflow or underflow a double, reverse the range, or ask for far too many
    // steps: -1e308 to 1e308 has finite ends but an infinite difference, and "0;1e9;1" asks for a
    // billion ticks.
    const char* formats[] = {"",
                             ";;;;",
                             "nan;nan;nan;nan;18",
                             "1e400;-1e400;1e-400;0;18",
                             "-1e308;1e308;1e-308;0;19",
                             "100;0;-10;0;18",
                             "0;1e9;1;0;18",
                             "0;100;0.0001;0;18;##########################################",
                             "x;y;z"};
    for (const char* format : formats) {
        // A horizontal, a vertical and an empty rectangle. Taking label margins from the empty one
        // can leave a negative track length.
        for (const Rect& r : {Rect{10, 10, 30, 290}, Rect{5, 10, 75, 30}, Rect{10, 10, 10, 10}}) {
            SCOPED_TRACE(format);
            VIObj object;
            object.fKind = kVIKindRuler;
            object.fBounds = r;
            PStr title(format);
            object.fTitle = title;
            object.fFlags = kVIFlagRealValue;
            object.fRealValue = std::numeric_limits<double>::quiet_NaN();
            VI_ThermoRulerInfo info;
            info.ReadRange(object);
            info.ReserveLabelSpace(object);
            info.fThumbWidth = 9;
            info.fThumbHeight = 9;
            info.ComputeIndicator();
            info.ComputeScale();
            const int32_t length = info.TrackLength();
            EXPECT_GE(info.fIndicator, 0);
            // The 4 is half the 9-pixel thumb, 9 / 2 cut to a whole number. On a track with no
            // length the travel is 0 and the indicator rests at 4, hence the lower limit of 0 on
            // the length.
            EXPECT_LE(info.fIndicator, std::max<int32_t>(length, 0) + 4);
            if (info.fScaleValid) {
                EXPECT_LE(info.fStepCount, kScaleMaxSteps);
            }
            // Drawn whether or not the scale is valid, since DrawScale itself has to cope with
            // both.
            DrawScale(&handler, &object, info, kScaleOnEdge, false, true);
        }
    }
    SetGWorld(GetWindowPort(fWindow), nullptr);
    DisposeGWorld(world);
}

} // namespace
