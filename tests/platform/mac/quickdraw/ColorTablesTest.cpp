// Colour tables (standard, grey and 'clut' ones, seeds), colour icons from 'cicn' resources
// plotted through their masks, and indexed pixel maps whose pixels lie inside a handle.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

constexpr ResType kClut = 0x636C7574; // 'clut'
constexpr ResType kCicn = 0x6369636E; // 'cicn'

uint32_t Pixel(const RGBColor& c) {
    return uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 | uint32_t{c.blue} >> 8;
}

// A 4 x 2 icon at 2 bits per pixel: the mask covers the left three columns of row 0 and all of
// row 1; pixels white, red, green, black in row 0 and black, green, red, white in row 1.
const uint8_t kIcon[] = {
    0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, // map
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, // 2 bits
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // table, reserved
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, // mask
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, // 1 bit
    0x00, 0x00, 0x00, 0x00,                                                             // data
    0xE0, 0x00, 0xF0, 0x00,                                                             // mask
    0x50, 0x00, 0xA0, 0x00,                                                             // 1 bit
    0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03,                                     // table
    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x1B, 0x00, 0xE4, 0x00}; // pixel rows of 2 bytes

class ColorTables : public kztest::TempFolderTest {
protected:
    void SetUp() override {
        kztest::TempFolderTest::SetUp();
        const std::string path = Path("colours.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fFile, 0);
    }
    void Add(ResType type, int16_t id, const std::vector<uint8_t>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, nullptr);
        ASSERT_EQ(ResError(), noErr);
    }
    short fFile = 0;
};

TEST_F(ColorTables, StandardAndGreyTablesAndSeeds) {
    struct Case {
        int16_t id;
        int16_t last;
        int index;
        uint32_t rgb;
    };
    const Case cases[] = {
        {1, 1, 0, 0xFFFFFF},     {1, 1, 1, 0x000000},      {2, 3, 1, 0xACACAC},
        {4, 15, 5, 0xAAAAAA},    {8, 255, 0, 0xFFFFFF},    {8, 255, 1, 0xFFFFCC},
        {8, 255, 215, 0xEE0000}, {8, 255, 255, 0x000000},  {34, 3, 1, 0xAAAAAA},
        {36, 15, 15, 0x000000},  {40, 255, 128, 0x7F7F7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 1000 + c.index);
        CTabHandle table = GetCTable(c.id);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ((*table)->ctSeed, c.id);
        EXPECT_EQ((*table)->ctSize, c.last);
        EXPECT_EQ(Pixel((*table)->ctTable[c.index].rgb), c.rgb);
        EXPECT_EQ((*table)->ctTable[c.index].value, c.index);
        DisposeCTable(table);
    }
    const int32_t seed = GetCTSeed();
    EXPECT_GT(seed, 1024);
    EXPECT_EQ(GetCTSeed(), seed + 1);
    EXPECT_EQ(GetCTable(300), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(ColorTables, ClutResourcesBecomeTablesAndShortOnesAreRefused) {
    Add(kClut, 300, {0, 0, 0,    9,    0,    0,    0,    1, // seed, flags, two entries
                     0, 0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF});
    Add(kClut, 301, {0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}); // says six entries
    CTabHandle table = GetCTable(300);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)->ctSize, 1);
    EXPECT_GT((*table)->ctSeed, 1024);
    EXPECT_EQ((*table)->ctTable[0].rgb.red, 0x1234);
    EXPECT_EQ((*table)->ctTable[0].rgb.blue, 0x9ABC);
    EXPECT_EQ((*table)->ctTable[1].value, 1);
    EXPECT_EQ((*table)->ctTable[1].rgb.blue, 0xFFFF);
    DisposeCTable(table);
    EXPECT_EQ(GetCTable(301), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(ColorTables, IconsFromResourcesPlotThroughTheirMasks) {
    Add(kCicn, 128, std::vector<uint8_t>(kIcon, kIcon + sizeof kIcon));
    CIconHandle icon = GetCIcon(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetCIcon(129), nullptr);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 10};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    const RGBColor blue{0, 0, 0xFFFF};
    RGBBackColor(&blue);
    EraseRect(&bounds);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    const Rect at{0, 1, 2, 5};
    PlotCIcon(&at, icon);
    EXPECT_EQ(QDError(), noErr);
    const Rect twice{0, 5, 4, 13}; // scaled to 8 x 4, clipped by the world at column 10
    PlotCIcon(&twice, icon);
    auto row = [&](int16_t v, int16_t from, int16_t to) {
        std::vector<uint32_t> out;
        for (int16_t h = from; h < to; ++h)
            out.push_back(kzplat::PortPixel(world, h, v));
        return out;
    };
    const uint32_t W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, K = 0, B = 0x0000FF;
    EXPECT_EQ(row(0, 0, 5), (std::vector<uint32_t>{B, W, R, G, B}));
    EXPECT_EQ(row(1, 0, 5), (std::vector<uint32_t>{B, K, G, R, W}));
    EXPECT_EQ(row(2, 5, 10), (std::vector<uint32_t>{K, K, G, G, R}));
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(Pixel(fore), 0u);
    // Plotting goes through no bottleneck, so no picture records it.
    PicHandle pic = OpenPicture(&bounds);
    PlotCIcon(&at, icon);
    ClosePicture();
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), 42);
    KillPicture(pic);
    PlotCIcon(&at, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    DisposeCIcon(icon);
    DisposeGWorld(world);
}

// A map over pixels that follow a record in a handle, with its own table: drawn from inside the
// block; a map whose rows would run past the block's end draws nothing.
TEST_F(ColorTables, IndexedMapsInsideAHandleDrawWithTheirTable) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 1, 4};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    Handle block = NewHandle(16 + 2);
    auto* bytes = reinterpret_cast<uint8_t*>(*block);
    std::memset(bytes, 0, 18);
    bytes[16] = 0x1B; // indices 0 1 2 3 at 2 bits
    CTabHandle table = GetCTable(2);
    (*table)->ctTable[1].rgb = RGBColor{0xFFFF, 0, 0};
    PixMap pm{};
    pm.baseAddr.set(reinterpret_cast<Ptr>(bytes + 16));
    pm.rowBytes = static_cast<int16_t>(kPixMapFlag | 2);
    pm.bounds = bounds;
    pm.pixelSize = 2;
    pm.cmpCount = 1;
    pm.cmpSize = 2;
    pm.pmTable.set(table);
    CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(world), &bounds,
             &bounds, srcCopy, nullptr);
    EXPECT_EQ(kzplat::PortPixel(world, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(world, 1, 0), 0xFF0000u);
    EXPECT_EQ(kzplat::PortPixel(world, 2, 0), 0x555555u);
    EXPECT_EQ(kzplat::PortPixel(world, 3, 0), 0x000000u);
    EraseRect(&bounds);
    pm.baseAddr.set(reinterpret_cast<Ptr>(bytes + 17)); // one byte left: two rows do not fit
    const Rect twoRows{0, 0, 2, 4};
    pm.bounds = twoRows;
    CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(world), &bounds,
             &bounds, srcCopy, nullptr);
    EXPECT_EQ(kzplat::PortPixel(world, 3, 0), 0xFFFFFFu);
    DisposeCTable(table);
    DisposeHandle(block);
    DisposeGWorld(world);
}

} // namespace
