// The language's per-process globals, once registered, are kept per process across switches,
// and a new process starts with its own method context.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "language/ProcessLanguageGlobals.h"

namespace {

class ProcessLanguageGlobalsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
    }
    void TearDown() override {
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

TEST_F(ProcessLanguageGlobalsTest, EachProcessKeepsItsOwnValues) {
    int checks = 0;
    for (int16_t base : {int16_t{10}, int16_t{20}}) {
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
                                               kztest::StartScriptedProcess("child", [] {
                                                   gCurrentCommandNumber = 7;
                                                   return false;
                                               });
                                               afterBlock = gCurrentContextBlock;
                                               afterCommand = gCurrentCommandNumber;
                                               return false;
                                           }),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(creatorBlock, afterBlock);
    EXPECT_EQ(42, afterCommand);
}

} // namespace
