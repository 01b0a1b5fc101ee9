// The scheduler's passes: waits, pauses, alternate passes, shutting down, exclusivity and its
// lapse, creation from inside a turn, the process states and the adaptive sleep.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"

namespace {

using kztest::ShellTest;

// Runs the scheduler pass by pass and compares which processes got a turn with a written trace.
// Scripted processes append a letter to gTrace in their turn and Pass appends a bar, so "ab|a|"
// means that both ran in the first pass and only a in the second. A new process takes its first
// turn while it is being created, before any pass, which is why many tests clear the trace after
// creating theirs. The tests set waits, pauses and locks, move the virtual clock by hand, and end
// their processes before the locals those use go out of scope.
constexpr uint32_t kQuit = 0x51554954; // 'QUIT'

// Which slots ran, pass by pass.
std::string gTrace;

void Mark(char c) {
    gTrace += c;
}

// The bar follows the pass, so the letters before it belong to that pass. The argument is false
// here; the test of the adaptive sleep calls with true instead.
void Pass() {
    RunSchedulerPass(false);
    gTrace += '|';
}

class SchedulerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gTrace.clear();
    }
    // A process that marks every turn with c and yields, until *stop.
    int16_t Looper(char c, const bool* stop = nullptr) {
        // The stop flag is read after the yield, so a change is seen at the process's next turn,
        // before it marks again. With a null pointer the process never ends by itself.
        return kztest::StartScriptedProcess(std::string(1, c), [c, stop] {
            Mark(c);
            YieldNow();
            return !(stop && *stop);
        });
    }
    // Has to run before the test returns: the scripts hold references to its locals, the stop flag
    // among them.
    void StopAll(bool* stop) {
        *stop = true;
        kztest::EndAllScriptedProcesses();
        EXPECT_EQ(0, gLiveProcessCount);
    }
};

// Each wait kind: the slot does not run until its condition holds.
TEST_F(SchedulerTest, WaitsHoldASlotBackUntilTheirCondition) {
    // The slot keeps the address of the word or counter and reads it in later passes, so both are
    // static and not locals of a script.
    static int16_t word;
    static int32_t counter;
    word = 1;
    counter = 1;
    bool stop = false;
    enum Wait { kWord, kCounter, kDelay };
    for (Wait wait : {kWord, kCounter, kDelay}) {
        SCOPED_TRACE(wait);
        gTrace.clear();
        stop = false;
        // The wait kind is captured by value, since it changes with the loop, and the rest by
        // reference.
        const int16_t n = kztest::StartScriptedProcess("w", [&, wait] {
            Mark('w');
            if (wait == kWord) SetProcessWaitWord(&word);
            if (wait == kCounter) SetProcessWaitCounter(&counter);
            if (wait == kDelay) SetProcessDelay(GetCurrentProcessSlot(), 10);
            YieldNow();
            // The script takes its own waits down once it runs again; a pointer left in the slot
            // would be looked at in the next pass too.
            SetProcessWaitWord(nullptr);
            SetProcessWaitCounter(nullptr);
            Mark('r');
            return !stop;
        });
        ASSERT_GT(n, 0);
        const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
        Pass();
        Pass();
        // The expected state names the wait: 4 for the word, 3 for the counter and 1 for the
        // delay. The clock has not moved, so two passes alone can't use up the delay.
        EXPECT_EQ(wait == kWord ? 4 : wait == kCounter ? 3 : 1, GetProcessState(slot));
        if (wait == kWord) word = 0;
        if (wait == kCounter) counter = 0;
        if (wait == kDelay) kzplat::AdvanceTicks(11);
        // Set before the pass that wakes the process, so it marks r and ends. Otherwise the script
        // would start over and add another w.
        stop = true;
        Pass();
        EXPECT_EQ("w||r|", gTrace);
        kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
        // The round has cleared one of these, and the next may wait on it, so both go back to 1.
        word = 1;
        counter = 1;
    }
}

TEST_F(SchedulerTest, ADelayOfExactlyItsTicksHasNotPassed) {
    bool stop = false;
    ASSERT_GT(kztest::StartScriptedProcess("d",
                                           [&] {
                                               SetProcessDelay(GetCurrentProcessSlot(), 5);
                                               YieldNow();
                                               Mark('d');
                                               return !stop;
                                           }),
              0);
    // A delay is over only when more ticks than asked for have passed: after 5 of 5 the slot is
    // still held, and the sixth lets it run.
    kzplat::AdvanceTicks(5);
    Pass();
    kzplat::AdvanceTicks(1);
    Pass();
    EXPECT_EQ("|d|", gTrace);
    StopAll(&stop);
}

TEST_F(SchedulerTest, AnAbortedProcessLeavesItsWaitWordOnlyWhenInterruptible) {
    static int16_t word;
    word = 1;
    for (bool interruptible : {false, true}) {
        SCOPED_TRACE(interruptible);
        gTrace.clear();
        word = 1;
        const int16_t n = kztest::StartScriptedProcess("i", [interruptible] {
            // This flag decides whether an abort may break the wait on a word; the word stays 1
            // until the check is done.
            gCurrentProcessRecord->interruptibleWait = interruptible ? 1 : 0;
            SetProcessWaitWord(&word);
            // The clock stands still during both passes, so in the interruptible round the abort
            // must also cut this delay for r to appear.
            SetProcessDelay(GetCurrentProcessSlot(), 1000);
            YieldNow();
            SetProcessWaitWord(nullptr);
            Mark('r');
            return false;
        });
        ASSERT_GT(n, 0);
        Pass();
        GetLiveProcessRecord(n)->abort = 1;
        Pass();
        EXPECT_EQ(interruptible ? "|r|" : "||", gTrace);
        // Lets the process of the first round go, which the abort alone could not free.
        word = 0;
        kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    }
}

TEST_F(SchedulerTest, AnAbortedProcessLeavesItsCounterWait) {
    static int32_t counter;
    counter = 5;
    const int16_t n = kztest::StartScriptedProcess("c", [] {
        // A wait on a counter needs no interruptibleWait: the script doesn't set it, and the abort
        // still gets the process out while the counter is 5.
        SetProcessWaitCounter(&counter);
        YieldNow();
        SetProcessWaitCounter(nullptr);
        Mark('r');
        return false;
    });
    Pass();
    GetLiveProcessRecord(n)->abort = 1;
    Pass();
    EXPECT_EQ("|r|", gTrace);
}

// A fiber made without a process record (as the Apple-event fiber is before it binds one)
// waits like any other and is never taken for aborted.
int32_t gBareCounter = 1;
// File-level variables, because the fiber's main is a plain function and can't capture a test's
// locals.
bool gBareRan = false;
void BareFiber() {
    SetProcessWaitCounter(&gBareCounter);
    YieldNow();
    SetProcessWaitCounter(nullptr);
    gBareRan = true;
    // A bare fiber has no script around it, so it has to end its own slot.
    EndCurrentProcess();
}

TEST_F(SchedulerTest, ASlotWithoutARecordIsNotAborted) {
    gBareCounter = 1;
    gBareRan = false;
    // The fiber must be made while no process record is current, so that its slot has none to
    // save.
    ASSERT_EQ(nullptr, gCurrentProcessRecord);
    // The fiber's first turn runs inside this call and goes as far as its yield, so the wait is in
    // place when the call returns.
    const int16_t slot = CreateFiberProcess(BareFiber, 1, 0x4000, 0);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(nullptr, GetSchedulerSlot(slot)->savedGlobals.processRecord);
    EXPECT_EQ(nullptr, GetSlotProcessRecord(slot));
    Pass();
    Pass();
    // Two passes have gone by with the counter at 1. Had the missing record been taken for an
    // aborted one, the wait would have been broken.
    EXPECT_FALSE(gBareRan);
    EXPECT_EQ(3, GetProcessState(slot));
    gBareCounter = 0;
    Pass();
    EXPECT_TRUE(gBareRan);
    EXPECT_EQ(kProcessStateDead, GetProcessState(slot));
}

TEST_F(SchedulerTest, ShuttingDownCutsDelaysAndRunsPausedSlots) {
    bool stop = false;
    const int16_t a = kztest::StartScriptedProcess("a", [&] {
        SetProcessDelay(GetCurrentProcessSlot(), 1000);
        YieldNow();
        Mark('a');
        return !stop;
    });
    const int16_t b = Looper('b', &stop);
    // Now a is held by its delay and b by its pause, two different reasons for the empty pass that
    // follows.
    PauseProcess(GetLiveProcessRecord(b)->fiberSlot);
    gTrace.clear();
    Pass();
    EXPECT_EQ("|", gTrace);
    // The clock has not moved and b is still paused, so the flag alone gives both their turn.
    AppState().shuttingDown = true;
    Pass();
    EXPECT_EQ("|ab|", gTrace);
    AppState().shuttingDown = false;
    (void)a;
    StopAll(&stop);
}

TEST_F(SchedulerTest, PauseAndResumeWithAndWithoutCancellingTheDelay) {
    bool stop = false;
    const int16_t n = kztest::StartScriptedProcess("p", [&] {
        Mark('p');
        YieldNow();
        return !stop;
    });
    // The sign of the number given to ResumeProcess matters: minus the slot lifts the pause and
    // keeps the delay, while the plain slot lifts both.
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    gTrace.clear();
    PauseProcess(slot);
    EXPECT_EQ(5, GetProcessState(slot));
    // Set on a paused slot; the 100 ticks never pass here, so the process can run only once the
    // delay is cancelled.
    SetProcessDelay(slot, 100);
    Pass();
    ResumeProcess(static_cast<int16_t>(-slot)); // unpaused, still delayed
    EXPECT_EQ(1, GetProcessState(slot));
    Pass();
    PauseProcess(slot);
    ResumeProcess(slot); // unpaused and the delay cancelled
    EXPECT_EQ(0, GetProcessState(slot));
    Pass();
    // The first pass finds the slot paused, the second finds it delayed, and the third runs it.
    EXPECT_EQ("||p|", gTrace);
    StopAll(&stop);
}

// A slot with alternatePasses set is skipped in every second pass. The setter brings its value
// into the range 0 to 1, so 7 becomes 1 and -3 becomes 0.
TEST_F(SchedulerTest, AlternatePassesRunEveryOtherPass) {
    bool stop = false;
    const int16_t a = Looper('a', &stop);
    const int16_t b = Looper('b', &stop);
    SetProcessAlternatePasses(GetLiveProcessRecord(b)->fiberSlot, 7); // more than 1 means 1
    EXPECT_EQ(1, GetSchedulerSlot(GetLiveProcessRecord(b)->fiberSlot)->alternatePasses);
    gTrace.clear();
    for (int i = 0; i < 4; ++i)
        Pass();
    // The parity is 1 in the first, third … pass after InitScheduler's 0.
    EXPECT_EQ("ab|a|ab|a|", gTrace);
    gTrace.clear();
    // While shutting down the parity is ignored, so b runs in both passes.
    AppState().shuttingDown = true;
    Pass();
    Pass();
    AppState().shuttingDown = false;
    EXPECT_EQ("ab|ab|", gTrace);
    SetProcessAlternatePasses(GetLiveProcessRecord(b)->fiberSlot, -3);
    EXPECT_EQ(0, GetSchedulerSlot(GetLiveProcessRecord(b)->fiberSlot)->alternatePasses);
    (void)a;
    StopAll(&stop);
}

TEST_F(SchedulerTest, EveryProcessStateAnswer) {
    bool stop = false;
    const int16_t n = Looper('s', &stop);
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    SchedulerSlot* s = GetSchedulerSlot(slot);
    static int32_t counter = 1;
    static int16_t word = 1;
    // The fields of the slot are set directly, without going through the calls that normally
    // change them. Hidden gives 6 only together with an event wait or a state count that is not 0;
    // by itself it leaves the answer at 0.
    struct Case {
        const char* name;
        std::function<void(SchedulerSlot*)> set;
        int16_t state;
    } cases[] = {
        {"running", [](SchedulerSlot*) {}, 0},
        {"paused", [](SchedulerSlot* x) { x->paused = 1; }, 5},
        {"event", [](SchedulerSlot* x) { x->waitingForEvent = 1; }, 2},
        {"event hidden",
         [](SchedulerSlot* x) {
             x->waitingForEvent = 1;
             x->hidden = 1;
         },
         6},
        {"counter", [](SchedulerSlot* x) { x->waitCounter = &counter; }, 3},
        {"word", [](SchedulerSlot* x) { x->waitWord = &word; }, 4},
        {"delayed", [](SchedulerSlot* x) { x->delay = 3; }, 1},
        {"hidden counted",
         [](SchedulerSlot* x) {
             x->hidden = 1;
             x->stateCount = 1;
         },
         6},
        {"hidden uncounted", [](SchedulerSlot* x) { x->hidden = 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole slot is copied and put back, so the cases don't add up, and no pass runs while
        // a field holds a made-up value.
        SchedulerSlot saved = *s;
        c.set(s);
        EXPECT_EQ(c.state, GetProcessState(slot));
        *s = saved;
    }
    // Slot 0 and the first number past the table are invalid, which differs from dead, the answer
    // for a slot of the table whose process has ended.
    EXPECT_EQ(kProcessStateInvalid, GetProcessState(0));
    EXPECT_EQ(kProcessStateInvalid,
              GetProcessState(static_cast<int16_t>(GetSchedulerSlotCount() + 1)));
    StopAll(&stop);
    EXPECT_EQ(kProcessStateDead, GetProcessState(slot));
}

TEST_F(SchedulerTest, ExclusivityLapsesAt901TicksWhileTheCacheProcessPasses) {
    bool stop = false;
    const int16_t e = kztest::StartScriptedProcess("e", [&] {
        // Claimed again in each turn, so the slot stays exclusive through all three passes.
        Scheduler().exclusiveSlot = GetCurrentProcessSlot();
        Mark('e');
        YieldNow();
        return !stop;
    });
    const int16_t other = Looper('o', &stop);
    const int16_t cache = Looper('c', &stop);
    AppState().cacheProcessNumber = cache;
    // The process number is what AppState keeps, while turns are given by slot; the trace is
    // simple to read because the two are equal here.
    ASSERT_EQ(GetLiveProcessRecord(cache)->fiberSlot, cache); // slots and numbers go together
    gTrace.clear();
    Pass(); // the timer starts at slot 2 of this pass
    // The timer must go past 900 ticks: at 900 process o is still held back, and at 901 it gets
    // its turn. The cache process runs in all three passes.
    kzplat::AdvanceTicks(900);
    Pass();
    kzplat::AdvanceTicks(1);
    Pass();
    // In the last pass e still runs first, as a lapse lets the others in without taking the
    // holder's turn away.
    EXPECT_EQ("ec|ec|eoc|", gTrace);
    // Without an exclusive slot the timer stops; a new exclusivity starts it afresh.
    Scheduler().exclusiveSlot = 0;
    (void)e;
    (void)other;
    StopAll(&stop);
}

// While a process holds the switch lock only it and the cache process get turns; lowering the
// lock lets the others run again.
TEST_F(SchedulerTest, TheSwitchLockLetsOnlyItsHolderAndTheCacheProcessRun) {
    bool stop = false;
    int turns = 0;
    const int16_t holder = kztest::StartScriptedProcess("h", [&] {
        Mark('h');
        ++turns;
        // The first turn is taken at creation, so the first pass is turn 2. The count goes to 1,
        // 2, 1 and 0 in turns 2 to 5. The holder has the lowest slot, so a change already applies
        // to o in the same pass, and o first runs in the fourth.
        if (turns == 2 || turns == 3) SchedulerSwitchLock(); // nested once
        if (turns == 4 || turns == 5) SchedulerSwitchUnlock();
        YieldNow();
        return !stop;
    });
    const int16_t other = Looper('o', &stop);
    const int16_t cache = Looper('c', &stop);
    AppState().cacheProcessNumber = cache;
    ASSERT_GT(holder, 0);
    ASSERT_GT(other, 0);
    gTrace.clear();
    for (int pass = 0; pass < 5; ++pass)
        Pass();
    // The second lowering is the one that lets the others run.
    EXPECT_EQ("hc|hc|hc|hoc|hoc|", gTrace);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 0);
    // The process with this number is about to end, so the number is taken back first.
    AppState().cacheProcessNumber = 0;
    StopAll(&stop);
}

// A lock whose holder ends goes with it; one raised outside every process holds every process
// back until it is lowered.
TEST_F(SchedulerTest, TheSwitchLockGoesWithItsHolderAndHoldsAllFromOutside) {
    bool stop = false;
    ASSERT_GT(kztest::StartScriptedProcess("x",
                                           [&] {
                                               Mark('x');
                                               // The process ends in its first turn, during its
                                               // creation, with the count raised and no unlock to
                                               // follow.
                                               SchedulerSwitchLock();
                                               return false; // ends holding the lock
                                           }),
              0);
    Looper('o', &stop);
    gTrace.clear();
    Pass();
    Pass();
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 0);
    EXPECT_EQ("o|o|", gTrace);
    // Raised by the test itself, outside any process, so there is no holder to be let through and
    // o is held back as well.
    SchedulerSwitchLock();
    gTrace.clear();
    Pass();
    EXPECT_EQ("|", gTrace);
    SchedulerSwitchUnlock();
    Pass();
    EXPECT_EQ("|o|", gTrace);
    // Shutting down runs every process, locked or not.
    SchedulerSwitchLock();
    StopAll(&stop);
    // Balances the lock above; a raised count would otherwise be left behind.
    SchedulerSwitchUnlock();
}

TEST_F(SchedulerTest, ACreatorContinuesInTheSamePassWithTheNewSlot) {
    bool stop = false;
    int16_t created = -1;
    int turns = 0;
    ASSERT_GT(kztest::StartScriptedProcess("creator",
                                           [&] {
                                               Mark('A');
                                               // The first turn was taken at creation, so the new
                                               // fiber is made in the first pass.
                                               if (++turns == 2) {
                                                   // The new fiber runs at once, inside this call,
                                                   // until it ends or yields; then the creator goes on
                                                   // in the same turn. That puts N between A and a,
                                                   // with B still to come in the pass.
                                                   created = CreateFiberProcess(
                                                       [] {
                                                           Mark('N');
                                                           EndCurrentProcess();
                                                       },
                                                       1, 0x4000, 0);
                                                   Mark('a');
                                               }
                                               YieldNow();
                                               return !stop;
                                           }),
              0);
    Looper('B', &stop);
    gTrace.clear();
    Pass();
    EXPECT_EQ("ANaB|", gTrace);
    // Slots 1 and 2 belong to the creator and B, so the new fiber got the next one. Its number is
    // returned even though it has already ended.
    EXPECT_EQ(3, created);
    StopAll(&stop);
}

TEST_F(SchedulerTest, ProcessTimeCountsTicksOfItsTurns) {
    bool stop = false;
    const int16_t n = kztest::StartScriptedProcess("t", [&] {
        // The clock moves only within the turn: 3 ticks at creation and 3 in the pass make the 6
        // expected below.
        kzplat::AdvanceTicks(3);
        YieldNow();
        return !stop;
    });
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    Pass();
    uint32_t out = 0;
    // The returned total is 6 whatever the second argument is; only the value put in out changes.
    EXPECT_EQ(6u, GetProcessTime(slot, -1, &out));
    EXPECT_EQ(0u, out);
    EXPECT_EQ(6u, GetProcessTime(slot, -2, &out));
    EXPECT_EQ(6u, out);
    EXPECT_EQ(6u, GetProcessTime(slot, 0, &out));
    EXPECT_EQ(6u, out);
    // Asked with -2 a second time and with no turn in between, out gives 0 where it gave 6 before.
    GetProcessTime(slot, -2, &out);
    EXPECT_EQ(0u, out);
    StopAll(&stop);
}

TEST_F(SchedulerTest, SleepGrowsWhileIdleAndDropsWhenAProcessIsReady) {
    static int16_t word = 1;
    // The initializer runs just once in the program, and the test leaves the word at 0, so a
    // repeated run needs this.
    word = 1;
    Scheduler().schedulerMinSleep = 64;
    Scheduler().schedulerMaxSleep = 512;
    std::vector<int32_t> sleeps;
    for (int i = 0; i < 5; ++i) {
        RunSchedulerPass(true);
        sleeps.push_back(Scheduler().schedulerSleep);
    }
    // Nothing is running, so the sleep grows by 128 in a pass until it meets the maximum of 512
    // and stays there.
    EXPECT_EQ((std::vector<int32_t>{128, 256, 384, 512, 512}), sleeps);
    // A process waiting on a word that is not 0 is not ready; once the word is 0 it is.
    bool stop = false;
    kztest::StartScriptedProcess("ready", [&] {
        SetProcessWaitWord(&word);
        YieldNow();
        SetProcessWaitWord(nullptr);
        return !stop;
    });
    RunSchedulerPass(true);
    EXPECT_EQ(512, Scheduler().schedulerSleep);
    EXPECT_EQ(0, AnyProcessReady());
    word = 0;
    EXPECT_EQ(2, AnyProcessReady());
    RunSchedulerPass(true);
    // One pass with a ready process brings the sleep straight down to the minimum; it does not
    // shrink in steps as it grew.
    EXPECT_EQ(64, Scheduler().schedulerSleep);
    // A cache flush counts as busy.
    stop = true;
    // The process has to be gone first, so that the flush flag is the only thing that can count as
    // busy.
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    Scheduler().schedulerSleep = 512;
    gCacheFlushInProgress = true;
    RunSchedulerPass(true);
    EXPECT_EQ(64, Scheduler().schedulerSleep);
    gCacheFlushInProgress = false;
}

TEST_F(SchedulerTest, EndingOutsideAProcessOnlyYields) {
    // The call has to come back here, where there is no fiber to leave; inside a process it does
    // not return.
    EndCurrentProcess(); // no slot is ended, nothing is read at slot 0
    EXPECT_EQ(0, GetCurrentProcessSlot());
    EXPECT_EQ(nullptr, GetProcessVariableBlock(0));
    EXPECT_EQ(nullptr, GetProcessVariableBlock(1));
}

TEST_F(SchedulerTest, BadSlotsAreIgnored) {
    // No process exists, so none of these is a slot in use. For ResumeProcess -1 means slot 1 with
    // its delay kept, and that is empty too.
    for (int16_t bad : {int16_t{0}, int16_t{-1}, int16_t{5}}) {
        PauseProcess(bad);
        ResumeProcess(bad);
        SetProcessDelay(bad, 3);
        SetProcessAlternatePasses(bad, 1);
        KillOtherProcessFiber(bad);
        EXPECT_EQ(nullptr, GetProcessMenuBar(bad));
        EXPECT_EQ(nullptr, GetSlotProcessRecord(bad));
        EXPECT_FALSE(IsProcessHidden(bad));
        EXPECT_EQ(nullptr, GetProcessVariableBlock(bad));
    }
    // Slot 0 is accepted here and changes the count in the window globals: false raises it and
    // true lowers it again.
    ChangeCallbackInhibit(0, false);
    EXPECT_EQ(1, WindowGlobals().updateInhibitCount);
    ChangeCallbackInhibit(0, true);
    EXPECT_EQ(0, WindowGlobals().updateInhibitCount);
}

TEST_F(SchedulerTest, SlotRecordAndMenuBarFollowTheProcess) {
    bool stop = false;
    const int16_t n = Looper('m', &stop);
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    EXPECT_EQ(GetLiveProcessRecord(n), GetSlotProcessRecord(slot));
    VKzMenuBar* bar = GetProcessMenuBar(slot);
    ASSERT_NE(nullptr, bar);
    auto* mine = new VKzMenuBar(0);
    SetProcessMenuBar(slot, mine);
    EXPECT_EQ(mine, GetProcessMenuBar(slot));
    // One reference is the test's own and one is the slot's.
    EXPECT_EQ(2, mine->GetRefCount());
    mine->Release();
    // The slot held the last reference to the bar once the test gave up its own, so mine must not
    // be used from here on.
    SetProcessMenuBar(slot, nullptr); // a new empty one
    EXPECT_NE(nullptr, GetProcessMenuBar(slot));
    StopAll(&stop);
    EXPECT_EQ(nullptr, GetSlotProcessRecord(slot));
}

// A new bar of the default process is shown at once; another process's new bar is only kept.
TEST_F(SchedulerTest, TheDefaultProcesssNewMenuBarIsInstalled) {
    bool stop = false;
    const int16_t front = GetLiveProcessRecord(Looper('f', &stop))->fiberSlot;
    const int16_t back = GetLiveProcessRecord(Looper('b', &stop))->fiberSlot;
    // Set before either bar is handed over, because whether a bar is shown depends on its slot
    // being the default at that moment.
    EventGlobals().defaultProcess = front;
    auto* frontBar = new VKzMenuBar(0);
    auto* backBar = new VKzMenuBar(0);
    SetProcessMenuBar(back, backBar);
    EXPECT_NE(backBar, GetInstalledMenuBar());
    SetProcessMenuBar(front, frontBar);
    EXPECT_EQ(frontBar, GetInstalledMenuBar());
    EXPECT_EQ(3, frontBar->GetRefCount()); // ours, the slot's and the one shown
    // A new empty bar made for the default process is shown as well.
    SetProcessMenuBar(front, nullptr);
    VKzMenuBar* made = GetProcessMenuBar(front);
    ASSERT_NE(nullptr, made);
    EXPECT_NE(frontBar, made);
    EXPECT_EQ(made, GetInstalledMenuBar());
    // The slot and the display have both let go of the replaced bar. The test's own reference
    // keeps it alive, which is what makes the comparison and the count above possible.
    EXPECT_EQ(1, frontBar->GetRefCount());
    frontBar->Release();
    backBar->Release();
    StopAll(&stop);
    // The shown bar is held apart from the slots and so outlasts the processes; it is dropped
    // here.
    ResetInstalledMenuBar();
}

// A pending update of a paused process that waits for an event makes the application busy; of
// a paused process that does not wait, or with nothing pending, it does not.
TEST_F(SchedulerTest, APendingUpdateOfAPausedWaitingProcessIsReady) {
    bool stop = false;
    const int16_t n = kztest::StartScriptedProcess("waiting", [&] {
        EventRecord r;
        // The first turn gets as far as this wait, so the slot is already marked as waiting for an
        // event when the creation returns.
        WaitProcessEvent(kKzEveryEventMask, &r, 600);
        return !stop;
    });
    ASSERT_GT(n, 0);
    const int16_t waiting = GetLiveProcessRecord(n)->fiberSlot;
    static int16_t word;
    word = 1;
    const int16_t m = kztest::StartScriptedProcess("blocked", [&] {
        SetProcessWaitWord(&word);
        YieldNow();
        SetProcessWaitWord(nullptr);
        return !stop;
    });
    ASSERT_GT(m, 0);
    const int16_t blocked = GetLiveProcessRecord(m)->fiberSlot;
    ASSERT_TRUE(GetSchedulerSlot(waiting)->waitingForEvent);
    // Both are paused, so neither counts as ready by itself, and any other answer later must come
    // from the window's update.
    PauseProcess(waiting);
    PauseProcess(blocked);
    EXPECT_EQ(0, AnyProcessReady());

    WindowRef w = nullptr;
    const Rect bounds{100, 100, 200, 200};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &w));
    ShowWindow(w);
    const Rect part{0, 0, 10, 10};
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits);
        // The same window belongs first to the blocked process and then to the waiting one, so the
        // owner is all that differs between the rounds.
        RegisterWindow(w, waits ? waiting : blocked, 1, nullptr, 0);
        InvalidateWindowRect(w, &part);
        ASSERT_TRUE(HasPendingUpdate(w));
        EXPECT_EQ(waits ? 2 : 0, AnyProcessReady());
        // With the update gone the answer returns to 0, also for the process that waits for an
        // event.
        DisposePendingUpdates();
        EXPECT_EQ(0, AnyProcessReady());
        UnregisterWindow(w);
    }
    DisposeWindow(w);
    ResumeProcess(waiting);
    ResumeProcess(blocked);
    // The blocked process could not reach its end while the word was 1.
    word = 0;
    StopAll(&stop);
}

TEST_F(SchedulerTest, EventsPostedToASlotWaitInItsQueue) {
    bool stop = false;
    EventRecord got{};
    int16_t answer = -1;
    const int16_t n = kztest::StartScriptedProcess("q", [&] {
        answer = WaitProcessEvent(everyEvent, &got, 60);
        return !stop;
    });
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    EXPECT_EQ(2, GetProcessState(slot)); // waiting for an event, with a delay
    PostCommandToProcess(slot, kQuit, 1);
    EXPECT_EQ(2, AnyProcessReady());
    // The clock has not moved, so the wait ends because of the posted command and not because its
    // 60 ticks ran out.
    Pass();
    EXPECT_EQ(257, answer);
    EXPECT_EQ(40, got.what);
    const uint32_t message = got.message; // a packed field
    EXPECT_EQ(kQuit, message);
    // The third argument of the post arrives here, as the command itself does in the message.
    EXPECT_EQ(1, got.modifiers);
    stop = true;
    // The script has started a second wait of 60 ticks. One tick more lets it run out with nothing
    // posted, which gives the answer 0 below.
    kzplat::AdvanceTicks(61);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(0, answer);
}

} // namespace
