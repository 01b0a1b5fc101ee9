/*
 * Checks the port drawing calls by the state they leave and by the text log that a recording port
 * keeps of each shape, scroll, copy and picture. Calls act on the current port, so a test makes
 * its port current first, sets pen, colours, patterns or font, draws, then compares log lines or
 * queried values. Setters such as PenSize and BackPat add no line of their own; their effect shows
 * in the next shape's line. The font tests read metrics and widths back directly and need no
 * recording. Each test disposes the ports it creates.
 */
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Tail of a frame entry drawn with the untouched pen and foreground; mode 8 is patCopy. Erase
// entries end with the back pattern and back colour instead, as in kWhiteBack.
const char* const kBlackPen = "pen 1,1 mode 8 pat FFFFFFFFFFFFFFFF fore 0000,0000,0000";
const char* const kWhiteBack = "bkpat 0000000000000000 back FFFF,FFFF,FFFF";

// Recording starts only after the port is current, and nothing is drawn before that, so the log
// holds just the test's own calls. The caller owns the port and must dispose it.
CGrafPtr RecordingPort() {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    kzplat::RecordPort(port, true);
    return port;
}

// Exact match on the 16-bit channels with no tolerance: 0xFFFE and 0xFFFF count as different.
bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(PortDrawing, APortStartsWithTheNormalPenAndBlackOnWhite) {
    CGrafPtr port = RecordingPort();
    PenState pen{};
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnSize.v, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    for (uint8_t b : pen.pnPat.pat)
        EXPECT_EQ(b, 0xFF);
    // Both start at values other than the expected ones, so a getter that wrote nothing would fail
    // the checks.
    RGBColor fore{1, 1, 1}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(SameColor(fore, {0, 0, 0}));
    EXPECT_TRUE(SameColor(back, {0xFFFF, 0xFFFF, 0xFFFF}));
    // Rect lists top, left, bottom, right, while the log prints left, top, right, bottom: {2, 1,
    // 40, 30} is logged as 1,2,30,40.
    const Rect r{2, 1, 40, 30};
    FrameRoundRect(&r, 16, 12);
    EraseRect(&r);
    EXPECT_EQ(
        kzplat::PortLog(port),
        (std::vector<std::string>{std::string("FrameRoundRect 1,2,30,40 oval 16,12 ") + kBlackPen,
                                  std::string("EraseRect 1,2,30,40 ") + kWhiteBack}));
    DisposePort(port);
}

// The default-button ring: a 3-pixel pen, then the pen put back.
TEST(PortDrawing, ThePenStateGoesIntoEachShape) {
    CGrafPtr port = RecordingPort();
    MoveTo(5, 6);
    PenState saved{};
    // Taken after MoveTo, so the saved state holds the location 5,6 along with size, mode and
    // pattern; restoring it leaves the pen there.
    GetPenState(&saved);
    PenSize(3, 3);
    PenMode(patXor);
    Pattern gray{};
    PenPat(GetQDGlobalsGray(&gray));
    const Rect r{86, 216, 114, 294};
    FrameRoundRect(&r, 16, 16);
    SetPenState(&saved);
    FrameRoundRect(&r, 16, 16);
    // An odd size makes PenNormal's reset visible: the third entry must show pen 1,1 and not 7,2.
    PenSize(7, 2);
    PenNormal();
    FrameRoundRect(&r, 0, 0);
    const auto log = kzplat::PortLog(port);
    // An assert, not an expect: it ends the test before the indexing below could run past a short
    // log.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "FrameRoundRect 216,86,294,114 oval 16,16 pen 3,3 mode 10 pat "
                      "AA55AA55AA55AA55 fore 0000,0000,0000");
    EXPECT_EQ(log[1], std::string("FrameRoundRect 216,86,294,114 oval 16,16 ") + kBlackPen);
    EXPECT_EQ(log[2], std::string("FrameRoundRect 216,86,294,114 oval 0,0 ") + kBlackPen);
    Point penAt{};
    GetPortPenLocation(port, &penAt);
    EXPECT_EQ(penAt.h, 5); // shapes do not move the pen, and the state kept the location
    EXPECT_EQ(penAt.v, 6);
    DisposePort(port);
}

TEST(PortDrawing, OldColoursAndRGBColours) {
    CGrafPtr port = RecordingPort();
    // The eight colours, each 0xRRGGBB byte doubled; other values black (fore), white (back).
    struct Case {
        int32_t code;
        RGBColor rgb;
    } const cases[] = {{blackColor, {0, 0, 0}},
                       {whiteColor, {0xFFFF, 0xFFFF, 0xFFFF}},
                       {redColor, {0xDDDD, 0x0808, 0x0606}},
                       {greenColor, {0x0000, 0x8080, 0x1111}},
                       {blueColor, {0x0000, 0x0000, 0xD4D4}},
                       {cyanColor, {0x0202, 0xABAB, 0xEAEA}},
                       {magentaColor, {0xF2F2, 0x0808, 0x8484}},
                       {yellowColor, {0xFCFC, 0xF3F3, 0x0505}}};
    for (const Case& c : cases) {
        ForeColor(c.code);
        BackColor(c.code);
        RGBColor fore{}, back{};
        GetForeColor(&fore);
        GetBackColor(&back);
        EXPECT_TRUE(SameColor(fore, c.rgb)) << c.code;
        EXPECT_TRUE(SameColor(back, c.rgb)) << c.code;
    }
    // The loop left both colours yellow, so black and white here prove that an unknown code sets a
    // default and does not keep the old colour.
    ForeColor(12345);
    BackColor(12345);
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(SameColor(fore, {0, 0, 0}));
    EXPECT_TRUE(SameColor(back, {0xFFFF, 0xFFFF, 0xFFFF}));
    // High and low bytes differ in each channel, so keeping only 8 bits per channel would show up
    // in the log; the doubled bytes of the old colours could not reveal that.
    const RGBColor teal{0x0102, 0xA0B0, 0xFFFE};
    RGBForeColor(&teal);
    RGBBackColor(&teal);
    Pattern black{};
    BackPat(GetQDGlobalsBlack(&black));
    const Rect r{0, 0, 10, 10};
    FrameRoundRect(&r, 4, 4);
    EraseRect(&r);
    const auto log = kzplat::PortLog(port);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "FrameRoundRect 0,0,10,10 oval 4,4 pen 1,1 mode 8 pat FFFFFFFFFFFFFFFF fore "
                      "0102,A0B0,FFFE");
    EXPECT_EQ(log[1], "EraseRect 0,0,10,10 bkpat FFFFFFFFFFFFFFFF back 0102,A0B0,FFFE");
    // Each port keeps its own colours.
    CGrafPtr other = CreateNewPort();
    // The getters read the current port, so the new one must be made current; it answers black
    // although the first port's foreground is still teal.
    SetPort(other);
    GetForeColor(&fore);
    EXPECT_TRUE(SameColor(fore, {0, 0, 0}));
    DisposePort(other);
    DisposePort(port);
}

// rectangle, shift -> the uncovered part (bounds, and whether it is the rectangle difference)
TEST(PortDrawing, ScrollingAnswersTheUncoveredPart) {
    CGrafPtr port = RecordingPort();
    struct Case {
        int16_t dh, dv;
        Rect uncovered;
    } const cases[] = {
        {0, -10, {90, 0, 100, 50}}, // up: the bottom strip
        {0, 10, {0, 0, 10, 50}},    // down: the top strip
        {-5, 0, {0, 45, 100, 50}},  // left: the right strip
        {0, 0, {0, 0, 0, 0}},       // nothing moves
        {0, 200, {0, 0, 100, 50}},  // further than the rectangle: all of it
    };
    const Rect r{0, 0, 100, 50};
    for (const Case& c : cases) {
        // A fresh region per case, so bounds left by an earlier case cannot satisfy a later one.
        RgnHandle update = NewRgn();
        ScrollRect(&r, c.dh, c.dv, update);
        Rect bounds{};
        GetRegionBounds(update, &bounds);
        EXPECT_TRUE(EqualRect(&bounds, &c.uncovered))
            << c.dh << "," << c.dv << ": " << bounds.left << "," << bounds.top << ","
            << bounds.right << "," << bounds.bottom;
        DisposeRgn(update);
    }
    // A diagonal shift leaves an L: two strips.
    RgnHandle update = NewRgn();
    ScrollRect(&r, 10, 20, update);
    // Point lists v before h. Shifting by 10,20 uncovers rows 0 to 19 and columns 0 to 9: {5, 40}
    // lies in the top strip, {50, 5} in the left one and {50, 40} in neither. The bounds of this L
    // are the whole rectangle, so only point tests can tell it from a full uncover.
    const Point inTop{5, 40}, inLeft{50, 5}, kept{50, 40};
    EXPECT_TRUE(PtInRgn(inTop, update));
    EXPECT_TRUE(PtInRgn(inLeft, update));
    EXPECT_FALSE(PtInRgn(kept, update));
    DisposeRgn(update);
    ScrollRect(&r, 1, 1, nullptr);
    const auto log = kzplat::PortLog(port);
    // Five cases, the diagonal and the call without a region: a zero shift is logged too, and the
    // update region is optional.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], std::string("ScrollRect 0,0,50,100 by 0,-10 ") + kWhiteBack);
    RgnHandle region = NewRgn();
    // SetRectRgn takes left, top, right, bottom, the same order as the log and unlike Rect's
    // fields.
    SetRectRgn(region, 3, 4, 5, 6);
    EraseRgn(region);
    DisposeRgn(region);
    EraseRgn(region); // disposed: nothing
    EXPECT_EQ(kzplat::PortLog(port).back(), std::string("EraseRgn 3,4,5,6 ") + kWhiteBack);
    EXPECT_EQ(kzplat::PortLog(port).size(), 8u);
    DisposePort(port);
}

TEST(PortDrawing, CopyBitsAndPicturesAreLogged) {
    CGrafPtr port = RecordingPort();
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    ASSERT_NE(bits, nullptr);
    Rect bounds{};
    GetPortBounds(port, &bounds);
    EXPECT_TRUE(EqualRect(&bits->bounds, &bounds));
    EXPECT_EQ(GetPortBitMapForCopyBits(nullptr), nullptr);
    const Rect src{0, 0, 10, 10}, dst{5, 5, 15, 15};
    CopyBits(bits, bits, &src, &dst, srcCopy, nullptr);
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 6, 6, 9, 9);
    CopyBits(bits, bits, &src, &dst, transparent, mask);
    // Disposing the mask before the log is read does no harm, since the entry already holds its
    // bounds as text.
    DisposeRgn(mask);
    CopyBits(nullptr, bits, &src, &dst, srcCopy, nullptr); // nothing
    const Rect frame{0, 0, 10, 20};
    PicHandle pic = OpenPicture(&frame);
    ClosePicture();
    ASSERT_NE(pic, nullptr);
    DrawPicture(pic, &dst);
    KillPicture(pic);
    DrawPicture(pic, &dst); // gone: nothing
    // Five drawing calls leave three entries: the copy without a source and the draw of the killed
    // picture add none. Mode 0 is srcCopy and 36 is transparent.
    EXPECT_EQ(kzplat::PortLog(port),
              (std::vector<std::string>{"CopyBits 0,0,10,10 to 5,5,15,15 mode 0",
                                        "CopyBits 0,0,10,10 to 5,5,15,15 mode 36 mask 6,6,9,9",
                                        "DrawPicture 0,0,20,10 to 5,5,15,15"}));
    DisposePort(port);
}

TEST(PortDrawing, FontInfoFollowsTheFontMetrics) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // The expected values run ascent, descent, widMax, leading. Bold at size 12 widens widMax from
    // 8 to 9 and leaves the heights alone; size 0 answers as size 12 does.
    struct Case {
        int16_t size;
        Style face;
        FontInfo info;
    } const cases[] = {{9, normal, {9, 2, 6, 0}},
                       {12, normal, {12, 3, 8, 0}},
                       {12, bold, {12, 3, 9, 0}},
                       {0, normal, {12, 3, 8, 0}}}; // the default size
    for (const Case& c : cases) {
        TextSize(c.size);
        TextFace(c.face);
        FontInfo info{};
        GetFontInfo(&info);
        EXPECT_EQ(info.ascent, c.info.ascent) << c.size;
        EXPECT_EQ(info.descent, c.info.descent) << c.size;
        EXPECT_EQ(info.widMax, c.info.widMax) << c.size;
        EXPECT_EQ(info.leading, c.info.leading) << c.size;
    }
    DisposePort(port);
}

TEST(PortDrawing, TextWidthsFollowTheAdvances) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // Width is characters times advance: "Table" is 5 * 6 = 30 at size 9 and 5 * 8 = 40 at size
    // 12, and bold "ab" is 2 * 9 = 18.
    struct Case {
        int16_t size;
        Style face;
        const char* text;
        int16_t width;
    } const cases[] = {{9, normal, "Table", 30},
                       {12, normal, "Table", 40},
                       {12, bold, "ab", 18},
                       {0, normal, "abc", 24},
                       {9, normal, "", 0}};
    for (const Case& c : cases) {
        TextSize(c.size);
        TextFace(c.face);
        Str255 s{};
        // A Str255 keeps its length in byte 0 and the text from byte 1, so StringWidth needs no
        // terminator, while TextWidth gets an offset and a count.
        s[0] = uint8_t(std::strlen(c.text));
        std::memcpy(s + 1, c.text, s[0]);
        EXPECT_EQ(StringWidth(s), c.width) << c.text;
        EXPECT_EQ(TextWidth(c.text, 0, int16_t(std::strlen(c.text))), c.width) << c.text;
    }
    // Relies on the last row of the table having left size 9 and a plain face: the two characters
    // from offset 1, "bc", are 6 wide each.
    EXPECT_EQ(TextWidth("abc", 1, 2), 2 * 6);
    DisposePort(port);
}

TEST(PortDrawing, TheThemeDrawingStateIsThePlainOne) {
    CGrafPtr port = RecordingPort();
    // Pen size, pen mode, both colours and the back pattern all leave their defaults first, so the
    // plain entries below can only come from the normalizing call, which logs a line itself.
    PenSize(4, 4);
    PenMode(patOr);
    ForeColor(redColor);
    BackColor(blueColor);
    Pattern gray{};
    BackPat(GetQDGlobalsGray(&gray));
    EXPECT_EQ(NormalizeThemeDrawingState(), noErr);
    const Rect r{0, 0, 10, 10};
    FrameRoundRect(&r, 2, 2);
    EraseRect(&r);
    EXPECT_EQ(
        kzplat::PortLog(port),
        (std::vector<std::string>{"NormalizeThemeDrawingState",
                                  std::string("FrameRoundRect 0,0,10,10 oval 2,2 ") + kBlackPen,
                                  std::string("EraseRect 0,0,10,10 ") + kWhiteBack}));
    DisposePort(port);
}

} // namespace
