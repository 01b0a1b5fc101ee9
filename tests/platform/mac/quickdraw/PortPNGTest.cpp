// PNG files of ports: a scene of frames, thick lines and box-glyph text against its golden
// file and call log, stable bytes over runs, and libpng reading back the very pixels.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PngFiles.h"
#include "TempFolder.h"

namespace {

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/platform/quickdraw/scene.png";

// The scene on a 64 × 40 world: a frame, a round frame with a 2-pixel pen, thick lines, a
// grey oval and two words of box glyphs.
GWorldPtr DrawScene() {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 40, 64};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return nullptr;
    SetGWorld(world, nullptr);
    kzplat::RecordPort(world, true);
    kzplat::SetBoxGlyphs(true);
    const Rect outer{0, 0, 40, 64};
    FrameRect(&outer);
    PenSize(2, 2);
    const Rect round{4, 4, 20, 30};
    FrameRoundRect(&round, 8, 8);
    PenSize(3, 1);
    MoveTo(34, 4);
    LineTo(60, 18);
    PenSize(1, 4);
    MoveTo(36, 20);
    LineTo(60, 20);
    PenNormal();
    Pattern gray{};
    const Rect oval{22, 40, 36, 60};
    FillOval(&oval, GetQDGlobalsGray(&gray));
    TextSize(9);
    MoveTo(4, 32);
    DrawText("Kz ab", 0, 5);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    MoveTo(34, 32);
    DrawText("!", 0, 1);
    return world;
}

using kztest::ReadPNG;

TEST(PortPNG, TheSceneMatchesItsGoldenAndItsCallLog) {
    kztest::TempFolder folder("kzpng");
    GWorldPtr world = DrawScene();
    ASSERT_NE(world, nullptr);
    const std::string first = folder.Path("first.png");
    ASSERT_EQ(kzplat::WritePortPNG(world, first.c_str()), noErr);
    const auto log = kzplat::PortLog(world);
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "FrameRect 0,0,64,40 pen 1,1 mode 8 pat FFFFFFFFFFFFFFFF fore 0000,0000,0000",
                  "FrameRoundRect 4,4,30,20 oval 8,8 pen 2,2 mode 8 pat FFFFFFFFFFFFFFFF fore "
                  "0000,0000,0000",
                  "LineTo 60,18 from 34,4 pen 3,1 mode 8 pat FFFFFFFFFFFFFFFF fore 0000,0000,0000",
                  "LineTo 60,20 from 36,20 pen 1,4 mode 8 pat FFFFFFFFFFFFFFFF fore "
                  "0000,0000,0000",
                  "FillOval 40,22,60,36 fillpat AA55AA55AA55AA55 fore 0000,0000,0000 back "
                  "FFFF,FFFF,FFFF",
                  "DrawText \"Kz ab\" at 4,32 font 0 size 9 face 0",
                  "DrawText \"!\" at 34,32 font 0 size 9 face 0",
              }));
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(first));
    EXPECT_EQ(kztest::ReadFileBytes(first), kztest::ReadFileBytes(kGolden));

    // The same scene again gives the same bytes and the same log.
    GWorldPtr again = DrawScene();
    ASSERT_NE(again, nullptr);
    const std::string second = folder.Path("second.png");
    ASSERT_EQ(kzplat::WritePortPNG(again, second.c_str()), noErr);
    EXPECT_EQ(kztest::ReadFileBytes(first), kztest::ReadFileBytes(second));
    EXPECT_EQ(kzplat::PortLog(again), log);

    // libpng reads back the port's pixels.
    int width = 0, height = 0;
    std::vector<uint32_t> read;
    ASSERT_TRUE(ReadPNG(first, &width, &height, read));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 40);
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            ASSERT_EQ(read[size_t(v) * width + h], kzplat::PortPixel(world, h, v)) << h << "," << v;
    // Pixels worked out by hand: the frame's corner, the box of 'K' (advance 6, ascent 9 above
    // the baseline at 32: columns 4 to 8, rows 23 to 31), the space between words, the red '!'.
    EXPECT_EQ(kzplat::PortPixel(world, 0, 39), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 23), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 8, 31), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 9, 31), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(world, 6, 27), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 32), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(world, 18, 27), 0xFFFFFFu); // the space: no box
    EXPECT_EQ(kzplat::PortPixel(world, 34, 23), 0xFF0000u);
    DisposeGWorld(world);
    DisposeGWorld(again);
}

TEST(PortPNG, BadPortsAndPathsWriteNothing) {
    kztest::TempFolder folder("kzpng");
    CGrafPtr port = CreateNewPort();
    const std::string missing = folder.Path("no/such/folder/x.png");
    EXPECT_EQ(kzplat::WritePortPNG(port, missing.c_str()), ioErr);
    EXPECT_FALSE(kztest::ReadIfPresent(missing).has_value());
    EXPECT_EQ(kzplat::WritePortPNG(port, nullptr), paramErr);
    const std::string path = folder.Path("kept.png");
    ASSERT_TRUE(kztest::WriteFileText(path, "old"));
    DisposePort(port);
    EXPECT_EQ(kzplat::WritePortPNG(port, path.c_str()), paramErr);
    EXPECT_EQ(kztest::ReadFileText(path), "old");
    auto forged = reinterpret_cast<CGrafPtr>(uintptr_t{0x4242});
    EXPECT_EQ(kzplat::WritePortPNG(forged, path.c_str()), paramErr);
    EXPECT_EQ(kztest::ReadFileText(path), "old");
}

} // namespace
