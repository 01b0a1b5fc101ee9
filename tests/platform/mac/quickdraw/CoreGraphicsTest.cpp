// Core Graphics on ports: images from pixel maps (with and without a mask) and from bytes,
// drawn through a context over a port's pixels, upright in a user space whose origin is the
// port's bottom-left, clipped to the port's clip; refused references; and a drag image scene
// against its PNG golden. Expected pixels are worked out by hand.
#include <gtest/gtest.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/platform/quickdraw/dragimage.png";

// Colours here are 0xRRGGBB, the form the tests expect back from PortPixel.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

// The new world is left as the current port, so the calls that follow draw into it; the caller
// disposes of it. The tests count on unpainted pixels being white. Rect lists top, left, bottom,
// right, which is why the height comes before the width in the bounds.
GWorldPtr World(int16_t w, int16_t h, int16_t depth = 32) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, h, w};
    EXPECT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    return world;
}

// Takes its edges as left, top, right, bottom, unlike Rect, and swaps them when it builds one. The
// world stays the current port afterwards and its fore colour goes back to black, so a later
// drawing call does not inherit rgb.
void Paint(GWorldPtr world, int16_t left, int16_t top, int16_t right, int16_t bottom,
           uint32_t rgb) {
    SetGWorld(world, nullptr);
    // Multiplying by 0x101 repeats the byte in both halves of the 16-bit component: 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF, so full intensity stays full.
    const RGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                     uint16_t((rgb & 0xFF) * 0x101)};
    RGBForeColor(&c);
    const Rect r{top, left, bottom, right};
    PaintRect(&r);
    ForeColor(blackColor);
}

// A 4 × 3 image: row 0 red, green, blue, white; row 1 black, grey, white, black; row 2 white.
GWorldPtr Source() {
    // Row 2 is never painted; it is white because a new world is. Only rows 0 and 1 are filled
    // below, one pixel at a time.
    GWorldPtr world = World(4, 3);
    const uint32_t row0[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const uint32_t row1[] = {0x000000, 0x808080, 0xFFFFFF, 0x000000};
    for (int16_t h = 0; h < 4; ++h) {
        Paint(world, h, 0, int16_t(h + 1), 1, row0[h]);
        Paint(world, h, 1, int16_t(h + 1), 2, row1[h]);
    }
    return world;
}

// The rectangle is in the context's user space, measured up from the port's bottom-left. A failed
// ASSERT returns from this helper only, so the calling test runs on. Ending the context must also
// set the caller's reference to null.
void Draw(GWorldPtr port, CGImageRef image, CGRect rect) {
    CGContextRef ctx = nullptr;
    ASSERT_EQ(QDBeginCGContext(port, &ctx), noErr);
    CGContextDrawImage(ctx, rect, image);
    ASSERT_EQ(QDEndCGContext(port, &ctx), noErr);
    EXPECT_EQ(ctx, nullptr);
}

TEST(CoreGraphics, AnImageOfAPixMapDrawsUprightFromTheBottomLeft) {
    GWorldPtr source = Source();
    CGImageRef image = nullptr;
    // With a null mask the image is opaque, so its white pixels overwrite what is below them
    // instead of letting it through.
    ASSERT_EQ(CreateCGImageFromPixMaps(GetGWorldPixMap(source), nullptr, &image), noErr);
    EXPECT_EQ(CGImageGetWidth(image), 4u);
    EXPECT_EQ(CGImageGetHeight(image), 3u);

    GWorldPtr port = World(10, 8);
    Draw(port, image, CGRectMake(2, 1, 4, 3)); // rows 8-1-3 = 4 to 6, columns 2 to 5
    const uint32_t expected[3][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                                     {0x000000, 0x808080, 0xFFFFFF, 0x000000},
                                     {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    for (int16_t v = 0; v < 8; ++v)
        for (int16_t h = 0; h < 10; ++h) {
            // An image of height 3 whose bottom is 1 above the port's bottom starts at row 8 - 1 -
            // 3 = 4. Image row 0 belongs there: if the image were drawn upside down, the white row
            // would come first.
            const bool inside = h >= 2 && h < 6 && v >= 4 && v < 7;
            const uint32_t want = inside ? expected[v - 4][h - 2] : kWhite;
            ASSERT_EQ(kzplat::PortPixel(port, h, v), want) << h << "," << v;
        }

    // Twice the size: every image pixel covers 2 × 2.
    Paint(port, 0, 0, 10, 8, kWhite);
    // The image now covers columns 0 to 7 and rows 2 to 7. Port pixel (h, v) shows image pixel (h
    // / 2, (v - 2) / 2): (3, 4) comes from column 1, row 1, the grey one, and (7, 5) from column
    // 3, row 1, a black one. Row 1 lies just above the image and stays white.
    Draw(port, image, CGRectMake(0, 0, 8, 6));
    EXPECT_EQ(kzplat::PortPixel(port, 0, 2), 0xFF0000u);
    EXPECT_EQ(kzplat::PortPixel(port, 3, 3), 0x00FF00u);
    EXPECT_EQ(kzplat::PortPixel(port, 3, 4), 0x808080u);
    EXPECT_EQ(kzplat::PortPixel(port, 7, 5), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 1), kWhite);
    CGImageRelease(image);
    DisposeGWorld(port);
    DisposeGWorld(source);
}

TEST(CoreGraphics, TheImageAsItsOwnMaskShowsOnlyWhatIsDark) {
    GWorldPtr source = Source();
    PixMapHandle pm = GetGWorldPixMap(source);
    CGImageRef image = nullptr;
    // The same pixel map serves as picture and mask. A mask pixel counts by its darkness: black
    // gives alpha 255, white gives 0.
    ASSERT_EQ(CreateCGImageFromPixMaps(pm, pm, &image), noErr);
    GWorldPtr port = World(4, 3);
    // A red ground is needed to tell a transparent pixel from a white one; on a white port both
    // would look the same.
    Paint(port, 0, 0, 4, 3, kRed);
    Draw(port, image, CGRectMake(0, 0, 4, 3));
    // Darkness by the eye's weights: red 255 - 76 = 179, green 255 - 150 = 105, blue 226,
    // grey 127. Each shows its premultiplied colour over red's (1 - alpha).
    const uint32_t expected[3][4] = {
        {0xFF0000, 0x966900, 0x1D00E2, kRed}, // green: red's 255 × 150/255 and 105
        {0x000000, 0xC04040, kRed, 0x000000},
        {kRed, kRed, kRed, kRed},
    };
    // The grey pixel, traced: 0x80 at alpha 127 is 128 × 127 / 255 = 64 when premultiplied. Red
    // adds 255 - 127 = 128 to its own channel only, giving 192, 64, 64, which is 0xC04040.
    for (int16_t v = 0; v < 3; ++v)
        for (int16_t h = 0; h < 4; ++h)
            EXPECT_EQ(kzplat::PortPixel(port, h, v), expected[v][h]) << h << "," << v;
    CGImageRelease(image);
    DisposeGWorld(port);
    DisposeGWorld(source);
}

TEST(CoreGraphics, DrawingKeepsToThePortsClip) {
    GWorldPtr source = World(6, 6);
    // The image is black all over and as large as the port, so a pixel that stays white can only
    // be due to the clip.
    Paint(source, 0, 0, 6, 6, 0x000000);
    CGImageRef image = nullptr;
    ASSERT_EQ(CreateCGImageFromPixMaps(GetGWorldPixMap(source), nullptr, &image), noErr);
    GWorldPtr port = World(6, 6);
    const Rect clip{1, 2, 4, 5}; // rows 1 to 3, columns 2 to 4
    // ClipRect acts on the current port. That is the destination, because World made it current
    // last; creating the source after it would clip the wrong world.
    ClipRect(&clip);
    Draw(port, image, CGRectMake(0, 0, 6, 6));
    for (int16_t v = 0; v < 6; ++v)
        for (int16_t h = 0; h < 6; ++h) {
            const bool inside = h >= 2 && h < 5 && v >= 1 && v < 4;
            ASSERT_EQ(kzplat::PortPixel(port, h, v), inside ? 0u : kWhite) << h << "," << v;
        }
    CGImageRelease(image);
    DisposeGWorld(port);
    DisposeGWorld(source);
}

// One layout to read: two pixels of four bytes each, in memory order, and the colours they must
// give on a white port.
struct ByteCase {
    const char* name;
    CGBitmapInfo info;
    std::vector<uint8_t> pixels; // 2 × 1
    uint32_t left, right;        // over white
};

// Alpha cases worked out: black at 0x80 leaves 255 - 128 = 127 of the white, so 0x7F in each
// channel. The premultiplied pixel 0x80, 0x40, 0, 0 adds its red as it stands: 64 + 127 = 191, or
// 0xBF, with 0x7F in green and blue. In the little-endian case the bytes 33 22 11 00 form the word
// 0x00112233.
TEST(CoreGraphics, ImagesFromBytesInEachLayout) {
    const ByteCase cases[] = {
        {"ARGB big",
         kCGImageAlphaNoneSkipFirst,
         {0, 0x11, 0x22, 0x33, 0, 0xFF, 0, 0},
         0x112233,
         0xFF0000},
        {"BGRA little",
         kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little,
         {0x33, 0x22, 0x11, 0, 0, 0, 0xFF, 0},
         0x112233,
         0xFF0000},
        {"RGBA alpha", kCGImageAlphaLast, {0, 0, 0, 0x80, 0, 0, 0, 0}, 0x7F7F7F, kWhite},
        {"premultiplied",
         kCGImageAlphaPremultipliedFirst,
         {0xFF, 0, 0xFF, 0, 0x80, 0x40, 0, 0},
         0x00FF00,
         0xBF7F7F},
    };
    for (const auto& c : cases) {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // The bytes stay owned by the cases array, which outlives the provider and the image, so
        // there is no release callback.
        CGDataProviderRef provider =
            CGDataProviderCreateWithData(nullptr, c.pixels.data(), c.pixels.size(), nullptr);
        CGImageRef image = CGImageCreate(2, 1, 8, 32, 8, rgb, c.info, provider, nullptr, false,
                                         kCGRenderingIntentDefault);
        // The provider and the colour space are let go before anything is drawn, so the image has
        // to work without the caller's references to them.
        CGDataProviderRelease(provider);
        CGColorSpaceRelease(rgb);
        ASSERT_NE(image, nullptr) << c.name;
        GWorldPtr port = World(2, 1);
        Draw(port, image, CGRectMake(0, 0, 2, 1));
        EXPECT_EQ(kzplat::PortPixel(port, 0, 0), c.left) << c.name;
        EXPECT_EQ(kzplat::PortPixel(port, 1, 0), c.right) << c.name;
        CGImageRelease(image);
        DisposeGWorld(port);
    }
}

// A running total instead of a flag, so that a missing, a repeated and a wrong callback give
// different numbers.
int gReleased = 0;
// Adds the size, plus 100 if the info pointer arrived. One correct call for 16 bytes gives 116,
// two give 232, and one without info gives 16.
void CountRelease(void* info, const void*, size_t size) {
    gReleased += int(size) + (info ? 100 : 0);
}

TEST(CoreGraphics, RefusedLayoutsAndReferences) {
    const uint8_t bytes[16] = {};
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    gReleased = 0;
    CGDataProviderRef provider = CGDataProviderCreateWithData(&gReleased, bytes, 16, CountRelease);
    // Each refusal below departs from an accepted layout: first 5-bit components in 16-bit pixels,
    // then 32-bit pixels with no alpha or skipped byte named.
    EXPECT_EQ(CGImageCreate(2, 2, 5, 16, 4, rgb, 0, provider, nullptr, false, 0), nullptr);
    EXPECT_EQ(CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaNone, provider, nullptr, false, 0),
              nullptr);
    EXPECT_EQ(CGImageCreate(2, 3, 8, 32, 8, rgb, kCGImageAlphaFirst, provider, nullptr, false, 0),
              nullptr); // 16 bytes hold two rows of 8
    // A decode array is refused for being present at all; the same call with a null one succeeds
    // further down.
    const CGFloat decode[8] = {};
    EXPECT_EQ(CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaFirst, provider, decode, false, 0),
              nullptr);
    // No colour space was created at this address, so the call has to recognise that without
    // reading through the pointer.
    auto* forged = reinterpret_cast<CGColorSpaceRef>(uintptr_t(0x1000));
    EXPECT_EQ(
        CGImageCreate(2, 2, 8, 32, 8, forged, kCGImageAlphaFirst, provider, nullptr, false, 0),
        nullptr);
    CGImageRef image =
        CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaFirst, provider, nullptr, false, 0);
    ASSERT_NE(image, nullptr);
    CGDataProviderRelease(provider);
    // The image is still alive here, yet the callback has already run: an image does not keep its
    // provider, or the provider's bytes, in use. The total also shows that the refused calls above
    // held on to no reference.
    EXPECT_EQ(gReleased, 116); // the release callback ran once, with its info
    CGColorSpaceRelease(rgb);

    // Starts as a non-null value so that the check for null proves the failing call wrote to it.
    // The context below is started the same way.
    CGImageRef out = reinterpret_cast<CGImageRef>(uintptr_t(1));
    GWorldPtr small = World(3, 3);
    GWorldPtr other = World(4, 3);
    EXPECT_EQ(CreateCGImageFromPixMaps(nullptr, nullptr, &out), paramErr);
    EXPECT_EQ(out, nullptr);
    // A mask must match the picture in size; here it is one column wider, 4 × 3 against 3 × 3.
    EXPECT_EQ(CreateCGImageFromPixMaps(GetGWorldPixMap(small), GetGWorldPixMap(other), &out),
              paramErr);

    // An 8-bit port gets no context, while the 32-bit ones do.
    GWorldPtr shallow = World(4, 4, 8);
    CGContextRef ctx = reinterpret_cast<CGContextRef>(uintptr_t(1));
    EXPECT_EQ(QDBeginCGContext(shallow, &ctx), paramErr);
    EXPECT_EQ(ctx, nullptr);
    ASSERT_EQ(QDBeginCGContext(small, &ctx), noErr);
    // The refusal must leave the context open and the reference unchanged, because both are used
    // again below before the proper end.
    EXPECT_EQ(QDEndCGContext(other, &ctx), paramErr); // not that port's
    auto* stale = reinterpret_cast<CGContextRef>(uintptr_t(0x2000));
    CGContextDrawImage(stale, CGRectMake(0, 0, 3, 3), image); // refused, nothing happens
    CGContextSaveGState(ctx);
    CGContextRestoreGState(ctx);
    ASSERT_EQ(QDEndCGContext(small, &ctx), noErr);
    CGContextRef ended = ctx;
    // The successful end set ctx to null, so this second attempt passes a null reference.
    EXPECT_EQ(QDEndCGContext(small, &ended), paramErr);
    CGImageRelease(image);
    CGImageRelease(image); // already gone: refused
    DisposeGWorld(shallow);
    DisposeGWorld(other);
    DisposeGWorld(small);
}

// The drag image of a selection: black box-glyph text on white, its own mask, drawn over a
// grey port with a frame, with a saved and restored state around it.
GWorldPtr DrawScene() {
    GWorldPtr text = World(30, 12);
    // Has to come before DrawText, as it decides the shapes the text is drawn with, and so the
    // golden's pixels.
    kzplat::SetBoxGlyphs(true);
    TextSize(9);
    MoveTo(2, 10);
    DrawText("Kz a", 0, 4);
    // From here on this is the current port, so the paint and the frame go into it and not into
    // the text world.
    GWorldPtr port = World(48, 32);
    Paint(port, 0, 0, 48, 32, 0xC0C0C0);
    const Rect frame{2, 2, 30, 46};
    FrameRect(&frame);
    CGImageRef image = nullptr;
    PixMapHandle pm = GetGWorldPixMap(text);
    // ASSERT cannot be used in a function that returns a value, so a null result carries the
    // failure to the test.
    if (CreateCGImageFromPixMaps(pm, pm, &image) != noErr) return nullptr;
    CGContextRef ctx = nullptr;
    if (QDBeginCGContext(port, &ctx) != noErr) return nullptr;
    CGContextSaveGState(ctx);
    // The rectangle has the size of the text world, 30 × 12, so the glyphs are not scaled.
    CGContextDrawImage(ctx, CGRectMake(9, 10, 30, 12), image);
    CGContextRestoreGState(ctx);
    QDEndCGContext(port, &ctx);
    CGImageRelease(image);
    DisposeGWorld(text);
    return port;
}

TEST(CoreGraphics, TheDragImageSceneMatchesItsGolden) {
    kztest::TempFolder folder("kzcg");
    GWorldPtr port = DrawScene();
    ASSERT_NE(port, nullptr);
    const std::string written = folder.Path("scene.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, written.c_str()), noErr);
    // Setting KZ_GOLDEN_OUT to a path copies the fresh picture there, which helps when the golden
    // has to be renewed. The comparison still runs, and fails until the new file is in place.
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(written));
    // The files are compared byte by byte, so a change in how the PNG is encoded fails here even
    // if the pixels are the same. The pixel checks below do not depend on the encoding.
    EXPECT_EQ(kztest::ReadFileBytes(written), kztest::ReadFileBytes(kGolden));
    // The image's top-left is at (9, 32 - 10 - 12 = 10): its white stays grey, the glyph box of
    // 'K' (columns 2 to 6, baseline 10 of the text) is black at (11, 19).
    EXPECT_EQ(kzplat::PortPixel(port, 9, 10), 0xC0C0C0u);
    // Text column 2 lands on 9 + 2 = 11, and port row 19 is text row 9, the one just above the
    // baseline.
    EXPECT_EQ(kzplat::PortPixel(port, 11, 19), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 2, 2), 0x000000u); // the frame
    DisposeGWorld(port);
}

} // namespace
