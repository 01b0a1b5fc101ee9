// The fail-each-step hooks of the stand-ins, and the rule checks.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/KzAssert.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "TempFolder.h"

namespace {

using kzplat::StepKind;

// FailStep restarts the count, and steps are numbered from 1. When the second step fails, the
// master cell from the first must be given back, which the unchanged block count shows.
TEST(FaultSteps, TheChosenAllocationFailsAndTheOthersGoThrough) {
    // A handle takes two steps: its master cell, then its block.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    for (long step : {1L, 2L}) {
        SCOPED_TRACE(step);
        kzplat::FailStep(StepKind::Allocation, step);
        EXPECT_EQ(NewHandle(10), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        EXPECT_EQ(kzplat::StepsCounted(StepKind::Allocation), step);
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
    }
    kzplat::FailStep(StepKind::Allocation, 3);
    Handle h = NewHandle(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks + 2);
    // The third step is the growth, which then moves the block: a fourth step.
    SetHandleSize(h, 100000);
    // The refused growth in place is no error for the caller as long as the move after it
    // succeeds.
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(kzplat::StepsCounted(StepKind::Allocation), 4);
    kzplat::FailStep(StepKind::Allocation, 1);
    EXPECT_EQ(KzLowAlloc(16), nullptr);
    Ptr p = NewPtr(16);
    EXPECT_NE(p, nullptr) << "only the first step fails";
    DisposePtr(p);
    DisposeHandle(h);
    // No step has the number 0, so this disarms the hook.
    kzplat::FailStep(StepKind::Allocation, 0);
}

TEST(FaultSteps, TheChosenFileOperationAnswersAnIoError) {
    kztest::TempFolder folder("kzsteps");
    FSRef dir{}, file{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path().c_str()), &dir, nullptr),
              noErr);
    const UniChar name[] = {'f'};
    kzplat::FailStep(StepKind::FileOperation, 1);
    EXPECT_EQ(FSCreateFileUnicode(&dir, 1, name, kFSCatInfoNone, nullptr, &file, nullptr), ioErr);
    // The same name can be created now, so the failed call left no file behind.
    EXPECT_EQ(FSCreateFileUnicode(&dir, 1, name, kFSCatInfoNone, nullptr, &file, nullptr), noErr);
    FSIORefNum fork = 0;
    kzplat::FailStep(StepKind::FileOperation, 2); // the open goes, the write fails
    ASSERT_EQ(FSOpenFork(&file, 0, nullptr, fsRdWrPerm, &fork), noErr);
    ByteCount put = 0;
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 3, "abc", &put), ioErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 3, "abc", &put), noErr);
    // The open, the failed write and the repeated write make three: a step that fails is counted
    // too.
    EXPECT_EQ(kzplat::StepsCounted(StepKind::FileOperation), 3);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    kzplat::ResetForTest();
    EXPECT_EQ(kzplat::StepsCounted(StepKind::FileOperation), 0);
}

// The rule's expression runs only where KZ_ASSERTS_ON is set, so a rule must not have side effects
// that the program needs.
TEST(KzAssert, ABrokenRuleNamesFileLineAndMessage) {
    int evaluated = 0;
    auto once = [&] { return ++evaluated > 0; };
    KZ_ASSERT(once(), "a kept rule");
#if KZ_ASSERTS_ON
    EXPECT_EQ(evaluated, 1);
    // The threadsafe style runs the test again from its start in the child process, so evaluated
    // is 1 there as well when the second rule breaks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(KZ_ASSERT(evaluated == 2, "one call so far"),
                 "FaultStepsTest.cpp:[0-9]+: rule broken: evaluated == 2: one call so far");
#else
    EXPECT_EQ(evaluated, 0) << "release trees do not evaluate the rule";
#endif
}

} // namespace
