// The caches of loaded resources: icons shared by id and kept until a purge, pictures freed as
// soon as their last user goes, purges that spare what is in use, and the drawing of icons.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "../../drawing/IconFixtures.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "drawing/DrawingServices.h"
#include "forms/definitions/AIconList.h"
#include "forms/definitions/CachedResourceArrays.h"
#include "looks/core/LooksServices.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"

namespace {

constexpr ResType kIconType = 0x6369636E; // 'cicn'
constexpr ResType kPictType = 0x50494354; // 'PICT'

// Makes a new handle on each call, because AddResource hands the handle over to the resource file
// and one handle cannot serve three resources. The three icons have the same bytes, hence the same
// size, which the purge tests count on.
Handle IconResource() {
    return kztest::NewHandleWith(kztest::Bytes(kzicon::IconImage()));
}

// A picture whose first byte tells which one it is.
Handle MarkedPicture(uint8_t mark) {
    // The picture is 12 bytes long, the size checked after the picture cache has been deleted.
    return kztest::NewHandleWith({mark, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0xFF});
}

// Builds an application resource file with three equal icons and two marked pictures, then
// installs the services through which the tests reach the icon list and the picture cache. Tests
// compare use counts and handles in the cache entries before and after releases and purges.
class CachedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fRef, 0);
        for (int16_t id : {128, 129, 130})
            AddResource(IconResource(), kIconType, id, kztest::PStr(""));
        // The tests ask for this picture as -5: the cache is keyed by the negative number, while
        // the resource itself has the positive id.
        AddResource(MarkedPicture(0xA5), kPictType, 5, kztest::PStr(""));
        AddResource(MarkedPicture(0xA6), kPictType, 6, kztest::PStr(""));
        // The application state outlives the test, so the former reference is kept here and put
        // back in TearDown.
        fSavedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = fRef;
        InstallFormDefinitionShellServices();
    }
    void TearDown() override {
        // The services go before the file is closed, because closing it disposes of the handles of
        // its loaded resources.
        RemoveFormDefinitionShellServices();
        AppState().applicationResFileRef = fSavedAppRef;
        CloseResFile(fRef);
    }
    // Answers a copy of the entry as it is now, so a test has to ask again after a release or
    // purge. An id without an entry is reported as a failure and gives a zeroed entry.
    static CachedResourceEntry EntryOf(ACachedResourceArray& array, int16_t id) {
        CachedResourceEntry entry{};
        EXPECT_TRUE(array.GetEntry(array.Find(id), &entry)) << id;
        return entry;
    }
    static int32_t SizeOf(Handle handle) { return static_cast<int32_t>(GetHandleSize(handle)); }

    kztest::TempFolder folder{"cached-resources"};
    int16_t fRef = 0;
    int16_t fSavedAppRef = -1;
};

TEST_F(CachedResourcesTest, TwoIconsOfOneIdLoadItOnceAndKeepItUntilThePurge) {
    AIconArray& array = GetIconList()->GetArray();
    {
        // Both icons live only in this block. Their destructors give up the two uses, and the
        // checks after the block see a count of 0 with the handle still loaded.
        AIcon first(128), second(128);
        ASSERT_NE(nullptr, first.GetColorIcon());
        EXPECT_EQ(first.GetColorIcon(), second.GetColorIcon());
        EXPECT_EQ(1, array.GetCount());
        EXPECT_EQ(2, EntryOf(array, 128).useCount);
        int16_t width = 0, height = 0;
        first.GetSize(&width, &height);
        EXPECT_EQ(kzicon::kSide, width);
        EXPECT_EQ(kzicon::kSide, height);
    }
    const CachedResourceEntry kept = EntryOf(array, 128);
    EXPECT_EQ(0, kept.useCount);
    ASSERT_NE(nullptr, kept.handle.get());
    // The size has to be read before the purge, which frees the handle.
    const int32_t size = SizeOf(kept.handle.get());
    EXPECT_EQ(size, PurgeIconList());
    EXPECT_EQ(nullptr, EntryOf(array, 128).handle.get());
    EXPECT_EQ(1, array.GetCount()); // the entry stays, and loads again
    AIcon again(128);
    EXPECT_NE(nullptr, again.GetColorIcon());
    EXPECT_EQ(1, EntryOf(array, 128).useCount);
}

TEST_F(CachedResourcesTest, APurgeBesideALiveIconFreesTheOthersAndAnswersTheirSizes) {
    AIconArray& array = GetIconList()->GetArray();
    AIcon live(128);
    int32_t others = 0;
    // The icon of each round is destroyed at the end of that round, so 129 and 130 are loaded but
    // unused when the purge comes, while 128 is held by the live icon.
    for (int16_t id : {129, 130}) {
        AIcon passing(id);
        ASSERT_NE(nullptr, passing.GetColorIcon());
        others += SizeOf(reinterpret_cast<Handle>(passing.GetColorIcon()));
    }
    EXPECT_EQ(others, PurgeIconList());
    EXPECT_EQ(live.GetColorIcon(), reinterpret_cast<CIconHandle>(EntryOf(array, 128).handle.get()));
    EXPECT_EQ(nullptr, EntryOf(array, 129).handle.get());
    EXPECT_EQ(nullptr, EntryOf(array, 130).handle.get());
    EXPECT_EQ(0, PurgeIconList()); // nothing more to free while 128 is used
    // Through the shell the grow zone reaches the same purge.
    for (int16_t id : {129, 130})
        AIcon passing(id);
    // Building an icon is enough to load it: these two were never asked for their handles, yet the
    // purge frees the same number of bytes as before. The argument 0 sets no limit.
    EXPECT_EQ(others, ShellFormDefinitions().PurgeIconCaches(0));
}

// Purge walks the entries and stops as soon as the bytes freed reach the number asked for. A
// request for 1 byte costs one whole icon, 128, and the following request of 0 takes the two that
// are left.
TEST_F(CachedResourcesTest, APurgeStopsOnceItHasFreedEnough) {
    AIconArray& array = GetIconList()->GetArray();
    for (int16_t id : {128, 129, 130})
        AIcon passing(id);
    const int32_t one = SizeOf(EntryOf(array, 128).handle.get());
    EXPECT_EQ(one, array.Purge(1)); // the first unused icon is enough
    EXPECT_EQ(nullptr, EntryOf(array, 128).handle.get());
    EXPECT_NE(nullptr, EntryOf(array, 129).handle.get());
    EXPECT_EQ(2 * one, array.Purge(0));
}

TEST_F(CachedResourcesTest, AnIconWithoutResourceOrListHoldsNothingAndDrawsNothing) {
    {
        AIcon missing(4000);
        EXPECT_EQ(nullptr, missing.GetColorIcon());
        // Both start at 7 so that the zeros below prove that GetSize writes its results even when
        // there is no icon.
        int16_t width = 7, height = 7;
        missing.GetSize(&width, &height);
        EXPECT_EQ(0, width);
        EXPECT_EQ(0, height);
    }
    EXPECT_EQ(0, GetIconList()->GetArray().GetCount()); // no entry for a missing icon
    // Takes the icon list away, so the next icon is built with no list to load from, although
    // resource 128 exists.
    RemoveFormDefinitionShellServices();
    {
        AIcon unlisted(128);
        EXPECT_EQ(nullptr, unlisted.GetColorIcon());
        EXPECT_EQ(0, PurgeIconList());
        unlisted.Draw(Rect{0, 0, 16, 16}, false, true);
    }
    // Puts the services back, since TearDown removes them once more.
    InstallFormDefinitionShellServices();
}

TEST_F(CachedResourcesTest, CentringHalvesTheDifferenceTowardZero) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 40, 40};
    ASSERT_EQ(noErr, NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
    SetGWorld(world, nullptr);
    struct Case {
        int16_t width;    // of the rectangle at left 10
        int16_t iconLeft; // where the icon's left edge lands
    } cases[] = {{17, 10}, {18, 11}, {16, 10}, {15, 10}, {20, 12}};
    // The icon is 16 wide and its offset is (width - 16) / 2, cut toward zero. Width 17 gives 0
    // and left 10, and 18 gives 1 and left 11. Width 15 also gives 0, where rounding down would
    // give -1 and left 9.
    for (const Case& c : cases) {
        // Clears the icon of the previous case, whose black pixels could otherwise lie where this
        // case expects white.
        EraseRect(&bounds);
        DrawIcon(Rect{10, 10, 26, static_cast<int16_t>(10 + c.width)}, 128, false, true);
        // The icon's top row: a masked-out corner, then its black frame.
        EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(world, c.iconLeft, 10)) << c.width;
        EXPECT_EQ(0x000000u, kzplat::PortPixel(world, c.iconLeft + 1, 10)) << c.width;
        // Looks one row further down because row 10 could not show an icon placed one pixel too
        // far left: its masked corner would be white there as well.
        EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(world, c.iconLeft - 1, 11)) << c.width;
    }
    DisposeGWorld(world);
}

TEST_F(CachedResourcesTest, TheLooksDrawAndMeasureIconsThroughTheList) {
    Rect iconBounds{};
    EXPECT_TRUE(LooksResources().GetIconBounds(128, &iconBounds));
    EXPECT_EQ(0, iconBounds.top);
    EXPECT_EQ(0, iconBounds.left);
    EXPECT_EQ(kzicon::kSide, iconBounds.bottom);
    EXPECT_EQ(kzicon::kSide, iconBounds.right);
    EXPECT_FALSE(LooksResources().GetIconBounds(4000, &iconBounds));
    // Measuring leaves an entry in the list but no use, so a later purge may free the icon.
    EXPECT_EQ(0, EntryOf(GetIconList()->GetArray(), 128).useCount);
}

TEST_F(CachedResourcesTest, APictureIsFreedWhenItsLastUserReleasesItAndLoadsAgain) {
    PicHandle first = DrawingFormObjects().GetCachedPicture(-5, kztest::PStr(""));
    PicHandle second = DrawingFormObjects().GetCachedPicture(-5, kztest::PStr(""));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    // The mask undoes the sign of char: the byte 0xA5 would otherwise compare as a negative
    // number.
    EXPECT_EQ(0xA5, reinterpret_cast<Handle>(first)[0][0] & 0xFF);
    APictArray* cache = GetPictureCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_TRUE(cache->FreesOnRelease());
    EXPECT_EQ(2, EntryOf(*cache, -5).useCount);
    EXPECT_EQ(0, HGetState(reinterpret_cast<Handle>(first)) & 0x40); // kept while cached
    DrawingFormObjects().ReleaseCachedPicture(-5, first);
    EXPECT_EQ(reinterpret_cast<Handle>(first), EntryOf(*cache, -5).handle.get());
    DrawingFormObjects().ReleaseCachedPicture(-5, second);
    // Being freed here means that the entry lets go of its handle. The handle itself stays with
    // the resource file, which is why its state can still be read below.
    EXPECT_EQ(nullptr, EntryOf(*cache, -5).handle.get());
    EXPECT_NE(0, HGetState(reinterpret_cast<Handle>(first)) & 0x40); // purgeable again
    EXPECT_EQ(0, DrawingFormObjects().PurgePictures(0));             // nothing left unused
    EXPECT_EQ(0, ShellFormDefinitions().PurgePictures(0));
    // A release too many changes nothing.
    DrawingFormObjects().ReleaseCachedPicture(-5, nullptr);
    EXPECT_EQ(0, EntryOf(*cache, -5).useCount);
    PicHandle again = DrawingFormObjects().GetCachedPicture(-5, kztest::PStr(""));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0xA5, reinterpret_cast<Handle>(again)[0][0] & 0xFF);
    EXPECT_EQ(1, EntryOf(*cache, -5).useCount);
    // An unknown id is released by its handle.
    DrawingFormObjects().ReleaseCachedPicture(77, again);
    // No entry has the id 77, so the handle is looked up instead. It belongs to -5, whose count
    // falls from 1 to 0.
    EXPECT_EQ(0, EntryOf(*cache, -5).useCount);
    // A missing picture adds no entry.
    EXPECT_EQ(nullptr, DrawingFormObjects().GetCachedPicture(-44, kztest::PStr("")));
    EXPECT_LT(cache->Find(-44), 0);
}

TEST_F(CachedResourcesTest, UnusedPicturesOfACacheThatKeepsThemArePurgedWithFourBytesEach) {
    // With false the cache does not free on release. Both pictures are still loaded after their
    // last user has gone, and only Purge empties their entries.
    APictArray keeping(false);
    for (int16_t id : {-5, -6}) {
        ASSERT_NE(nullptr, keeping.GetHandle(id, kztest::PStr("")));
        keeping.Release(id, nullptr);
    }
    // Two pictures at 4 bytes each: the answer does not follow the 12 bytes that each resource
    // holds.
    EXPECT_EQ(8, keeping.Purge(0));
    EXPECT_EQ(nullptr, EntryOf(keeping, -5).handle.get());
}

TEST_F(CachedResourcesTest, DeletingThePictureCacheLeavesThePicturesToTheirFile) {
    PicHandle picture = GetCachedPicture(-6, kztest::PStr(""));
    ASSERT_NE(nullptr, picture);
    DeletePictureCache();
    EXPECT_FALSE(PictureCacheExists());
    // The handle is the resource file's: still live, with its bytes, and found again.
    EXPECT_EQ(12, GetHandleSize(reinterpret_cast<Handle>(picture)));
    EXPECT_EQ(0xA6, reinterpret_cast<Handle>(picture)[0][0] & 0xFF);
    // GetResource searches from the current file on, so the test's own file is made current first.
    UseResFile(fRef);
    EXPECT_EQ(reinterpret_cast<Handle>(picture), GetResource(kPictType, 6));
    EXPECT_EQ(0, PurgePictures(0));    // no cache: nothing to purge
    ReleaseCachedPicture(-6, picture); // and nothing to release
}

} // namespace
