/*
 * Drives the current cursor through the system cursors, the theme cursors and a reset, and reads
 * it back as raw bytes or through the arrow and copy-arrow queries. The current cursor is state
 * shared by the tests, and the fixture has no step that resets it, so each test that changes the
 * cursor ends with the arrow in place. Resource records are checked by their size before they
 * count as cursors: 68 bytes is the least the tests see accepted.
 */
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDCursors.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace {

// The four ASCII letters of the type, packed with the first in the highest byte.
constexpr ResType kCURS = 0x43555253;
// A Pascal string with a length byte of 0, so the added resources have no name.
const unsigned char kNoName[1] = {0};

// The first two picture rows and the hot spot (1, 1) of the arrow, big-endian.
constexpr uint8_t kArrowFirstRows[] = {0x00, 0x00, 0x40, 0x00};
// The vertical coordinate comes first, then the horizontal, two bytes each. It sits at offset 64,
// after 32 bytes of picture and 32 of mask.
constexpr uint8_t kArrowHotSpot[] = {0x00, 0x01, 0x00, 0x01};

// Google Test builds a new fixture object for each test, so the folder and any resource file in it
// are never shared.
class Cursors : public ::testing::Test {
protected:
    // A resource file of its own in a fresh folder, on top of the chain.
    short OpenScratchFile() {
        const std::string path = fFolder.Path("cursors.rsrc");
        EXPECT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        // Returns the file's reference number; callers take a value above 0 as success.
        return kzplat::OpenResFileAtPath(path.c_str(), 0);
    }
    kztest::TempFolder fFolder{"kzcursors"};
};

TEST_F(Cursors, StartsWithTheArrow) {
    EXPECT_TRUE(kzplat::IsArrowCursor());
    Cursor arrow;
    EXPECT_EQ(GetQDGlobalsArrow(&arrow), &arrow);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&arrow);
    EXPECT_EQ(std::memcmp(bytes, kArrowFirstRows, sizeof kArrowFirstRows), 0);
    EXPECT_EQ(std::memcmp(bytes + 64, kArrowHotSpot, sizeof kArrowHotSpot), 0);
    EXPECT_EQ(GetQDGlobalsArrow(nullptr), nullptr);
}

TEST_F(Cursors, SystemCursorsAreFullRecords) {
    for (int16_t id : {iBeamCursor, crossCursor, plusCursor, watchCursor}) {
        CursHandle cursor = GetCursor(id);
        ASSERT_NE(cursor, nullptr) << id;
        // 16 rows of 2 bytes for the picture, the same for the mask and 4 bytes of hot spot make
        // 68.
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(cursor)), 68) << id;
        SetCursor(*cursor);
        EXPECT_FALSE(kzplat::IsArrowCursor()) << id;
        const Cursor now = kzplat::CurrentCursor();
        // Compared before the resource is released, because the handle's contents may not be read
        // after that.
        EXPECT_EQ(std::memcmp(&now, *cursor, sizeof now), 0) << id;
        ReleaseResource(reinterpret_cast<Handle>(cursor));
    }
    InitCursor();
    EXPECT_TRUE(kzplat::IsArrowCursor());
}

TEST_F(Cursors, NullAndMissingCursorsChangeNothing) {
    EXPECT_EQ(GetCursor(12345), nullptr);
    CursHandle watch = GetCursor(watchCursor);
    ASSERT_NE(watch, nullptr);
    // The watch is set first so that a null cursor falling back to the arrow would be noticed.
    SetCursor(*watch);
    SetCursor(nullptr);
    const Cursor now = kzplat::CurrentCursor();
    EXPECT_EQ(std::memcmp(&now, *watch, sizeof now), 0);
    kzplat::ResetForTest();
    EXPECT_TRUE(kzplat::IsArrowCursor());
}

TEST_F(Cursors, ThemeCursorsAreTheArrowAndTheCopyArrow) {
    ASSERT_EQ(SetThemeCursor(kThemeCopyArrowCursor), noErr);
    EXPECT_TRUE(kzplat::IsCopyArrowCursor());
    EXPECT_FALSE(kzplat::IsArrowCursor());
    // The copy arrow is the arrow with a plus: the same hot spot and first rows.
    const Cursor copy = kzplat::CurrentCursor();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&copy);
    EXPECT_EQ(std::memcmp(bytes, kArrowFirstRows, sizeof kArrowFirstRows), 0);
    EXPECT_EQ(std::memcmp(bytes + 64, kArrowHotSpot, sizeof kArrowHotSpot), 0);
    // A cursor the theme lacks changes nothing.
    EXPECT_EQ(SetThemeCursor(99), paramErr);
    EXPECT_TRUE(kzplat::IsCopyArrowCursor());
    ASSERT_EQ(SetThemeCursor(kThemeArrowCursor), noErr);
    EXPECT_TRUE(kzplat::IsArrowCursor());
    EXPECT_FALSE(kzplat::IsCopyArrowCursor());
}

TEST_F(Cursors, ShortRecordIsRefused) {
    // The file must be open before the loop, since AddResource adds to the current resource file.
    ASSERT_GT(OpenScratchFile(), 0);
    const struct {
        int16_t id;
        Size size;
        bool accepted;
    } cases[] = {{200, 10, false}, {201, 67, false}, {202, 68, true}, {203, 0, false}};
    // Sizes 67 and 68 sit on either side of the limit; size 0 checks that an empty record is not
    // read.
    for (const auto& c : cases) {
        Handle data = NewHandleClear(c.size);
        ASSERT_NE(data, nullptr);
        // From here the handle belongs to the resource file, so the test does not dispose of it.
        AddResource(data, kCURS, c.id, kNoName);
        ASSERT_EQ(ResError(), noErr);
        EXPECT_EQ(GetCursor(c.id) != nullptr, c.accepted) << c.id;
    }
}

} // namespace
