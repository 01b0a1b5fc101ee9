// What drawing asks of the looks and the form objects: the defaults, and the shell's calls
// that drawing forwards.
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "drawing/DrawingServices.h"
#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/globals/ShellServices.h"

namespace {

uint32_t PixelOf(const RGBColor& c) {
    // Keeps the high byte of each 16-bit component, giving 0x00RRGGBB: {0xFFFF, 0, 0} becomes
    // 0xFF0000.
    return static_cast<uint32_t>(c.red >> 8) << 16 | static_cast<uint32_t>(c.green >> 8) << 8 |
           static_cast<uint32_t>(c.blue >> 8);
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class DrawingServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillStandardColors();
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        SetPort(fPort);
    }
    void TearDown() override {
        SetDrawingLooks(nullptr);
        SetDrawingFormObjects(nullptr);
        DisposePort(fPort);
        ResetStandardColorsForTest();
    }
    CGrafPtr fPort = nullptr;
};

TEST_F(DrawingServicesTest, TheDefaultBackgroundIsAFaceGrayFillAndTheForeColourStays) {
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    // Top 2, left 3, bottom 5, right 7: the fill covers columns 3 to 6 and rows 2 to 4, as right
    // and bottom are exclusive. The pixels checked are two opposite corners inside, then one just
    // past each of those edges.
    const Rect r{2, 3, 5, 7};
    DrawingLooks().DrawLookBackgroundInRect(&r, nullptr, nullptr);
    const uint32_t face = PixelOf(GetStandardColor(StandardColor::kFaceGray));
    EXPECT_EQ(kzplat::PortPixel(fPort, 3, 2), face);
    EXPECT_EQ(kzplat::PortPixel(fPort, 6, 4), face);
    EXPECT_NE(kzplat::PortPixel(fPort, 7, 4), face);
    EXPECT_NE(kzplat::PortPixel(fPort, 3, 5), face);
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_TRUE(SameColor(fore, red));
}

TEST_F(DrawingServicesTest, TheDefaultEmbossColoursAreTheStandardGreys) {
    RGBColor face{}, shadow{};
    DrawingLooks().GetEmbossColors(&face, &shadow);
    EXPECT_TRUE(SameColor(face, GetStandardColor(StandardColor::kFaceGray)));
    EXPECT_TRUE(SameColor(shadow, GetStandardColor(StandardColor::kShadowGray)));
}

TEST_F(DrawingServicesTest, TheDefaultFormObjectsTileNothingAndPurgeNothing) {
    const Rect area{0, 0, 10, 10};
    EXPECT_FALSE(DrawingFormObjects().DrawTiledCachedBitmap(nullptr, &area, 4, 4, false, 0));
    EXPECT_EQ(DrawingFormObjects().PurgePictures(1000), 0);
    // Has no result to check; with nothing cached the call just has to return.
    DrawingFormObjects().ReleaseCachedPicture(5, nullptr);
}

// Counts the calls that arrive and returns a settable answer, so a test can tell a forwarded
// result from a default one.
struct CountingLooks final : IDrawingLooks {
    bool MakeLookManager() override {
        ++made;
        return answer;
    }
    void DeleteLookManager() override { ++deleted; }
    void SetCurrentLook(int16_t look) override { current = look; }
    int made = 0;
    int deleted = 0;
    bool answer = true;
    int16_t current = 0;
};

TEST_F(DrawingServicesTest, TheShellsLookManagerCallsReachTheInstalledLooks) {
    CountingLooks looks;
    SetDrawingLooks(&looks);
    // Without drawing's services the shell's default makes none.
    EXPECT_TRUE(ShellDrawing().MakeLookManager());
    EXPECT_EQ(looks.made, 0);
    InstallDrawingShellServices();
    EXPECT_TRUE(ShellDrawing().MakeLookManager());
    looks.answer = false;
    EXPECT_FALSE(ShellDrawing().MakeLookManager()); // the looks' answer comes back
    // Differs from the initial 0, so the check below proves that the value was passed on.
    ShellDrawing().SetCurrentLook(-1);
    ShellDrawing().DeleteLookManager();
    RemoveDrawingShellServices();
    EXPECT_EQ(looks.made, 2);
    EXPECT_EQ(looks.deleted, 1);
    EXPECT_EQ(looks.current, -1);
    // Looks are handed over by address and this object is local, so it is taken out before the
    // test returns.
    SetDrawingLooks(nullptr);
    InstallDrawingShellServices();
    EXPECT_TRUE(ShellDrawing().MakeLookManager()); // the looks' default: none, counted as made
    RemoveDrawingShellServices();
    // Still the two calls made while it was installed, one answered true and one false; the last
    // call went to the default looks.
    EXPECT_EQ(looks.made, 2);
}

} // namespace
