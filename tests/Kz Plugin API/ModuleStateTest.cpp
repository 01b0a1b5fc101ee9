// Plug-in modules built on the library, loaded by the recording host: the hand-shake and the
// state each module keeps for itself.
#include <gtest/gtest.h>

#include <cstring>

#include "ApiStatePlugin.h"
#include "FixtureHost.h"

namespace {

using kzstateplugin::Report;

Report ReportOf(kzfixture::Module& module) {
    Report report;
    std::memset(&report, 0xAB, sizeof report);
    void* parameters[] = {&report, nullptr};
    module.Call(kzstateplugin::kReportRoutine, parameters);
    return report;
}

void AnswerVersion(uint32_t version) {
    kzfixture::Answer(56, [version](EngineBlock& b) { b.fParam2 = static_cast<int32_t>(version); });
}

class ModuleState : public ::testing::Test {
protected:
    void SetUp() override { kzfixture::Reset(); }
    void TearDown() override { kzfixture::Reset(); }
};

TEST_F(ModuleState, TheHandShakeWritesTheLevelAndTheHostVersionChoosesThePointerBlocks) {
    struct Row {
        uint32_t version;
        int32_t pointerBlock;
    };
    for (const Row& row : {Row{0x0800, 38}, Row{0x0801, 42}, Row{0xF0030807, 42}}) {
        kzfixture::Reset();
        AnswerVersion(row.version);
        kzfixture::Module module(KZ_API_STATE_PLUGIN_BUNDLE);
        ASSERT_TRUE(module.IsLoaded());
        EXPECT_EQ(module.HandShake(), kPA_APILevel) << std::hex << row.version;
        const Report report = ReportOf(module);
        EXPECT_EQ(report.pointerBlockSize, row.pointerBlock) << std::hex << row.version;
        EXPECT_EQ(report.hostVersion, row.version);
        // PluginMain had the hand-shake message too.
        EXPECT_EQ(report.initMessages, 1);
    }
}

TEST_F(ModuleState, TwoModulesKeepTheirOwnLastErrorsAndSettings) {
    AnswerVersion(0x0807);
    kzfixture::Answer(434, [](EngineBlock& b) {
        if (b.fParam1 == 1 && b.fParam2 < 0) b.fError = eER_NotEnoughMemory;
    });
    kzfixture::Module first(KZ_API_STATE_PLUGIN_BUNDLE);
    kzfixture::Module second(KZ_API_STATE_PLUGIN_2_BUNDLE);
    ASSERT_TRUE(first.IsLoaded());
    ASSERT_TRUE(second.IsLoaded());
    first.HandShake();
    second.HandShake();

    first.Call(kzstateplugin::kChangeRoutine, nullptr);
    // The report reads the last error before its own version question sets it to 0.
    const Report changed = ReportOf(first);
    const Report untouched = ReportOf(second);
    EXPECT_EQ(changed.lastError, eER_NotEnoughMemory);
    EXPECT_EQ(changed.charSet, eCS_Ansi);
    EXPECT_EQ(changed.stringKind, eSK_PString);
    EXPECT_EQ(changed.nullTerminatedText, 1);
    EXPECT_EQ(untouched.lastError, eER_NoErr);
    EXPECT_EQ(untouched.charSet, eCS_Macintosh);
    EXPECT_EQ(untouched.stringKind, eSK_CString);
    EXPECT_EQ(untouched.nullTerminatedText, 0);
}

TEST_F(ModuleState, TheServerHandShakeIsTakenAsTheClientOneAndBothReachPluginMain) {
    AnswerVersion(0x0800);
    kzfixture::Module module(KZ_API_STATE_PLUGIN_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    module.HandShake();
    // A second hand-shake, as a server sends it, takes the callback and the version anew.
    uint8_t block[16 + sizeof(void*) + 4] = {};
    EngineProcPtr callback = kzfixture::RecordingCallback;
    std::memcpy(block + 12, &callback, sizeof callback);
    AnswerVersion(0x0900);
    module.Call(-200, reinterpret_cast<void**>(block));
    int32_t level = 0;
    std::memcpy(&level, block + 12 + sizeof(void*), sizeof level);
    EXPECT_EQ(level, kPA_APILevel);
    const Report report = ReportOf(module);
    EXPECT_EQ(report.initMessages, 2);
    EXPECT_EQ(report.pointerBlockSize, 42);
}

} // namespace
