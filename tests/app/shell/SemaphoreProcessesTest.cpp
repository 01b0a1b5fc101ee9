// Named semaphores among cooperative processes on the virtual clock: waits that are handed the
// semaphore or time out, a process that ends while it owns one or waits for one, and four
// operating-system threads setting and clearing beside waiting processes.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/Semaphores.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/StorageScheduling.h"

namespace {

using kztest::PStr;

class SemaphoreProcessesTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageProcessServices();
        MakeSemaphoreList();
    }
    void TearDown() override {
        std::string report;
        EXPECT_TRUE(CheckSemaphoreList(&report)) << report;
        ShellTest::TearDown();
        RemoveStorageProcessServices();
        DestroySemaphoreList();
    }
    static int16_t SlotOf(int16_t number) { return GetProcessRecord(number)->fiberSlot; }
    // Ends a process from outside, as the quit stops one by force.
    static void StopByForce(int16_t number) {
        const int16_t slot = SlotOf(number);
        PauseProcess(slot);
        CloseProcessRecord(number);
        KillOtherProcessFiber(slot);
    }
    // The scripts' state lives in the fixture, and each step captures one pointer to it: the
    // body copies its step on its stack for every turn, and a process stopped by force never
    // frees that copy, so it must fit std::function's own room.
    struct Owner {
        const char* name = nullptr;
        bool first = true;
    };
    struct Waiter {
        const char* name = nullptr;
        int32_t ticks = 0;
        int16_t number = 0;
        bool done = false;
        bool taken = false;
        uint32_t waited = 0;
    };
    // A process that obtains the name at its first turn and keeps it until the test ends.
    int16_t StartOwner(const char* name) {
        Owner* o = &fOwners.emplace_back();
        o->name = name;
        const int16_t n = kztest::StartScriptedProcess("owner", [o] {
            if (o->first) {
                EXPECT_FALSE(SemaphoreWait(PStr(o->name), 0));
            }
            o->first = false;
            YieldNow();
            return true;
        });
        kztest::RunPassesUntil([&] { return SemaphoreOwner(PStr(name)) == n; });
        EXPECT_EQ(SemaphoreOwner(PStr(name)), n);
        return n;
    }
    // A process that waits once for the name, then ends.
    static void StartWaiter(Waiter& waiter, const char* name, int32_t ticks) {
        waiter.name = name;
        waiter.ticks = ticks;
        Waiter* w = &waiter;
        w->number = kztest::StartScriptedProcess("waiter", [w] {
            const uint32_t start = TickCount();
            w->taken = SemaphoreWait(PStr(w->name), w->ticks);
            w->waited = TickCount() - start;
            w->done = true;
            return false;
        });
    }
    std::deque<Owner> fOwners;
    static int32_t Waiting() { return CountSemaphores().waiters; }
};

TEST_F(SemaphoreProcessesTest, AWaiterIsHandedTheSemaphoreAtTheClear) {
    const int16_t owner = StartOwner("s");
    Waiter w;
    StartWaiter(w, "s", 60);
    kztest::RunPassesUntil([] { return Waiting() == 1; });
    ASSERT_EQ(Waiting(), 1);
    // Ten ticks later the owner clears: the waiter owns it at once and wakes.
    kzplat::AdvanceTicks(10);
    kztest::RunPassesUntil(nullptr, 3);
    EXPECT_FALSE(w.done) << "still waiting";
    SemaphoreClear(PStr("s"), owner);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), w.number);
    kztest::RunPassesUntil([&] { return w.done; }, 5);
    ASSERT_TRUE(w.done);
    EXPECT_FALSE(w.taken);
    EXPECT_GE(w.waited, 10u);
    EXPECT_LT(w.waited, 60u);
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(SemaphoreProcessesTest, AWaitNobodyEndsEndsAfterItsTicksTaken) {
    const int16_t owner = StartOwner("s");
    Waiter w;
    StartWaiter(w, "s", 60);
    kztest::RunPassesUntil([] { return Waiting() == 1; });
    for (int i = 0; i < 200 && !w.done; ++i) {
        kzplat::AdvanceTicks(1);
        RunSchedulerPass(false);
    }
    ASSERT_TRUE(w.done);
    EXPECT_TRUE(w.taken);
    EXPECT_GE(w.waited, 60u);
    EXPECT_LE(w.waited, 62u);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), owner);
    EXPECT_EQ(Waiting(), 0) << "the waiter took its item away";
}

// The owner ends while two processes wait: both wake and report taken, and the name is free for
// the next set at once, while the semaphore itself stays (busy) until both have looked.
TEST_F(SemaphoreProcessesTest, EndingTheOwnerWakesEveryWaiterAndFreesTheName) {
    const int16_t owner = StartOwner("s");
    Waiter a, b;
    StartWaiter(a, "s", 1000000);
    StartWaiter(b, "s", 1000000);
    kztest::RunPassesUntil([] { return Waiting() == 2; });
    ASSERT_EQ(Waiting(), 2);
    StopByForce(owner);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 0);
    EXPECT_EQ(CountSemaphores().semaphores, 0);
    EXPECT_EQ(CountSemaphores().released, 1) << "busy while its waiters have not looked";
    kztest::RunPassesUntil([&] { return a.done && b.done; }, 10);
    ASSERT_TRUE(a.done && b.done) << "no wake lost";
    EXPECT_TRUE(a.taken);
    EXPECT_TRUE(b.taken);
    EXPECT_FALSE(SemaphoreSet(PStr("s"), 9)) << "free for the next set";
    EXPECT_EQ(CountSemaphores().released, 0) << "deleted once nobody held it";
}

// A busy released semaphore is no obstacle: a set made before its waiters looked obtains the
// name, and the waiters then find it owned by that setter.
TEST_F(SemaphoreProcessesTest, AReleasedBusySemaphoreIsFreeForTheNextSet) {
    const int16_t owner = StartOwner("s");
    Waiter a;
    StartWaiter(a, "s", 1000000);
    kztest::RunPassesUntil([] { return Waiting() == 1; });
    StopByForce(owner);
    EXPECT_FALSE(SemaphoreSet(PStr("s"), 9));
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 9);
    kztest::RunPassesUntil([&] { return a.done; }, 10);
    ASSERT_TRUE(a.done);
    EXPECT_TRUE(a.taken);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 9);
}

// A waiting process that is ended takes its waiter item with it: the clear that follows hands
// the semaphore to nobody and writes no word of the dead process's stack.
TEST_F(SemaphoreProcessesTest, AnEndedWaiterTakesItsItemAlong) {
    const int16_t owner = StartOwner("s");
    Waiter dead, alive;
    StartWaiter(dead, "s", 1000000);
    kztest::RunPassesUntil([] { return Waiting() == 1; });
    StartWaiter(alive, "s", 1000000);
    kztest::RunPassesUntil([] { return Waiting() == 2; });
    StopByForce(dead.number);
    EXPECT_EQ(Waiting(), 1);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), owner);
    SemaphoreClear(PStr("s"), owner);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), alive.number) << "handed to the waiter still alive";
    kztest::RunPassesUntil([&] { return alive.done; }, 10);
    ASSERT_TRUE(alive.done);
    EXPECT_FALSE(alive.taken);
    EXPECT_FALSE(dead.done);
    // The last waiter gone too: a clear now frees the name.
    Waiter last;
    StartWaiter(last, "s", 1000000);
    kztest::RunPassesUntil([] { return Waiting() == 1; });
    StopByForce(last.number);
    EXPECT_EQ(Waiting(), 0);
    SemaphoreClear(PStr("s"), alive.number);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 0);
}

// Four threads set, check and clear 10^5 times each while two cooperative processes wait for
// the same names: at no time do two hold a name, and every waiting process is woken (its waits
// have no timeout on the virtual clock, so a lost wake would leave it waiting for good).
TEST_F(SemaphoreProcessesTest, FourThreadsAndWaitingProcessesNeverShareAName) {
    constexpr int kNames = 3;
    constexpr int kThreadRounds = 100000;
    constexpr int kProcessRounds = 2000;
    const char* const names[kNames] = {"alpha", "beta", "gamma"};
    std::atomic<int> holders[kNames] = {};
    std::atomic<int> violations{0};
    std::atomic<int> threadsLeft{4};
    std::atomic<long> threadObtains{0};

    auto hold = [&](int i, int16_t me) {
        if (holders[i].fetch_add(1) != 0) ++violations;
        if (SemaphoreOwner(PStr(names[i])) != me) ++violations;
        holders[i].fetch_sub(1);
    };

    struct Counter {
        int rounds = 0;
        int obtained = 0;
    } counters[2];
    for (Counter& c : counters) {
        kztest::StartScriptedProcess("p", [&, &c = c] {
            const int i = c.rounds % kNames;
            const int16_t me = gCurrentProcessRecord->processNumber;
            if (!SemaphoreWait(PStr(names[i]), 100000000)) {
                ++c.obtained;
                hold(i, me);
                SemaphoreClear(PStr(names[i]), me);
            }
            YieldNow();
            return ++c.rounds < kProcessRounds;
        });
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const int16_t me = static_cast<int16_t>(101 + t);
            for (int round = 0; round < kThreadRounds; ++round) {
                const int i = (round + t) % kNames;
                if (!SemaphoreSet(PStr(names[i]), me)) {
                    ++threadObtains;
                    hold(i, me);
                    SemaphoreClear(PStr(names[i]), me);
                } else if (SemaphoreOwner(PStr(names[i])) == me) {
                    ++violations; // told taken while its own
                }
            }
            --threadsLeft;
        });
    long passesAfterThreads = 0;
    while ((threadsLeft.load() > 0 || gLiveProcessCount > 0) && passesAfterThreads < 100000) {
        RunSchedulerPass(false);
        if (threadsLeft.load() == 0) ++passesAfterThreads;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_GT(threadObtains.load(), 0);
    for (const Counter& c : counters) {
        EXPECT_EQ(c.rounds, kProcessRounds) << "a process still waits: a wake was lost";
        EXPECT_EQ(c.obtained, kProcessRounds) << "a wait without timeout always obtains";
    }
    EXPECT_EQ(CountSemaphores().semaphores, 0);
    EXPECT_EQ(Waiting(), 0);
}

} // namespace
