// The theme look's shapes, ranges and bevel parts, over the theme calls they make and the pixels
// they leave: rectangles and lines in the theme's bevel pens, separators, group boxes, progress
// bars, sliders, scroll bars, and the frames and arrows of bevel buttons; ranges of reals that
// no integer holds.
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ThemeTestSupport.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "looks/theme/ThemeRanges.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/system/SystemVersion.h"

namespace {

using namespace kzlooktest;

// Keeps the high byte of each 16-bit component, in the form Pixel returns: 0x8000 in all three
// gives 0x808080.
uint32_t Packed(const RGBColor& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

// Expected colours are asked of the theme instead of being written as numbers. The colour starts
// at zero, so a call that sets nothing yields black.
uint32_t BrushPixel(ThemeBrush brush) {
    RGBColor c{};
    GetThemeBrushAsColor(brush, 32, true, &c);
    return Packed(c);
}

class ThemeShapesTest : public ThemeHandlerTest {
protected:
    // Erasing paints in the background colour, so both colours are reset first. The record is
    // emptied last, so that the counts which follow cover only the next drawing.
    void Clear() {
        const Rect all{0, 0, kHeight, kWidth};
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&all);
        kzplat::ClearThemeCalls();
    }
    // Draws the descriptor in the mode through the theme look.
    void Draw(VIObj* object, int16_t mode = kVIModeActive) {
        fHandler.DrawObject(object, mode, false, false);
    }

    // The world filled with the dialog background, as a window of the theme shows it.
    void DialogBackground() {
        // The record is emptied before the brush is asked for, so that request can still be in it;
        // tests that start here look calls up by name.
        kzplat::ClearThemeCalls();
        RGBColor c{};
        GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &c);
        RGBForeColor(&c);
        const Rect all{0, 0, kHeight, kWidth};
        PaintRect(&all);
        ForeColor(blackColor);
    }

};

TEST(ThemeRangeReals, TruncateTowardZeroAndSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t expected;
    };
    // The cases sit on both sides of each limit: 2147483647.9 still truncates into range, while
    // 2147483648.0 is the first real too large. A plain C++ cast of NaN or of a value out of range
    // is undefined, so these results need explicit handling.
    const Case cases[] = {{0, 0},
                          {2.9, 2},
                          {-2.9, -2},
                          {nan, 0},
                          {-nan, 0},
                          {1e300, INT32_MAX},
                          {-1e300, INT32_MIN},
                          {inf, INT32_MAX},
                          {-inf, INT32_MIN},
                          {2147483647.0, INT32_MAX},
                          {2147483647.9, INT32_MAX},
                          {2147483648.0, INT32_MAX},
                          {-2147483648.0, INT32_MIN},
                          {-2147483648.9, INT32_MIN},
                          {-2147483649.0, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(TruncateRangeReal(c.value), c.expected) << c.value;
}

// The number after "key " in a recorded call's arguments, or -1.
long Field(const std::string& args, const char* key) {
    // Blanks on both sides let only a whole word match, and the blank put before the arguments
    // lets the first key match too.
    const std::string k = std::string(" ") + key + " ";
    const size_t at = (" " + args).find(k);
    if (at == std::string::npos) return -1;
    // The offset drops that added blank again. In "kind 3 state 2", "state" is found at 7 and 7 +
    // 7 - 1 = 13 is the digit 2. Base 0 reads decimal and 0x numbers.
    return std::strtol(args.c_str() + at + k.size() - 1, nullptr, 0);
}

// Rect is a plain C struct without a comparison operator, so the four edges are compared one by
// one.
bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(ThemeShapesTest, RaisedSunkenAndTripleRectanglesLeaveTheirInsideToTheCaller) {
    const Rect gray{0, 0, kHeight, kWidth};
    struct Case {
        int16_t style;
        int16_t inset;
    };
    // Drawing shrinks the object's own bounds to what is left inside the frame. Style 5 takes 4
    // from each side, so 10, 10, 50, 90 becomes 14, 14, 46, 86, with width 72 and height 32. Style
    // 1 takes nothing.
    for (const Case c : {Case{3, 1}, Case{4, 1}, Case{5, 4}, Case{1, 0}}) {
        Clear();
        ForeColor(blackColor);
        // Mid grey matches neither the white nor the pens checked below, so a pixel the drawing
        // left alone can be told from one it painted.
        const RGBColor mid{0x8000, 0x8000, 0x8000};
        RGBForeColor(&mid);
        PaintRect(&gray);
        VIObj object;
        Describe(&object, kVIKindRectangle, MakeRect(10, 10, 50, 90));
        object.fStyle = c.style;
        Draw(&object);
        EXPECT_TRUE(
            SameRect(object.fBounds, MakeRect(int16_t(10 + c.inset), int16_t(10 + c.inset),
                                              int16_t(50 - c.inset), int16_t(90 - c.inset))))
            << c.style;
        EXPECT_EQ(object.fWidth, 80 - 2 * c.inset) << c.style;
        EXPECT_EQ(object.fHeight, 40 - 2 * c.inset) << c.style;
    }
    // The pens at corners worked out from the drawing: the raised rectangle's top-left is the
    // white light (white on 10.3 and later), its bottom right the bevel dark.
    Clear();
    const RGBColor mid{0x8000, 0x8000, 0x8000};
    RGBForeColor(&mid);
    PaintRect(&gray);
    // A fresh object is needed for each drawing, because the previous one was left with shrunken
    // bounds.
    VIObj raised;
    Describe(&raised, kVIKindRectangle, MakeRect(10, 10, 50, 90));
    raised.fStyle = 3;
    Draw(&raised);
    // Right and bottom are exclusive, so the last column is 89 and the last row 49. The light
    // stops at column 88 and the dark starts at row 11, which leaves the corner (89, 10) where
    // they would meet in grey.
    EXPECT_EQ(Pixel(10, 10), kWhitePixel);
    EXPECT_EQ(Pixel(88, 10), kWhitePixel);
    EXPECT_EQ(Pixel(89, 10), 0x808080u);
    EXPECT_EQ(Pixel(89, 49), BrushPixel(45));
    EXPECT_EQ(Pixel(11, 49), BrushPixel(45));
    EXPECT_EQ(Pixel(89, 11), BrushPixel(45));
    EXPECT_EQ(Pixel(30, 30), 0x808080u);
    // Inactive: the inactive dark pen.
    RGBForeColor(&mid);
    PaintRect(&gray);
    VIObj inactive;
    Describe(&inactive, kVIKindRectangle, MakeRect(10, 10, 50, 90));
    inactive.fStyle = 3;
    Draw(&inactive, kVIModeInactive);
    // Only the brush number differs from the active case: 47 in place of 45 at the same corner.
    EXPECT_EQ(Pixel(89, 49), BrushPixel(47));

    // The triple frame: dark on the rectangle, the dialog background 2 outside, light 3 outside,
    // nothing 1 outside.
    RGBForeColor(&mid);
    PaintRect(&gray);
    VIObj triple;
    Describe(&triple, kVIKindRectangle, MakeRect(10, 10, 50, 90));
    triple.fStyle = 5;
    Draw(&triple);
    // Going outward along the diagonal from the corner (10, 10): dark, untouched grey at 9,
    // background at 8, light at 7. At the other end the last pixel is (89, 49), so 3 outside is
    // (92, 52).
    EXPECT_EQ(Pixel(10, 10), BrushPixel(45));
    EXPECT_EQ(Pixel(9, 9), 0x808080u);
    EXPECT_EQ(Pixel(8, 8), BrushPixel(kThemeBrushDialogBackgroundActive));
    EXPECT_EQ(Pixel(7, 7), BrushPixel(44));
    EXPECT_EQ(Pixel(92, 52), BrushPixel(44));
}

TEST_F(ThemeShapesTest, BeforeTenThreeTheWhiteLightIsTheLightPen) {
    // The version holds one decimal digit per hex digit, so 0x1028 is 10.2.8. The remembered
    // version must be dropped after each change, or the look would go on using the old one.
    kzplat::SetSystemVersion(0x1028);
    ForgetSystemVersion();
    VIObj raised;
    Describe(&raised, kVIKindRectangle, MakeRect(10, 10, 50, 90));
    raised.fStyle = 3;
    Draw(&raised);
    EXPECT_EQ(Pixel(10, 10), BrushPixel(44));
    // The checks above don't stop the test, so this is reached even when one fails and later cases
    // get their usual version back.
    kzplat::SetSystemVersion(0x1049);
    ForgetSystemVersion();
}

TEST_F(ThemeShapesTest, SeparatorsOfStyleZeroDrawNothingAndRaisedOnesRunAlongTheLongerSide) {
    // The rectangle is a full 100 x 10, so it is the style, not an empty area, that keeps the
    // separator from drawing. The missing SetThemePen call shows that no pen was even chosen.
    VIObj none;
    Describe(&none, kVIKindSeparator, MakeRect(20, 10, 30, 110));
    none.fStyle = 0;
    Draw(&none);
    EXPECT_EQ(Pixel(10, 20), kWhitePixel);
    EXPECT_EQ(Pixel(50, 21), kWhitePixel);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("SetThemePen").empty());

    VIObj wide;
    Describe(&wide, kVIKindSeparator, MakeRect(20, 10, 30, 110));
    wide.fStyle = 3;
    // The direction is set on the wide separator and left alone on the tall one, yet each runs
    // along its longer side.
    wide.fLineDirection = 1;
    Draw(&wide);
    // Light from (10, 20) to (109, 20), dark from (11, 21) to (110, 21).
    EXPECT_EQ(Pixel(10, 20), BrushPixel(44));
    EXPECT_EQ(Pixel(109, 20), BrushPixel(44));
    // The dark line is the light one moved by one pixel right and down, so each row has one white
    // pixel at an end: (110, 20) in the first and (10, 21) in the second.
    EXPECT_EQ(Pixel(110, 20), kWhitePixel);
    EXPECT_EQ(Pixel(10, 21), kWhitePixel);
    EXPECT_EQ(Pixel(11, 21), BrushPixel(45));
    EXPECT_EQ(Pixel(110, 21), BrushPixel(45));
    EXPECT_EQ(Pixel(50, 25), kWhitePixel);

    Clear();
    VIObj tall;
    Describe(&tall, kVIKindSeparator, MakeRect(10, 40, 100, 50));
    tall.fStyle = 3;
    Draw(&tall);
    // The same pair turned upright: light in column 40 from row 10 to 99, dark in column 41 from
    // row 11 to 100.
    EXPECT_EQ(Pixel(40, 10), BrushPixel(44));
    EXPECT_EQ(Pixel(40, 99), BrushPixel(44));
    EXPECT_EQ(Pixel(41, 11), BrushPixel(45));
    EXPECT_EQ(Pixel(41, 100), BrushPixel(45));
}

TEST_F(ThemeShapesTest, GroupBoxes) {
    // Without a title handle: the primary group over the rectangle in state 2, nothing else.
    VIObj bare;
    Describe(&bare, kVIKindGroupBox, MakeRect(10, 10, 100, 150));
    Draw(&bare);
    auto groups = kzplat::ThemeCallsNamed("DrawThemePrimaryGroup");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(SameRect(groups[0].bounds, MakeRect(10, 10, 100, 150)));
    EXPECT_EQ(Field(groups[0].args, "state"), 2);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeTextBox").empty());

    // An empty title: no text, the frame placed as for the height of "A".
    CFStringRef a = CFStringCreateWithCString(nullptr, "A", kCFStringEncodingMacRoman);
    Point size{0, 0};
    int16_t baseline = 0;
    // Measured with the port's font and the same state as the drawing, so size.v follows the font
    // in use and the expected frame needs no fixed height.
    GetThemeTextDimensions(a, kThemeCurrentPortFont, 2, false, &size, &baseline);
    CFRelease(a);
    Clear();
    // A handle of length 0 is not the same as no handle: it still moves the frame down by a title
    // line, though no text is drawn.
    Handle empty = NewHandle(0);
    VIObj untitled;
    Describe(&untitled, kVIKindGroupBox, MakeRect(10, 10, 100, 150));
    untitled.fData = empty;
    Draw(&untitled);
    groups = kzplat::ThemeCallsNamed("DrawThemePrimaryGroup");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(SameRect(groups[0].bounds, MakeRect(int16_t(10 + size.v + 1), 10, 100, 150)));
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeTextBox").empty());
    DisposeHandle(empty);

    // A disabled group box in an inactive window is drawn as an enabled one in the front window.
    Handle title = NewHandle(5);
    std::memcpy(*title, "Group", 5);
    std::vector<std::string> calls[2];
    std::vector<uint32_t> pixels[2];
    for (int i = 0; i < 2; ++i) {
        Clear();
        VIObj box;
        Describe(&box, kVIKindGroupBox, MakeRect(10, 10, 100, 150));
        box.fData = title;
        box.fJustification = 10; // left
        // The second pass clears all flags and also uses the inactive mode, so neither may change
        // the look of the box.
        if (i == 1) box.fFlags = 0;
        Draw(&box, i == 0 ? kVIModeActive : kVIModeInactive);
        // The window's colours come first and differ; the group box's own calls follow.
        const std::vector<std::string> all = kzplat::ThemeCallLines();
        // The comparison starts at the first measuring of text, which skips the window's colour
        // calls in front of it.
        auto own = std::find_if(all.begin(), all.end(), [](const std::string& line) {
            return line.rfind("GetThemeTextDimensions", 0) == 0;
        });
        calls[i].assign(own, all.end());
        // Every third pixel in both directions is enough to compare the two drawings and saves
        // reading the whole world twice.
        for (int16_t v = 0; v < kHeight; v += 3)
            for (int16_t h = 0; h < kWidth; h += 3)
                pixels[i].push_back(Pixel(h, v));
    }
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(pixels[0], pixels[1]);
    // Left justified: the title 12 in, the frame cut 3 either side of it.
    auto texts = kzplat::ThemeCallsNamed("DrawThemeTextBox");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].bounds.left, 22);
    EXPECT_EQ(texts[0].bounds.top, 10);
    DisposeHandle(title);
}

TEST_F(ThemeShapesTest, AGroupBoxTitleAtAHugeSizeDrawsAndEnds) {
    Handle title = NewHandle(20);
    std::memcpy(*title, "A very long title 12", 20);
    // At this size twenty characters are far wider than a 16-bit coordinate can hold. The title
    // can't fit the 140-pixel box, yet the drawing must finish and still make its one group frame.
    TextSize(30000);
    VIObj box;
    Describe(&box, kVIKindGroupBox, MakeRect(10, 10, 100, 150));
    box.fData = title;
    box.fJustification = 11; // right
    Draw(&box);
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemePrimaryGroup").size(), 1u);
    TextSize(12);
    DisposeHandle(title);
}

// The last two fields are what the recorded track call must carry: its kind number and the bounds
// after inset and thickness are applied.
struct TrackCase {
    int16_t kind;
    Rect bounds;
    long trackKind;
    Rect track;
};

TEST_F(ThemeShapesTest, ThermometersAndRulersChooseTheirTrackByThickness) {
    const TrackCase cases[] = {
        // A 20-high thermometer: in by 1 at top and left, 3 at right: 19 high, a medium bar
        // 14 thick; from 21 high a large one 20 thick.
        {kVIKindThermometer, MakeRect(10, 10, 30, 110), 3, MakeRect(11, 11, 25, 107)},
        {kVIKindThermometer, MakeRect(10, 10, 31, 110), 7, MakeRect(11, 11, 31, 107)},
        // Rulers inset by 2: 17 high a small slider 12 thick, 18 a medium one 18 thick.
        {kVIKindRuler, MakeRect(10, 10, 31, 110), 6, MakeRect(12, 12, 24, 108)},
        {kVIKindRuler, MakeRect(10, 10, 32, 110), 2, MakeRect(12, 12, 30, 108)},
    };
    // The record starts with the minimum and maximum, and its fifth value holds the options.
    // Objects keep only a pointer to it, so it is declared outside the loop and outlives them.
    const VIRangeRecord range{0, 100, 0, 0, 0, {0}};
    for (const TrackCase& c : cases) {
        Clear();
        VIObj object;
        Describe(&object, c.kind, c.bounds);
        object.fRangeRecord = &range;
        // The flag is added to those Describe set, so the object stays enabled while its value
        // comes as a real.
        object.fFlags |= kVIFlagRealValue;
        object.fRealValue = 25;
        Draw(&object);
        auto tracks = kzplat::ThemeCallsNamed("DrawThemeTrack");
        ASSERT_EQ(tracks.size(), 1u) << c.kind;
        EXPECT_EQ(Field(tracks[0].args, "kind"), c.trackKind) << tracks[0].args;
        EXPECT_TRUE(SameRect(tracks[0].bounds, c.track)) << tracks[0].args;
        EXPECT_EQ(Field(tracks[0].args, "min"), 0);
        EXPECT_EQ(Field(tracks[0].args, "max"), 100);
        EXPECT_EQ(Field(tracks[0].args, "value"), 25);
        EXPECT_EQ(Field(tracks[0].args, "enable"), 0);
        const long attributes = Field(tracks[0].args, "attributes");
        // Both kinds carry 1, and the ruler adds 4 to it, giving 5.
        EXPECT_EQ(attributes, c.kind == kVIKindRuler ? 5 : 1) << tracks[0].args;
    }
}

TEST_F(ThemeShapesTest, RangeOptionSixtyThreeDrawsNothing) {
    // The range is otherwise an ordinary 0 to 100, so the option 63 alone must suppress the track.
    // The pixel read at the end lies inside both objects' rectangle.
    const VIRangeRecord range{0, 100, 0, 0, 63, {0}};
    for (int16_t kind : {kVIKindThermometer, kVIKindRuler}) {
        VIObj object;
        Describe(&object, kind, MakeRect(10, 10, 30, 110));
        object.fRangeRecord = &range;
        Draw(&object);
        EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeTrack").empty()) << kind;
    }
    EXPECT_EQ(Pixel(50, 20), kWhitePixel);
}

TEST_F(ThemeShapesTest, RangesOfRealsNoIntegerHoldsDrawSaturated) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        VIRangeRecord range;
        double value;
    };
    // In turn: nothing but NaN, limits far beyond 32 bits, a minimum above the maximum, and a
    // range without length. Every one must still give exactly one track call for each of the three
    // kinds.
    const Case cases[] = {{{nan, nan, nan, nan, 0, {0}}, nan},
                          {{-1e300, 1e300, 1e299, 1e300, 0x12, {0}}, 1e300},
                          {{1e300, -1e300, 0, 0, 0, {0}}, -1e300},
                          {{0, 0, 0, 0, 0, {0}}, 0}};
    for (int16_t kind : {kVIKindThermometer, kVIKindRuler, kVIKindScrollBar}) {
        for (const Case& c : cases) {
            Clear();
            VIObj object;
            Describe(&object, kind, MakeRect(10, 10, 40, 150));
            object.fRangeRecord = &c.range;
            object.fFlags |= kVIFlagRealValue;
            object.fRealValue = c.value;
            Draw(&object);
            auto tracks = kzplat::ThemeCallsNamed("DrawThemeTrack");
            ASSERT_EQ(tracks.size(), 1u) << kind;
            const long min = Field(tracks[0].args, "min"), max = Field(tracks[0].args, "max");
            EXPECT_TRUE(min >= INT32_MIN && min <= INT32_MAX) << tracks[0].args;
            EXPECT_TRUE(max >= INT32_MIN && max <= INT32_MAX) << tracks[0].args;
            // NaN equals nothing, itself included, so it needs isnan. Its limit is drawn as 0,
            // while a maximum of 1e300 is cut to INT32_MAX, the same results TruncateRangeReal
            // gives.
            if (std::isnan(c.range.fMinimum)) {
                EXPECT_EQ(min, 0) << tracks[0].args;
            }
            if (c.range.fMaximum == 1e300) {
                EXPECT_EQ(max, INT32_MAX) << tracks[0].args;
            }
        }
    }
}

TEST_F(ThemeShapesTest, ScrollBarsDrawTheirArrowsThenTheTrackBetween) {
    const VIRangeRecord range{0, 10, 0, 0, 0, {0}};
    VIObj object;
    Describe(&object, kVIKindScrollBar, MakeRect(10, 10, 26, 150));
    object.fRangeRecord = &range;
    Draw(&object);
    auto arrows = kzplat::ThemeCallsNamed("DrawThemeScrollBarArrows");
    auto tracks = kzplat::ThemeCallsNamed("DrawThemeTrack");
    ASSERT_EQ(arrows.size(), 1u);
    ASSERT_EQ(tracks.size(), 1u);
    // The arrows call gets the whole scroll bar, and the track call a part of it.
    EXPECT_TRUE(SameRect(arrows[0].bounds, MakeRect(10, 10, 26, 150)));
    EXPECT_EQ(Field(tracks[0].args, "kind"), 0);
    EXPECT_EQ(Field(tracks[0].args, "attributes"), 5);
    EXPECT_EQ(Field(tracks[0].args, "max"), 10);
    // The track lies inside the scroll bar, between its arrows.
    EXPECT_GE(tracks[0].bounds.left, 10);
    EXPECT_LE(tracks[0].bounds.right, 150);
    // The bar is 150 - 10 = 140 long, so a track of that length would leave no room for the
    // arrows.
    EXPECT_LT(tracks[0].bounds.right - tracks[0].bounds.left, 140);
}

// The bevel operations inside a begun drawing context of the mode.
class ThemeBevelPartsTest : public ThemeShapesTest {
protected:
    void Frame(VIObj* object, const Rect& rect, bool enabled, int32_t style, int32_t menu,
               int16_t mode = kVIModeActive) {
        // DrawBevelFrame is called directly here, without DrawObject, so the test opens the
        // drawing context in the wanted mode and closes it again itself.
        object->fContext.BeginContext(fWorld, mode, nullptr);
        fHandler.DrawBevelFrame(object, &rect, object->fState, enabled, style, menu);
        object->fContext.EndContext(true);
    }
};

TEST_F(ThemeBevelPartsTest, TheRoundStyleIsLargeOnlyWhenTheLargeSizeFitsBothWays) {
    int32_t large = 0;
    // The sizes below are built from this metric, so the test stops if the theme doesn't supply
    // it.
    ASSERT_EQ(GetThemeMetric(kThemeMetricLargeRoundButtonSize, &large), noErr);
    struct Case {
        int16_t width, height;
        long kind;
    };
    // The comparison is strict: a button exactly as large as the metric in one direction still
    // gets kind 11, and only one pixel more in both gives 12.
    const Case cases[] = {{int16_t(large + 1), int16_t(large + 1), 12},
                          {int16_t(large), int16_t(large + 1), 11},
                          {int16_t(large + 1), int16_t(large), 11},
                          {int16_t(large - 5), int16_t(large - 5), 11}};
    for (const Case& c : cases) {
        kzplat::ClearThemeCalls();
        VIObj object;
        const Rect r = MakeRect(0, 0, c.height, c.width);
        Describe(&object, kVIKindBevelButton, r);
        Frame(&object, r, true, 5, 0);
        auto buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(Field(buttons[0].args, "kind"), c.kind) << c.width << "x" << c.height;
    }
}

TEST_F(ThemeBevelPartsTest, BevelStatesFollowTheirOwnRule) {
    struct Case {
        bool enabled;
        int16_t mode;
        int32_t state;
        long expected;
    };
    // Being disabled wins over everything and gives 0; then an inactive window gives 7, pressed or
    // not. Only in an active window does the object's state count, where 1 gives 2 and the others
    // tried, 0, 3 and 4, give 1.
    const Case cases[] = {{false, kVIModeActive, 0, 0},  {false, kVIModeInactive, 0, 0},
                          {true, kVIModeInactive, 0, 7}, {true, kVIModeInactive, 1, 7},
                          {true, kVIModeActive, 0, 1},   {true, kVIModeActive, 1, 2},
                          {true, kVIModeActive, 3, 1},   {true, kVIModeActive, 4, 1}};
    for (const Case& c : cases) {
        kzplat::ClearThemeCalls();
        VIObj object;
        const Rect r = MakeRect(10, 10, 40, 80);
        Describe(&object, kVIKindBevelButton, r);
        object.fState = c.state;
        // The value is on in every case, to show that it reaches the button call unchanged
        // whatever state is drawn.
        object.fValue = 1;
        Frame(&object, r, c.enabled, 8, 0, c.mode);
        auto buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(Field(buttons[0].args, "kind"), 3);
        EXPECT_EQ(Field(buttons[0].args, "state"), c.expected)
            << c.enabled << " " << c.mode << " " << c.state;
        EXPECT_EQ(Field(buttons[0].args, "value"), 1);
    }
}

TEST_F(ThemeBevelPartsTest, APopUpBevelAtRestWithoutValueDrawsOnlyItsTriangle) {
    VIObj object;
    const Rect r = MakeRect(10, 10, 40, 80);
    Describe(&object, kVIKindBevelButton, r);
    object.fState = 0;
    object.fValue = 0;
    Frame(&object, r, true, 1969, 1);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeButton").empty());
    // The triangle in the last 11 pixels, nothing left of them.
    bool inked = false;
    // The object ends at column 80, so its last 11 columns are 69 to 79. One pixel of any colour
    // but white is enough as a sign of the triangle.
    for (int16_t v = 10; v < 40; ++v)
        for (int16_t h = 69; h < 80; ++h)
            inked = inked || Pixel(h, v) != kWhitePixel;
    EXPECT_TRUE(inked);
    for (int16_t v = 10; v < 40; ++v)
        for (int16_t h = 10; h < 69; ++h)
            ASSERT_EQ(Pixel(h, v), kWhitePixel) << h << "," << v;

    // Without a menu nothing at all; with the value on, the main part.
    Clear();
    Frame(&object, r, true, 1969, 0);
    EXPECT_EQ(Pixel(75, 25), kWhitePixel);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeButton").empty());
    object.fValue = 1;
    // With the value on, the object is split in two buttons: the main part ends at 69 and the
    // arrow part starts at 70, so column 69 stays between them.
    Frame(&object, r, true, 1969, 2);
    auto buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(SameRect(buttons[0].bounds, MakeRect(10, 10, 40, 69)));
    EXPECT_TRUE(SameRect(buttons[1].bounds, MakeRect(10, 70, 40, 80)));
}

TEST_F(ThemeBevelPartsTest, LayoutGivesTheContentAndArrowRectangles) {
    struct Case {
        int16_t style, menu, height;
        Rect arrow;
    };
    // Square style (content = the object): arrow size 3 below 20, 5 below 32, 7 below 48, 9
    // from 48 (7 for style 3).
    const Case cases[] = {
        {0, 1, 19, {int16_t(19 - 1 - 3), int16_t(80 - 3 - 2), int16_t(19 - 2), 78}},
        {0, 1, 31, {int16_t(31 - 2 - 3), int16_t(80 - 5 - 2), int16_t(31 - 2), 78}},
        {0, 1, 47, {int16_t(47 - 3 - 3), int16_t(80 - 7 - 2), int16_t(47 - 2), 78}},
        {0, 1, 48, {int16_t(48 - 4 - 3), int16_t(80 - 9 - 2), int16_t(48 - 2), 78}},
        {3, 2, 48, {int16_t(48 - 3 - 3), int16_t(80 - 7 - 2), int16_t(48 - 2), 78}},
        {1970, 1, 20, {0, 67, 20, 76}},
        {1, 1, 20, {0, 0, 0, 0}},
        {4, 0, 40, {0, 0, 0, 0}},
    };
    // For the square style an arrow of size s is s wide and s / 2 + 1 high, and ends 2 short of
    // the right and bottom edges. At height 31 the size is 5: columns 73 to 78 and rows 26 to 29,
    // the ends not included.
    for (const Case& c : cases) {
        VIObj object;
        const Rect r = MakeRect(0, 0, c.height, 80);
        Describe(&object, kVIKindBevelButton, r);
        VI_BevelInfoBlock description;
        description.fStyleCode = c.style;
        description.fMenuMode = c.menu;
        // Different margins across and down, so that swapping them would show.
        description.fMarginH = 6;
        description.fMarginV = 3;
        Rect inner{};
        fHandler.LayoutBevel(&inner, &object, &description);
        EXPECT_TRUE(SameRect(description.fArrowPartBounds, c.arrow))
            << c.style << " " << c.height << ": " << description.fArrowPartBounds.top << ","
            << description.fArrowPartBounds.left << "," << description.fArrowPartBounds.bottom
            << "," << description.fArrowPartBounds.right;
        // The button part is the whole object in every case, whether or not an arrow is laid out.
        EXPECT_TRUE(SameRect(description.fButtonPartBounds, r));
        if (c.style == 4) {
            // Style 4 takes the margins off each side: 40 x 80 less 3 above and below and 6 left
            // and right leaves 3, 6, 37, 74.
            EXPECT_TRUE(SameRect(inner, MakeRect(3, 6, 37, 74)));
        }
        // These two styles ignore the margins and give the content the object's full rectangle.
        if (c.style == 0 || c.style == 1) {
            EXPECT_TRUE(SameRect(inner, r));
        }
    }
}

TEST_F(ThemeShapesTest, GoldenOfShapesAndAGroupBox) {
    DialogBackground();
    struct Shape {
        int16_t kind, style;
        Rect bounds;
        uint8_t direction;
    };
    // Lines with equal top and bottom run across and those with equal left and right run down. The
    // two with a real area are slanted, one with each direction.
    const Shape shapes[] = {
        {kVIKindRectangle, 3, MakeRect(8, 8, 38, 48), 0},
        {kVIKindRectangle, 4, MakeRect(8, 56, 38, 96), 0},
        {kVIKindRectangle, 5, MakeRect(12, 108, 34, 148), 0},
        {kVIKindLine, 3, MakeRect(50, 8, 50, 70), 0},
        {kVIKindLine, 4, MakeRect(58, 8, 58, 70), 0},
        {kVIKindLine, 5, MakeRect(66, 8, 66, 70), 0},
        {kVIKindLine, 3, MakeRect(46, 80, 74, 80), 0},
        {kVIKindLine, 5, MakeRect(46, 88, 74, 88), 0},
        {kVIKindLine, 1, MakeRect(46, 96, 74, 120), 1},
        {kVIKindLine, 2, MakeRect(46, 126, 74, 150), 0},
        {kVIKindSeparator, 3, MakeRect(80, 8, 84, 70), 0},
        {kVIKindSeparator, 4, MakeRect(88, 8, 92, 70), 0},
    };
    for (const Shape& shape : shapes) {
        VIObj object;
        Describe(&object, shape.kind, shape.bounds);
        object.fStyle = shape.style;
        object.fLineDirection = shape.direction;
        Draw(&object);
    }
    Handle title = NewHandle(5);
    std::memcpy(*title, "Group", 5);
    VIObj box;
    Describe(&box, kVIKindGroupBox, MakeRect(80, 80, 116, 156));
    box.fData = title;
    box.fJustification = 11; // centred
    Draw(&box);
    DisposeHandle(title);
    // The golden covers the whole world; the single pixels below are checked apart from it, so
    // they hold even if the stored image is made anew.
    ExpectWorldMatchesGolden("theme", "shapes");
    // Worked out by hand: the raised rectangle's corner in white (10.4.9), the sunken one's in
    // the bevel dark, the raised line's second row dark from one pixel in, the separator's.
    EXPECT_EQ(Pixel(8, 8), kWhitePixel);
    EXPECT_EQ(Pixel(56, 8), BrushPixel(45));
    EXPECT_EQ(Pixel(95, 37), kWhitePixel);
    EXPECT_EQ(Pixel(8, 50), BrushPixel(44));
    EXPECT_EQ(Pixel(9, 51), BrushPixel(45));
    EXPECT_EQ(Pixel(8, 51), BrushPixel(kThemeBrushDialogBackgroundActive));
    EXPECT_EQ(Pixel(8, 80), BrushPixel(44));
    EXPECT_EQ(Pixel(8, 88), BrushPixel(45));
    // The group's frame starts below its title line (15 high on 10.3): at 80 + 15 + 1.
    const uint32_t background = BrushPixel(kThemeBrushDialogBackgroundActive);
    EXPECT_NE(Pixel(90, 96), background);
    EXPECT_EQ(Pixel(90, 95), background);
}

TEST_F(ThemeShapesTest, GoldensOfRangesInEachState) {
    struct State {
        const char* name;
        int16_t mode;
        bool enabled;
    };
    // Each name is also the name of the golden its state is compared with.
    const State states[] = {{"ranges-active", kVIModeActive, true},
                            {"ranges-inactive", kVIModeInactive, true},
                            {"ranges-disabled", kVIModeActive, false}};
    struct Range {
        int16_t kind;
        Rect bounds;
        int16_t options;
    };
    // The heights 20 and 21 for thermometers and 21 and 22 for rulers lie on either side of the
    // change of track size. Two upright ranges follow, then the scroll bar, which must stay last
    // for the check at the end.
    const Range ranges[] = {
        {kVIKindThermometer, MakeRect(4, 4, 24, 100), 0},
        {kVIKindThermometer, MakeRect(28, 4, 49, 100), 0},
        {kVIKindRuler, MakeRect(52, 4, 73, 100), 0},
        {kVIKindRuler, MakeRect(76, 4, 98, 100), 0},
        {kVIKindThermometer, MakeRect(4, 104, 96, 124), 0},
        {kVIKindRuler, MakeRect(4, 128, 96, 150), 0},
        {kVIKindScrollBar, MakeRect(102, 4, 117, 100), 0},
    };
    const VIRangeRecord range{0, 100, 0, 0, 0, {0}};
    for (const State& state : states) {
        // This also empties the record, so the count of seven tracks is for one state only.
        DialogBackground();
        for (const Range& r : ranges) {
            VIObj object;
            Describe(&object, r.kind, r.bounds);
            object.fRangeRecord = &range;
            object.fFlags |= kVIFlagRealValue;
            object.fRealValue = 25;
            object.fValue = 25;
            // Assigning instead of adding drops the enabled flag and leaves just the one for the
            // real value.
            if (!state.enabled) object.fFlags = kVIFlagRealValue;
            Draw(&object, state.mode);
        }
        ExpectWorldMatchesGolden("theme", state.name);
        auto tracks = kzplat::ThemeCallsNamed("DrawThemeTrack");
        ASSERT_EQ(tracks.size(), 7u) << state.name;
        // An enabled object gives 0 in an active window and 3 in an inactive one; a disabled one
        // gives 1.
        const long enable = state.enabled ? (state.mode == kVIModeActive ? 0 : 3) : 1;
        // Only the six thermometers and rulers are compared; the scroll bar's track, the seventh,
        // is left out.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Field(tracks[i].args, "enable"), enable);
    }
}

TEST_F(ThemeBevelPartsTest, GoldensOfBevelStylesInEachState) {
    struct State {
        const char* name;
        int16_t mode;
        bool enabled;
        int32_t state;
        int32_t value;
    };
    const State states[] = {{"bevels-active", kVIModeActive, true, 0, 0},
                            {"bevels-pressed", kVIModeActive, true, 1, 0},
                            {"bevels-on", kVIModeActive, true, 0, 1},
                            {"bevels-inactive", kVIModeInactive, true, 0, 0},
                            {"bevels-disabled", kVIModeActive, false, 0, 0}};
    struct Style {
        int32_t code, menu;
        uint8_t type;
    };
    const Style styles[] = {{2, 0, kVITypeBevelButton},    {5, 0, kVITypeBevelButton},
                            {6, 0, kVITypeBevelButton},    {8, 0, kVITypeBevelButton},
                            {9, 0, kVITypeBevelButton},    {3, 0, kVITypeBevelToggle},
                            {1969, 1, kVITypeBevelButton}, {1969, 2, kVITypeBevelButton},
                            {1970, 0, kVITypeBevelButton}, {1971, 0, kVITypeBevelButton},
                            {1972, 0, kVITypeBevelButton}, {1972, 1, kVITypeBevelButton}};
    for (const State& state : states) {
        DialogBackground();
        int i = 0;
        for (const Style& style : styles) {
            // Four cells to a row, 39 apart across and 38 down. Each is 36 x 34, so 3 and 4 pixels
            // of background stay between neighbours. The sixth has i = 5, which gives left 4 + 39
            // = 43 and top 4 + 38 = 42.
            const int16_t left = int16_t(4 + (i % 4) * 39), top = int16_t(4 + (i / 4) * 38);
            const Rect r = MakeRect(top, left, int16_t(top + 34), int16_t(left + 36));
            VIObj object;
            Describe(&object, kVIKindBevelButton, r);
            object.fObjectType = style.type;
            object.fState = state.state;
            object.fValue = state.value;
            if (!state.enabled) object.fFlags = 0;
            Frame(&object, r, state.enabled, style.code, style.menu, state.mode);
            // The pop-up arrow of the styles that have one, in the rectangle the layout gives.
            VI_BevelInfoBlock description;
            description.fStyleCode = int16_t(style.code);
            // The layout gives no arrow rectangle without a menu, so styles drawn with menu 0 are
            // laid out as if they had menu 1.
            description.fMenuMode = int16_t(style.menu ? style.menu : 1);
            Rect inner{};
            // Frame has closed its own context by now, so the arrow needs a second one, and it is
            // drawn over the finished frame.
            object.fContext.BeginContext(fWorld, state.mode, nullptr);
            fHandler.LayoutBevel(&inner, &object, &description);
            // Every style is laid out, but just these two draw an arrow from the result.
            if (style.code == 8 || style.code == 1970)
                fHandler.DrawBevelArrow(&object, &description.fArrowPartBounds, state.state,
                                        state.enabled, style.code);
            object.fContext.EndContext(true);
            ++i;
        }
        ExpectWorldMatchesGolden("theme", state.name);
        // The sticky flat bevel (the sixth cell, 43, 42 to 79, 76) is filled and framed only
        // while it is on.
        const bool on = state.value != 0;
        const uint32_t background = BrushPixel(kThemeBrushDialogBackgroundActive);
        // The first point is well inside the cell and shows the fill, the second is its top-left
        // corner and shows the frame. In the pressed state the value is still 0, so both must be
        // plain background there.
        EXPECT_EQ(Pixel(60, 60), on ? BrushPixel(34) : background) << state.name;
        EXPECT_EQ(Pixel(43, 42), on ? BrushPixel(45) : background) << state.name;
    }
}

} // namespace
