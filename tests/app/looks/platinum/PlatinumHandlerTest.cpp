// The Platinum look's simple kinds: frames around objects, bevels and wells, lines, group boxes,
// its colour codes and automatic frame style, with pixels worked out by hand from the drawing
// rules.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "../core/HandlerTestSupport.h"
#include "looks/core/VI_Manager.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080; // the test's background, unlike every gray drawn
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// Accent A3 as Pixel reports it: the high bytes of 0x6363, 0x6363, 0xCECE.
constexpr uint32_t kAccentA3 = 0x6363CE;

// Each test describes an object with Fill, has the handler draw it on an even ground and compares
// pixels with positions worked out from the bounds. Several draw more than once and erase in
// between; the erase uses the back colour, so those tests also rely on the drawing to leave the
// ground current as back colour.
class PlatinumHandlerTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
        // The expected positions assume a pen of one pixel; a larger one would thicken the lines
        // and move their ends.
        PenNormal();
    }
    static void Fill(VIObj* object, int16_t kind, const Rect& bounds, int16_t style, uint8_t type) {
        // Describe goes first, so that nothing it sets can replace the style and type given here.
        Describe(object, kind, bounds);
        object->fStyle = style;
        object->fObjectType = type;
    }
    // Every pixel of the rectangle has the colour.
    bool All(const Rect& r, uint32_t colour) const {
        // Right and bottom are excluded, as in QuickDraw rectangles: MakeRect(18, 18, 19, 63) is
        // row 18, columns 18 to 62. An empty rectangle answers true, so a caller must pass one
        // with pixels in it.
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h)
                if (Pixel(h, v) != colour) return false;
        return true;
    }

    VI_Handler_Platinum fHandler;
};

TEST_F(PlatinumHandlerTest, BothConstructorsKeepTheirLookNumberAndTheManagerBuildsLookFour) {
    EXPECT_EQ(fHandler.LookNumber(), kPlatinumLook);
    VI_Handler_Platinum theme(6);
    EXPECT_EQ(theme.LookNumber(), 6);
    VI_Manager manager;
    // The cast shows the class the manager built. For look 3 the check rules out this class, and a
    // null handler would satisfy it as well.
    EXPECT_NE(dynamic_cast<VI_Handler_Platinum*>(manager.GetHandler(kPlatinumLook)), nullptr);
    EXPECT_EQ(dynamic_cast<VI_Handler_Platinum*>(manager.GetHandler(3)), nullptr);
}

TEST_F(PlatinumHandlerTest, LookColourCodesAreGraysOfTheRamp) {
    // In terms of the ramp, codes -1 to -6 give grays 0, 3, 8, 1, 3 and 2. The codes just outside,
    // -7 and 0, are not known, nor is a plain colour value such as 0x123456.
    struct Case {
        int32_t code;
        bool known;
        uint16_t gray;
    } const cases[] = {
        {-1, true, 0},        {-2, true, 0xDDDD}, {-3, true, 0x8888}, {-4, true, 0xFFFF},
        {-5, true, 0xDDDD},   {-6, true, 0xEEEE}, {-7, false, 0},     {0, false, 0},
        {0x123456, false, 0}, {-50, false, 0},
    };
    for (const Case& c : cases) {
        RGBColor got{1, 2, 3};
        EXPECT_EQ(fHandler.GetLookColor(c.code, &got), c.known) << c.code;
        // For an unknown code the output has to stay as it was, so a caller can keep its own
        // colour when the answer is false.
        const RGBColor expected = c.known ? RGBColor{c.gray, c.gray, c.gray} : RGBColor{1, 2, 3};
        EXPECT_TRUE(SameRGB(got, expected)) << c.code;
    }
}

TEST_F(PlatinumHandlerTest, TheAutomaticStyleIsSunkenForFieldLikeTypesAndNoneForOthers) {
    // The object types for which style 6, automatic, turns into a sunken frame. The -1 passes
    // through uint8_t and so reaches the object as 255.
    const int16_t sunken[] = {-1, 0, 1, 6, 18, 22, 23};
    const int16_t none[] = {2, 3, 4, 5, 12, 16, 19, 25, 26, 29};
    for (int16_t type : sunken) {
        VIObj object;
        Fill(&object, kVIKindFrame, MakeRect(0, 0, 10, 10), 6, uint8_t(type));
        EXPECT_EQ(fHandler.GetFrameStyle(&object), kPlatinumStyleSunken) << type;
    }
    for (int16_t type : none) {
        VIObj object;
        // For these types the automatic style comes out as -1, which DrawPlatinumFrame treats as
        // nothing to draw.
        Fill(&object, kVIKindFrame, MakeRect(0, 0, 10, 10), 6, uint8_t(type));
        EXPECT_EQ(fHandler.GetFrameStyle(&object), -1) << type;
    }
    // A style other than 6 is returned as it is, even for type 2, whose automatic answer would be
    // -1.
    for (int16_t style : {0, 1, 2, 3, 4, 5, 7}) {
        VIObj object;
        Fill(&object, kVIKindFrame, MakeRect(0, 0, 10, 10), style, 2);
        EXPECT_EQ(fHandler.GetFrameStyle(&object), style);
    }
}

TEST_F(PlatinumHandlerTest, ContentLeavesTheArrowPartAndOnlyButtonsTrackOffscreen) {
    VIObj popUp;
    Fill(&popUp, kVIKindPopUpMenu, MakeRect(10, 20, 30, 120), 0, 26);
    Rect content;
    // The content is inset by 2 on each side, and the right side gives up 27 more for the arrow:
    // 120 - 2 - 27 = 91.
    fHandler.GetContentRect(&popUp, &content);
    EXPECT_EQ(content.top, 12);
    EXPECT_EQ(content.left, 22);
    EXPECT_EQ(content.bottom, 28);
    EXPECT_EQ(content.right, 120 - 2 - 27);
    for (int16_t kind : {kVIKindRadioButton, kVIKindCheckBox, kVIKindBooleanField}) {
        VIObj object;
        Fill(&object, kind, MakeRect(0, 0, 10, 10), 0, 3);
        EXPECT_TRUE(fHandler.NeedsOffscreenTracking(&object)) << kind;
    }
    VIObj line;
    Fill(&line, kVIKindLine, MakeRect(0, 0, 10, 10), 1, 0);
    EXPECT_FALSE(fHandler.NeedsOffscreenTracking(&line));
    // Fitting to a content far larger than the pop-up must not move its right edge.
    fHandler.FitToContent(&popUp, 300, 300);
    EXPECT_EQ(popUp.fBounds.right, 120);
}

TEST_F(PlatinumHandlerTest, AnAutomaticFrameOnAFieldIsABlackRingWithoutBevelAndOnAButtonNothing) {
    const Rect bounds = MakeRect(20, 20, 40, 60);
    VIObj field;
    Fill(&field, kVIKindFrame, bounds, kPlatinumStyleAutomatic, 0);
    // The frame lies outside the bounds 20 to 40 by 20 to 60: the ring runs along rows 19 and 40
    // and columns 19 and 60. A bevel would come one pixel beyond that, at 18 and 41 down.
    fHandler.DrawFrame(&field);
    // The ring one pixel outside the rectangle.
    EXPECT_EQ(Pixel(19, 19), kBlack);
    EXPECT_EQ(Pixel(40, 19), kBlack);
    EXPECT_EQ(Pixel(60, 40), kBlack);
    EXPECT_EQ(Pixel(19, 30), kBlack);
    // No bevel one pixel further out, nothing inside.
    EXPECT_TRUE(All(MakeRect(18, 18, 19, 63), kGround));
    EXPECT_TRUE(All(MakeRect(41, 18, 42, 63), kGround));
    EXPECT_TRUE(All(MakeRect(20, 20, 40, 60), kGround));

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    VIObj button;
    // Same bounds and style, but for this type the automatic style resolves to none, so even the
    // ring has to be missing.
    Fill(&button, kVIKindFrame, bounds, kPlatinumStyleAutomatic, kVITypePushButton);
    fHandler.DrawFrame(&button);
    EXPECT_TRUE(All(all, kGround));
}

TEST_F(PlatinumHandlerTest, AFocusedRaisedFieldShowsItsRingAndTheAccentRingButNoBevel) {
    const Rect bounds = MakeRect(20, 20, 40, 60);
    // The unfocused field comes first to show that this style does have a bevel, at row 18 and
    // column 61. Its absence in the second half is then due to the focus flag alone.
    VIObj plain;
    Fill(&plain, kVIKindFrame, bounds, kPlatinumStyleRaised, 0);
    fHandler.DrawFrame(&plain);
    // Unfocused: the raised bevel two pixels out, white along the top, 0xAAAA on the right.
    EXPECT_EQ(Pixel(30, 18), kWhite);
    EXPECT_EQ(Pixel(61, 30), 0xAAAAAAu);
    EXPECT_EQ(Pixel(30, 19), kBlack);

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    VIObj focused;
    Fill(&focused, kVIKindFrame, bounds, kPlatinumStyleRaised, 0);
    focused.fFlags |= kVIFlagFocus;
    fHandler.DrawFrame(&focused);
    // The black ring stays where it was; focus replaces the bevel and leaves the ring.
    EXPECT_EQ(Pixel(30, 19), kBlack);
    EXPECT_EQ(Pixel(60, 30), kBlack);
    // The 2-pixel accent ring round the bevel's place (17..62 x 17..42), rounded at 4 x 4.
    for (int16_t v : {17, 18, 41, 42})
        EXPECT_EQ(Pixel(40, v), kAccentA3) << v;
    for (int16_t h : {17, 18, 61, 62})
        EXPECT_EQ(Pixel(h, 30), kAccentA3) << h;
    // One pixel beyond the ring on each side, to show it is no thicker than two.
    EXPECT_EQ(Pixel(16, 30), kGround);
    EXPECT_EQ(Pixel(63, 30), kGround);
    // No white anywhere: the bevel is not drawn.
    EXPECT_FALSE(All(MakeRect(0, 0, 1, 1), kWhite));
    // The scan spans 15 to 64 across and 15 to 44 down, two pixels more than the ring on every
    // side, so a white bevel line would be met wherever it ran.
    for (int16_t v = 15; v < 45; ++v)
        for (int16_t h = 15; h < 65; ++h)
            ASSERT_NE(Pixel(h, v), kWhite) << h << "," << v;
}

TEST_F(PlatinumHandlerTest, AWellRectangleInsetsByFourAndItsTintKeepsAWhiteEdge) {
    // The tinted values follow from full saturation: at gray 2 the lower channels are 2 * 0xEE -
    // 0xFF = 0xDD, at gray 6 they are 2 * 0xAA - 0xFF = 0x55. Note that s1 is gray 7 without a
    // tint but takes the lightness of gray 8 with one.
    struct Case {
        FormColor colour;
        uint32_t s1, s2, s3, s4;
    } const cases[] = {
        {FormColor::kAutomaticFore, 0x999999, 0xDDDDDD, 0xEEEEEE, 0xAAAAAA},
        // Red at the lightness of the grays 8, 3, 2 and 6.
        {MakeFormColor(0xFF0000), 0xFF1111, 0xFFBBBB, 0xFFDDDD, 0xFF5555},
    };
    for (const Case& c : cases) {
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
        VIObj well;
        // Drawing shrinks the object's own bounds, so each case needs a newly described well; a
        // second drawing of the same object would start from the smaller rectangle.
        Fill(&well, kVIKindRectangle, MakeRect(10, 10, 30, 50), kPlatinumStyleTriple, 0);
        well.fForeColor = c.colour;
        fHandler.DrawRectangle(&well);
        // The bounds come back four pixels smaller on each side, with width and height brought in
        // line: 46 - 14 = 32 and 26 - 14 = 12. Whatever goes into the well can then use them
        // directly.
        EXPECT_EQ(well.fBounds.top, 14);
        EXPECT_EQ(well.fBounds.left, 14);
        EXPECT_EQ(well.fBounds.bottom, 26);
        EXPECT_EQ(well.fBounds.right, 46);
        EXPECT_EQ(well.fWidth, 32);
        EXPECT_EQ(well.fHeight, 12);
        // Down the column h = 20: S5 S3 S4 S1, the inside, S5 S2 S4 S1.
        const uint32_t column[] = {kWhite, c.s3, c.s4, c.s1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Pixel(20, int16_t(10 + i)), column[i]) << "row " << 10 + i;
        EXPECT_EQ(Pixel(20, 26), kWhite);
        EXPECT_EQ(Pixel(20, 27), c.s2);
        EXPECT_EQ(Pixel(20, 28), c.s4);
        EXPECT_EQ(Pixel(20, 29), c.s1);
        // The right side mirrors the bottom: columns 46 to 49 match rows 26 to 29, so column 47
        // has the colour of row 27 and column 49 that of row 29.
        EXPECT_EQ(Pixel(47, 20), c.s2);
        EXPECT_EQ(Pixel(49, 20), c.s1);
        // The well is an edge without a filling; the ground inside stays visible.
        EXPECT_TRUE(All(MakeRect(14, 14, 26, 46), kGround));
        EXPECT_EQ(Pixel(20, 30), kGround);
    }
}

TEST_F(PlatinumHandlerTest, BevelsAndTheTripleFrameSitOnTheRectanglesEdge) {
    const Rect r = MakeRect(20, 20, 30, 40);
    // Styles 3 and 4 are the same two lines with the colours exchanged, so one set of positions
    // serves both.
    struct Case {
        int16_t style;
        uint32_t topLeft, bottomRight;
    } const cases[] = {{3, kWhite, 0xAAAAAA}, {4, 0xAAAAAA, kWhite}};
    for (const Case& c : cases) {
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
        fHandler.DrawPlatinumFrame(r, c.style);
        EXPECT_EQ(Pixel(20, 20), c.topLeft);
        EXPECT_EQ(Pixel(38, 20), c.topLeft);
        EXPECT_EQ(Pixel(39, 20), kGround); // the A line stops at right - 2
        EXPECT_EQ(Pixel(20, 28), c.topLeft);
        EXPECT_EQ(Pixel(20, 29), kGround);
        // The lower right line starts one pixel in, at 21. With the other line ending one pixel
        // early, the top right and bottom left corners stay unpainted.
        EXPECT_EQ(Pixel(21, 29), c.bottomRight);
        EXPECT_EQ(Pixel(39, 29), c.bottomRight);
        EXPECT_EQ(Pixel(39, 21), c.bottomRight);
        EXPECT_TRUE(All(MakeRect(21, 21, 29, 39), kGround));
    }
    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    RGBColor before;
    GetForeColor(&before);
    // The triple frame grows outwards from the edge: row 20 gray 7, row 19 left free, row 18 gray
    // 2, row 17 white. On the right the edge is column 39, so the same sequence puts gray 2 at 41
    // and white at 42.
    fHandler.DrawPlatinumFrame(r, kPlatinumStyleTriple);
    EXPECT_EQ(Pixel(30, 20), 0x999999u);
    EXPECT_EQ(Pixel(30, 19), kGround);
    EXPECT_EQ(Pixel(30, 18), 0xEEEEEEu);
    EXPECT_EQ(Pixel(30, 17), kWhite);
    EXPECT_EQ(Pixel(41, 25), 0xEEEEEEu);
    EXPECT_EQ(Pixel(42, 25), kWhite);
    RGBColor after;
    // The frame sets several fore colours on the way, and a caller that goes on drawing expects
    // its own back.
    GetForeColor(&after);
    EXPECT_TRUE(SameRGB(before, after));
    // Styles without a frame of their own, with automatic among them: it has to be resolved
    // through GetFrameStyle before this call.
    for (int16_t style : {0, 6, 8, -1}) {
        EraseRect(&all);
        fHandler.DrawPlatinumFrame(r, style);
        EXPECT_TRUE(All(all, kGround)) << style;
    }
}

TEST_F(PlatinumHandlerTest, AGroupBoxTitleWiderThanTheBoxIsClippedAndTheTopLineKeepsItsCorners) {
    TextFont(3);
    // The line sits half the text height below the top: (12 + 3) / 2 = 7, so row 17. Twelve
    // letters of 8 are 96 pixels, far more than the 50 of the box.
    TextSize(12); // ascent 12, descent 3: the frame line at top + 7; advances of 8
    TextHandle title("ABCDEFGHIJKL");
    VIObj box;
    Fill(&box, kVIKindGroupBox, MakeRect(10, 10, 60, 60), 0, 5);
    box.fData = title.h;
    fHandler.DrawGroupBox(&box);
    // The line colour is read from the left side, which the title does not touch. If that pixel
    // were still the ground, the comparisons below would prove nothing, hence the ASSERT.
    const uint32_t shadow = Pixel(10, 30); // the left side, framework colour 21
    ASSERT_NE(shadow, kGround);
    // The title cuts the top line: columns 10 to 15 remain on the left and 55 to 58 on the right,
    // even though the title would fill the box. Between them the text has columns 17 to 52.
    EXPECT_EQ(Pixel(15, 17), shadow);
    EXPECT_EQ(Pixel(55, 17), shadow);
    EXPECT_EQ(Pixel(58, 17), shadow);
    // Neither line nor text in the gap's margins, nor past the clip at right - 7.
    EXPECT_EQ(Pixel(16, 17), kGround);
    EXPECT_TRUE(All(MakeRect(10, 53, 17, 55), kGround));
    EXPECT_TRUE(All(MakeRect(10, 10, 17, 17), kGround));
    bool text = false;
    // Looks for ink somewhere along row 15 and not at a set pixel, so the shape of the letters
    // does not matter.
    for (int16_t h = 17; h < 53; ++h)
        text = text || Pixel(h, 15) != kGround;
    EXPECT_TRUE(text);
    // Bit 0x80 of the handle state is the lock; the handle was unlocked before and must be so
    // after.
    EXPECT_EQ(HGetState(title.h) & 0x80, 0); // the lock is put back
}

TEST_F(PlatinumHandlerTest, AGroupBoxWithAnEmptyTitleDrawsItsTopLineWhole) {
    TextFont(3);
    TextSize(12);
    TextHandle empty("");
    VIObj box;
    Fill(&box, kVIKindGroupBox, MakeRect(10, 10, 60, 60), 0, 5);
    box.fData = empty.h;
    fHandler.DrawGroupBox(&box);
    const uint32_t shadow = Pixel(10, 30);
    ASSERT_NE(shadow, kGround);
    // No gap is left for an empty title: the columns 16 and 53 to 54, free beside a real title,
    // are part of the line here.
    for (int16_t h = 10; h <= 58; ++h)
        EXPECT_EQ(Pixel(h, 17), shadow) << h;
}

TEST_F(PlatinumHandlerTest, ADiagonalTripleLineWithItsDirectionSetRises) {
    VIObj line;
    Fill(&line, kVIKindLine, MakeRect(10, 10, 30, 40), kPlatinumStyleTriple, 0);
    // The direction picks the diagonal: 1 rises from bottom left to top right, 0 falls from top
    // left to bottom right.
    line.fLineDirection = 1;
    fHandler.DrawLine(&line);
    // Gray 7 from (left + 2, bottom + 1) up to (right, top); white from (left + 4, bottom).
    EXPECT_EQ(Pixel(12, 31), 0x999999u);
    EXPECT_EQ(Pixel(40, 10), 0x999999u);
    EXPECT_EQ(Pixel(14, 30), kWhite);
    EXPECT_EQ(Pixel(44, 10), kWhite);
    // This is where the falling line starts, so it must be free while the line rises. The second
    // half finds gray 7 in this same pixel.
    EXPECT_EQ(Pixel(12, 11), kGround);

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    line.fLineDirection = 0;
    fHandler.DrawLine(&line);
    EXPECT_EQ(Pixel(12, 11), 0x999999u);
    EXPECT_EQ(Pixel(40, 30), 0x999999u);
}

TEST_F(PlatinumHandlerTest, APlainLineWithItsDirectionSetRisesToo) {
    VIObj line;
    Fill(&line, kVIKindLine, MakeRect(10, 10, 30, 40), kPlatinumStylePlain, 0);
    line.fLineDirection = 1;
    fHandler.DrawLine(&line);
    // A plain line keeps inside the bounds: it ends at bottom - 1 = 29 and right - 1 = 39, where
    // the triple line goes past them. The two other corners stay free.
    EXPECT_EQ(Pixel(10, 29), kBlack);
    EXPECT_EQ(Pixel(39, 10), kBlack);
    EXPECT_EQ(Pixel(10, 10), kGround);
    EXPECT_EQ(Pixel(39, 29), kGround);
}

TEST_F(PlatinumHandlerTest, AWidePenKeepsAPlainHorizontalLineStraight) {
    VIObj line;
    Fill(&line, kVIKindLine, MakeRect(20, 10, 20, 50), kPlatinumStylePlain, 0);
    // The pen hangs to the right and below its position, so the end point has to allow for its
    // size. With width and height unequal, taking one for the other would put the end on another
    // row and slant the line.
    PenSize(3, 1);
    fHandler.DrawLine(&line);
    EXPECT_TRUE(All(MakeRect(20, 10, 21, 50), kBlack));
    EXPECT_TRUE(All(MakeRect(21, 0, 30, kWidth), kGround));
    EXPECT_TRUE(All(MakeRect(0, 0, 20, kWidth), kGround));

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    VIObj upright;
    Fill(&upright, kVIKindLine, MakeRect(10, 30, 40, 30), kPlatinumStylePlain, 0);
    // The same for an upright line, with the tall side of the pen along it: the line must stay in
    // column 30 and end at row 39.
    PenSize(1, 3);
    fHandler.DrawLine(&upright);
    EXPECT_TRUE(All(MakeRect(10, 30, 40, 31), kBlack));
    EXPECT_TRUE(All(MakeRect(0, 31, kHeight, kWidth), kGround));
}

TEST_F(PlatinumHandlerTest, RaisedAndSunkenLinesPairWhiteWithGraySeven) {
    struct Case {
        int16_t style;
        uint32_t x, y;
    } const cases[] = {{3, kWhite, 0x999999}, {4, 0x999999, kWhite}};
    for (const Case& c : cases) {
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
        VIObj flat;
        Fill(&flat, kVIKindLine, MakeRect(20, 10, 20, 50), c.style, 0);
        fHandler.DrawLine(&flat);
        // Two lines, the second moved by one pixel right and down: columns 10 to 49 on row 20,
        // columns 11 to 50 on row 21. That leaves column 10 of row 21 free. Style 4 exchanges the
        // colours.
        EXPECT_EQ(Pixel(10, 20), c.x);
        EXPECT_EQ(Pixel(49, 20), c.x);
        EXPECT_EQ(Pixel(11, 21), c.y);
        EXPECT_EQ(Pixel(50, 21), c.y);
        EXPECT_EQ(Pixel(10, 21), kGround);
    }
}

TEST_F(PlatinumHandlerTest, OvalsAndRoundRectanglesWithoutADrawingAreLeftToTheCaller) {
    // Styles the look has no oval for. It sets fNotDrawn, which tells the caller to draw the shape
    // itself.
    for (int16_t style : {0, 6, 7}) {
        VIObj oval;
        Fill(&oval, kVIKindOval, MakeRect(10, 10, 30, 40), style, 0);
        fHandler.DrawOval(&oval);
        EXPECT_EQ(oval.fNotDrawn, 1) << style;
    }
    for (int16_t style : {0, 1, 3, 4}) {
        VIObj round;
        Fill(&round, kVIKindRoundRect, MakeRect(10, 10, 30, 40), style, 0);
        fHandler.DrawRoundRect(&round);
        EXPECT_EQ(round.fNotDrawn, 1) << style;
    }
    const Rect all{0, 0, kHeight, kWidth};
    // A refusal must come before the first stroke, or the caller's drawing would go on top of a
    // partial one.
    EXPECT_TRUE(All(all, kGround));
    VIObj oval;
    Fill(&oval, kVIKindOval, MakeRect(10, 10, 30, 40), kPlatinumStyleTriple, 0);
    fHandler.DrawOval(&oval);
    EXPECT_EQ(oval.fNotDrawn, 0);
    // The white 2-pixel ring on the rectangle covers the top of the gray 3 one inset by 1.
    EXPECT_EQ(Pixel(25, 10), kWhite);
    EXPECT_EQ(Pixel(25, 11), kWhite);
    EXPECT_EQ(Pixel(25, 12), 0xDDDDDDu);
    EXPECT_EQ(Pixel(25, 13), kBlack); // the inner black ring, inset 3
}

TEST_F(PlatinumHandlerTest, TheBackgroundIsGrayThree) {
    VIObj background;
    Fill(&background, kVIKindBackground, MakeRect(5, 5, 15, 25), 0, 0);
    fHandler.DrawBackground(&background);
    EXPECT_TRUE(All(MakeRect(5, 5, 15, 25), 0xDDDDDD));
    // Column 25 is the excluded right edge, the first pixel that must stay untouched.
    EXPECT_EQ(Pixel(25, 10), kGround);
}

TEST_F(PlatinumHandlerTest, ASeparatorBecomesALineAlongItsLongerSide) {
    VIObj separator;
    // The rectangle is 50 wide and 10 high, so the line is horizontal. It runs along the top, row
    // 20, and not through the middle.
    Fill(&separator, kVIKindSeparator, MakeRect(20, 10, 30, 60), kPlatinumStyleRaised,
         kVITypeSeparator);
    // A direction left at 1 would make a slanted line of it; the separator has to set it to 0
    // itself.
    separator.fLineDirection = 1;
    fHandler.DrawSeparator(&separator);
    EXPECT_EQ(separator.fLineDirection, 0);
    EXPECT_EQ(Pixel(10, 20), kWhite);
    EXPECT_EQ(Pixel(11, 21), 0x999999u);
    VIObj none;
    // Style 0 draws no line, though the shape and type are the same as above.
    Fill(&none, kVIKindSeparator, MakeRect(40, 10, 50, 60), 0, kVITypeSeparator);
    fHandler.DrawSeparator(&none);
    EXPECT_TRUE(All(MakeRect(40, 0, 60, kWidth), kGround));
}

} // namespace
