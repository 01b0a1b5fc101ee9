// Pictures rendered once into pixel maps and blitted: tiling, greying, masks, the sharing of
// the application's bitmaps by id inside a switched resource context, the caches the shell
// makes and deletes, and bad pictures that draw nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "drawing/DrawingServices.h"
#include "forms/definitions/AIconList.h"
#include "forms/definitions/CachedResourceArrays.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VResBitmapCache.h"
#include "looks/core/LooksServices.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"

namespace {

constexpr ResType kPictType = 0x50494354; // 'PICT'
constexpr ResType kMaskType = 0x4D41534B; // 'MASK'
// Each channel of an RGBColor has 16 bits, while the pixel checks read 8 bits a channel, so this
// red comes back from a 32-bit port as 0xFF0000.
const RGBColor kRed{0xFFFF, 0, 0};
const RGBColor kBlue{0, 0, 0xFFFF};
const RGBColor kBlackColor{0, 0, 0};

// A picture of the frame recorded from what draw does.
PicHandle MakePicture(const Rect& frame, const std::function<void()>& draw) {
    // Recording needs a colour port of its own, so a scratch world is made current and the
    // caller's port and device are kept to be put back. The picture returned is a fresh handle: a
    // caller either hands it to a resource file or disposes of it.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 100, 100};
    EXPECT_EQ(noErr, NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
    SetGWorld(world, nullptr);
    PicHandle picture = OpenPicture(&frame);
    draw();
    ClosePicture();
    // The old port goes back before the world is disposed of, so the current port is never one
    // whose memory has gone.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return picture;
}

// Fills the whole frame with one colour, which makes any pixel inside it enough to tell whether
// the picture was drawn there. The foreground returns to black while the picture is still open, so
// that step is recorded too.
PicHandle Painted(const Rect& frame, const RGBColor& color) {
    return MakePicture(frame, [&] {
        RGBForeColor(&color);
        PaintRect(&frame);
        ForeColor(blackColor);
    });
}

// Gives each test a resource file with known pictures, a process record it can alter, a 60 by 60
// port to draw in and a new bitmap cache. Tests choose the sharing of bitmaps through
// SwitchResourceContext, fetch bitmaps by id, and check either the port's log through Drawn or
// single pixels. GetCachedBitmap hands out a reference, which the test gives back with Release.
class CachedBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fRef, 0);
        // AddResource makes the handle part of the open file, so the tests never dispose of these
        // pictures. Id 200 has no mask; id 201, below, has one under the same id.
        AddResource(reinterpret_cast<Handle>(Painted(Rect{0, 0, 10, 10}, kRed)), kPictType, 200,
                    kztest::PStr(""));
        AddResource(reinterpret_cast<Handle>(Painted(Rect{0, 0, 20, 20}, kRed)), kPictType, 201,
                    kztest::PStr(""));
        // The mask of 201 covers only half its picture's size.
        AddResource(reinterpret_cast<Handle>(Painted(Rect{0, 0, 10, 10}, kBlackColor)), kMaskType,
                    201, kztest::PStr(""));
        // The global points at the fixture's own record from here on, so a test can change the
        // flags without touching the real process.
        fSavedProcess = gCurrentProcessRecord;
        gCurrentProcessRecord = &fProcess;
        const Rect bounds{0, 0, 60, 60};
        ASSERT_EQ(noErr, NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0));
        SetGWorld(fWorld, nullptr);
        CreateBitmapCache();
    }
    // The saved process record must return here, because fProcess is destroyed with the fixture
    // and the global would otherwise point at dead memory. This also covers a test that set the
    // global to null.
    void TearDown() override {
        DeleteBitmapCache();
        gCurrentProcessRecord = fSavedProcess;
        DisposeGWorld(fWorld);
        CloseResFile(fRef);
    }
    // Byte 1 set with byte 2 clear is the single combination that counts as switched; the sharing
    // test runs through the other three.
    void SwitchResourceContext(bool on) {
        fProcess.dialogFlags2[1] = on ? 1 : 0;
        fProcess.dialogFlags2[2] = 0;
    }
    // Returns what draw logged on the fixture's port. The log is copied before recording stops.
    // Tests compare whole lists from one call after another, so each recording has to begin with
    // an empty log.
    std::vector<std::string> Drawn(const std::function<void()>& draw) {
        kzplat::RecordPort(fWorld, true);
        draw();
        std::vector<std::string> log = kzplat::PortLog(fWorld);
        kzplat::RecordPort(fWorld, false);
        return log;
    }

    kztest::TempFolder folder{"cached-bitmaps"};
    int16_t fRef = 0;
    taskuser fProcess;
    taskuser* fSavedProcess = nullptr;
    GWorldPtr fWorld = nullptr;
};

// 25 divided by 10 leaves a part tile, so three tiles are needed each way. The last one is drawn
// whole, from 20 to 30, and not cut off at 25.
TEST_F(CachedBitmapsTest, TilingTenByTenOverTwentyFiveDrawsNineTilesReachingThirty) {
    VPictureBitmap* bitmap = GetCachedBitmap(200);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(10, bitmap->GetWidth());
    EXPECT_EQ(10, bitmap->GetHeight());
    // The log writes left, top, right, bottom, unlike Rect, which starts with top. The second
    // entry, 10,0,20,10, is therefore the tile to the right of the first: tiles run along a row
    // before moving down.
    const std::vector<std::string> expected = {
        "CopyBits 0,0,10,10 to 0,0,10,10 mode 0",   "CopyBits 0,0,10,10 to 10,0,20,10 mode 0",
        "CopyBits 0,0,10,10 to 20,0,30,10 mode 0",  "CopyBits 0,0,10,10 to 0,10,10,20 mode 0",
        "CopyBits 0,0,10,10 to 10,10,20,20 mode 0", "CopyBits 0,0,10,10 to 20,10,30,20 mode 0",
        "CopyBits 0,0,10,10 to 0,20,10,30 mode 0",  "CopyBits 0,0,10,10 to 10,20,20,30 mode 0",
        "CopyBits 0,0,10,10 to 20,20,30,30 mode 0",
    };
    EXPECT_EQ(expected, Drawn([&] { bitmap->DrawTiled(Rect{0, 0, 25, 25}, false, 0, 0); }));
    // The looks' tiling by mode draws the same tiles.
    EXPECT_EQ(expected, Drawn([&] {
                  // The cast selects DrawTiled as VCachedBitmap declares it, which takes a
                  // transfer mode where the call above takes a transparent flag and colours.
                  // srcCopy is 0, hence the same "mode 0" lines.
                  static_cast<VCachedBitmap*>(bitmap)->DrawTiled(Rect{0, 0, 25, 25}, srcCopy,
                                                                 nullptr, nullptr, false);
              }));
    // Pixel 29 lies past the rectangle's edge at 25 but inside the last tile; pixel 30 is the
    // first one that no tile reaches and keeps the world's white.
    EXPECT_EQ(0xFF0000u, kzplat::PortPixel(fWorld, 29, 29));
    EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(fWorld, 30, 30));
    bitmap->Release();
}

// Tiling a rectangle far larger than the port draws only the tiles that meet the port's clip,
// on the grid from the rectangle's top-left: 4 by 4 tiles of 10 for a clip of 5 to 35, whatever
// the rectangle's size; the same through the looks' tiling and the cached tiling of pictures.
TEST_F(CachedBitmapsTest, TilingAHugeRectangleDrawsOnlyTheTilesThePortShows) {
    VPictureBitmap* bitmap = GetCachedBitmap(200);
    ASSERT_NE(nullptr, bitmap);
    // The tile at 0 covers 0 to 10 and so meets the clip's edge at 5, and the tile at 30 covers 30
    // to 40 and meets 35. One starting at 40 would miss, which leaves four each way, 16 in all.
    const Rect clip{5, 5, 35, 35};
    ClipRect(&clip);
    std::vector<std::string> expected;
    for (int top : {0, 10, 20, 30})
        for (int left : {0, 10, 20, 30})
            expected.push_back("CopyBits 0,0,10,10 to " + std::to_string(left) + "," +
                               std::to_string(top) + "," + std::to_string(left + 10) + "," +
                               std::to_string(top + 10) + " mode 0");
    // Without the limit to the clip this would take 200 tiles each way, 40,000 copies.
    const Rect huge{0, 0, 2000, 2000};
    EXPECT_EQ(expected, Drawn([&] { bitmap->DrawTiled(huge, false, 0, 0); }));
    EXPECT_EQ(expected, Drawn([&] {
                  static_cast<VCachedBitmap*>(bitmap)->DrawTiled(huge, srcCopy, nullptr, nullptr,
                                                                 false);
              }));
    bitmap->Release();
    InstallFormObjectServices();
    PicHandle picture = Painted(Rect{0, 0, 10, 10}, kRed);
    const std::vector<std::string> cached = Drawn([&] {
        EXPECT_TRUE(DrawingFormObjects().DrawTiledCachedBitmap(picture, &huge, 10, 10, false, 0));
    });
    // Only copies are counted here, so other lines in the log of the cached route would not
    // matter.
    size_t blits = 0;
    for (const std::string& line : cached)
        if (line.rfind("CopyBits", 0) == 0) ++blits;
    EXPECT_EQ(expected.size(), blits);
    KillPicture(picture);
    RemoveFormObjectServices();
    // Leaves the fixture with a bitmap cache again, as SetUp did, and then opens the clip to the
    // whole port.
    CreateBitmapCache();
    const Rect all{0, 0, 60, 60};
    ClipRect(&all);
}

TEST_F(CachedBitmapsTest, GreyingTurnsPureRedIntoGrey76AndLeavesBlack) {
    // The frame is 4 high and 6 wide, split into three upright strips 2 wide: red, black and blue.
    // The pixels read below, at x 0, 2 and 5, fall one in each.
    PicHandle picture = MakePicture(Rect{0, 0, 4, 6}, [] {
        const Rect red{0, 0, 4, 2}, black{0, 2, 4, 4}, blue{0, 4, 4, 6};
        RGBForeColor(&kRed);
        PaintRect(&red);
        RGBForeColor(&kBlackColor);
        PaintRect(&black);
        RGBForeColor(&kBlue);
        PaintRect(&blue);
    });
    VPictureBitmap bitmap(picture, nullptr, 0, 0);
    // Greying alters the rendered pixels of the bitmap, so it has to come before the drawing that
    // the checks read.
    bitmap.MakeGray();
    bitmap.Draw(Rect{0, 0, 4, 6}, false, 0, 0);
    EXPECT_EQ(0x4C4C4Cu, kzplat::PortPixel(fWorld, 0, 0)); // 0.299 x 255 = 76.2
    EXPECT_EQ(0x000000u, kzplat::PortPixel(fWorld, 2, 1)); // grey 0: left as it is
    EXPECT_EQ(0x1D1D1Du, kzplat::PortPixel(fWorld, 5, 3)); // 0.114 x 255 = 29.07
    KillPicture(picture);
}

// Follows the reference count through sharing: two fetches give one object with a count of 2, the
// first Release leaves it in the map, and the second takes it out.
TEST_F(CachedBitmapsTest, BitmapsAreSharedOnlyInASwitchedResourceContext) {
    SwitchResourceContext(true);
    VPictureBitmap* first = GetCachedBitmap(200);
    VPictureBitmap* second = GetCachedBitmap(200);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_TRUE(first->IsInCache());
    EXPECT_EQ(200, first->GetResourceId());
    EXPECT_EQ(1u, GetBitmapCache()->GetCount());
    first->Release();
    EXPECT_EQ(1u, GetBitmapCache()->GetCount());
    second->Release();
    EXPECT_EQ(0u, GetBitmapCache()->GetCount()); // the last release leaves the map

    // These are the three flag pairs other than byte 1 set and byte 2 clear; none of them may
    // share.
    struct Case {
        uint8_t second, third;
    } outside[] = {{0, 0}, {1, 1}, {0, 1}};
    for (const Case& c : outside) {
        fProcess.dialogFlags2[1] = c.second;
        fProcess.dialogFlags2[2] = c.third;
        VPictureBitmap* a = GetCachedBitmap(200);
        VPictureBitmap* b = GetCachedBitmap(200);
        ASSERT_NE(nullptr, a);
        // Both bitmaps are still held, so different addresses prove two objects and cannot come
        // from one block of memory used twice.
        EXPECT_NE(a, b);
        EXPECT_FALSE(a->IsInCache());
        EXPECT_EQ(0u, GetBitmapCache()->GetCount());
        a->Release();
        b->Release();
    }
    EXPECT_EQ(nullptr, GetCachedBitmap(999)); // no such 'PICT'
    gCurrentProcessRecord = nullptr;          // no process: nothing is cached
    VPictureBitmap* alone = GetCachedBitmap(200);
    ASSERT_NE(nullptr, alone);
    EXPECT_FALSE(alone->IsInCache());
    alone->Release();
}

TEST_F(CachedBitmapsTest, ADeletedCacheLetsItsBitmapsGoWithoutTouchingIt) {
    SwitchResourceContext(true);
    VPictureBitmap* bitmap = GetCachedBitmap(200);
    ASSERT_NE(nullptr, bitmap);
    // The cache goes while the test still holds a reference. The bitmap must outlive it and stop
    // counting itself as cached, or the Release below would try to leave a map that no longer
    // exists.
    DeleteBitmapCache();
    EXPECT_FALSE(bitmap->IsInCache());
    bitmap->Release();
    // Without a cache the bitmaps are made fresh.
    VPictureBitmap* fresh = GetCachedBitmap(200);
    ASSERT_NE(nullptr, fresh);
    EXPECT_FALSE(fresh->IsInCache());
    fresh->Release();
}

TEST_F(CachedBitmapsTest, AMaskIgnoresTheTransparentFlagAndItsColours) {
    VPictureBitmap* masked = GetCachedBitmap(201);
    ASSERT_NE(nullptr, masked);
    ASSERT_NE(nullptr, masked->GetMaskMap());
    // The flag and colours vary or look odd on purpose: with a mask, both passes must give exactly
    // one CopyDeepMask and no copy in mode 36.
    for (bool transparent : {false, true}) {
        const std::vector<std::string> log = Drawn([&] {
            masked->Draw(Rect{0, 0, 20, 20}, transparent, 0x12345678u, 0x9ABC0000u);
        });
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(0u, log[0].rfind("CopyDeepMask", 0)) << log[0];
    }
    // Without a mask: transparent copies in mode 36 with the colour as back colour, restored.
    VPictureBitmap* plain = GetCachedBitmap(200);
    ASSERT_NE(nullptr, plain);
    // Mode 36 leaves out source pixels that match the port's back colour, so Draw has to change
    // the port for a moment. A back colour left behind would affect later copies, since CopyBits
    // colours with it.
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ((std::vector<std::string>{"CopyBits 0,0,10,10 to 0,0,10,10 mode 36"}), Drawn([&] {
                  plain->Draw(Rect{0, 0, 10, 10}, true, 0xFFFFFFFFu, 0xFFFF0000u);
              }));
    RGBColor after;
    GetBackColor(&after);
    EXPECT_EQ(back.red, after.red);
    EXPECT_EQ(back.blue, after.blue);
    masked->Release();
    plain->Release();
}

// The mask's own frame is 10 by 10, yet its map must measure 20 by 20 like the picture's, because
// the mask is scaled up to fit.
TEST_F(CachedBitmapsTest, AMaskHalfItsPictureIsRenderedAtThePicturesSize) {
    VPictureBitmap* masked = GetCachedBitmap(201);
    ASSERT_NE(nullptr, masked);
    Rect picture{}, mask{};
    GetPixBounds(masked->GetPictureMap(), &picture);
    GetPixBounds(masked->GetMaskMap(), &mask);
    EXPECT_EQ(20, picture.right);
    EXPECT_EQ(20, picture.bottom);
    EXPECT_EQ(picture.right, mask.right);
    EXPECT_EQ(picture.bottom, mask.bottom);
    masked->Draw(Rect{0, 0, 20, 20}, false, 0, 0);
    // A mask kept at its own size would end at 10 and leave this corner white.
    EXPECT_EQ(0xFF0000u, kzplat::PortPixel(fWorld, 19, 19)); // the mask covers it all
    masked->Release();
}

TEST_F(CachedBitmapsTest, BadPicturesHaveNoImageAndDrawNothing) {
    // A picture starts with a 2-byte size and an 8-byte frame, so nine bytes are one too few to
    // hold even that header.
    Handle nine = kztest::NewHandleWith({0, 9, 0, 0, 0, 0, 0, 10, 0});
    Handle emptyFrame = reinterpret_cast<Handle>(Painted(Rect{0, 0, 10, 10}, kRed));
    (*reinterpret_cast<PicHandle>(emptyFrame))->picFrame = Rect{5, 5, 5, 5};
    Handle inverted = reinterpret_cast<Handle>(Painted(Rect{0, 0, 10, 10}, kRed));
    (*reinterpret_cast<PicHandle>(inverted))->picFrame = Rect{10, 10, 0, 0};
    // Four kinds of bad input take the same path: too short, a frame of no area, a frame whose
    // bottom and right come before its top and left, and null. Each still constructs an object,
    // with a null map and a width of 0.
    for (Handle bad : {nine, emptyFrame, inverted, static_cast<Handle>(nullptr)}) {
        VPictureBitmap bitmap(reinterpret_cast<PicHandle>(bad), nullptr, 0, 0);
        EXPECT_EQ(nullptr, bitmap.GetPictureMap());
        EXPECT_EQ(0, bitmap.GetWidth());
        EXPECT_TRUE(Drawn([&] {
                        bitmap.Draw(Rect{0, 0, 10, 10}, false, 0, 0);
                        bitmap.DrawTiled(Rect{0, 0, 30, 30}, true, 0, 0);
                        bitmap.MakeGray();
                    }).empty());
    }
    // A good picture with a bad mask draws without a mask.
    VPictureBitmap unmasked(reinterpret_cast<PicHandle>(GetResource(kPictType, 200)),
                            reinterpret_cast<PicHandle>(nine), 0, 0);
    EXPECT_NE(nullptr, unmasked.GetPictureMap());
    EXPECT_EQ(nullptr, unmasked.GetMaskMap());
    EXPECT_EQ(nullptr, LooksFormObjects().NewCachedBitmap(reinterpret_cast<PicHandle>(nine),
                                                          nullptr)); // default maker
    DisposeHandle(nine);
    DisposeHandle(emptyFrame);
    DisposeHandle(inverted);
}

TEST_F(CachedBitmapsTest, ABitmapWhoseMemoryRunsOutHasNoHalfMadeImage) {
    // Both resources are loaded before the failing runs start, so the operation exercises the
    // making and drawing of the bitmap and not the loading.
    PicHandle picture = reinterpret_cast<PicHandle>(GetResource(kPictType, 201));
    PicHandle mask = reinterpret_cast<PicHandle>(GetResource(kMaskType, 201));
    ASSERT_NE(nullptr, picture);
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        auto* bitmap = new VPictureBitmap(picture, mask, 0, 0);
        if (!bitmap) return true;
        // Either map may be null after a failure, but a map that does exist must be complete.
        for (PixMapHandle map : {bitmap->GetPictureMap(), bitmap->GetMaskMap()}) {
            if (!map) continue;
            // Every map made has its rows, all of them.
            Handle rows = reinterpret_cast<Handle>((*map)->baseAddr.get());
            EXPECT_NE(nullptr, rows);
            if (rows) {
                // The high bits of rowBytes are flags and are masked off first. Both maps have 20
                // rows, since the 10 by 10 mask is rendered at the picture's size.
                EXPECT_EQ(static_cast<Size>(((*map)->rowBytes & kRowBytesMask) * 20),
                          GetHandleSize(rows));
            }
        }
        // Drawing must cope with whatever maps the failure left, including none.
        bitmap->Draw(Rect{0, 0, 20, 20}, false, 0, 0);
        bitmap->Release();
        return true;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

TEST_F(CachedBitmapsTest, TheShellMakesAndDeletesBothCachesAndTheLooksAndDrawingUseThem) {
    // The fixture's cache is removed first, so that the one found below can only come from
    // MakePictureCache.
    DeleteBitmapCache();
    InstallFormDefinitionShellServices();
    InstallFormObjectServices();
    ShellFormObjects().MakePictureCache();
    EXPECT_TRUE(PictureCacheExists());
    ASSERT_NE(nullptr, GetBitmapCache());

    // Without the switched context the application's bitmap would not be shared, and the count
    // below would stay at 0.
    SwitchResourceContext(true);
    VCachedBitmap* application = GetApplicationBitmap(200);
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(10, application->GetWidth());
    EXPECT_EQ(1u, GetBitmapCache()->GetCount());
    application->Release();
    VCachedBitmap* made = LooksFormObjects().NewCachedBitmap(
        reinterpret_cast<PicHandle>(GetResource(kPictType, 201)), GetResource(kMaskType, 201));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(20, made->GetHeight());
    made->Release();

    PicHandle tile = reinterpret_cast<PicHandle>(GetResource(kPictType, 200));
    // The area is 15 high and 25 wide, which takes two rows of three tiles. The sixth and last
    // sits in the third column of the second row, at 20,10,30,20, and the transparent flag gives
    // mode 36.
    const Rect area{0, 0, 15, 25};
    const std::vector<std::string> log = Drawn([&] {
        EXPECT_TRUE(DrawingFormObjects().DrawTiledCachedBitmap(tile, &area, 10, 10, true, 0));
    });
    EXPECT_EQ(6u, log.size());
    EXPECT_EQ("CopyBits 0,0,10,10 to 20,10,30,20 mode 36", log.back());

    ShellFormObjects().DeletePictureCache();
    EXPECT_FALSE(PictureCacheExists());
    EXPECT_EQ(nullptr, GetBitmapCache());
    RemoveFormObjectServices();
    RemoveFormDefinitionShellServices();
    // With the services removed the same call answers false, which tells the caller that nothing
    // was drawn.
    EXPECT_FALSE(DrawingFormObjects().DrawTiledCachedBitmap(tile, &area, 10, 10, true, 0));
    CreateBitmapCache();
}

} // namespace
