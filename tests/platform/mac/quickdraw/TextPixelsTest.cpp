// Text in pixels: the fixed metrics, glyphs at the baseline inside their cells, the text
// modes, and TETextBox wrapping, justifying and erasing through the rectangle procedure.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>
#include <vector>

#include "PortPixelsSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

using kzpixels::Pixels;
using kzpixels::World;

// Whether any pixel of the rectangle is not white.
bool Inked(CGrafPtr port, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    for (int16_t v = top; v < bottom; ++v)
        for (int16_t h = left; h < right; ++h)
            if (kzplat::PortPixel(port, h, v) != kWhite) return true;
    return false;
}

TEST(TextPixels, TheFixedMetrics) {
    GWorldPtr world = World(8, 8);
    struct Case {
        int16_t size;
        Style face;
        int16_t advance, ascent, descent;
    } const cases[] = {
        {9, normal, 6, 9, 2},   {12, normal, 8, 12, 3}, {12, bold, 9, 12, 3},
        {10, normal, 7, 10, 3}, {13, italic, 9, 13, 3}, {24, bold, 17, 24, 6},
    };
    for (const Case& c : cases) {
        TextSize(c.size);
        TextFace(c.face);
        EXPECT_EQ(TextWidth("abcd", 0, 4), 4 * c.advance) << c.size;
        EXPECT_EQ(CharWidth('W'), c.advance) << c.size;
        FontInfo info{};
        GetFontInfo(&info);
        EXPECT_EQ(info.ascent, c.ascent) << c.size;
        EXPECT_EQ(info.descent, c.descent) << c.size;
        EXPECT_EQ(info.widMax, c.advance) << c.size;
        EXPECT_EQ(info.leading, 0) << c.size;
    }
    DisposeGWorld(world);
}

TEST(TextPixels, BoxGlyphsSitOnTheBaselineAndTheTextModesApply) {
    kzplat::SetBoxGlyphs(true);
    GWorldPtr world = World(20, 16);
    TextSize(9);
    MoveTo(2, 12);
    DrawText("A", 0, 1);
    Point pen{};
    GetPen(&pen);
    EXPECT_EQ(pen.h, 8);
    // The box: columns 2 to 6, rows 3 (12 - 9) to 11; nothing on the baseline row.
    EXPECT_EQ(kzplat::PortPixel(world, 2, 3), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 6, 11), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 7), kWhite);
    EXPECT_FALSE(Inked(world, 0, 12, 20, 16));
    EXPECT_FALSE(Inked(world, 7, 0, 20, 16));
    // srcCopy fills the cells with the back colour too; srcBic puts the ink in it.
    const RGBColor blue{0, 0, 0xFFFF};
    RGBBackColor(&blue);
    TextMode(srcCopy);
    MoveTo(8, 12);
    DrawText("B", 0, 1);
    EXPECT_EQ(kzplat::PortPixel(world, 10, 7), 0x0000FFu);  // inside the box
    EXPECT_EQ(kzplat::PortPixel(world, 13, 13), 0x0000FFu); // the descent
    EXPECT_EQ(kzplat::PortPixel(world, 8, 3), 0u);
    TextMode(srcBic);
    MoveTo(2, 12);
    DrawText("A", 0, 1);
    EXPECT_EQ(kzplat::PortPixel(world, 2, 3), 0x0000FFu);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 7), kWhite);
    DisposeGWorld(world);
}

TEST(TextPixels, OutlineGlyphsInkOnlyTheirOwnCellsAndDrawAlikeTwice) {
    kzplat::SetBoxGlyphs(false);
    const char* const text = "Mg@Qy";
    std::vector<uint32_t> first;
    for (int run = 0; run < 2; ++run) {
        GWorldPtr world = World(60, 24);
        TextSize(12);
        MoveTo(5, 16);
        DrawText(text, 0, 5);
        // Cells: advance 8 from h 5, rows 16 - 12 = 4 up to 16 + 3.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(Inked(world, static_cast<int16_t>(5 + 8 * i), 4,
                              static_cast<int16_t>(13 + 8 * i), 19))
                << text[i];
        EXPECT_FALSE(Inked(world, 0, 0, 60, 4));
        EXPECT_FALSE(Inked(world, 0, 19, 60, 24));
        EXPECT_FALSE(Inked(world, 0, 0, 5, 24));
        EXPECT_FALSE(Inked(world, 45, 0, 60, 24));
        for (uint32_t p : Pixels(world))
            EXPECT_TRUE(p == 0 || p == kWhite); // monochrome
        if (run == 0)
            first = Pixels(world);
        else
            EXPECT_EQ(Pixels(world), first);
        DisposeGWorld(world);
    }
}

void EmptyRectProc(GrafVerb, const Rect*) {}

TEST(TextPixels, TextBoxWrapsJustifiesAndErasesThroughTheRectangleProcedure) {
    kzplat::SetBoxGlyphs(true);
    GWorldPtr world = World(40, 40);
    TextSize(9); // advance 6, line 9 + 2
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect all{0, 0, 40, 40};
    PaintRect(&all);
    ForeColor(blackColor);
    // An empty rectangle procedure: the red background stays.
    CQDProcs procs{};
    SetStdCProcs(&procs);
    procs.rectProc = EmptyRectProc;
    SetPortGrafProcs(world, &procs);
    const Rect box{2, 2, 30, 20}; // 18 wide: three characters a line
    kzplat::RecordPort(world, true);
    TETextBox("ab cd", 5, &box, teFlushDefault);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 12), 0xFF0000u); // inside the box: not erased
    EXPECT_EQ(kzplat::PortPixel(world, 2, 4), 0u);         // 'a' at the box's left
    EXPECT_EQ(kzplat::PortPixel(world, 8, 4), 0u);         // 'b'
    EXPECT_EQ(kzplat::PortPixel(world, 14, 4), 0xFF0000u); // the space ends the line
    EXPECT_EQ(kzplat::PortPixel(world, 2, 15), 0u);        // 'c' a line below
    EXPECT_EQ(kzplat::PortPixel(world, 2, 26), 0xFF0000u); // clipped to the box
    for (const std::string& line : kzplat::PortLog(world))
        EXPECT_EQ(line.rfind("EraseRect", 0), std::string::npos) << line;
    // The standard procedures erase the box first; centred and flush right.
    SetPortGrafProcs(world, nullptr);
    TETextBox("ab", 2, &box, teCenter);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 12), kWhite);
    EXPECT_EQ(kzplat::PortPixel(world, 2, 4), kWhite);
    EXPECT_EQ(kzplat::PortPixel(world, 5, 4), 0u); // (18 - 12) / 2 = 3 right of the left
    EXPECT_EQ(kzplat::PortPixel(world, 10, 4), kWhite);
    EXPECT_EQ(kzplat::PortPixel(world, 1, 1), 0xFF0000u);
    TETextBox("ab", 2, &box, teFlushRight);
    EXPECT_EQ(kzplat::PortPixel(world, 18, 4), 0u); // 30 - 12
    EXPECT_EQ(kzplat::PortPixel(world, 5, 4), kWhite);
    // A word wider than the box breaks inside it; nothing is drawn outside the box.
    const Rect narrow{30, 2, 40, 8};
    TETextBox("abcdef", 6, &narrow, teFlushDefault);
    EXPECT_EQ(kzplat::PortPixel(world, 2, 32), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 8, 32), 0xFF0000u);
    TETextBox(nullptr, 4, &narrow, teFlushDefault);
    TETextBox("x", 1, nullptr, teFlushDefault);
    DisposeGWorld(world);
}

} // namespace
