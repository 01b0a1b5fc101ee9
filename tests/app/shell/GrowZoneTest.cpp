// The grow-zone procedure on an exhausted budget: nothing before the stamp, its order of
// means, no re-entry, the no-reserve calls, the reserve spent once, and the last error.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessSavedGlobals.h"

namespace {

// Drives the grow-zone procedure with a tight memory budget and records which means of freeing
// memory it asks, in what order and for how many bytes. The fixture installs two recording
// services, which append to this shared log, and sets the stamp and the emergency reserve the
// procedure works with. Some tests call ShellGrowZone directly to check its arithmetic; others let
// a failing allocation reach it. Exhaust measures from the bytes in use at that moment, so it
// comes after whatever a test needs to allocate first.
std::vector<std::string> gCalls;

// Logs each request and answers with a preset count. Nothing is really released, so an allocation
// cannot succeed on these answers alone.
class RecordingDefinitions final : public IShellFormDefinitions {
public:
    int32_t PurgePictures(int32_t bytes) override {
        gCalls.push_back("pictures " + std::to_string(bytes));
        return pictureFrees;
    }
    int32_t PurgeIconCaches(int32_t bytes) override {
        gCalls.push_back("icons " + std::to_string(bytes));
        // The nested call must return 0 at once; as reenter stays true, a procedure that ran
        // inside itself would recurse without end.
        if (reenter) gCalls.push_back("inner " + std::to_string(ShellGrowZone(1000)));
        return frees;
    }
    int32_t frees = 0;
    int32_t pictureFrees = 0;
    bool reenter = false;
};

class RecordingDrawing final : public IShellDrawing {
public:
    // Logs the change and returns the former mode; the exact log comparisons would show any call
    // made here.
    int16_t SetOffscreenBufferMode(int16_t m) override {
        gCalls.push_back("offscreen " + std::to_string(m));
        const int16_t previous = mode;
        mode = m;
        return previous;
    }
    int16_t mode = 0;
};

class GrowZoneTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gCalls.clear();
        SetShellFormDefinitions(&definitions);
        SetShellDrawing(&drawing);
        gAppGlobalsStamp = kAppGlobalsStamp;
        // Taken while memory is still plentiful, since the tests then watch whether this handle is
        // spent or kept.
        ASSERT_TRUE(AllocateEmergencyReserve());
        InstallGrowZoneProcedure();
    }
    void TearDown() override {
        // The tight budget goes before the base teardown, and the service pointers are cleared
        // because they point into this fixture.
        kzplat::SetMemoryBudget(0);
        SetShellFormDefinitions(nullptr);
        SetShellDrawing(nullptr);
        ShellTest::TearDown();
    }
    // Leaves `slack` bytes for allocations.
    void Exhaust(size_t slack) { kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + slack); }
    RecordingDefinitions definitions;
    RecordingDrawing drawing;
};

TEST_F(GrowZoneTest, NothingIsGivenBackBeforeTheStamp) {
    gAppGlobalsStamp = 0;
    EXPECT_EQ(0, ShellGrowZone(1000));
    EXPECT_TRUE(gCalls.empty());
    Exhaust(1000);
    // With 1000 bytes of slack the request cannot fit, and without the stamp even the reserve is
    // not given up for it.
    EXPECT_EQ(nullptr, NewHandleChecked(50000));
    EXPECT_NE(nullptr, gEmergencyReserve);
}

TEST_F(GrowZoneTest, TheMeansComeInOrderAndTheReserveLast) {
    Exhaust(1000);
    // Both recorders report 0 bytes freed, so only giving up the reserve lets this allocation
    // succeed.
    Handle h = NewHandleChecked(50000);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(noErr, gLastError);
    ASSERT_GE(gCalls.size(), 1u);
    // The target is at least 65536 bytes; the unused pictures first, then the icon lists. No
    // offscreen buffer is kept between drawings, so the buffering mode is left alone.
    EXPECT_EQ((std::vector<std::string>{"pictures 65536", "icons 65536"}), gCalls);
    EXPECT_EQ(0, drawing.mode);
    EXPECT_EQ(nullptr, gEmergencyReserve);
    EXPECT_TRUE(GrowZone().lowMemoryMark);
    EXPECT_EQ(0, GrowZone().modalLoopNesting);
    DisposeHandle(h);
}

TEST_F(GrowZoneTest, EnoughFromTheIconListsSparesTheRest) {
    // 70000 covers the 65536 target that the request for 100 bytes is raised to, so the reserve is
    // not needed.
    definitions.frees = 70000;
    EXPECT_EQ(70000, ShellGrowZone(100));
    EXPECT_EQ((std::vector<std::string>{"pictures 65536", "icons 65536"}), gCalls);
    EXPECT_NE(nullptr, gEmergencyReserve);
}

TEST_F(GrowZoneTest, PicturesAreFreedBeforeIconsAndEnoughOfThemSparesTheIcons) {
    // Pictures give 60000 of the 65536 wanted, so icons are asked for the remaining 5536. Their
    // 10000 is added whole, making 70000.
    definitions.pictureFrees = 60000;
    definitions.frees = 10000;
    EXPECT_EQ(70000, ShellGrowZone(100));
    EXPECT_EQ((std::vector<std::string>{"pictures 65536", "icons 5536"}), gCalls);
    gCalls.clear();
    definitions.pictureFrees = 70000;
    EXPECT_EQ(70000, ShellGrowZone(100));
    EXPECT_EQ((std::vector<std::string>{"pictures 65536"}), gCalls);
    EXPECT_NE(nullptr, gEmergencyReserve);
}

TEST_F(GrowZoneTest, TheBufferingModeIsLeftAsItIs) {
    definitions.frees = 10;
    // A request above 65536 is passed on unchanged, and even a shortfall after the icons must log
    // no offscreen call.
    ShellGrowZone(200000);
    EXPECT_EQ((std::vector<std::string>{"pictures 200000", "icons 200000"}), gCalls);
}

TEST_F(GrowZoneTest, TheProcedureDoesNotRunInsideItself) {
    definitions.reenter = true;
    definitions.frees = 70000;
    ShellGrowZone(100);
    EXPECT_EQ((std::vector<std::string>{"pictures 65536", "icons 65536", "inner 0"}), gCalls);
    EXPECT_FALSE(GrowZone().growZoneBusy);
}

TEST_F(GrowZoneTest, NoReserveCallsFailWithoutSpendingTheReserve) {
    // Allocated before the budget tightens, so that the later 30000-byte copy is what fails for
    // lack of room.
    Handle big = NewHandleClear(30000);
    Exhaust(1000);
    EXPECT_EQ(nullptr, NewHandleNoReserve(50000));
    EXPECT_EQ(memFullErr, gLastError);
    EXPECT_NE(nullptr, gEmergencyReserve);
    EXPECT_FALSE(GrowZone().lowMemoryMark);
    // Ten bytes fit in the slack, so the failure that follows comes from growing the handle to
    // 50000.
    Handle h = NewHandleClear(10);
    EXPECT_EQ(memFullErr, SetHandleSizeNoReserve(h, 50000));
    Handle copy = nullptr;
    EXPECT_NE(noErr, CopyHandleNoReserve(big, &copy));
    EXPECT_EQ(nullptr, copy);
    EXPECT_NE(nullptr, gEmergencyReserve);
    DisposeHandle(h);
    DisposeHandle(big);
}

TEST_F(GrowZoneTest, TheReserveIsSpentOnceThenTheAllocationFails) {
    Exhaust(1000);
    Handle first = NewHandleChecked(50000);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, gEmergencyReserve);
    gCalls.clear();
    // The first handle now counts as memory in use, so the budget is set afresh to leave 1000
    // bytes again, this time with no reserve behind it.
    Exhaust(1000);
    EXPECT_EQ(nullptr, NewHandleChecked(50000));
    EXPECT_EQ(memFullErr, gLastError);
    EXPECT_FALSE(gCalls.empty()); // the other means are asked again
    DisposeHandle(first);
}

TEST_F(GrowZoneTest, TheReserveIsKeptWhileAnEventIsDispatchedOrItIsNotAllowed) {
    Exhaust(1000);
    gEventDispatch = 1;
    EXPECT_EQ(nullptr, NewHandleChecked(50000));
    EXPECT_NE(nullptr, gEmergencyReserve);
    // Reset so that the second attempt is refused by gReserveAllowed alone. The failed first
    // attempt left the slack as tight as before.
    gEventDispatch = 0;
    gReserveAllowed = false;
    EXPECT_EQ(nullptr, NewHandleChecked(50000));
    EXPECT_NE(nullptr, gEmergencyReserve);
    EXPECT_EQ(memFullErr, gLastError);
}

} // namespace
