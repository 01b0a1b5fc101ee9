// The framework objects that the toolbox start-up makes: the cursor, the menu support and the
// bridge's application resource file.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>

#include "BridgeServices.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/FlushWindow.h"
#include "ui/MenuSupport.h"
#include "ui/VCursor.h"
#include "ui/VEngine.h"

namespace {

// The first picture row pair and the hot spot of the application's 'CURS' 9010.
constexpr uint8_t kSplitColumnsStart[] = {0x00, 0x00, 0x05, 0xA0};
constexpr uint8_t kSplitColumnsHotSpot[] = {0x00, 0x07, 0x00, 0x08};

// Compares the cursor now on screen with the whole 'CURS' resource, picture, mask and hot spot. A
// missing resource counts as not shown. The comparison is finished before the resource is
// released, since the handle is invalid afterwards.
bool ShowsSystemCursor(int16_t id) {
    CursHandle cursor = GetCursor(id);
    if (!cursor) return false;
    const Cursor now = kzplat::CurrentCursor();
    const bool same = std::memcmp(&now, *cursor, sizeof now) == 0;
    ReleaseResource(reinterpret_cast<Handle>(cursor));
    return same;
}

class CursorObject : public ::testing::Test {
protected:
    // The application's file must be open before a cursor is set, as 9010 comes from it. A
    // negative reference number means that opening failed, and the test body is then skipped.
    void SetUp() override { ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0); }
};

TEST_F(CursorObject, StartsWithTheWatch) {
    VCursor cursor;
    EXPECT_EQ(cursor.GetCursorId(), watchCursor);
    EXPECT_TRUE(ShowsSystemCursor(watchCursor));
}

TEST_F(CursorObject, EachIdShowsItsCursor) {
    VCursor cursor;
    enum class Shows { Arrow, System, SplitColumns };
    // An id without a cursor shows the arrow but is still stored as given. 70000 and -70000 do not
    // fit in 16 bits: cut to that size, 70000 would become 4464, yet the stored id must stay
    // whole.
    const struct {
        int32_t id;
        Shows shows;
    } cases[] = {
        {0, Shows::Arrow},      {1, Shows::System}, {2, Shows::System},
        {3, Shows::System},     {4, Shows::System}, {9010, Shows::SplitColumns},
        {1234, Shows::Arrow},   {-5, Shows::Arrow}, {70000, Shows::Arrow},
        {-70000, Shows::Arrow},
    };
    for (const auto& c : cases) {
        cursor.SetCursor(c.id);
        EXPECT_EQ(cursor.GetCursorId(), c.id);
        switch (c.shows) {
        case Shows::Arrow:
            EXPECT_TRUE(kzplat::IsArrowCursor()) << c.id;
            break;
        case Shows::System:
            EXPECT_TRUE(ShowsSystemCursor(static_cast<int16_t>(c.id))) << c.id;
            break;
        case Shows::SplitColumns: {
            const Cursor now = kzplat::CurrentCursor();
            const auto* bytes = reinterpret_cast<const uint8_t*>(&now);
            EXPECT_EQ(std::memcmp(bytes, kSplitColumnsStart, sizeof kSplitColumnsStart), 0);
            // A Cursor holds 32 bytes of picture and 32 of mask, so the hot spot begins at byte
            // 64.
            EXPECT_EQ(std::memcmp(bytes + 64, kSplitColumnsHotSpot, 4), 0);
            break;
        }
        }
    }
}

// -2, the start's id, becomes the watch's 4 when it is shown; a later 4 then changes nothing.
TEST_F(CursorObject, MinusTwoIsStoredAsTheWatch) {
    VCursor cursor;
    // The constructor already shows the watch, so the arrow is set first to prove that the start
    // id brings the watch back.
    cursor.SetCursor(kCursorIdArrow);
    ASSERT_TRUE(kzplat::IsArrowCursor());
    cursor.SetCursor(kCursorIdStart);
    EXPECT_EQ(cursor.GetCursorId(), watchCursor);
    EXPECT_TRUE(ShowsSystemCursor(watchCursor));
    // Puts up the arrow behind the object's back. If the next call showed the watch again instead
    // of finding its id already stored, the arrow would be gone.
    InitCursor();
    cursor.SetCursor(watchCursor);
    EXPECT_TRUE(kzplat::IsArrowCursor());
}

TEST_F(CursorObject, MinusOneIsStoredWithoutShowing) {
    VCursor cursor;
    cursor.SetCursor(kCursorIdSplitColumns);
    const Cursor split = kzplat::CurrentCursor();
    cursor.SetCursor(kCursorIdArrow);
    ASSERT_TRUE(kzplat::IsArrowCursor());
    InitCursor();
    cursor.SetCursor(kCursorIdUnchanged);
    EXPECT_EQ(cursor.GetCursorId(), kCursorIdUnchanged);
    EXPECT_TRUE(kzplat::IsArrowCursor());
    // The same id again does nothing; the previous one applies again.
    SetCursor(&split);
    cursor.SetCursor(kCursorIdUnchanged);
    EXPECT_FALSE(kzplat::IsArrowCursor());
    // The arrow was also the last id shown, but -1 has replaced it as the stored id. The call
    // therefore counts as a change and shows the arrow again.
    cursor.SetCursor(kCursorIdArrow);
    EXPECT_TRUE(kzplat::IsArrowCursor());
}

int gMenuDeletions = 0;
// Counts its destructions, so a second deletion or a missing one shows up in gMenuDeletions.
struct CountedMenu : VObject {
    ~CountedMenu() override { ++gMenuDeletions; }
};

TEST(MenuSupport, DeletesTheMenuObjectOnce) {
    gMenuDeletions = 0;
    gMenuObject = new CountedMenu;
    ASSERT_NE(gMenuObject, nullptr);
    DeleteMenuObject();
    EXPECT_EQ(gMenuObject, nullptr);
    EXPECT_EQ(gMenuDeletions, 1);
    // The pointer is null by now, and deleting again must do nothing.
    DeleteMenuObject();
    EXPECT_EQ(gMenuDeletions, 1);
}

TEST(MenuSupport, ItemPropertiesFromTheMenuManagerAttributes) {
    ReadMenuManagerAttributes();
    EXPECT_TRUE(HasMenuProperties()); // 'menu' answers 3 here
}

int16_t gHostRefNum = 0;
int32_t gHostFlags = 0;
int gHostInfoRequests = 0;

// Answers only the host info request, with the flags in fParam1 and the resource file's reference
// number in fLongint. Other selectors get an error, as from a host that does not know them.
void HostInfoHost(int32_t selector, EngineBlock* block) {
    if (selector != -kEngineGetHostInfo) {
        block->fError = eER_CallNotImplemented;
        return;
    }
    ++gHostInfoRequests;
    block->fParam1 = gHostFlags;
    block->fLongint = gHostRefNum;
}

class BridgeResFile : public ::testing::Test {
protected:
    void SetUp() override {
        gHostRefNum = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        // Zero is refused too, because a host that names 0 is taken to have no file.
        ASSERT_GT(gHostRefNum, 0);
        gHostFlags = 0;
        gHostInfoRequests = 0;
    }
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(BridgeResFile, OpensTheFileTheHostNames) {
    gHostFlags = 1 << kHostInfoCompiledBit;
    {
        VEngine engine(HostInfoHost);
        kzuitest::BridgeServices services(engine);
        // Building the engine and installing its services costs a single request; later answers
        // come from what was kept.
        EXPECT_EQ(gHostInfoRequests, 1);
        EXPECT_TRUE(engine.IsCompiled());
        VMacResFile* file = engine.GetApplicationResFile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetRefNum(), gHostRefNum);
        EXPECT_TRUE(file->GetSearchChain());
        EXPECT_EQ(GetApplicationResFile(), file);
        // The accessor, the global and the engine all give the same object, and the first two
        // become null once the engine is gone.
        EXPECT_EQ(gApplicationResFile, file);
        // Through the chain the file answers the system file's resources too.
        EXPECT_TRUE(file->HasResource(0x43555253, watchCursor));

        gHostFlags = 0;
        // Changed host flags take effect only through this call. The file is fetched from the
        // engine again afterwards, as the refresh may have replaced the object behind the earlier
        // pointer.
        engine.RefreshHostInfo();
        EXPECT_FALSE(engine.IsCompiled());
        ASSERT_NE(engine.GetApplicationResFile(), nullptr);
        EXPECT_EQ(GetApplicationResFile(), engine.GetApplicationResFile());
    }
    EXPECT_EQ(GetApplicationResFile(), nullptr);
    EXPECT_EQ(gApplicationResFile, nullptr);
}

TEST_F(BridgeResFile, NoFileWhenTheHostNamesNone) {
    for (int16_t refNum : {int16_t{0}, int16_t{-1}}) {
        gHostRefNum = refNum;
        // A new engine is needed for each number, since the host is asked while the engine is
        // being made.
        VEngine engine(HostInfoHost);
        kzuitest::BridgeServices services(engine);
        EXPECT_EQ(engine.GetApplicationResFile(), nullptr) << refNum;
        EXPECT_EQ(GetApplicationResFile(), nullptr);
    }
    // An engine without a callback has no host to ask, and so has no file either.
    VEngine unserved(nullptr);
    EXPECT_EQ(unserved.GetApplicationResFile(), nullptr);
}

// The flush window sits 5 pixels from the left and bottom of the usable main screen.
TEST(FlushWindowPlace, FiveFromTheLeftAndBottomOfTheMainScreen) {
    // The screen's top and left are not 0, so an origin left out of the sum would show. The left
    // edge is 100 + 5 and the bottom 580 - 5. The size grows by 5 each way, giving a right edge of
    // 310 and a top of 530.
    const Rect screens[] = {{-20, 100, 580, 900}};
    kzplat::SetScreens(screens, 1);
    const Rect r = FlushWindowRect(200, 40);
    // Clears the scripted screen as soon as the result is held in r, so that later tests do not
    // inherit it.
    kzplat::SetScreens(nullptr, 0);
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.bottom, 575);
    EXPECT_EQ(r.right, 105 + 200 + 5);
    EXPECT_EQ(r.top, 575 - 40 - 5);
}

} // namespace
