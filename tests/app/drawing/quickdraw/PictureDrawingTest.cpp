// Picture drawing through bottlenecks: the hooks that come and go, face darkening of 32-bit
// and 8-bit maps computed by hand, hooked picture drawing, and engraved (embossed) artwork.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>

#include "../PictFixtures.h"
#include "drawing/DrawingServices.h"
#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"

namespace {

uint32_t PixelOf(const RGBColor& c) {
    // Drops the low byte of each component to give 0x00RRGGBB, as PortPixel returns it: 0xFFFF
    // becomes 0xFF.
    return static_cast<uint32_t>(c.red >> 8) << 16 | static_cast<uint32_t>(c.green >> 8) << 8 |
           static_cast<uint32_t>(c.blue >> 8);
}

// The middle of FaceGray and ShadowGray, per component, as the darkening computes it.
uint32_t MiddlePixel() {
    const RGBColor& f = GetStandardColor(StandardColor::kFaceGray);
    const RGBColor& s = GetStandardColor(StandardColor::kShadowGray);
    // Dividing the sum by 512 halves it and keeps the high byte in one step. Adding the full
    // components first matters: 0xDDDD and 0x8888 sum to 91749 and give 179, while averaging their
    // high bytes 221 and 136 would give 178.
    return ((uint32_t{f.red} + s.red) / 512) << 16 | ((uint32_t{f.green} + s.green) / 512) << 8 |
           ((uint32_t{f.blue} + s.blue) / 512);
}

// Each test draws into a new port of its own, which SetUp makes current. A test that sets another
// port or hangs a record of its own on this one must undo that before it ends.
class PictureDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillStandardColors();
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        SetPort(fPort);
    }
    void TearDown() override {
        DisposePort(fPort);
        ResetStandardColorsForTest();
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fPort, h, v); }
    CGrafPtr fPort = nullptr;
};

void CountingBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn);
// A bits procedure is handed no context of its caller's, so the count has to be global. A test
// that reads it sets it to zero first.
int gCounted = 0;
void CountingBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn) {
    ++gCounted;
    // Passes the copy on, so that pixels still reach the port while calls are counted.
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
}

TEST_F(PictureDrawingTest, APortWithoutARecordGetsOneAndLosesItAgain) {
    ASSERT_EQ(GetPortGrafProcs(fPort), nullptr);
    // The same saver has to go to the install and to its matching remove, and must live as long as
    // the hook is in place.
    BitsHookSaver saver;
    InstallFaceDarkeningBitsProc(&saver);
    // Fatal, because the next line reads through the record.
    ASSERT_NE(GetPortGrafProcs(fPort), nullptr);
    EXPECT_EQ(GetPortGrafProcs(fPort)->bitsProc, &FaceDarkeningBitsProc);
    RemoveFaceDarkeningBitsProc(&saver);
    EXPECT_EQ(GetPortGrafProcs(fPort), nullptr);
}

TEST_F(PictureDrawingTest, APortWithARecordGetsItsBitsProcedureBack) {
    CQDProcs own;
    // Fills every bottleneck with the standard one, so that only the bits procedure differs.
    SetStdCProcs(&own);
    own.bitsProc = CountingBits;
    SetPortGrafProcs(fPort, &own);
    BitsHookSaver saver;
    InstallFaceDarkeningBitsProc(&saver);
    // The port's own record stays in place and only its bits procedure is exchanged.
    EXPECT_EQ(GetPortGrafProcs(fPort), &own);
    EXPECT_EQ(own.bitsProc, &FaceDarkeningBitsProc);
    RemoveFaceDarkeningBitsProc(&saver);
    EXPECT_EQ(GetPortGrafProcs(fPort), &own);
    EXPECT_EQ(own.bitsProc, &CountingBits);
    // The record is a local, so the port must let go of it before the test returns and TearDown
    // disposes of the port.
    SetPortGrafProcs(fPort, nullptr);
}

// A 32-bit map of 4 × 3 pixels of the caller's over a block with one more row, every pixel
// FaceGray-like, the extra row too.
struct DirectMap {
    DirectMap() {
        // 80 bytes: three rows of the map and one guard row, each with four pixels of 4 bytes and
        // a spare one, 20 bytes in all.
        block = NewPtrClear(kRowBytes * 4);
        map.baseAddr = block;
        // The flag in rowBytes is how CopyBits tells a pixel map from a plain bitmap behind the
        // same pointer type.
        map.rowBytes = static_cast<int16_t>(kPixMapFlag | kRowBytes);
        map.bounds = Rect{0, 0, 3, 4};
        // Rect runs top, left, bottom, right, so this is 3 rows of 4 columns.
        map.pixelType = 16;
        map.pixelSize = 32;
        map.cmpCount = 3;
        map.cmpSize = 8;
        map.hRes = map.vRes = 72 << 16;
    }
    // The block belongs to this object, so a DirectMap must not be copied.
    ~DirectMap() { DisposePtr(block); }
    // Takes h up to 4 and v up to 3, which reaches the spare column and the guard row outside the
    // map's bounds.
    uint32_t& At(int h, int v) { return reinterpret_cast<uint32_t*>(block + v * kRowBytes)[h]; }
    static constexpr int kRowBytes = 20; // a spare column of 4 bytes too
    Ptr block;
    PixMap map{};
};

TEST_F(PictureDrawingTest, FaceDarkeningOfA32BitMapByHand) {
    const uint32_t face = PixelOf(GetStandardColor(StandardColor::kFaceGray));
    // Same high nibbles as FaceGray, another low nibble: darkened too.
    const uint32_t alike = (face & 0x00F0F0F0) | 0x00050505;
    const uint32_t other = 0x00102030;
    DirectMap m;
    for (int v = 0; v < 4; ++v)
        for (int h = 0; h < 5; ++h)
            m.At(h, v) = face;
    m.At(1, 0) = alike;
    m.At(2, 0) = other;
    // The source rectangle reaches past the map's bottom: only the map's rows and columns
    // change, not the spare column or the row under it.
    const Rect src{0, 0, 4, 4};
    const Rect dst{10, 10, 14, 14};
    BitsHookSaver saver;
    InstallFaceDarkeningBitsProc(&saver);
    // Copying to the current port goes through its bits procedure, which is how the hook gets to
    // see the map.
    CopyBits(reinterpret_cast<const BitMap*>(&m.map), GetPortBitMapForCopyBits(fPort), &src, &dst,
             0, nullptr);
    RemoveFaceDarkeningBitsProc(&saver);
    const uint32_t middle = MiddlePixel();
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 4; ++h) {
            // Of the map's twelve pixels only the one set to another colour may stay as it was.
            const uint32_t want = (h == 2 && v == 0) ? other : middle;
            // The darkening is done in the map's own pixels, so the caller's map is changed as
            // well as the port. The unused top byte is left out of the comparison.
            EXPECT_EQ(m.At(h, v) & 0x00FFFFFF, want) << h << "," << v;
            EXPECT_EQ(Pixel(static_cast<int16_t>(10 + h), static_cast<int16_t>(10 + v)), want)
                << h << "," << v;
        }
    for (int h = 0; h < 5; ++h)
        EXPECT_EQ(m.At(h, 3), face) << "row under the map, column " << h;
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(m.At(4, v), face) << "spare column, row " << v;
}

TEST_F(PictureDrawingTest, FaceDarkeningOfAn8BitMapDrawsThroughACopyOfItsTable) {
    const RGBColor& face = GetStandardColor(StandardColor::kFaceGray);
    const RGBColor& shadow = GetStandardColor(StandardColor::kShadowGray);
    // Room for the header and two entries; ctSize holds the number of entries less one, hence 1.
    Handle tableHandle = NewHandleClear(kColorTableHeaderSize + 2 * kColorSpecSize);
    auto table = reinterpret_cast<CTabHandle>(tableHandle);
    (**table).ctSeed = 77;
    (**table).ctSize = 1;
    (**table).ctTable[0].value = 0;
    (**table).ctTable[0].rgb = RGBColor{0xFFFF, 0, 0};
    (**table).ctTable[1].value = 1;
    (**table).ctTable[1].rgb = face;
    // Cleared memory makes all eight pixels index 0, the red entry, before one is set to the
    // FaceGray entry.
    Ptr pixels = NewPtrClear(4 * 2);
    pixels[1] = 1; // (1, 0) FaceGray, the others red
    PixMap map{};
    map.baseAddr = pixels;
    map.rowBytes = static_cast<int16_t>(kPixMapFlag | 4);
    map.bounds = Rect{0, 0, 2, 4};
    map.pixelSize = 8;
    map.cmpCount = 1;
    map.cmpSize = 8;
    map.hRes = map.vRes = 72 << 16;
    map.pmTable = table;
    const Rect src{0, 0, 2, 4};
    const Rect dst{0, 0, 2, 4};
    BitsHookSaver saver;
    InstallFaceDarkeningBitsProc(&saver);
    CopyBits(reinterpret_cast<const BitMap*>(&map), GetPortBitMapForCopyBits(fPort), &src, &dst, 0,
             nullptr);
    RemoveFaceDarkeningBitsProc(&saver);
    const uint32_t middle = (((uint32_t{face.red} + shadow.red) / 2) >> 8) << 16 |
                            (((uint32_t{face.green} + shadow.green) / 2) >> 8) << 8 |
                            (((uint32_t{face.blue} + shadow.blue) / 2) >> 8);
    EXPECT_EQ(Pixel(1, 0), middle);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    // The map keeps its own table, unchanged.
    EXPECT_EQ(map.pmTable.get(), table);
    // Unlike the 32-bit case, neither pixels nor table may change: the darker colour lives only in
    // the copy of the table used for drawing.
    EXPECT_EQ((**table).ctSeed, 77);
    EXPECT_EQ((**table).ctTable[1].rgb.red, face.red);
    EXPECT_EQ(static_cast<uint8_t>(pixels[1]), 1);
    DisposePtr(pixels);
    DisposeHandle(tableHandle);
}

TEST_F(PictureDrawingTest, TransparentDrawingPutsThePortBackAsItWas) {
    using namespace kzpict;
    // A header and an end opcode only, so nothing is drawn and just the setting up and putting
    // back are tested.
    Bytes b = Header(4, 4);
    End(b);
    Handle h = kztest::NewHandleWith(b);
    const RGBColor red{0xFFFF, 0, 0};
    // A background other than white, so a call that merely reset it to white would be caught.
    RGBBackColor(&red);
    const Rect r{0, 0, 4, 4};
    DrawPictureWithBitsHook(reinterpret_cast<PicHandle>(h), &r, true);
    EXPECT_EQ(GetPortGrafProcs(fPort), nullptr);
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ(back.red, 0xFFFF);
    EXPECT_EQ(back.green, 0);
    CQDProcs own;
    SetStdCProcs(&own);
    own.bitsProc = CountingBits;
    SetPortGrafProcs(fPort, &own);
    // The second pass covers a port that already has a record: its own procedure must be back
    // afterwards.
    DrawPictureWithBitsHook(reinterpret_cast<PicHandle>(h), &r, true);
    EXPECT_EQ(own.bitsProc, &CountingBits);
    SetPortGrafProcs(fPort, nullptr);
    DisposeHandle(h);
}

TEST_F(PictureDrawingTest, EmbossingEngravesTheArtwork) {
    const Rect all{0, 0, 20, 20};
    EraseRect(&all);
    // A black square covering pixels 5 to 7 both ways. Moved by one it reaches (8, 8), the one
    // highlight pixel checked below.
    const Rect art{5, 5, 8, 8};
    PaintRect(&art);
    EmbossRectContents(&all);
    const uint32_t face = PixelOf(GetStandardColor(StandardColor::kFaceGray));
    const uint32_t shadow = PixelOf(GetStandardColor(StandardColor::kShadowGray));
    EXPECT_EQ(Pixel(1, 1), face);
    EXPECT_EQ(Pixel(5, 5), shadow);
    EXPECT_EQ(Pixel(7, 7), shadow);
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFu); // the highlight, one pixel down and right
    EXPECT_EQ(Pixel(15, 15), face);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    // A new port's clip is wide open, with a negative top. Had the embossing left its own
    // rectangle as the clip, the top would be 0.
    EXPECT_LT(bounds.top, 0); // the wide-open clip is back
    DisposeRgn(clip);
}

TEST_F(PictureDrawingTest, EmbossingWhileRecordingOrWithOwnBottlenecksChangesNothing) {
    const Rect all{0, 0, 20, 20};
    EraseRect(&all);
    const Rect art{5, 5, 8, 8};
    PaintRect(&art);
    PicHandle picture = OpenPicture(&all);
    EmbossRectContents(&all);
    ClosePicture();
    KillPicture(picture);
    // The ground is still white and the square still black, where embossing would have made them
    // FaceGray and ShadowGray.
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
    CQDProcs own;
    SetStdCProcs(&own);
    // This record holds nothing but standard procedures; that the port has one at all is enough to
    // turn embossing off.
    SetPortGrafProcs(fPort, &own);
    EmbossRectContents(&all);
    SetPortGrafProcs(fPort, nullptr);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
}

// A 32-bit direct bits picture of w × h whose pixels (0x00RRGGBB) come from the function, with
// the given component size.
template <typename Colour>
PicHandle DirectPicture(int16_t w, int16_t h, Colour colour, uint16_t cmpSize = 8) {
    using namespace kzpict;
    // Height comes before width here, the reverse of this function's own parameters.
    Bytes b = Header(h, w);
    Clip(b, h, w);
    // Each row is w * 4 bytes whatever cmpSize says. With 16 the picture claims components that
    // three to a pixel would not fit in its 32 bits, while its data stay 8 bits each.
    PixMapSpec s{0x009A, 0, 0, h, w, static_cast<uint16_t>(w * 4), 1, 32, 3, cmpSize};
    DirectBits(b, s);
    // Pixels are written row by row, left to right, one long each, matching the row length given
    // above.
    for (int16_t v = 0; v < h; ++v)
        for (int16_t x = 0; x < w; ++x)
            Long(b, colour(x, v));
    End(b);
    return reinterpret_cast<PicHandle>(kztest::NewHandleWith(b));
}

void Dispose(PicHandle picture) {
    // These pictures come from plain handles, so they are released as such.
    DisposeHandle(reinterpret_cast<Handle>(picture));
}

TEST_F(PictureDrawingTest, ADirectBitsPictureWithSixteenBitComponentsDrawsAfterItsRepair) {
    // Claims 16-bit components over ordinary 8-bit data; the drawn pixels must be red all the
    // same.
    PicHandle picture = DirectPicture(
        4, 4, [](int, int) { return 0xFF0000u; }, 16);
    const Rect r{0, 0, 4, 4};
    InstallDrawingShellServices();
    DrawPictureWithBitsHook(picture, &r, false);
    RemoveDrawingShellServices();
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
    Dispose(picture);
}

TEST_F(PictureDrawingTest, TransparentDrawingLeavesWhitePixelsOut) {
    PicHandle picture =
        DirectPicture(4, 4, [](int x, int) { return x < 2 ? 0xFF0000u : 0xFFFFFFu; });
    const Rect all{0, 0, 4, 4};
    const RGBColor blue{0, 0, 0xFFFF};
    // Blue ground, so a white pixel that was copied can be told from one left out.
    RGBForeColor(&blue);
    PaintRect(&all);
    // Black again before the picture, since the foreground colour would tint its copied pixels.
    RGBForeColor(&GetStandardColor(StandardColor::kStdBlack));
    DrawPictureWithBitsHook(picture, &all, true);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(3, 0), 0x0000FFu);
    Dispose(picture);
}

TEST_F(PictureDrawingTest, ThePrintJobsPortChangesNothing) {
    CQDProcs own;
    SetStdCProcs(&own);
    own.bitsProc = CountingBits;
    SetPortGrafProcs(fPort, &own);
    // The current print job draws into this port.
    PrintJob job;
    job.port = fPort;
    SetCurrentPrintJob(&job);
    PicHandle picture = DirectPicture(4, 4, [](int, int) { return 0xFF0000u; });
    const Rect r{0, 0, 4, 4};
    gCounted = 0;
    // Transparent drawing is asked for, yet the port's own procedure must see the picture's single
    // copy.
    DrawPictureWithBitsHook(picture, &r, true);
    EXPECT_EQ(gCounted, 1); // its own procedure drew, not the transparent one
    EXPECT_EQ(own.bitsProc, &CountingBits);
    BitsHookSaver saver;
    InstallFaceDarkeningBitsProc(&saver);
    EXPECT_EQ(own.bitsProc, &CountingBits);
    // The matching remove must also leave the port's procedure alone when the install changed
    // nothing.
    RemoveFaceDarkeningBitsProc(&saver);
    // Embossing already does nothing on a port with a record of its own, so the record has to go
    // first for the print job to be the only reason left.
    SetPortGrafProcs(fPort, nullptr);
    // Emboss on the print job's port draws nothing.
    const Rect all{0, 0, 20, 20};
    EraseRect(&all);
    PaintRect(&r);
    EmbossRectContents(&all);
    EXPECT_EQ(Pixel(1, 1), 0x000000u);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);
    SetCurrentPrintJob(nullptr);
    Dispose(picture);
}

TEST_F(PictureDrawingTest, TilesFollowTheGridFromTheRectanglesTopLeft) {
    // A 4 × 4 tile red at its top-left pixel only.
    PicHandle tile =
        DirectPicture(4, 4, [](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : 0x00FF00u; });
    const Rect all{0, 0, 30, 30};
    EraseRect(&all);
    // The visible part starts at (3, 3), not on the grid.
    const Rect clip{3, 3, 30, 30};
    ClipRect(&clip);
    // With tiles of 4 the grid lines are at 0, 4 and 8. Starting the tiles at the clip's corner
    // instead would put red at (3, 3).
    const Rect r{0, 0, 12, 12};
    DrawTiledPicture(tile, &r, false, 0);
    ClipRect(&all);
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFu); // outside the clip
    EXPECT_EQ(Pixel(3, 3), 0x00FF00u); // the first tile's last pixel
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u); // the second tile's first
    EXPECT_EQ(Pixel(8, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(11, 11), 0x00FF00u);
    EXPECT_EQ(Pixel(12, 12), 0xFFFFFFu); // past the rectangle
    Dispose(tile);
}

// The form objects' cached bitmap, as far as the tiles reach it: each call kept.
class CachedTiles : public IDrawingFormObjects {
public:
    bool DrawTiledCachedBitmap(PicHandle picture, const Rect* area, int16_t tileWidth,
                               int16_t tileHeight, bool transparent, int32_t option) override {
        ++fCalls;
        fPicture = picture;
        // Copied, not pointed to, so that the test can read the area after the call has returned.
        fArea = *area;
        fTileWidth = tileWidth;
        fTileHeight = tileHeight;
        fTransparent = transparent;
        fOption = option;
        return true;
    }
    int fCalls = 0;
    PicHandle fPicture = nullptr;
    Rect fArea{};
    int16_t fTileWidth = 0, fTileHeight = 0;
    bool fTransparent = false;
    int32_t fOption = 0;
};

// Drawn into the shared offscreen buffer, the tiles go through the cached bitmap over the area
// aligned on the grid; drawn into the window, or while the buffer records, they do not.
TEST_F(PictureDrawingTest, IntoTheOffscreenBufferTilesGoThroughTheCachedBitmap) {
    ResetShellState();
    InstallDrawingShellServices();
    taskuser process;
    process.processNumber = 1;
    // Points at a local record, so it has to be cleared again before the test ends.
    gCurrentProcessRecord = &process;
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    SetPort(GetWindowPort(window));
    CachedTiles tiles;
    SetDrawingFormObjects(&tiles);
    PicHandle tile = DirectPicture(4, 4, [](int, int) { return 0xFF0000u; });
    const Rect bracket{0, 0, 50, 80};
    BeginOffscreenDrawingInPort(&bracket);
    CGrafPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    CGrafPtr current = nullptr;
    GetPort(&current);
    // The rest depends on the buffer being the current port, so a mismatch ends the test here.
    ASSERT_EQ(current, buffer);
    const Rect clip{5, 6, 40, 40};
    ClipRect(&clip);
    const Rect r{1, 2, 21, 22};
    // The clip begins 4 right of and 4 below the rectangle's corner, exactly one tile on, so
    // aligning moves nothing: 2 + 4 = 6 and 1 + 4 = 5. Right and bottom stay at 22 and 21, as the
    // clip only ends at 40.
    DrawTiledPicture(tile, &r, true, 77);
    ASSERT_EQ(tiles.fCalls, 1);
    EXPECT_EQ(tiles.fPicture, tile);
    // The visible part starts at (6, 5): the grid from (2, 1) puts it back to (6, 5).
    EXPECT_EQ(tiles.fArea.left, 6);
    EXPECT_EQ(tiles.fArea.top, 5);
    EXPECT_EQ(tiles.fArea.right, 22);
    EXPECT_EQ(tiles.fArea.bottom, 21);
    EXPECT_EQ(tiles.fTileWidth, 4);
    EXPECT_EQ(tiles.fTileHeight, 4);
    EXPECT_TRUE(tiles.fTransparent);
    EXPECT_EQ(tiles.fOption, 77);
    const Rect frame{0, 0, 50, 80};
    // The buffer is still the current port; only the open picture keeps the tiles from the cached
    // bitmap, so the count must stay at 1.
    PicHandle recorded = OpenPicture(&frame);
    DrawTiledPicture(tile, &r, false, 0);
    ClosePicture();
    KillPicture(recorded);
    EXPECT_EQ(tiles.fCalls, 1);
    EndOffscreenDrawing();
    // The bracket has ended, so this goes to the window and again must not reach the cached
    // bitmap.
    DrawTiledPicture(tile, &r, false, 0);
    EXPECT_EQ(tiles.fCalls, 1);
    // The registered object is a local and must be taken out before it goes.
    SetDrawingFormObjects(nullptr);
    Dispose(tile);
    // The window's port must not be the current one when the window is disposed of.
    SetPort(fPort);
    kzplat::DisposeTestWindow(window);
    gCurrentProcessRecord = nullptr;
    RemoveDrawingShellServices();
    ResetShellState();
}

TEST_F(PictureDrawingTest, AMaskPictureShowsThePictureWhereItIsBlack) {
    PicHandle picture = DirectPicture(4, 4, [](int, int) { return 0xFF0000u; });
    // Black in the two left columns and white in the others, so only x below 2 may show the red
    // picture.
    PicHandle mask = DirectPicture(4, 4, [](int x, int) { return x < 2 ? 0x000000u : 0xFFFFFFu; });
    const Rect all{0, 0, 10, 10};
    EraseRect(&all);
    const Rect r{0, 0, 4, 4};
    DrawMaskedPicture(picture, mask, &r, false);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(1, 3), 0xFF0000u);
    EXPECT_EQ(Pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
    // Without the mask's world the picture is drawn alone.
    EraseRect(&all);
    // Erased just before, so the red at (3, 3), which the mask kept white, can only come from this
    // unmasked drawing.
    DrawMaskedPicture(picture, nullptr, &r, false);
    EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
    Dispose(picture);
    Dispose(mask);
}

} // namespace
