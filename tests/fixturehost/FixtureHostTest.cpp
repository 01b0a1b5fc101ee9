#include <gtest/gtest.h>

#include <cstring>

#include "FixtureHost.h"

namespace {

class FixtureHost : public ::testing::Test {
protected:
    void SetUp() override { kzfixture::Reset(); }
    void TearDown() override { kzfixture::Reset(); }
};

TEST_F(FixtureHost, TheTestPluginTakesTheCallbackAtTwelveAndWritesItsLevel) {
    kzfixture::Module module(KZ_TEST_PLUGIN_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_EQ(module.HandShake(), 0x660);
    EXPECT_EQ(module.DataSlot(), reinterpret_cast<intptr_t>(&kzfixture::RecordingCallback));
}

TEST_F(FixtureHost, ACommandCallsBackAndSetsItsResult) {
    kzfixture::Module module(KZ_TEST_PLUGIN_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    module.HandShake();
    static char bytes[16];
    static char* master = bytes;
    kzfixture::Answer(434, [](EngineBlock& block) {
        if (block.fParam1 == 1) block.fHandle = &master;
    });
    kzfixture::Answer(56, [](EngineBlock& block) { block.fLongint = 1000; });
    int32_t number = 40;
    char characters[] = "abc";
    char* textMaster = characters;
    PA_Text text{3, &textMaster};
    void* parameters[] = {&number, &text};
    EXPECT_EQ(module.Call(1, parameters), 40 + 3 + 1000);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-91, -434, -434, -56}));
    // The packed fields are copied out before they are compared.
    const auto& calls = kzfixture::Calls();
    const intptr_t made[] = {calls[1].block.fParam1, calls[1].block.fParam2};
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 3);
    const intptr_t freed = calls[2].block.fParam1;
    const PA_Handle freedHandle = calls[2].block.fHandle;
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(freedHandle, &master);
}

TEST_F(FixtureHost, AnUnservedSelectorAnswersMinusOne) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    kzfixture::RecordingCallback(-608, &block);
    EXPECT_EQ(block.fError, eER_CallNotImplemented);
    EXPECT_EQ(block.fNativeReal, 1);
}

} // namespace
