// A scene drawn through an offscreen painter (a framed grey fill, thick lines, a widget the look
// leaves to its plain default, box-glyph text) against its golden PNG, the same bytes on a
// second run.
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>

#include "Bytes.h"
#include "PainterTestSupport.h"
#include "TempFolder.h"
#include "drawing/painters/ScreenPainters.h"
#include "toolbox/core/VUniString.h"

namespace {

using namespace kzpaint;

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/drawing/painters/scene.png";

class PainterSceneTest : public PainterTest {};

void DrawScene(VPainter& painter) {
    painter.EraseRect(0, 0, 80, 48);
    painter.FrameRect(0, 0, 80, 48);
    painter.SetFillPattern(3);
    painter.PaintRect(4, 4, 30, 16);
    painter.SetLineWidth(3);
    painter.DrawLine(40, 6, 76, 6);
    painter.SetLineWidth(4);
    painter.DrawLine(40, 12, 52, 24);
    painter.SetLineWidth(1);
    VStr<80> label;
    label.FromMacCString("ab");
    painter.DrawLookWidget(38, 0, 4, 24, 34, 18, &label, nullptr);
    painter.SetTextColor(kRed);
    painter.SetTextPen(44, 40);
    painter.DrawText("Kz", 2, kRunMac);
}

TEST_F(PainterSceneTest, TheSceneMatchesItsGoldenOnEveryRun) {
    kztest::TempFolder folder("kzpaint");
    std::string first;
    for (int run = 0; run < 2; ++run) {
        VOffscreenPainter painter(80, 48, 32);
        ASSERT_NE(painter.GetWorld(), nullptr);
        DrawScene(painter);
        const std::string path = folder.Path("scene" + std::to_string(run) + ".png");
        ASSERT_EQ(kzplat::WritePortPNG(painter.GetWorld(), path.c_str()), noErr);
        if (run == 0) {
            first = path;
            if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
                kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
            EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(kGolden));
        } else {
            EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(first));
        }
        // Pixels worked out by hand: the frame, the grey fill's first row (AA: set, clear …),
        // the width-3 line over rows 5 to 7 and columns 40 to 76, the widget's black frame
        // and white inside, the red box of 'K' (ascent 9 above the baseline at 40).
        const CGrafPtr world = painter.GetWorld();
        EXPECT_EQ(kzplat::PortPixel(world, 0, 0), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 79, 47), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 1, 1), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 8, 4), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 9, 4), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 40, 5), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 76, 7), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 77, 7), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 40, 4), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 40, 8), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 4, 30), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 37, 30), kBlackPixel);
        EXPECT_EQ(kzplat::PortPixel(world, 30, 27), kWhitePixel);
        EXPECT_EQ(kzplat::PortPixel(world, 44, 31), kRedPixel);
    }
}

} // namespace
