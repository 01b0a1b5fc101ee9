// The painter's icons, pictures and pixel copies: icons against the icon goldens, the six
// placements, tiles and clipping, pictures without a size, transparent and converted pictures,
// the copy codes, and a scene drawn directly against the same scene recorded and played.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../IconFixtures.h"
#include "Bytes.h"
#include "PainterTestSupport.h"
#include "TempFolder.h"
#include "drawing/painters/ScreenPainters.h"
#include "drawing/quickdraw/ColorIconDrawing.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/system/VResourceFile.h"

namespace {

using namespace kzpaint;

const std::string kGoldens = std::string(KZ_FIXTURES_DIR) + "/drawing/";
constexpr uint32_t kPale = 0xCCDDFF;
constexpr uint32_t kGreenPixel = 0x00FF00;

void FillWorld(CGrafPtr world, uint32_t pixel) {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    Rect bounds{};
    GetPortBounds(world, &bounds);
    const RGBColor c{static_cast<uint16_t>((pixel >> 16 & 0xFF) * 257),
                     static_cast<uint16_t>((pixel >> 8 & 0xFF) * 257),
                     static_cast<uint16_t>((pixel & 0xFF) * 257)};
    RGBForeColor(&c);
    PaintRect(&bounds);
    ForeColor(blackColor);
    SetGWorld(port, device);
}

// A picture of the size, recorded: black all over with a red square of side 10 at its top-left
// (white all over when plain is false: a white field with the red square).
Handle RecordPicture(int16_t width, int16_t height, bool blackField = true) {
    GWorldPtr world = nullptr;
    const Rect frame{0, 0, height, width};
    EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    PicHandle pic = OpenPicture(&frame);
    ForeColor(blackColor);
    if (blackField)
        PaintRect(&frame);
    else
        EraseRect(&frame);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect square{0, 0, 10, 10};
    PaintRect(&square);
    ForeColor(blackColor);
    ClosePicture();
    DisposeGWorld(world);
    return reinterpret_cast<Handle>(pic);
}

// Overwrites the frame words of a picture (big-endian after the size word).
void SetFrame(Handle picture, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    auto* b = reinterpret_cast<uint8_t*>(*picture) + 2;
    for (int16_t v : {top, left, bottom, right}) {
        b[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        b[1] = static_cast<uint8_t>(v);
        b += 2;
    }
}

std::unique_ptr<VPicture> MakePicture(Handle pic, int32_t left, int32_t top, int32_t width,
                                      int32_t height, int16_t placement) {
    auto picture = std::make_unique<VPicture>(new VPictData(pic, true));
    picture->SetPosTo(left, top);
    picture->SetSizeTo(width, height);
    picture->SetPlacement(placement);
    return picture;
}

class PainterImagesTest : public PainterTest {
protected:
    // The test icon in a resource file of its own, written, closed and opened again.
    std::unique_ptr<VIcon> LoadIcon() {
        const std::string path = fTemp.Path("icons.rsrc");
        EXPECT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        EXPECT_GE(ref, 0);
        {
            VMacResFile file(ref);
            const std::vector<uint8_t> image = kzicon::IconImage();
            VMacStr<255> name;
            name.FromMacCString("Test");
            EXPECT_EQ(file.AddResource(kResTypeColorIcon, 128, &name, image.data(),
                                       static_cast<int32_t>(image.size())),
                      128);
        }
        CloseResFile(ref);
        ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        EXPECT_GE(ref, 0);
        VMacResFile file(ref);
        auto icon = std::make_unique<VIcon>(nullptr, &file, 128);
        CloseResFile(ref);
        return icon;
    }
    std::vector<uint32_t> Pixels(CGrafPtr world) const {
        Rect b{};
        GetPortBounds(world, &b);
        std::vector<uint32_t> out;
        for (int16_t v = b.top; v < b.bottom; ++v)
            for (int16_t h = b.left; h < b.right; ++h)
                out.push_back(kzplat::PortPixel(world, h, v));
        return out;
    }
    kztest::TempFolder fTemp{"kzpaintimg"};
};

// The painter's three icon variants give the pixels of the icon drawings they match: plain,
// darkened (selected) and lightened (disabled); the icon's own table stays in its pixel map.
TEST_F(PainterImagesTest, IconVariantsMatchTheIconGoldens) {
    std::unique_ptr<VIcon> icon = LoadIcon();
    ASSERT_NE(icon->GetPixMap(), nullptr);
    PixMap before{};
    std::memcpy(&before, *icon->GetPixMap(), sizeof before);
    const Handle ownTable = reinterpret_cast<Handle>(before.pmTable.get());
    const kztest::Bytes tableBytes(reinterpret_cast<const uint8_t*>(*ownTable),
                                   reinterpret_cast<const uint8_t*>(*ownTable) +
                                       GetHandleSize(ownTable));
    // The selected icon differs from the darkened drawing of the icon routines in its four
    // corners: outside the mask, their white darkened to 0x7F7F7F is not the back colour, so
    // the transparent copy keeps it.
    struct Case {
        const char* golden;
        int variant;
    };
    const Case cases[] = {{"quickdraw/icon-plain", -1},
                          {"quickdraw/icon-plain", kIconPlain},
                          {"painters/icon-selected", kIconDarkened},
                          {"quickdraw/icon-lightened", kIconLightened}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        VOffscreenPainter painter(24, 24, 32);
        ASSERT_NE(painter.GetWorld(), nullptr);
        FillWorld(painter.GetWorld(), kPale);
        painter.PushOffset(4, 4);
        SetGWorld(painter.GetWorld(), nullptr);
        if (c.variant == -1)
            painter.DrawIcon(icon.get(), kIconPlain);
        else if (c.variant == kIconDarkened)
            painter.DrawIconSelected(icon.get());
        else if (c.variant == kIconLightened)
            painter.DrawIconDisabled(icon.get());
        else
            painter.DrawIcon(icon.get(), c.variant);
        const std::string path = fTemp.Path("icon.png");
        ASSERT_EQ(kzplat::WritePortPNG(painter.GetWorld(), path.c_str()), noErr);
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/icon-" + std::to_string(c.variant) + ".png",
                                   kztest::ReadFileBytes(path));
        EXPECT_EQ(kztest::ReadFileBytes(path),
                  kztest::ReadFileBytes(kGoldens + c.golden + ".png"));
        const uint32_t corner = c.variant == kIconDarkened ? 0x7F7F7Fu : kPale;
        EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 4, 4), corner);
        EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 19, 19), corner);
        EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 3, 3), kPale);
        PixMap after{};
        std::memcpy(&after, *icon->GetPixMap(), sizeof after);
        EXPECT_EQ(after.pmTable.get(), before.pmTable.get());
        EXPECT_EQ(after.baseAddr.bits(), 0u);
        EXPECT_EQ(kztest::Bytes(reinterpret_cast<const uint8_t*>(*ownTable),
                                reinterpret_cast<const uint8_t*>(*ownTable) +
                                    GetHandleSize(ownTable)),
                  tableBytes);
        // The port's colours are put back.
        RGBColor fore{}, back{};
        GetForeColor(&fore);
        GetBackColor(&back);
        EXPECT_EQ(fore.red, 0);
        EXPECT_EQ(back.red, 0xFFFF);
    }
}

TEST_F(PainterImagesTest, AnIconWithoutItsImagesDrawsNothing) {
    VOffscreenPainter painter(8, 8, 32);
    FillWorld(painter.GetWorld(), kPale);
    const std::string path = fTemp.Path("empty.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
    const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    VMacResFile file(ref);
    VIcon missing(nullptr, &file, 300);
    CloseResFile(ref);
    SetGWorld(painter.GetWorld(), nullptr);
    painter.DrawIcon(&missing, kIconPlain);
    painter.DrawIcon(nullptr, kIconPlain);
    for (uint32_t pixel : Pixels(painter.GetWorld()))
        ASSERT_EQ(pixel, kPale);
}

// The placements of the edge cases, worked out by hand, with the painter's offset added.
TEST_F(PainterImagesTest, PlacementsGiveTheirRectangles) {
    struct Case {
        int16_t placement;
        int16_t width, height;     // the picture's natural size
        int32_t aw, ah;            // the area's size (at 20, 30)
        PortRect32 expected;       // the picture rectangle, before the offset
    };
    const Case cases[] = {
        {kPlaceAtTopLeft, 40, 30, 20, 20, {30, 20, 60, 60}},
        {kPlaceCentred, 10, 10, 15, 15, {32, 22, 42, 32}}, // shift of 5: 2 in
        {kPlaceCentred, 40, 40, 20, 20, {20, 10, 60, 50}}, // larger: starts before the area
        {kPlaceTiled, 30, 30, 100, 70, {30, 20, 60, 50}},
        {kPlaceScaled, 100, 50, 50, 50, {30, 20, 55, 70}},
        {kPlaceStretched, 100, 50, 50, 40, {30, 20, 70, 70}},
        {kPlaceScaledCentred, 100, 50, 50, 50, {42, 20, 67, 70}}, // 50 x 25, 12 down
        {kPlaceScaledCentred, 50, 100, 50, 50, {30, 32, 80, 57}}, // 25 x 50, 12 across
        {kPlaceScaled, 0, 50, 50, 50, {30, 20, 30, 20}},          // nothing to scale
        {kPlaceScaledCentred, 10, -5, 50, 50, {30, 20, 30, 20}},
    };
    VOffscreenPainter painter(8, 8, 32);
    painter.PushOffset(3, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement * 1000 + c.width);
        Handle pic = RecordPicture(10, 10);
        SetFrame(pic, 0, 0, c.height, c.width);
        auto picture = MakePicture(pic, 20, 30, c.aw, c.ah, c.placement);
        PortRect32 placed, area;
        painter.PlacePicture(*picture, &placed, &area);
        EXPECT_EQ(placed.top, c.expected.top + 7);
        EXPECT_EQ(placed.left, c.expected.left + 3);
        EXPECT_EQ(placed.bottom, c.expected.bottom + 7);
        EXPECT_EQ(placed.right, c.expected.right + 3);
        EXPECT_EQ(area.top, 37);
        EXPECT_EQ(area.left, 23);
        EXPECT_EQ(area.bottom, 37 + c.ah);
        EXPECT_EQ(area.right, 23 + c.aw);
    }
}

// A 30 x 30 picture tiled over a 100 x 70 area: 4 columns of 3 rows copied from one world,
// column by column, the last column and row clipped to the area; the clip is put back.
TEST_F(PainterImagesTest, ATiledPictureCoversItsAreaInFourColumnsOfThreeRows) {
    VOffscreenPainter painter(130, 100, 32);
    FillWorld(painter.GetWorld(), kPale);
    auto picture = MakePicture(RecordPicture(30, 30), 10, 10, 100, 70, kPlaceTiled);
    RgnHandle clip = NewRgn();
    GetPortClipRegion(painter.GetWorld(), clip);
    Rect before{};
    GetRegionBounds(clip, &before);
    kzplat::RecordPort(painter.GetWorld(), true);
    painter.DrawPicture(picture.get());
    std::vector<std::string> copies;
    for (const std::string& line : kzplat::PortLog(painter.GetWorld()))
        if (line.rfind("CopyBits", 0) == 0) copies.push_back(line);
    kzplat::RecordPort(painter.GetWorld(), false);
    ASSERT_EQ(copies.size(), 12u);
    EXPECT_EQ(copies[0], "CopyBits 0,0,30,30 to 10,10,40,40 mode 0");
    EXPECT_EQ(copies[2], "CopyBits 0,0,30,30 to 10,70,40,100 mode 0");
    EXPECT_EQ(copies[3], "CopyBits 0,0,30,30 to 40,10,70,40 mode 0");
    EXPECT_EQ(copies[11], "CopyBits 0,0,30,30 to 100,70,130,100 mode 0");
    const CGrafPtr w = painter.GetWorld();
    EXPECT_EQ(kzplat::PortPixel(w, 105, 75), kRedPixel);   // the last tile's square, inside
    EXPECT_EQ(kzplat::PortPixel(w, 109, 79), kRedPixel);   // the area's last pixel
    EXPECT_EQ(kzplat::PortPixel(w, 95, 65), kBlackPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 110, 40), kPale);       // right of the area
    EXPECT_EQ(kzplat::PortPixel(w, 40, 80), kPale);        // below it
    EXPECT_EQ(kzplat::PortPixel(w, 9, 9), kPale);
    GetPortClipRegion(w, clip);
    Rect after{};
    GetRegionBounds(clip, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    DisposeRgn(clip);
}

// Placement 1 of a picture larger than its area (or wider only) is clipped to the area.
TEST_F(PainterImagesTest, APictureAtTheTopLeftIsClippedToItsAreaOnlyWhenLarger) {
    VOffscreenPainter painter(60, 60, 32);
    FillWorld(painter.GetWorld(), kPale);
    auto larger = MakePicture(RecordPicture(40, 40), 10, 10, 20, 20, kPlaceAtTopLeft);
    painter.DrawPicture(larger.get());
    const CGrafPtr w = painter.GetWorld();
    EXPECT_EQ(kzplat::PortPixel(w, 12, 12), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 29, 29), kBlackPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 30, 15), kPale);
    EXPECT_EQ(kzplat::PortPixel(w, 15, 30), kPale);

    FillWorld(w, kPale);
    // Wider only: the height fits, so it is clipped too.
    auto wider = MakePicture(RecordPicture(40, 10), 10, 10, 20, 20, kPlaceAtTopLeft);
    painter.DrawPicture(wider.get());
    EXPECT_EQ(kzplat::PortPixel(w, 29, 15), kBlackPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 30, 15), kPale);

    // Placement 2 of a 10 x 10 picture in a 15 x 15 area: 2 in (a shift of 5), unclipped.
    FillWorld(w, kPale);
    auto centred = MakePicture(RecordPicture(10, 10), 10, 10, 15, 15, kPlaceCentred);
    painter.DrawPicture(centred.get());
    EXPECT_EQ(kzplat::PortPixel(w, 11, 11), kPale);
    EXPECT_EQ(kzplat::PortPixel(w, 12, 12), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 21, 21), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 22, 22), kPale);
}

// A picture whose width or height is 0 or less draws nothing by any placement, and nothing
// divides by its size.
TEST_F(PainterImagesTest, APictureWithoutASizeDrawsNothingByAnyPlacement) {
    struct Frame {
        int16_t bottom, right;
    };
    const Frame frames[] = {{20, 0}, {0, 20}, {20, -10}, {-4, 20}};
    for (int16_t placement = kPlaceAtTopLeft; placement <= kPlaceScaledCentred; ++placement) {
        for (const Frame& f : frames) {
            SCOPED_TRACE(placement * 1000 + f.bottom * 10 + f.right);
            VOffscreenPainter painter(60, 60, 32);
            FillWorld(painter.GetWorld(), kPale);
            Handle pic = RecordPicture(20, 20);
            SetFrame(pic, 0, 0, f.bottom, f.right);
            auto picture = MakePicture(pic, 5, 5, 50, 50, placement);
            for (int16_t mode : {kPictureDrawPlain, kPictureDrawTransparent}) {
                picture->SetDrawingMode(mode);
                painter.DrawPicture(picture.get());
            }
            for (uint32_t pixel : Pixels(painter.GetWorld()))
                ASSERT_EQ(pixel, kPale);
        }
    }
}

// Drawing mode 8: the picture's white leaves what is under it, drawn once through a world.
TEST_F(PainterImagesTest, ATransparentPictureLeavesItsWhiteOut) {
    VOffscreenPainter painter(40, 40, 32);
    FillWorld(painter.GetWorld(), kGreenPixel);
    auto picture = MakePicture(RecordPicture(20, 20, false), 10, 10, 20, 20, kPlaceAtTopLeft);
    picture->SetDrawingMode(kPictureDrawTransparent);
    painter.DrawPicture(picture.get());
    const CGrafPtr w = painter.GetWorld();
    EXPECT_EQ(kzplat::PortPixel(w, 12, 12), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(w, 25, 25), kGreenPixel);
    // Plain, the white covers it.
    picture->SetDrawingMode(kPictureDrawPlain);
    painter.DrawPicture(picture.get());
    EXPECT_EQ(kzplat::PortPixel(w, 25, 25), kWhitePixel);
}

// Picture data of another kind is replaced by its converted copy before it is drawn; when no
// copy can be made nothing is drawn and the data stays.
class OtherKindData : public VPictData {
public:
    explicit OtherKindData(Handle h) : VPictData(h, true) {}
    int16_t GetImageKind() const override { return kImageKindConverted; }
};

class Converter : public IPictureDataServices {
public:
    Handle ConvertImageToPicture(const VImageData* image) override {
        ++fCalls;
        if (!fAnswer) return nullptr;
        Handle copy = image->GetHandle();
        return HandToHand(&copy) == noErr ? copy : nullptr;
    }
    bool fAnswer = true;
    int fCalls = 0;
};

TEST_F(PainterImagesTest, DataOfAnotherKindIsReplacedByItsConvertedCopy) {
    Converter converter;
    SetPictureDataServices(&converter);
    VOffscreenPainter painter(40, 40, 32);
    FillWorld(painter.GetWorld(), kPale);
    VPicture picture(new OtherKindData(RecordPicture(20, 20)));
    picture.SetPosTo(5, 5);
    converter.fAnswer = false;
    const VPictData* original = picture.GetData();
    painter.DrawPicture(&picture);
    EXPECT_EQ(converter.fCalls, 1);
    EXPECT_EQ(picture.GetData(), original);
    EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 6, 6), kPale);
    converter.fAnswer = true;
    painter.DrawPicture(&picture);
    EXPECT_EQ(converter.fCalls, 2);
    ASSERT_NE(picture.GetData(), original);
    EXPECT_EQ(picture.GetData()->GetImageKind(), kImageKindPicture);
    EXPECT_TRUE(picture.GetData()->OwnsHandle());
    EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 6, 6), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(painter.GetWorld(), 20, 20), kBlackPixel);
    SetPictureDataServices(nullptr);
}

// The copy codes: 0 to 7 as they are, 8 transparent, 10 blend, any other source copy; the
// destination port stays current only for the copy.
TEST_F(PainterImagesTest, CopyCodesMapToTransferModes) {
    struct Case {
        int32_t code;
        int mode;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {7, 7}, {8, 36}, {9, 0}, {10, 32}, {-1, 0}, {40, 0}};
    VOffscreenPainter source(20, 20, 32);
    VOffscreenPainter destination(20, 20, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetGWorld(fPort, nullptr);
        kzplat::RecordPort(destination.GetWorld(), true);
        source.CopyPixelsTo(VRect(0, 0, 4, 4), &destination, VRect(2, 3, 4, 4), c.code);
        const std::vector<std::string> log = kzplat::PortLog(destination.GetWorld());
        kzplat::RecordPort(destination.GetWorld(), false);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "CopyBits 0,0,4,4 to 2,3,6,7 mode " + std::to_string(c.mode));
        CGrafPtr current = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&current, &device);
        EXPECT_EQ(current, fPort);
    }
}

// Code 10 blends at the source painter's level (× 257 in each channel) and puts the
// destination's blend weights back; offsets of both painters apply.
TEST_F(PainterImagesTest, CopyCodeTenBlendsAtTheLevel) {
    VOffscreenPainter source(10, 10, 32);
    VOffscreenPainter destination(10, 10, 32);
    FillWorld(source.GetWorld(), kRedPixel);
    FillWorld(destination.GetWorld(), kWhitePixel);
    SetGWorld(destination.GetWorld(), nullptr);
    const RGBColor weights{0x1111, 0x2222, 0x3333};
    OpColor(&weights);
    source.SetCopyBlendLevel(0x80);
    source.PushOffset(1, 1);
    destination.PushOffset(2, 0);
    source.CopyPixelsTo(VRect(0, 0, 2, 2), &destination, VRect(0, 0, 2, 2), kCopyCodeBlend);
    // (s × 128 + d × 127 + 127) / 255: red stays full, green and blue go to 0x7F.
    EXPECT_EQ(kzplat::PortPixel(destination.GetWorld(), 2, 0), 0xFF7F7Fu);
    EXPECT_EQ(kzplat::PortPixel(destination.GetWorld(), 3, 1), 0xFF7F7Fu);
    EXPECT_EQ(kzplat::PortPixel(destination.GetWorld(), 1, 0), kWhitePixel);
    EXPECT_EQ(kzplat::PortPixel(destination.GetWorld(), 4, 0), kWhitePixel);
    RGBColor after{};
    GetPortOpColor(destination.GetWorld(), &after);
    EXPECT_EQ(after.red, 0x1111);
    EXPECT_EQ(after.blue, 0x3333);
    // Code 9 copies.
    source.CopyPixelsTo(VRect(0, 0, 2, 2), &destination, VRect(4, 4, 2, 2), 9);
    EXPECT_EQ(kzplat::PortPixel(destination.GetWorld(), 6, 4), kRedPixel);
}

// A scene of lines, text, icons, placed pictures and a pixel copy drawn into one world, and
// the same drawn while the world records a picture, then played into a third: same pixels.
struct ScenePictures {
    std::unique_ptr<VPicture> tiled =
        MakePicture(RecordPicture(12, 12), 44, 4, 30, 20, kPlaceTiled);
    std::unique_ptr<VPicture> clear =
        MakePicture(RecordPicture(20, 20, false), 4, 30, 20, 20, kPlaceAtTopLeft);
    std::unique_ptr<VPicture> scaled =
        MakePicture(RecordPicture(40, 20), 30, 30, 20, 20, kPlaceScaledCentred);
};

void DrawImageScene(VPainter& painter, const VIcon* icon, VPainter& other, ScenePictures& p) {
    painter.EraseRect(0, 0, 96, 64);
    painter.SetLineColorRGB(0, 0, 255);
    painter.FrameRect(1, 1, 94, 62);
    painter.PushOffset(4, 4);
    painter.DrawIcon(icon, kIconPlain);
    painter.PopOffset();
    painter.PushOffset(24, 4);
    painter.DrawIconSelected(icon);
    painter.PopOffset();
    painter.DrawPicture(p.tiled.get());
    p.clear->SetDrawingMode(kPictureDrawTransparent);
    painter.DrawPicture(p.clear.get());
    painter.DrawPicture(p.scaled.get());
    other.CopyPixelsTo(VRect(0, 0, 8, 8), &painter, VRect(60, 40, 8, 8), 0);
    painter.SetTextColor(kRed);
    painter.SetTextPen(60, 60);
    painter.DrawText("Kz", 2, kRunMac);
}

TEST_F(PainterImagesTest, ASceneRecordedAndPlayedGivesThePixelsDrawnDirectly) {
    std::unique_ptr<VIcon> icon = LoadIcon();
    ScenePictures pictures;
    VOffscreenPainter other(8, 8, 32);
    FillWorld(other.GetWorld(), kGreenPixel);
    VOffscreenPainter direct(96, 64, 32);
    SetGWorld(direct.GetWorld(), nullptr);
    DrawImageScene(direct, icon.get(), other, pictures);

    VOffscreenPainter recording(96, 64, 32);
    SetGWorld(recording.GetWorld(), nullptr);
    const Rect frame{0, 0, 64, 96};
    PicHandle pic = OpenPicture(&frame);
    DrawImageScene(recording, icon.get(), other, pictures);
    SetGWorld(recording.GetWorld(), nullptr);
    ClosePicture();
    ASSERT_NE(pic, nullptr);

    VOffscreenPainter played(96, 64, 32);
    SetGWorld(played.GetWorld(), nullptr);
    DrawPicture(pic, &frame);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR")) {
        kzplat::WritePortPNG(direct.GetWorld(), (std::string(out) + "/direct.png").c_str());
        kzplat::WritePortPNG(played.GetWorld(), (std::string(out) + "/played.png").c_str());
    }
    const std::vector<uint32_t> a = Pixels(direct.GetWorld());
    const std::vector<uint32_t> b = Pixels(played.GetWorld());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "at " << i % 96 << "," << i / 96;
    // The scene is what was meant: the icon's red square, the tiles' black, the copied green.
    EXPECT_EQ(kzplat::PortPixel(direct.GetWorld(), 4 + 5, 4 + 5), kRedPixel);
    EXPECT_EQ(kzplat::PortPixel(direct.GetWorld(), 44 + 11, 4 + 11), kBlackPixel);
    EXPECT_EQ(kzplat::PortPixel(direct.GetWorld(), 62, 42), kGreenPixel);
    KillPicture(pic);
}

} // namespace
