// Lock bits: a waiter yields without shutting the holder out, and gets the bit as soon as the
// holder clears it; the cache process passes freely; bits outside the array are refused.
#include <gtest/gtest.h>

#include <string>

#include "ShellTestSupport.h"
#include "shell/globals/AppState.h"
#include "storage/StorageServices.h"

namespace {

using kztest::ShellTest;

uint8_t gBits[4];
int gPass = 0;

class LockBitsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::fill(std::begin(gBits), std::end(gBits), 0);
        gPass = 0;
    }
    void Pass() {
        ++gPass;
        RunSchedulerPass(false);
    }
};

TEST_F(LockBitsTest, TheHolderKeepsItsTurnsAndAWaiterGetsTheBitByThePassAfterItIsCleared) {
    constexpr int kBit = 13;
    int holderTurns = 0;
    int clearedIn = -1;
    int got[2] = {-1, -1};
    bool release = false;
    // The holder takes the bit, then yields while holding it until told to let go.
    ASSERT_EQ(1, kztest::StartScriptedProcess("holder", [&] {
                  if (!WaitAndSetLockBit(gBits, sizeof gBits, kBit)) return false;
                  while (!release) {
                      ++holderTurns;
                      YieldNow();
                  }
                  ClearLockBit(gBits, sizeof gBits, kBit);
                  clearedIn = gPass;
                  YieldNow();
                  return false;
              }));
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(kztest::StartScriptedProcess("waiter",
                                               [&, i] {
                                                   WaitAndSetLockBit(gBits, sizeof gBits, kBit);
                                                   got[i] = gPass;
                                                   YieldNow();
                                                   ClearLockBit(gBits, sizeof gBits, kBit);
                                                   return false;
                                               }),
                  0);
    }
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_EQ(6, holderTurns); // the first turn and one in every pass
    EXPECT_EQ(-1, got[0]);
    EXPECT_EQ(-1, got[1]);
    EXPECT_EQ(0, Scheduler().exclusiveSlot); // waiting leaves the exclusivity as it stood
    release = true;
    Pass();
    ASSERT_EQ(6, clearedIn);
    // The first waiter runs after the holder in slot order: it has the bit in the same pass.
    EXPECT_EQ(6, got[0]);
    while (gLiveProcessCount > 0 && gPass < 20)
        Pass();
    EXPECT_LE(got[1], clearedIn + 2);
    EXPECT_GT(got[1], got[0]);
    EXPECT_EQ(0, gBits[kBit / 8]);
}

TEST_F(LockBitsTest, AWaiterBeforeTheHolderInSlotOrderGetsTheBitThePassAfter) {
    constexpr int kBit = 0;
    int got = -1;
    int clearedIn = -1;
    bool release = false;
    gBits[0] = 1; // taken before the waiter exists
    ASSERT_EQ(1, kztest::StartScriptedProcess("waiter", [&] {
                  WaitAndSetLockBit(gBits, sizeof gBits, kBit);
                  got = gPass;
                  return false;
              }));
    ASSERT_EQ(2, kztest::StartScriptedProcess("holder", [&] {
                  while (!release)
                      YieldNow();
                  ClearLockBit(gBits, sizeof gBits, kBit);
                  clearedIn = gPass;
                  return false;
              }));
    Pass();
    release = true;
    Pass();
    Pass();
    EXPECT_EQ(2, clearedIn);
    EXPECT_EQ(3, got);
}

TEST_F(LockBitsTest, OutsideAProcessTheWaitRunsPasses) {
    gBits[1] = 0x04; // bit 10
    bool release = false;
    int passes = 0;
    ASSERT_EQ(1, kztest::StartScriptedProcess("holder", [&] {
                  ++passes;
                  if (passes == 3) ClearLockBit(gBits, sizeof gBits, 10);
                  YieldNow();
                  return passes < 5 && !release;
              }));
    EXPECT_TRUE(WaitAndSetLockBit(gBits, sizeof gBits, 10));
    EXPECT_EQ(0x04, gBits[1]);
    EXPECT_EQ(3, passes);
    release = true;
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }); // before its captures go
}

TEST_F(LockBitsTest, TheCacheProcessNeitherWaitsNorSets) {
    gBits[0] = 0x02;
    bool done = false;
    AppState().cacheProcessNumber = 1;
    ASSERT_EQ(1, kztest::StartScriptedProcess("cache", [&] {
                  EXPECT_TRUE(WaitAndSetLockBit(gBits, sizeof gBits, 1)); // taken: passes at once
                  EXPECT_TRUE(WaitAndSetLockBit(gBits, sizeof gBits, 2)); // free: not set
                  EXPECT_TRUE(ClearLockBit(gBits, sizeof gBits, 1));      // not cleared
                  done = true;
                  return false;
              }));
    EXPECT_TRUE(done);
    EXPECT_EQ(0x02, gBits[0]);
}

// The cache process is known by its process number, which need not be its slot: here a fiber
// without a process record holds slot 1, so that process 1 runs on slot 2.
TEST_F(LockBitsTest, TheCacheProcessIsKnownByItsSlotNotByItsNumber) {
    static bool stop;
    stop = false;
    const int16_t fiber = CreateFiberProcess(
        [] {
            while (!stop)
                YieldNow();
            EndCurrentProcess();
        },
        1, 0x4000, 0);
    ASSERT_EQ(1, fiber);
    gBits[0] = 0x02;
    bool done = false;
    const int16_t number = kztest::StartScriptedProcess("cache", [&] {
        // Known as the cache process once its creation has answered.
        if (AppState().cacheProcessNumber == 0) {
            YieldNow();
            return true;
        }
        EXPECT_TRUE(WaitAndSetLockBit(gBits, sizeof gBits, 1)); // taken: passes at once
        EXPECT_TRUE(ClearLockBit(gBits, sizeof gBits, 1));      // not cleared
        done = true;
        return false;
    });
    ASSERT_EQ(1, number);
    AppState().cacheProcessNumber = number;
    // Slot 2 runs the cache process.
    kztest::RunPassesUntil([&] { return done; }, 5);
    EXPECT_TRUE(done);
    EXPECT_EQ(0x02, gBits[0]);
    stop = true;
    gBits[0] = 0;
    kztest::RunPassesUntil([] { return GetProcessState(1) < 0; }, 20);
}

TEST_F(LockBitsTest, ABitOutsideTheArrayIsRefused) {
    const uint8_t before[4] = {0, 0, 0, 0};
    for (int32_t n : {-1, 32, 33, 1000000, INT32_MIN}) {
        EXPECT_FALSE(WaitAndSetLockBit(gBits, sizeof gBits, n)) << n;
        EXPECT_FALSE(ClearLockBit(gBits, sizeof gBits, n)) << n;
    }
    EXPECT_FALSE(WaitAndSetLockBit(nullptr, 4, 1));
    EXPECT_FALSE(WaitAndSetLockBit(gBits, 0, 0));
    EXPECT_EQ(0, std::memcmp(before, gBits, 4));
    EXPECT_TRUE(WaitAndSetLockBit(gBits, sizeof gBits, 31));
    EXPECT_EQ(0x80, gBits[3]);
    EXPECT_TRUE(ClearLockBit(gBits, sizeof gBits, 31));
    EXPECT_EQ(0, gBits[3]);
}

TEST_F(LockBitsTest, AWaitWhileTheFlushWritesTheBlock) {
    Handle block = reinterpret_cast<Handle>(&gBits);
    gCacheFlushInProgress = true;
    gFlushBlockBeingWritten = block;
    int passed = -1;
    ASSERT_EQ(1, kztest::StartScriptedProcess("reader", [&] {
                  WaitWhileFlushingHandle(block);
                  passed = gPass;
                  return false;
              }));
    Pass();
    Pass();
    EXPECT_EQ(-1, passed);
    gFlushBlockBeingWritten = nullptr;
    Pass();
    EXPECT_EQ(3, passed);
    gCacheFlushInProgress = false;
}

} // namespace
