// Colour icon drawing: the colour rules as one table, natural size, the recording path's bit
// copies, record-then-play against drawing directly, and PNG goldens of the five ways an icon
// is drawn.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../IconFixtures.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/ColorIconDrawing.h"
#include "drawing/quickdraw/StandardColors.h"

namespace {

// Goldens are read from here; only the comparison in the golden test uses it, while new PNGs go to
// a temporary folder.
const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/drawing/quickdraw/";
using kzicon::IconImage;
using kzicon::kPalette;
using kzicon::kSide;

// Every test starts from a reset platform, filled standard colours and a freshly built icon, so a
// test that left the icon's colour table changed could not disturb the next one.
class ColorIconDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        FillStandardColors();
        const std::vector<uint8_t> image = IconImage();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use fIcon
        // without checking it.
        ASSERT_EQ(KzCIconFromImage(image.data(), static_cast<Size>(image.size()), &fIcon), noErr);
    }
    void TearDown() override {
        DisposeCIcon(fIcon);
        ResetStandardColorsForTest();
    }
    // A 24 x 24 world painted pale blue, current.
    GWorldPtr World() {
        GWorldPtr world = nullptr;
        const Rect bounds{0, 0, 24, 24};
        // A failure here cannot be an ASSERT, because that returns from the function without a
        // value and this one returns the world. The caller owns the world and must dispose of it;
        // it stays the current port until another is set.
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        // Reads back as 0xCCDDFF, the value the tests take to mean an untouched pixel. A white
        // ground could not show the difference between a masked-out corner and a copied white one.
        const RGBColor pale{0xCCCC, 0xDDDD, 0xFFFF};
        RGBForeColor(&pale);
        PaintRect(&bounds);
        // CopyBits tints what it copies with the foreground colour, so black has to be back before
        // an icon is drawn.
        ForeColor(blackColor);
        return world;
    }
    RGBColor TableEntry(int index) const {
        // The entry is found by its position in the table, not by its value field, and the index
        // is not checked.
        return (*(*fIcon)->iconPMap.pmTable.get())->ctTable[index].rgb;
    }
    CIconHandle fIcon = nullptr;
};

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Darkening halves the largest component and quarters the others: 0xFFFF becomes 0x7FFF, and
// 0x1000 beside a larger blue becomes 0x0400. Components within 512 of each other count as grey
// and are all halved, as in the row with 0x1000 and 0x1100, which differ by 256. The two engraving
// rows at 32775 and 32776 pin the step between black and white, and the last theme row shows that
// one component off by one is no longer a theme grey.
TEST_F(ColorIconDrawingTest, TheIconColourRules) {
    enum class Rule { Darken, Lighten, Engrave, Theme };
    struct Case {
        Rule rule;
        RGBColor in;
        RGBColor out;
    };
    // The expected theme colours are taken from the filled standard colours, not written out, so
    // these rows follow a change of the standard table.
    const RGBColor face = GetStandardColor(StandardColor::kFaceGray);
    const RGBColor shadow = GetStandardColor(StandardColor::kShadowGray);
    const RGBColor frameBlack = GetStandardColor(StandardColor::kFrameBlack);
    const RGBColor lightWhite = GetStandardColor(StandardColor::kLightWhite);
    const Case cases[] = {
        {Rule::Darken, {0xFFFF, 0, 0}, {0x7FFF, 0, 0}},
        {Rule::Darken, {0xFFFF, 0xFFFF, 0}, {0x3FFF, 0x7FFF, 0}}, // a tie goes to green
        {Rule::Darken, {0x8000, 0x8000, 0x8000}, {0x4000, 0x4000, 0x4000}},
        {Rule::Darken, {0x1000, 0x1100, 0x1000}, {0x0800, 0x0880, 0x0800}}, // within 512: grey
        {Rule::Darken, {0, 0x1000, 0xFFFF}, {0, 0x0400, 0x7FFF}},
        {Rule::Lighten, {0, 0, 0}, {0x7FFF, 0x7FFF, 0x7FFF}},
        {Rule::Lighten, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}},
        {Rule::Engrave, {32775, 32775, 32775}, {0, 0, 0}},
        {Rule::Engrave, {32776, 32776, 32776}, {0xFFFF, 0xFFFF, 0xFFFF}},
        {Rule::Engrave, {0xFFFF, 0, 0}, {0, 0, 0}},
        {Rule::Theme, {0xBBBB, 0xBBBB, 0xBBBB}, face},
        {Rule::Theme, {0x4444, 0x4444, 0x4444}, shadow},
        {Rule::Theme, {0, 0, 0}, frameBlack},
        {Rule::Theme, {0xFFFF, 0xFFFF, 0xFFFF}, lightWhite},
        {Rule::Theme, {0x8000, 0x8000, 0x8000}, {0x8000, 0x8000, 0x8000}},
        {Rule::Theme, {0xBBBB, 0xBBBB, 0xBBBA}, {0xBBBB, 0xBBBB, 0xBBBA}},
    };
    for (const Case& c : cases) {
        // The number printed with a failure identifies the row by rule, red and blue. Engrave with
        // 32775 gives 2 * 0x1000000 + 32775 * 0x100 + 32775 = 41977607.
        SCOPED_TRACE(static_cast<int>(c.rule) * 0x1000000 + c.in.red * 0x100 + c.in.blue);
        // The rules change the colour in place, so each works on a copy of the constant row.
        RGBColor color = c.in;
        switch (c.rule) {
        case Rule::Darken:
            DarkenColorComponents(&color);
            break;
        case Rule::Lighten:
            LightenColorComponents(&color);
            break;
        case Rule::Engrave:
            EngraveColorComponents(&color);
            break;
        case Rule::Theme:
            MapThemeGrey(&color);
            break;
        }
        EXPECT_EQ(color.red, c.out.red);
        EXPECT_EQ(color.green, c.out.green);
        EXPECT_EQ(color.blue, c.out.blue);
    }
}

TEST_F(ColorIconDrawingTest, AnIconIsDrawnAtItsNaturalSizeAndTheRectangleFollows) {
    GWorldPtr world = World();
    // Deliberately far larger than the icon: only the top-left corner may count, and bottom and
    // right must come back as the corner plus kSide.
    Rect rect{4, 4, 104, 104};
    DrawBitmapRecord(&rect, fIcon);
    EXPECT_EQ(rect.bottom, 4 + kSide);
    EXPECT_EQ(rect.right, 4 + kSide);
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 5, 4 + 5), 0xFF0000u);     // inside the red square
    EXPECT_EQ(kzplat::PortPixel(world, 4, 4), 0xCCDDFFu);             // a masked-out corner
    EXPECT_EQ(kzplat::PortPixel(world, 4 + kSide, 4 + 5), 0xCCDDFFu); // beyond its width
    Rect none{1, 1, 2, 2};
    // Without an icon the rectangle must keep its own size.
    DrawBitmapRecord(&none, nullptr);
    EXPECT_EQ(none.bottom, 2);
    RGBColor fore{};
    GetForeColor(&fore);
    // Drawing must leave the foreground black, as World set it.
    EXPECT_EQ(fore.red, 0);
    DisposeGWorld(world);
}

TEST_F(ColorIconDrawingTest, OnThePrintJobsPortTheIconIsCopiedUnmasked) {
    // A colour printer: the pixel map as it is, the masked-out corners included.
    GWorldPtr world = World();
    // The job names this world as its port, and that match alone separates the first drawing from
    // the masked one further down.
    PrintJob job{nullptr, world};
    SetCurrentPrintJob(&job);
    Rect rect{4, 4, 104, 104};
    DrawBitmapRecord(&rect, fIcon);
    EXPECT_EQ(rect.bottom, 4 + kSide);
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 5, 4 + 5), 0xFF0000u); // the red square
    EXPECT_EQ(kzplat::PortPixel(world, 4, 4), 0xFFFFFFu);         // a corner, unmasked
    // Another port is not the printer's: the icon goes through its mask there.
    GWorldPtr screen = World();
    // World has made the second world current while the job still names the first, so the same
    // icon now leaves the pale ground in its corner.
    Rect other{4, 4, 20, 20};
    DrawBitmapRecord(&other, fIcon);
    EXPECT_EQ(kzplat::PortPixel(screen, 4, 4), 0xCCDDFFu);
    DisposeGWorld(screen);

    // A black-and-white printer: the one-bit image, a frame round a white field.
    GWorldPtr mono = nullptr;
    const Rect bounds{0, 0, 24, 24};
    ASSERT_EQ(NewGWorld(&mono, 1, &bounds, nullptr, nullptr, 0), noErr);
    job.port = mono;
    SetGWorld(mono, nullptr);
    // White first, so that the black corner checked below can only come from the icon's one-bit
    // image.
    EraseRect(&bounds);
    Rect printed{2, 2, 3, 3};
    DrawBitmapRecord(&printed, fIcon);
    EXPECT_EQ(printed.right, 2 + kSide);
    EXPECT_EQ(kzplat::PortPixel(mono, 2, 2), 0u);                // the frame's corner, black
    EXPECT_EQ(kzplat::PortPixel(mono, 2 + 5, 2 + 5), 0xFFFFFFu); // the field: white, not red
    // The job is a local and its ports are about to go, so it must stop being current before
    // either ends.
    SetCurrentPrintJob(nullptr);
    DisposeGWorld(mono);
    DisposeGWorld(world);
}

// The bits opcodes of a picture as the recorder writes them, with their modes.
std::vector<std::pair<uint16_t, int16_t>> BitsOpcodes(PicHandle pic) {
    // The pointer into the handle stays good because nothing in the walk moves memory. Each turn
    // must begin exactly on an opcode; a wrong length for one would make its data read as the
    // next.
    const auto* b = reinterpret_cast<const uint8_t*>(*pic);
    const size_t size = static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(pic)));
    std::vector<std::pair<uint16_t, int16_t>> out;
    // Skips the fixed start of a version 2 picture: 2 bytes of size, 8 of frame, 4 of version and
    // 26 of header.
    size_t at = 40;
    while (at + 2 <= size) {
        const uint16_t op = LoadU16BE(b + at);
        at += 2;
        if (op == 0x00FF) break;
        if (op == 0x0001) {
            // The region's length word counts itself, so adding it passes the whole region.
            at += LoadU16BE(b + at);
        } else if (op == 0x001A || op == 0x001B || op == 0x001F) {
            // An RGB colour of three words.
            at += 6;
        } else if (op == 0x0090 || op == 0x009A) {
            const bool direct = op == 0x009A;
            // Direct pixels carry a four-byte base address ahead of rowBytes.
            if (direct) at += 4;
            // The top two bits of rowBytes are flags, not length.
            const uint16_t rowBytes = LoadU16BE(b + at) & 0x3FFF;
            const int16_t rows =
                static_cast<int16_t>(LoadU16BE(b + at + 6) - LoadU16BE(b + at + 2));
            // rowBytes and the bounds take 10 bytes; a direct pixel map has 36 more of its own
            // fields.
            at += 10 + (direct ? 36 : 0);
            // The source and destination rectangles, 8 bytes each.
            at += 16;
            out.emplace_back(op, static_cast<int16_t>(LoadU16BE(b + at)));
            // Holds only for rows stored unpacked. A one-bit image of 16 rows with rowBytes 2
            // takes 10 + 16 + 2 + 32 = 60 bytes after its opcode.
            at += 2 + static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
            // Opcodes begin on even offsets: 101 moves on to 102.
            at += at & 1;
        } else {
            // The length of an unknown opcode is not known, so the walk cannot go on past it.
            ADD_FAILURE() << "opcode " << op;
            break;
        }
    }
    return out;
}

TEST_F(ColorIconDrawingTest, IntoAPictureTheIconIsCopiedAsItsMaskAndPixels) {
    GWorldPtr direct = World();
    Rect at{4, 4, 0, 0};
    DrawBitmapRecord(&at, fIcon);
    GWorldPtr recording = World();
    const Rect frame{0, 0, 24, 24};
    PicHandle pic = OpenPicture(&frame);
    Rect into{4, 4, 0, 0};
    DrawBitmapRecord(&into, fIcon);
    ClosePicture();
    EXPECT_EQ(into.bottom, 4 + kSide);
    // ORing the mask in and then XORing it leaves the icon's shape white. The transparent copy
    // skips white pixels, so without those two steps the pale ground would show through the icon's
    // white parts.
    EXPECT_EQ(BitsOpcodes(pic), (std::vector<std::pair<uint16_t, int16_t>>{
                                    {0x0090, srcOr}, {0x0090, srcXor}, {0x009A, transparent}}));
    // Played, the picture gives what PlotCIcon drew.
    GWorldPtr played = World();
    // The same rectangle as the recorded frame, so nothing is scaled and the pixels can be
    // compared one to one.
    DrawPicture(pic, &frame);
    for (int16_t v = 0; v < 24; ++v)
        for (int16_t h = 0; h < 24; ++h)
            ASSERT_EQ(kzplat::PortPixel(played, h, v), kzplat::PortPixel(direct, h, v))
                << h << "," << v;
    KillPicture(pic);
    for (GWorldPtr w : {direct, recording, played})
        DisposeGWorld(w);
}

TEST_F(ColorIconDrawingTest, EachWayOfDrawingMatchesItsGoldenAndKeepsTheIconsTable) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below capture nothing and see only the icon and
        // constants.
        void (*draw)(CIconHandle icon);
    };
    const Case cases[] = {
        {"plain",
         [](CIconHandle icon) {
             Rect r{4, 4, 0, 0};
             DrawBitmapRecord(&r, icon);
         }},
        {"disabled",
         [](CIconHandle icon) {
             // This way takes its rectangle as constant and needs the full size; the others start
             // from an empty one and use its top-left corner.
             const Rect r{4, 4, 4 + kSide, 4 + kSide};
             EXPECT_EQ(DrawDisabledColorIcon(&r, icon), noErr);
         }},
        {"lightened",
         [](CIconHandle icon) {
             Rect r{4, 4, 0, 0};
             DrawTintedColorIcon(&r, icon, true);
         }},
        {"darkened",
         [](CIconHandle icon) {
             Rect r{4, 4, 0, 0};
             DrawTintedColorIcon(&r, icon, false);
         }},
        {"mapped",
         [](CIconHandle icon) {
             Rect r{4, 4, 0, 0};
             DrawThemeMappedColorIcon(&r, icon);
         }},
    };
    kztest::TempFolder folder("kzicons");
    // All five ways draw the same icon in turn. A way that left a changed table behind would fail
    // the checks after it and spoil the golden of the next.
    CTabHandle own = (*fIcon)->iconPMap.pmTable.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GWorldPtr world = World();
        c.draw(fIcon);
        EXPECT_EQ((*fIcon)->iconPMap.pmTable.get(), own);
        EXPECT_TRUE(Same(TableEntry(3), kPalette[3]));
        EXPECT_EQ((*own)->ctSeed, 0xABCD);
        const std::string path = folder.Path(std::string(c.name) + ".png");
        ASSERT_EQ(kzplat::WritePortPNG(world, path.c_str()), noErr);
        const std::string golden = kFixtures + "icon-" + c.name + ".png";
        // With this variable set, the new PNGs are also written there, before the comparison, so
        // goldens can be renewed even while they differ.
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/icon-" + c.name + ".png",
                                   kztest::ReadFileBytes(path));
        // Compares file bytes, not pixels: a change in how the PNG is encoded fails here too, even
        // if the picture looks the same.
        EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(golden));
        DisposeGWorld(world);
    }
}

// Pixels of the disabled icon worked out by hand: the rectangle in FaceGray, the black frame
// engraved as ShadowGray with white one pixel down and right.
TEST_F(ColorIconDrawingTest, ADisabledIconIsEngravedOnFaceGray) {
    GWorldPtr world = World();
    const Rect r{4, 4, 4 + kSide, 4 + kSide};
    ASSERT_EQ(DrawDisabledColorIcon(&r, fIcon), noErr);
    auto pixel = [](const RGBColor& c) {
        // Keeps the high byte of each component and packs them as 0xRRGGBB, the form PortPixel
        // returns: 0xCCCC gives 0xCC.
        return uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 | uint32_t{c.blue} >> 8;
    };
    const uint32_t face = pixel(GetStandardColor(StandardColor::kFaceGray));
    const uint32_t shadow = pixel(GetStandardColor(StandardColor::kShadowGray));
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 5, 4), shadow);        // the frame's top row
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 5, 4 + 1), 0xFFFFFFu); // white below it
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 13, 4 + 8), face);     // the light field stays face grey
    EXPECT_EQ(kzplat::PortPixel(world, 4 + 5, 4 + 5), shadow);    // red is dark: engraved
    EXPECT_EQ(kzplat::PortPixel(world, 3, 3), 0xCCDDFFu);         // outside the rectangle
    DisposeGWorld(world);
}

} // namespace
