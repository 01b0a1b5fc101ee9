// The global work block holds the storage engine's lock arrays where its layout puts them, and
// the engine's lock bits wait through the scheduler once the shell's services are installed.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/globals/AppState.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/StorageServices.h"

namespace {

// Checks the fixed offsets of the storage lock arrays inside the global work block, then the lock
// and wake services that work on it. The layout test needs no shell; the fixture clears the block
// before it installs the storage services and removes them before the base teardown. Its tests
// start scripted processes and drive them by scheduler passes, so locals captured by reference
// must outlive those processes.
TEST(GlobalWorkBlock, TheStorageArraysLieWhereTheLayoutPutsThem) {
    struct Case {
        StorageLockArray array;
        int32_t offset;
    };
    const Case cases[] = {
        {StorageLockArray::kFlushTables, 32},      {StorageLockArray::kFlushDirectories, 64},
        {StorageLockArray::kFlushPageGroups, 96},  {StorageLockArray::kIndex, 132},
        {StorageLockArray::kFlushIndexWalk, 1156}, {StorageLockArray::kRecordAddress, 1220},
        {StorageLockArray::kRecordAddress2, 1764}, {StorageLockArray::kIndexPageAddress, 1796},
        {StorageLockArray::kFlushNodeWalk, 2820},  {StorageLockArray::kIndexPageAddress2, 2884},
        {StorageLockArray::kBTree, 3908},          {StorageLockArray::kFlushIndexPages, 4932},
        {StorageLockArray::kSegment, 5444},        {StorageLockArray::kSingle, 5454},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalWorkBlockOffset(c.array), c.offset) << int(c.array);
    // The last array starts at 5454 and takes two bytes, so the block must be exactly 5456 bytes
    // long.
    EXPECT_EQ(GlobalWorkBlockOffset(StorageLockArray::kSingle) + 2, kGlobalWorkBlockSize);
}

class StorageLocksTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        kztest::ShellTest::SetUp();
        // Bits left set by an earlier test would make the first taker here wait for a holder that
        // no longer exists.
        ClearGlobalWorkBlock();
        InstallStorageProcessServices();
    }
    void TearDown() override {
        RemoveStorageProcessServices();
        kztest::ShellTest::TearDown();
    }
};

TEST_F(StorageLocksTest, ASecondProcessWaitsForTheSegmentBitOfTheFirst) {
    EXPECT_EQ(StorageProcessServices().LockBits(StorageLockArray::kSegment),
              GlobalWorkBlock() + 5444);
    // These are captured by reference: pass tells the waiter when it got the bit, and got stays -1
    // until then.
    bool release = false;
    int pass = 0;
    int got = -1;
    ASSERT_GT(kztest::StartScriptedProcess("holder",
                                           [&] {
                                               TakeStorageLock(StorageLockArray::kSegment, 3);
                                               while (!release)
                                                   YieldNow();
                                               ReleaseStorageLock(StorageLockArray::kSegment, 3);
                                               return false;
                                           }),
              0);
    ASSERT_GT(kztest::StartScriptedProcess("waiter",
                                           [&] {
                                               TakeStorageLock(StorageLockArray::kSegment, 3);
                                               got = pass;
                                               ReleaseStorageLock(StorageLockArray::kSegment, 3);
                                               return false;
                                           }),
              0);
    for (; pass < 4; ++pass)
        RunSchedulerPass(false);
    EXPECT_EQ(got, -1);
    // Bit 3 lies in the array's first byte with mask 8, counted from the low end. The waiter adds
    // nothing to it.
    EXPECT_EQ(GlobalWorkBlock()[5444], 1 << 3);
    release = true;
    kztest::RunPassesUntil([&] { return got >= 0; }, 10);
    // The loop leaves pass at 4, so a smaller value would mean the waiter got in before the
    // release.
    EXPECT_GE(got, 4);
    kztest::EndAllScriptedProcesses();
    EXPECT_EQ(GlobalWorkBlock()[5444], 0);
}

TEST_F(StorageLocksTest, WakingTheCacheProcessCancelsItsDelay) {
    bool stop = false;
    int turns = 0;
    const int16_t cache = kztest::StartScriptedProcess("cache", [&] {
        ++turns;
        // The delay far outlasts the few passes run here, so only a wake can bring the next turn.
        SetProcessDelay(GetCurrentProcessSlot(), 100000);
        YieldNow();
        return !stop;
    });
    ASSERT_GT(cache, 0);
    AppState().cacheProcessNumber = cache;
    for (int i = 0; i < 3; ++i)
        RunSchedulerPass(false);
    const int before = turns;
    // One more pass without a wake must leave the count alone, which shows the delay holds.
    RunSchedulerPass(false);
    EXPECT_EQ(turns, before); // delayed
    StorageProcessServices().WakeCacheProcess();
    RunSchedulerPass(false);
    EXPECT_GT(turns, before);
    // Set before the wake: the body resumes after its yield, returns false and ends. In the other
    // order a pass could start another long delay.
    stop = true;
    StorageProcessServices().WakeCacheProcess();
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    // Otherwise a later process with the same number would be taken for the cache process.
    AppState().cacheProcessNumber = 0;
}

} // namespace
