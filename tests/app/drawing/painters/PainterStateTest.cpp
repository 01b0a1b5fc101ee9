// The painter's state: the look it selects, the lazy application of colours, patterns, modes,
// widths and fonts, the stacks, the drawing bracket, and the painter without a port or without
// a font buffer.
#include <kzmac/Test.h>

#include <cstring>

#include "PainterTestSupport.h"
#include "drawing/painters/VFontBuffer.h"
#include "toolbox/core/VUniString.h"

namespace {

using namespace kzpaint;

// The fixture adds nothing to PainterTest, which supplies fPort, the port that the tests below
// draw into and read pixels from.
class PainterStateTest : public PainterTest {};

// SetLook answers the look that was in force before the call. A request of 2 or 3 gives look 3, -2
// keeps whatever look is set, and the other values tried here give 5. The handler has to follow
// the look at each step.
TEST_F(PainterStateTest, SetLookMapsToTheWindowsOrTheThemeLook) {
    VPainter painter(fPort, false);
    EXPECT_EQ(painter.GetLook(), 5);
    EXPECT_EQ(painter.GetLookHandler(), GetPainterLookHandler(5));
    struct Case {
        int32_t asked, previous, after;
    } const cases[] = {
        {-2, 5, 5}, {2, 5, 3},  {3, 3, 3}, {-2, 3, 3}, {4, 3, 5}, {2, 5, 3},  {0, 3, 5},
        {3, 5, 3},  {-1, 3, 5}, {1, 5, 5}, {3, 5, 3},  {8, 3, 5}, {-3, 5, 5},
    };
    // One painter runs through all rows, so each row's previous must equal the after of the row
    // above: asking 2 moves 5 to 3, and the next row then starts from 3. A row added or moved in
    // between needs its neighbours adjusted. The value -2 is asked once from 5 and once from 3,
    // which tells keeping the look apart from falling back to 5.
    for (const Case& c : cases) {
        EXPECT_EQ(painter.SetLook(c.asked), c.previous) << c.asked;
        EXPECT_EQ(painter.GetLook(), c.after) << c.asked;
        EXPECT_EQ(painter.GetLookHandler(), GetPainterLookHandler(c.after)) << c.asked;
    }
}

TEST_F(PainterStateTest, LineWidthsBecomeWholePenSides) {
    struct Case {
        double width;
        int16_t side;
    } const cases[] = {{0, 0}, {1.0, 1}, {1.01, 2}, {1.5, 2}, {2.0, 2}, {-3, 0}, {1e9, 32767}};
    for (const Case& c : cases) {
        VPainter painter(fPort, true);
        painter.SetLineWidth(c.width);
        // Setting the width only records it in the painter. The line, here from a point to itself,
        // carries it to the port's pen, where GetPenState can read it.
        painter.DrawLine(0, 0, 0, 0);
        PenState pen{};
        GetPenState(&pen);
        EXPECT_EQ(pen.pnSize.h, c.side) << c.width;
        EXPECT_EQ(pen.pnSize.v, c.side) << c.width;
    }
}

// MakePattern is checked for codes 0 to 12, where 0 and 1 share one result and so do 5 and 6. The
// second half checks codes outside that range through a painter's line pattern.
TEST_F(PainterStateTest, PatternCodesGiveTheirBytes) {
    struct Case {
        int16_t code;
        uint8_t bytes[8];
    } const cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
        {3, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
        {4, {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},
        {5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {7, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
        {8, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
        {9, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {10, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {11, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
        {12, {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82, 0x01}},
    };
    for (const Case& c : cases) {
        // The buffer starts with bytes that match no row, so a code that wrote nothing would fail
        // even where the expected bytes are all zero.
        uint8_t bits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        VPainter::MakePattern(c.code, bits);
        EXPECT_EQ(std::memcmp(bits, c.bytes, 8), 0) << c.code;
    }
    // Any other code leaves the pattern as it was, and still marks the line state.
    VPainter painter(fPort, true);
    // Pattern 3 is drawn once so that the line state is applied and its flag is down. The flag
    // seen after code 13 therefore comes from SetLinePattern and is not left over from
    // construction.
    painter.SetLinePattern(3);
    painter.DrawLine(0, 0, 0, 0);
    EXPECT_FALSE(painter.IsLineDirty());
    for (int16_t code : {13, -1, 100}) {
        painter.SetLinePattern(code);
        EXPECT_TRUE(painter.IsLineDirty()) << code;
        uint8_t bits[8] = {};
        painter.GetLinePatternBits(bits);
        // These are the first two bytes of code 3 in the table above: the pattern set before the
        // loop is still there after each code outside the range.
        EXPECT_EQ(bits[0], 0xAA) << code;
        EXPECT_EQ(bits[1], 0x55) << code;
    }
}

// SetPenMode stores the code and answers the previous one, but marks nothing as dirty. The new
// mode waits until something else, here a line colour, causes the line state to be applied again.
TEST_F(PainterStateTest, PenModeCodesReachThePortWithTheNextLineOrFillState) {
    struct Case {
        int16_t code, mode;
    } const cases[] = {{0, patCopy}, {1, srcOr}, {2, srcXor}, {8, srcOr}, {5, patCopy}};
    for (const Case& c : cases) {
        VPainter painter(fPort, true);
        // The first frame applies the fresh painter's line state, so the frame after SetPenMode
        // finds nothing left to apply.
        painter.FrameRect(0, 0, 1, 1);
        EXPECT_EQ(painter.SetPenMode(c.code), 0);
        // No flag: a frame with the state already applied leaves the port's mode.
        painter.FrameRect(0, 0, 1, 1);
        PenState pen{};
        GetPenState(&pen);
        EXPECT_EQ(pen.pnMode, patCopy) << c.code;
        // The colour marks the line state dirty, and the next frame then takes the waiting pen
        // mode to the port along with it. For code 1 the port's mode goes from patCopy to srcOr at
        // this point.
        painter.SetLineColor(kRed);
        painter.FrameRect(0, 0, 1, 1);
        GetPenState(&pen);
        EXPECT_EQ(pen.pnMode, c.mode) << c.code;
        // The painter hands back the code exactly as it was given. Codes 8 and 5 come back as 8
        // and 5, although the port got srcOr and patCopy for them.
        EXPECT_EQ(painter.SetPenMode(0), c.code);
    }
}

// Text mode codes reach the port at the first text after a reset; other codes leave the port's
// mode as it was. Drawn over red: copy fills the cells white, or puts black ink on the red, xor
// inverts the red under the ink.
TEST_F(PainterStateTest, TextModeCodesReachThePortAtTheFirstTextAfterAReset) {
    // The order of the rows matters because they share a painter and a port. Code 5 changes no
    // mode, so it shows the same cyan as code 2 just before it; after the row for code 1 it would
    // show black instead.
    struct Case {
        int16_t code;
        bool white, black, cyan;
    } const cases[] = {{0, true, true, false},
                       {1, false, true, false},
                       {8, false, true, false},
                       {2, false, false, true},
                       {5, false, false, true}};
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    for (const Case& c : cases) {
        painter.SetFillColor(kRed);
        painter.PaintRect(0, 0, 60, 30);
        painter.SetTextMode(c.code);
        // The reset marks the text mode dirty, which makes the DrawText below apply the code just
        // set.
        painter.ResetState();
        painter.SetTextPen(5, 20);
        painter.DrawText("HH", 2, kRunMac);
        bool white = false, black = false, cyan = false;
        for (int16_t y = 0; y < 30; ++y)
            for (int16_t x = 0; x < 60; ++x) {
                white = white || Pixel(x, y) == kWhitePixel;
                black = black || Pixel(x, y) == kBlackPixel;
                // Cyan is the inverse of the red background: 0xFF0000 with all its colour bits
                // flipped is 0x00FFFF.
                cyan = cyan || Pixel(x, y) == 0x00FFFFu;
            }
        EXPECT_EQ(white, c.white) << c.code;
        EXPECT_EQ(black, c.black) << c.code;
        EXPECT_EQ(cyan, c.cyan) << c.code;
    }
}

// Before the switch the painter's state is moved away from the values expected afterwards, so that
// what is reset and what is kept can be told apart.
TEST_F(PainterStateTest, AttachPortResetsTheStateAndKeepsWidthFontAndLook) {
    VPainter painter(fPort, false);
    painter.SetLineWidth(2.5);
    VStr<80> name;
    name.FromMacCString("Monaco");
    painter.SetFontName(name);
    painter.SetLook(3);
    painter.SetFillColor(kRed);
    painter.SetPenMode(2);
    painter.SetTextMode(2);
    painter.SetBold(true);
    painter.SetFontSize(12);
    painter.PushOffset(5, 6);
    painter.SetTextPen(3, 4);
    CGrafPtr other = CreateNewPort();
    painter.AttachPort(other);
    EXPECT_EQ(painter.GetDrawingPort(), other);
    EXPECT_EQ(painter.GetAttachedPort(), other);
    uint8_t line[8] = {}, fill[8] = {};
    painter.GetLinePatternBits(line);
    painter.GetFillPatternBits(fill);
    // After an attach both pattern getters give these eight bytes, which equal no result of
    // MakePattern for codes 0 to 12. No real pattern counts as chosen until one is set.
    const uint8_t marker[8] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(std::memcmp(line, marker, 8), 0);
    EXPECT_EQ(std::memcmp(fill, marker, 8), 0);
    // The chosen colours and the record of the port's own colours are all forgotten, since what
    // was applied to the old port says nothing about the new one. The two copy colours differ:
    // they go straight to black and white.
    for (PackedColor color :
         {painter.GetLineColor(), painter.GetFillColor(), painter.GetBackColor(),
          painter.GetTextColor(), painter.GetPortForeColor(), painter.GetPortBackColor()})
        EXPECT_EQ(color, PackedColor::kNone);
    EXPECT_EQ(painter.GetCopyForeColor(), MakePackedColor(0));
    EXPECT_EQ(painter.GetCopyBackColor(), MakePackedColor(0xFFFFFF));
    EXPECT_EQ(painter.GetPenMode(), 0);
    EXPECT_EQ(painter.GetTextMode(), 0);
    EXPECT_EQ(painter.GetFace(), 0);
    EXPECT_EQ(painter.GetFontSize(), -1);
    // Everything is marked as still to be applied, so the next drawing has to bring the new port
    // up to date.
    EXPECT_EQ(painter.GetFontDirtyBits(), kFontDirtyAll);
    EXPECT_TRUE(painter.IsLineDirty());
    EXPECT_TRUE(painter.IsFillDirty());
    EXPECT_TRUE(painter.IsBackDirty());
    EXPECT_TRUE(painter.IsTextModeDirty());
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetOffsetTop(), 0);
    // The values start at -1 so that the zeros below must have been written by GetTextPen.
    double h = -1, v = -1;
    painter.GetTextPen(&h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // Kept.
    EXPECT_EQ(painter.GetLineWidth(), 2.5);
    VStr<80> kept;
    painter.GetFontName(&kept);
    EXPECT_EQ(kept.Compare(name, true), 0);
    EXPECT_EQ(painter.GetLook(), 3);
    // The painter outlives the port in this test, so it has to let go of the port before the port
    // is disposed.
    painter.DetachPort(true);
    DisposePort(other);
}

// With true as the second constructor argument the defaults are in place at once, before any
// drawing call. The text mode starts as kModeOr here, whereas AttachPort sets it to 0.
TEST_F(PainterStateTest, AnOwningPainterGetsTheLookDefaults) {
    VPainter painter(fPort, true);
    EXPECT_EQ(painter.GetBackColor(), kWhite);
    EXPECT_EQ(painter.GetFillColor(), kBlack);
    EXPECT_EQ(painter.GetLineColor(), kBlack);
    EXPECT_EQ(painter.GetTextColor(), kBlack);
    uint8_t bits[8] = {};
    painter.GetFillPatternBits(bits);
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(painter.GetLineWidth(), 1.0);
    EXPECT_EQ(painter.GetTextMode(), kModeOr);
    EXPECT_EQ(painter.GetFontSize(), 9);
    VStr<80> name;
    painter.GetFontName(&name);
    EXPECT_EQ(name.CompareToCString("Geneva", kCharSetMac, true), 0);
}

// A frame after a fill applies the line state again, and a fill after a frame the fill state;
// two fills of the same colour apply it once (the port is assumed to keep it).
TEST_F(PainterStateTest, DirtyFlagsApplyEachStateOnlyWhenNeeded) {
    VPainter painter(fPort, true);
    painter.SetFillColor(kRed);
    painter.SetLineColor(kBlue);
    // Lines and fills use the same fore colour of the port. Applying the fill's red therefore
    // leaves the line state to be applied again, and the frame below does the reverse.
    painter.PaintRect(0, 0, 10, 10);
    EXPECT_FALSE(painter.IsFillDirty());
    EXPECT_TRUE(painter.IsLineDirty());
    EXPECT_EQ(Pixel(5, 5), kRedPixel);
    painter.FrameRect(0, 0, 10, 10);
    EXPECT_FALSE(painter.IsLineDirty());
    EXPECT_TRUE(painter.IsFillDirty());
    EXPECT_EQ(Pixel(0, 5), kBluePixel);
    EXPECT_EQ(Pixel(5, 5), kRedPixel);
    painter.PaintRect(20, 0, 10, 10);
    EXPECT_EQ(Pixel(25, 5), kRedPixel);
    // The state is applied; a colour changed behind the painter's back is kept.
    const RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    painter.PaintRect(40, 0, 10, 10);
    EXPECT_EQ(Pixel(45, 5), 0x00FF00u);
    // Painting and framing in one call applies both.
    painter.SetFillColor(kRed);
    // The fill colour was already red, yet the port's fore colour had been turned green behind the
    // painter. Red at 65, 5 shows that the fill state was really applied again, and blue at 60, 5
    // that the line state followed it.
    painter.PaintFrameRect(60, 0, 10, 10);
    EXPECT_EQ(Pixel(65, 5), kRedPixel);
    EXPECT_EQ(Pixel(60, 5), kBluePixel);
    // A back colour marks line, fill and erase.
    painter.SetBackColor(kBlue);
    EXPECT_TRUE(painter.IsLineDirty());
    EXPECT_TRUE(painter.IsFillDirty());
    EXPECT_TRUE(painter.IsBackDirty());
    // Erasing applies the back colour and clears its flag; the erased area comes out blue, not
    // white.
    painter.EraseRect(80, 0, 10, 10);
    EXPECT_EQ(Pixel(85, 5), kBluePixel);
    EXPECT_FALSE(painter.IsBackDirty());
}

TEST_F(PainterStateTest, TheSameFontAgainKeepsItsBuffer) {
    VPainter painter(fPort, true);
    // Asking for a metric is enough to make the font buffer and clear the dirty bits. The setters
    // that follow are then compared against a settled font.
    EXPECT_GT(painter.GetFontAscent(), 0);
    const VFontBuffer* buffer = painter.GetFontBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(painter.GetFontDirtyBits(), 0);
    VStr<80> name;
    painter.GetFontName(&name);
    painter.SetFontName(name);
    painter.SetFontSize(painter.GetFontSize());
    painter.SetBold(false);
    painter.SetItalic(false);
    painter.SetUnderline(false);
    EXPECT_EQ(painter.GetFontDirtyBits(), 0);
    // A width needs the buffer and would have it remade if a bit were set. The unchanged pointer
    // below shows that setting equal values cost nothing.
    painter.GetCharWidth('A');
    EXPECT_EQ(painter.GetFontBuffer(), buffer);
    // A real change remakes it, for the new size.
    painter.SetFontSize(12);
    // A new size alone sets all the font bits, and the ascent asked for next makes the buffer for
    // size 12.
    EXPECT_EQ(painter.GetFontDirtyBits(), kFontDirtyAll);
    EXPECT_EQ(painter.GetFontAscent(), 12);
    ASSERT_NE(painter.GetFontBuffer(), nullptr);
    EXPECT_EQ(painter.GetFontBuffer()->GetFontSize(), 12);
    // A buffer records the serial number of the painter it was made for.
    EXPECT_EQ(painter.GetFontBuffer()->GetOwner(), painter.GetSerialNumber());
}

TEST_F(PainterStateTest, SetFontFromLookClearsUnderline) {
    VPainter painter(fPort, true);
    painter.SetUnderline(true);
    painter.SetBold(true);
    // The ascent settles the bold, underlined font first, so the dirty bits checked at the end
    // come from SetFontFromLook.
    painter.GetFontAscent();
    painter.SetFontFromLook(kFontKindDefault);
    EXPECT_FALSE(painter.IsUnderline());
    EXPECT_FALSE(painter.IsOutline());
    EXPECT_FALSE(painter.IsBold());
    EXPECT_EQ(painter.GetFace(), 0);
    EXPECT_EQ(painter.GetFontDirtyBits(), kFontDirtyAll);
}

// BeginDrawing and EndDrawing count their nesting. Only the step from 0 to 1 sets the offset aside
// and takes the port state, and only the step back to 0 returns them.
TEST_F(PainterStateTest, OnlyTheOutermostDrawingBracketTakesAndGivesBackThePort) {
    VPainter painter(fPort, false);
    painter.PushOffset(5, 7);
    painter.EndDrawing(); // without a bracket: nothing
    EXPECT_EQ(painter.GetOffsetLeft(), 5);
    EXPECT_FALSE(painter.OwnsPortState());

    painter.BeginDrawing(nullptr);
    EXPECT_EQ(painter.GetNestingDepth(), 1u);
    EXPECT_TRUE(painter.OwnsPortState());
    // The offset of 5, 7 pushed before the bracket is put away for its duration, so drawing inside
    // starts at 0, 0.
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetOffsetTop(), 0);
    EXPECT_EQ(painter.GetLineColor(), kBlack); // the look defaults
    painter.SetLineColor(kRed);
    painter.PushOffset(1, 1);
    // The inner bracket only raises the depth: the red line colour and the offset of 1, 1 stay as
    // the outer one left them.
    painter.BeginDrawing(nullptr);
    EXPECT_EQ(painter.GetNestingDepth(), 2u);
    EXPECT_EQ(painter.GetLineColor(), kRed);
    EXPECT_EQ(painter.GetOffsetLeft(), 1);
    painter.EndDrawing();
    EXPECT_EQ(painter.GetNestingDepth(), 1u);
    EXPECT_TRUE(painter.OwnsPortState());
    painter.PopOffset();
    painter.EndDrawing();
    EXPECT_EQ(painter.GetNestingDepth(), 0u);
    EXPECT_FALSE(painter.OwnsPortState());
    EXPECT_EQ(painter.GetOffsetLeft(), 5);
    EXPECT_EQ(painter.GetOffsetTop(), 7);
    EXPECT_EQ(painter.GetDrawingPort(), fPort);
    // The offset comes back at the end of the outermost bracket, but a colour set inside it does
    // not go back to its earlier value.
    EXPECT_EQ(painter.GetLineColor(), kRed);
    painter.EndDrawing();
    EXPECT_EQ(painter.GetOffsetLeft(), 5);
}

// The text pen, offset and clip stacks are each popped more often than they were pushed. Pushing
// the text pen also drops its fractions, so 10.7, 3.2 comes back as 10, 3.
TEST_F(PainterStateTest, StacksPopWholeNumbersAndNothingWhenEmpty) {
    VPainter painter(fPort, true);
    painter.SetTextPen(10.7, 3.2);
    painter.PushTextPen();
    painter.SetTextPen(50, 50);
    painter.PopTextPen();
    double h = 0, v = 0;
    painter.GetTextPen(&h, &v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 3);
    // With its stack empty, PopTextPen moves the pen to 0, 0 and does not leave it at 10, 3.
    painter.PopTextPen();
    painter.GetTextPen(&h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);

    painter.PushOffset(3, 4);
    painter.PushOffset(10, 20);
    // Offsets add up: 3 + 10 gives 13 and 4 + 20 gives 24. The buffer origin read below is a
    // separate value and stays 0.
    EXPECT_EQ(painter.GetOffsetLeft(), 13);
    EXPECT_EQ(painter.GetOffsetTop(), 24);
    int32_t oh = 0, ov = 0;
    painter.GetOrigin(&oh, &ov);
    EXPECT_EQ(oh, 13);
    EXPECT_EQ(ov, 24);
    painter.GetBufferOrigin(&oh, &ov);
    EXPECT_EQ(oh, 0);
    EXPECT_EQ(ov, 0);
    painter.PopOffset();
    painter.PopOffset();
    painter.PopOffset();
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetOffsetTop(), 0);
    painter.PopClip();
    EXPECT_EQ(painter.GetClipDepth(), 0u);

    // Offsets at the ends of 32 bits come back exactly, also through a drawing bracket.
    painter.PushOffset(INT32_MAX, INT32_MIN);
    // The second push takes the sum past 32 bits, as twice INT32_MAX is 4294967294. Two pops must
    // still end at exactly 0, so the way back may not depend on a clamped sum.
    painter.PushOffset(INT32_MAX, INT32_MIN);
    painter.BeginDrawing(nullptr);
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    painter.DrawLine(0, 0, 10, 0);
    painter.EndDrawing();
    painter.GetOrigin(&oh, &ov);
    painter.PaintRect(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX);
    painter.PopOffset();
    painter.PopOffset();
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetOffsetTop(), 0);
}

TEST_F(PainterStateTest, ResetStateEmptiesTheStacksAndKeepsColours) {
    VPainter painter(fPort, true);
    painter.SetFillColor(kRed);
    // The fill is applied here so that the fill flag found after ResetState was raised by the
    // reset.
    painter.PaintRect(0, 0, 5, 5);
    painter.PushOffset(4, 4);
    painter.PushClip(false);
    painter.PushClip(true);
    painter.PushTextPen();
    painter.ResetState();
    EXPECT_EQ(painter.GetClipDepth(), 0u);
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    // The pop finds an empty stack. An entry that had survived the reset could show up here as a
    // changed offset.
    painter.PopOffset();
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetFillColor(), kRed);
    EXPECT_TRUE(painter.IsFillDirty());
    EXPECT_TRUE(painter.IsTextModeDirty());
    EXPECT_EQ(painter.GetFontDirtyBits(), kFontDirtyAll);
    // The painter forgets which colour it last gave the port but keeps the red it was asked for,
    // so the next fill has to apply it anew.
    EXPECT_EQ(painter.GetPortForeColor(), PackedColor::kNone);
}

// A painter without a port draws, clips and fills nothing, measures 0 and makes no port
// current.
TEST_F(PainterStateTest, APainterWithoutAPortDoesNothing) {
    CGrafPtr other = CreateNewPort();
    SetPort(other);
    for (int round = 0; round < 2; ++round) {
        // There are two ways to have no port: never having been given one, and having been
        // detached from one. Both painters go through the same calls.
        VPainter constructed;
        VPainter forgotten(fPort, true);
        forgotten.DetachPort(true);
        // The second painter was built on fPort, so the current port is set again before the check
        // that no call below changes it.
        SetPort(other);
        VPainter* painters[] = {&constructed, &forgotten};
        for (VPainter* painter : painters) {
            painter->SetFillColor(kRed);
            painter->PaintRect(0, 0, 50, 50);
            painter->FrameRect(0, 0, 50, 50);
            painter->EraseRect(0, 0, 50, 50);
            painter->DrawLine(0, 0, 40, 40);
            painter->PushClip(true);
            painter->ClipToRect(VRect(0, 0, 1, 1), false);
            painter->PopClip();
            VRegion region(0, 0, 10, 10);
            painter->InvertRegion(&region);
            painter->FrameRegion(&region);
            painter->ScrollRect(VRect(0, 0, 20, 20), 5, 5);
            painter->DrawText("abc", 3, kRunMac);
            EXPECT_EQ(painter->MeasureText("abc", 3, kRunMac), 0);
            EXPECT_EQ(painter->GetCharWidth('a'), 0);
            EXPECT_EQ(painter->GetFontAscent(), 0);
            EXPECT_EQ(painter->GetLineHeight(), 0);
            EXPECT_FALSE(painter->GetFontFlag());
            EXPECT_FALSE(painter->IsRectVisible(VRect(0, 0, 10, 10)));
            VStr<80> label;
            label.FromMacCString("label");
            painter->DrawLookWidget(38, 0, 0, 0, 20, 20, &label, nullptr);
            painter->DrawTextBox(label, 0, 0, 0, 0, 50, 50, false);
            painter->DrawGrowIcon();
            painter->ResetState();
            painter->BeginDrawing(nullptr);
            painter->EndDrawing();
            GrafPtr current = nullptr;
            GetPort(&current);
            EXPECT_EQ(current, other);
        }
    }
    // The point 5, 5 lies inside the red rectangle each painter was told to fill. White in both
    // ports shows that the fill went neither to the current port nor to the one detached earlier.
    EXPECT_EQ(kzplat::PortPixel(other, 5, 5), kWhitePixel);
    EXPECT_EQ(Pixel(5, 5), kWhitePixel);
    DisposePort(other);
}

// A disposed port counts as none: nothing is drawn into it, and nothing breaks.
TEST_F(PainterStateTest, ADisposedPortIsNoPort) {
    CGrafPtr port = CreateNewPort();
    VPainter painter(port, true);
    DisposePort(port);
    painter.PaintRect(0, 0, 10, 10);
    painter.PushClip(false);
    // Without a usable port PushClip saves nothing, so the depth stays 0.
    EXPECT_EQ(painter.GetClipDepth(), 0u);
    EXPECT_EQ(painter.MeasureText("ab", 2, kRunMac), 0);
    EXPECT_EQ(painter.GetFontAscent(), 0);
}

// The font buffer that cannot be had: text draws nothing, measures 0, the metrics answer 0,
// and the next call asks for the buffer again.
TEST_F(PainterStateTest, WithoutAFontBufferTextDrawsAndMeasuresNothingUntilOneIsHad) {
    struct Step {
        const char* name;
        void (*run)(VPainter&);
    } const steps[] = {
        {"ascent", [](VPainter& p) { EXPECT_EQ(p.GetFontAscent(), 0); }},
        {"line height", [](VPainter& p) { EXPECT_EQ(p.GetLineHeight(), 0); }},
        {"measure", [](VPainter& p) { EXPECT_EQ(p.MeasureText("abc", 3, kRunMac), 0); }},
        {"char width", [](VPainter& p) { EXPECT_EQ(p.GetCharWidth('a'), 0); }},
        {"draw", [](VPainter& p) { p.DrawText("abc", 3, kRunMac); }},
    };
    for (const Step& step : steps) {
        // Each step gets a new painter that has no font buffer yet, so the step itself has to ask
        // for one.
        VPainter painter(fPort, true);
        painter.SetFontSize(12);
        painter.SetTextPen(2, 20);
        // The failure is switched on around the step alone. It is off again before the checks,
        // which need a buffer to be made.
        kzplat::FailStep(kzplat::StepKind::Allocation, 1);
        step.run(painter);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_EQ(painter.GetFontBuffer(), nullptr) << step.name;
        // The buffer bit stays set after the failure, and this is what makes the next call try
        // again.
        EXPECT_NE(painter.GetFontDirtyBits() & kFontDirtyBuffer, 0) << step.name;
        double h = 0, v = 0;
        painter.GetTextPen(&h, &v);
        // Text that was not drawn does not advance the pen either, so it still stands at 2.
        EXPECT_EQ(h, 2) << step.name;
        for (int16_t x = 0; x < 40; ++x)
            for (int16_t y = 0; y < 30; ++y)
                ASSERT_EQ(Pixel(x, y), kWhitePixel) << step.name;
        // The next call has its buffer.
        EXPECT_EQ(painter.GetFontAscent(), 12) << step.name;
        // The division drops the remainder: 14 / 4 is 3, so the line height is 15 for an ascent of
        // 12.
        EXPECT_EQ(painter.GetLineHeight(), 12 + (12 + 2) / 4) << step.name;
        EXPECT_EQ(painter.MeasureText("abc", 3, kRunMac), 3 * 8) << step.name;
        EXPECT_EQ(painter.GetCharWidth('a'), 8) << step.name;
    }
}

// The answer reads false after a reset, and asking for it does not trigger the check. Building a
// painter does, even one that does not own the port state.
TEST_F(PainterStateTest, TheAppearanceAnswerIsAskedOnce) {
    ResetAppearanceCheck();
    EXPECT_FALSE(IsAppearanceAvailable());
    VPainter painter(fPort, false);
    EXPECT_TRUE(IsAppearanceAvailable());
}

TEST_F(PainterStateTest, SerialNumbersIncrease) {
    VPainter a(fPort, false);
    VPainter b(fPort, false);
    // Numbers are handed out one apart in order of construction, which lets a font buffer name its
    // owner by number.
    EXPECT_EQ(b.GetSerialNumber(), a.GetSerialNumber() + 1);
    EXPECT_EQ(a.AsPainter(), &a);
    EXPECT_FALSE(a.IsPrintingHook());
    EXPECT_FALSE(a.PainterSpareHook());
    EXPECT_EQ(a.GetOffscreenWidth(), 0);
    EXPECT_EQ(a.GetOffscreenHeight(), 0);
}

} // namespace
