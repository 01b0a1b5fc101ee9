// Fibers under the scheduler: processes take turns, stacks are sized and guarded.
#include <gtest/gtest.h>
#include <kzmac/MachVM.h>
#include <kzmac/Test.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ShellTestSupport.h"
#include "shell/processes/VMacFiber.h"

namespace {

using kztest::ShellTest;

// One letter for each turn of the ping-pong bodies, in the order they ran. It outlives a single
// test, so SetUp empties it.
std::string gTrace;

class FiberTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gTrace.clear();
    }
};

// The two bodies share only the trace, so its letters show who ran when. Each body runs again for
// as long as it returns true, which makes four letters from each.
TEST_F(FiberTest, TwoProcessesPingPongUnderTheVirtualClock) {
    int aTurns = 0, bTurns = 0;
    ASSERT_GT(kztest::StartScriptedProcess("ping",
                                           [&] {
                                               gTrace += 'A';
                                               ++aTurns;
                                               // The letter and the count are written before the
                                               // switch, while the return value is worked out only
                                               // once this process has control again.
                                               YieldNow();
                                               return aTurns < 4;
                                           }),
              0);
    ASSERT_GT(kztest::StartScriptedProcess("pong",
                                           [&] {
                                               gTrace += 'B';
                                               ++bTurns;
                                               YieldNow();
                                               return bTurns < 4;
                                           }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 20);
    // Each first turn runs inside CreateProcess; then one turn each per pass, in slot order.
    EXPECT_EQ("ABABABAB", gTrace);
    // Ending a process must give back its stack region, otherwise regions would be left here.
    EXPECT_EQ(0u, kzplat::VmRegionCount());
}

// The body runs three times: yields reaches 1 and 2 and asks for another run, then 3 ends the
// process. With 100 calls in each run, loops ends at 300.
TEST_F(FiberTest, SliceRunsOutOnlyWhenTheClockMoves) {
    int yields = 0;
    int loops = 0;
    ASSERT_GT(kztest::StartScriptedProcess("slicer",
                                           [&] {
                                               // The slice of 1 tick is used only once the
                                               // virtual clock has moved by a tick.
                                               const int16_t slot = GetCurrentProcessSlot();
                                               const uint32_t before =
                                                   GetSchedulerSlot(slot)->totalTicks;
                                               for (int i = 0; i < 100; ++i) {
                                                   ++loops;
                                                   YieldIfSliceUsed();
                                               }
                                               kzplat::AdvanceTicks(1);
                                               YieldIfSliceUsed(); // switches out
                                               // Counted only after the call above returns, so a
                                               // count of 3 also shows that the process was resumed
                                               // after each switch.
                                               ++yields;
                                               (void)before;
                                               return yields < 3;
                                           }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    EXPECT_EQ(300, loops);
    EXPECT_EQ(3, yields);
}

// The body runs to its end inside StartScriptedProcess, so the locals are filled when the
// expectations below are reached and no passes are needed.
TEST_F(FiberTest, MissingStackResourceGivesTheDefaultStackOverAGuardPage) {
    EXPECT_EQ(524288, GetProcessStackSize(3));
    uint32_t size = 0;
    // The start value -2 is no protection value, so a reading that was never taken fails the
    // comparisons.
    int guard = -2, guardLow = -2, low = -2, high = -2;
    size_t regionBytes = 0;
    ASSERT_GT(kztest::StartScriptedProcess(
                  "first",
                  [&] {
                      // Everything is read while the process is alive and copied into the test's
                      // locals, because its stack goes when it ends.
                      const SchedulerSlot* s = GetSchedulerSlot(GetCurrentProcessSlot());
                      size = s->stackSize;
                      // stackBase is the lowest usable byte. The byte before it and the first byte
                      // of the page below must both be closed, while the first and last bytes of
                      // the stack itself must be open.
                      guard = kzplat::VmProtectionAt(s->stackBase - 1);
                      guardLow = kzplat::VmProtectionAt(s->stackBase - vm_page_size);
                      low = kzplat::VmProtectionAt(s->stackBase);
                      high = kzplat::VmProtectionAt(s->stackBase + s->stackSize - 1);
                      regionBytes = kzplat::VmRegionBytes();
                      return false;
                  },
                  1, GetProcessStackSize(3)),
              0);
    // 524288 and half of it for the process, 128 KB more for the fiber.
    EXPECT_EQ(917504u, size);
    // The guard page is part of the allocated region but is not counted in stackSize.
    EXPECT_EQ(917504u + vm_page_size, regionBytes);
    EXPECT_EQ(VM_PROT_NONE, guard);
    EXPECT_EQ(VM_PROT_NONE, guardLow);
    EXPECT_EQ(VM_PROT_DEFAULT, low);
    EXPECT_EQ(VM_PROT_DEFAULT, high);
}

// With pages of 4096 bytes, a request for 5000 becomes 8192, which is two pages. The guard page
// below makes the region three pages long.
TEST_F(FiberTest, StackSizeIsRoundedUpToWholePagesAndOnePageMore) {
    auto* fiber = new VMacFiber_longjmp(5000, nullptr);
    ASSERT_NE(nullptr, fiber->fStackBase);
    EXPECT_EQ(2 * vm_page_size, fiber->fStackSize);
    EXPECT_EQ(1u, kzplat::VmRegionCount());
    EXPECT_EQ(3 * vm_page_size, kzplat::VmRegionBytes());
    delete fiber;
    EXPECT_EQ(0u, kzplat::VmRegionCount());
}

// A null fStackBase is the sign of a failed construction, and deleting such a fiber must still
// work.
TEST_F(FiberTest, NoStackMemoryLeavesTheFiberUnusable) {
    kzplat::FailNextVmAllocate();
    auto* fiber = new VMacFiber_longjmp(5000, nullptr);
    EXPECT_EQ(nullptr, fiber->fStackBase);
    delete fiber;
    // The failure holds for one allocation only, so it is armed again before the process is
    // started.
    kzplat::FailNextVmAllocate();
    // A process without a stack is refused with 0 and must not stay in the live count.
    EXPECT_EQ(0, kztest::StartScriptedProcess("none", [] { return false; }));
    EXPECT_EQ(0, gLiveProcessCount);
}

// Deeper and deeper until the stack runs out (the depth limit only keeps the compiler from
// seeing an endless recursion).
int Recurse(int depth) {
    // The array is volatile so that each level really uses stack. At 512 bytes it is much smaller
    // than a page, so the recursion cannot step over the guard page without touching it.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == INT32_MAX) return frame[0];
    // Adding after the call keeps this from being a tail call, which could run as a loop without
    // using more stack.
    return Recurse(depth + 1) + frame[0];
}

// The page below the running fiber's stack; a fault there is the guard page's.
const char* gGuardLow = nullptr;
// The end of the range is exclusive: it is the stack's first usable byte.
const char* gGuardHigh = nullptr;

// Works as a signal handler, so it keeps to plain calls such as write and _exit and avoids stdio
// and allocation. The death test matches both the text and the exit code 3.
void ReportFault(int, siginfo_t* info, void*) {
    const char* at = static_cast<const char*>(info->si_addr);
    const char* text =
        at >= gGuardLow && at < gGuardHigh ? "fault on the guard page\n" : "fault elsewhere\n";
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
    // Returning would run the faulting instruction again, so the process ends here.
    _exit(3);
}

// The overflowing fiber has no stack left for a handler: it runs on a stack of its own.
void ReportFaultsOnAnAlternateStack() {
    // Static, because the handler runs on this memory after the function has returned.
    static char handlerStack[256 * 1024];
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = ReportFault;
    // SA_ONSTACK makes the handler use the alternate stack, and SA_SIGINFO supplies the fault
    // address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    // Platforms differ in which of the two signals they raise for a protected page, so both are
    // caught.
    sigaction(SIGBUS, &action, nullptr);
}

// The process's first turn runs inside StartScriptedProcess, so the child dies within that call
// and the final return is not reached.
TEST_F(FiberTest, RunawayRecursionDiesOnTheGuardPage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kztest::StartScriptedProcess("runaway", [] {
                const SchedulerSlot* s = GetSchedulerSlot(GetCurrentProcessSlot());
                gGuardHigh = s->stackBase;
                // The range must be set before the recursion starts, since the handler compares
                // the fault address with it.
                gGuardLow = s->stackBase - vm_page_size;
                ReportFaultsOnAnAlternateStack();
                Recurse(0);
                return false;
            });
        },
        ::testing::ExitedWithCode(3), "fault on the guard page");
}

// Inside a process the measure must refer to the fiber's stack: more than zero, yet below its full
// size, because the calls down to the body already occupy part of it.
TEST_F(FiberTest, StackSpaceLeftIsMeasuredInsideAndOutsideAProcess) {
    EXPECT_GT(GetStackSpaceLeft(), 0); // the thread's own stack
    int32_t inside = 0;
    uint32_t size = 0;
    ASSERT_GT(kztest::StartScriptedProcess(
                  "measure",
                  [&] {
                      inside = GetStackSpaceLeft();
                      size = GetSchedulerSlot(GetCurrentProcessSlot())->stackSize;
                      return false;
                  }),
              0);
    EXPECT_GT(inside, 0);
    EXPECT_LT(static_cast<uint32_t>(inside), size);
}

} // namespace
