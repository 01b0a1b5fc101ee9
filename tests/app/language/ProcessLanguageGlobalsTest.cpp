// The language's per-process globals, once registered, are kept per process across switches,
// and a new process starts with its own method context.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "language/ErrorMethod.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

namespace {

// Scripted processes write the language globals or method context, hand control to each other and
// check what they find when they resume. The fixture registers the globals once the shell is up,
// before a test starts any process. Each test then runs scheduler passes until no process is live,
// which also keeps the locals captured by reference in scope while the bodies run. Expectations
// inside a body prove nothing if it never runs, so counters, flags or copied values are checked
// after the passes.
class ProcessLanguageGlobalsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
    }
    // The order does not mirror SetUp: the registration outlasts the shell teardown, so the
    // globals are still registered while that runs.
    void TearDown() override {
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

TEST_F(ProcessLanguageGlobalsTest, EachProcessKeepsItsOwnValues) {
    int checks = 0;
    // The ranges do not overlap: one process holds 10, 11 and 12, the other 20, 21 and 22, so a
    // value left over from the other process fails the comparison.
    for (int16_t base : {int16_t{10}, int16_t{20}}) {
        // base is captured by value because the loop variable is gone when a suspended body
        // resumes; checks is shared by both bodies and needs the reference.
        ASSERT_GT(kztest::StartScriptedProcess("lang",
                                               [base, &checks] {
                                                   // A new process has its own context block.
                                                   EXPECT_NE(nullptr, gContextBlockHandle);
                                                   EXPECT_EQ(*gContextBlockHandle,
                                                             gCurrentContextBlock);
                                                   gLanguageRuntimeError = base;
                                                   gCurrentCommandNumber = base + 1;
                                                   gInterpreterFlag = base + 2;
                                                   gCurrentMethodFrame = &checks;
                                                   for (int i = 0; i < 3; ++i) {
                                                       // Yielding gives the other process a chance to
                                                       // overwrite the same globals, so the comparisons
                                                       // have to come after it returns.
                                                       YieldNow();
                                                       EXPECT_EQ(base, gLanguageRuntimeError);
                                                       EXPECT_EQ(base + 1, gCurrentCommandNumber);
                                                       EXPECT_EQ(base + 2, gInterpreterFlag);
                                                       ++checks;
                                                   }
                                                   return false;
                                               }),
                  0);
    }
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    // Two processes with three passes each give 6; a body that stopped early would leave less.
    EXPECT_EQ(6, checks);
}

TEST_F(ProcessLanguageGlobalsTest, TheCreatorsContextIsPutBackAfterACreation) {
    void* creatorBlock = nullptr;
    void* afterBlock = nullptr;
    int16_t afterCommand = 0;
    ASSERT_GT(kztest::StartScriptedProcess("creator",
                                           [&] {
                                               creatorBlock = gCurrentContextBlock;
                                               gCurrentCommandNumber = 42;
                                               // The child is started from inside the creator's
                                               // body, so the creation itself switches contexts
                                               // while 42 is set.
                                               kztest::StartScriptedProcess("child", [] {
                                                   gCurrentCommandNumber = 7;
                                                   return false;
                                               });
                                               // Copied to locals while the creator is still
                                               // running, because the globals no longer speak for
                                               // it once it has ended. A child's value left in
                                               // place would show as 7 instead of 42.
                                               afterBlock = gCurrentContextBlock;
                                               afterCommand = gCurrentCommandNumber;
                                               return false;
                                           }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(creatorBlock, afterBlock);
    EXPECT_EQ(42, afterCommand);
}

TEST_F(ProcessLanguageGlobalsTest, ANewProcessStartsInAnEmptyMethodContext) {
    bool checked = false;
    ASSERT_GT(kztest::StartScriptedProcess(
                  "empty",
                  [&] {
                      MethodContext* const context = CurrentMethodContext();
                      EXPECT_EQ(gCurrentContextBlock, context);
                      // Leaving here avoids reading through null, and checked stays false, so the
                      // test still fails after the passes.
                      if (!context) return false;
                      // The remainder is 0 only for an address that suits the struct: with an
                      // alignment of 8, an address ending in 0x4 would give 4.
                      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(context) % alignof(MethodContext));
                      EXPECT_EQ(nullptr, context->currentLine);
                      EXPECT_EQ(nullptr, context->parameters);
                      EXPECT_EQ(nullptr, context->formContext);
                      EXPECT_EQ(0, context->lineNumber);
                      checked = true;
                      return false;
                  }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_TRUE(checked);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(gEmptyMethodContext) % alignof(MethodContext));
}

TEST_F(ProcessLanguageGlobalsTest, EachProcessKeepsItsOwnMethodContext) {
    MethodContext contexts[2];
    int checks = 0;
    for (int i = 0; i < 2; ++i) {
        // The contexts are told apart by address below; the numbers 100 and 101 are not compared.
        contexts[i].methodNumber = static_cast<int16_t>(100 + i);
        ASSERT_GT(
            kztest::StartScriptedProcess("ctx",
                                         [&, i] {
                                             MethodContext* const own = CurrentMethodContext();
                                             // The setter returns the context it replaces, which
                                             // here must be the block the process started with.
                                             EXPECT_EQ(own, SetCurrentMethodContext(&contexts[i]));
                                             for (int pass = 0; pass < 3; ++pass) {
                                                 YieldNow();
                                                 EXPECT_EQ(&contexts[i], CurrentMethodContext());
                                                 ++checks;
                                             }
                                             // The returned pointer shows that this context was
                                             // still current, and the process ends on its own
                                             // block instead of one in the test's frame.
                                             EXPECT_EQ(&contexts[i], SetCurrentMethodContext(own));
                                             EXPECT_EQ(own, CurrentMethodContext());
                                             return false;
                                         }),
            0);
    }
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(6, checks);
}

// A process that closes its own record is left with no current method context: not the
// address of the block that went with the record.
TEST_F(ProcessLanguageGlobalsTest, ClosingTheProcessRecordLeavesNoContextBlock) {
    bool checked = false;
    ASSERT_GT(kztest::StartScriptedProcess("closer",
                                           [&] {
                                               EXPECT_NE(nullptr, CurrentMethodContext());
                                               // The number is read from the record before the
                                               // call; afterwards the body must not use the record
                                               // or a context pointer taken earlier.
                                               CloseProcessRecord(
                                                   gCurrentProcessRecord->processNumber);
                                               EXPECT_EQ(nullptr, CurrentMethodContext());
                                               EXPECT_EQ(nullptr, gContextBlockHandle);
                                               // Reached only when the body carries on after its
                                               // record is closed, so the flag also covers that.
                                               checked = true;
                                               return false;
                                           }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    EXPECT_TRUE(checked);
}

} // namespace
