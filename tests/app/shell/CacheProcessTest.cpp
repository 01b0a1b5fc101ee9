// The cache process over a real data file: its periodic flush, a flush another process asks for
// and waits for, and its end at quit.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CacheRegion.h"
#include "ShellTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "shell/globals/AppState.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/CacheProcess.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/file/SwapTemplates.h"

namespace {

class CacheProcessTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageProcessServices();
        folder = std::make_unique<kztest::TempFolder>("cacheproc");
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        region = std::make_unique<kzstoragetest::CacheRegion>(2 * 1024 * 1024);
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
        open.db.fDataChanged = false;
        open.db.fFlushIntervalMinutes = 1;
        SetSlots(20);
        open.db.fDataChanged = false;
        SetOpenDataFile(&open.db);
    }
    void TearDown() override {
        AppState().shuttingDown = true;
        gCacheProcessMayEnd = true;
        kztest::RunPassesUntil([] { return AppState().cacheProcessNumber == 0; });
        SetOpenDataFile(nullptr);
        open.Close();
        region.reset();
        DisposeSwapTemplates();
        RemoveStorageProcessServices();
        ShellTest::TearDown();
    }
    void SetSlots(int32_t slots) {
        kzstoragetest::SetRecordSlots(open.db, 1, slots);
        MarkTableDirectoryDirty(open.db, 1);
    }
    uint8_t StateOnFile() const { return kztest::ReadFileBytes(paths[0])[4]; }

    std::unique_ptr<kztest::TempFolder> folder;
    std::unique_ptr<kzstoragetest::CacheRegion> region;
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
};

// The index builder's process while it runs, or 0.
int16_t RunningIndexBuilder() {
    for (int16_t n = 1; n <= gProcessRecordCount; ++n)
        if (const taskuser* r = GetLiveProcessRecord(n);
            r && !r->free && r->kind == kProcessKindIndexBuilder)
            return n;
    return 0;
}

TEST_F(CacheProcessTest, TheIndexBuildersCreatorGoesOnWhileItRuns) {
    // One job waits and the builder is paused: it stays, looking again every second.
    open.db.fIndexJobs = NewHandleClear(sizeof(IndexJob));
    open.db.fIndexJobCount = 1;
    open.db.fIndexBuilder.fPaused = true;
    int16_t builder = 0;
    bool alive = false;
    kztest::StartScriptedProcess("creator", [&] {
        builder = StorageProcessServices().StartIndexBuilder();
        alive = StorageProcessServices().ProcessAlive(builder);
        return false;
    });
    kztest::RunPassesUntil([&] { return builder != 0; }, 50);
    EXPECT_NE(builder, 0) << "the creator waits for the builder to end";
    EXPECT_TRUE(alive);
    // A quit request ends the builder, the job left.
    const int16_t running = RunningIndexBuilder();
    ASSERT_NE(running, 0);
    open.db.fIndexBuilder.fProcess = running;
    GetLiveProcessRecord(running)->abort = 1;
    kztest::RunPassesUntil(
        [&] {
            kzplat::AdvanceTicks(61);
            return RunningIndexBuilder() == 0;
        },
        200);
    EXPECT_EQ(RunningIndexBuilder(), 0);
    EXPECT_EQ(open.db.fIndexBuilder.fProcess, 0);
    EXPECT_EQ(IndexJobCount(open.db), 1);
    DisposeIndexJobs(open.db);
}

// Between two looks the cache process waits 600 ticks.
TEST_F(CacheProcessTest, ItWaits600TicksBetweenTwoLooks) {
    const int16_t number = StartCacheProcess();
    ASSERT_NE(number, 0);
    kztest::RunPassesUntil([] { return false; }, 5);
    const SchedulerSlot* slot = GetSchedulerSlot(GetProcessRecord(number)->fiberSlot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->delay, 600u);
}

TEST_F(CacheProcessTest, FlushesOnceTheIntervalHasPassed) {
    ASSERT_NE(StartCacheProcess(), 0);
    EXPECT_EQ(GetLiveProcessRecord(AppState().cacheProcessNumber)->kind, kProcessKindCache);
    SetRecordAddress(open.db, 3, 1, 6400, 30);
    ASSERT_TRUE(open.db.fDataChanged);
    kztest::RunPassesUntil([] { return false; }, 20);
    EXPECT_TRUE(open.db.fDataChanged) << "the interval has not passed";
    // A minute later (the delay between its turns has passed too).
    kzplat::AdvanceTicks(kMinimumFlushIntervalTicks + 1);
    kztest::RunPassesUntil([&] { return !open.db.fDataChanged; }, 50);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 1u);
    EXPECT_TRUE(GetCacheFlushState().fFlushFinished);
}

TEST_F(CacheProcessTest, ARequestedFlushWakesTheCacheProcessAndWaitsForIt) {
    ASSERT_NE(StartCacheProcess(), 0);
    kztest::RunPassesUntil([] { return false; }, 5);
    bool asked = false;
    bool returned = false;
    kztest::StartScriptedProcess("asker", [&] {
        if (!asked) {
            asked = true;
            SetRecordAddress(open.db, 5, 1, 12800, 50);
            (void)FlushDatabaseCache(open.db, false);
            // Back only once the cache process has flushed.
            returned = !open.db.fDataChanged;
        }
        return false;
    });
    kztest::RunPassesUntil([&] { return returned; }, 200);
    EXPECT_TRUE(returned);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 1u);
}

TEST_F(CacheProcessTest, AtQuitItFlushesWhatIsLeftAndEndsLast) {
    const int16_t number = StartCacheProcess();
    ASSERT_NE(number, 0);
    kztest::RunPassesUntil([] { return false; }, 5);
    SetRecordAddress(open.db, 7, 1, 25600, 70);
    AppState().shuttingDown = true;
    gCacheProcessMayEnd = true;
    kztest::RunPassesUntil([] { return AppState().cacheProcessNumber == 0; }, 200);
    EXPECT_EQ(AppState().cacheProcessNumber, 0);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    const TaskUserBasic* record = GetProcessRecord(number);
    EXPECT_TRUE(!record || record->free);
}

} // namespace
