// The empty plug-in of the newer generation, loaded by the real loader: it hand-shakes on -1 and
// -200 touching only the level word, does nothing for any other message or command, and
// exports KazenPackex alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleExports.h"
#include "PluginFolderFixture.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"

namespace {

// With 8-byte pointers this is 12 + 8 = 20, so the level word covers bytes 20 to 23 of the
// hand-shake block.
constexpr size_t kLevelOffset = 12 + sizeof(void*);

class KzPluginTemplate : public ::testing::Test {
protected:
    // The framework makes a new fixture object for each test, so every TEST_F starts from a folder
    // fixture of its own.
    kztest::PluginFolderFixture fFolder{"kztemplate", KZ_TEMPLATE_BUNDLE, "Kz Plugin"};
};

TEST_F(KzPluginTemplate, TheLoaderFindsItAsANewerModuleAtLevel0x660) {
    ASSERT_EQ(fFolder.Loaded(), 1);
    const PluginEntry* entry = GetPluginEntry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fNewerGeneration, 1);
    EXPECT_TRUE(entry->fUsable);
    EXPECT_TRUE(entry->fLevel660);
    EXPECT_EQ(CountExternalRoutines(), 0);
    // The server hand-shake through the host reads the same level back.
    BroadcastPackMessage(-200, 1);
    EXPECT_TRUE(GetPluginEntry(1)->fLevel660);
}

TEST_F(KzPluginTemplate, TheHandShakeWritesOnlyTheLevelWord) {
    ASSERT_EQ(fFolder.Loaded(), 1);
    const PluginEntryProc entryPoint = GetPluginEntry(1)->fEntryPoint;
    ASSERT_NE(entryPoint, nullptr);
    // The tail comparison below counts on this size: with 8-byte pointers, 32 - 20 - 4 leaves 8
    // bytes after the level word.
    static_assert(sizeof(PluginInitBlockNewer) == 32);
    for (int32_t message : {-1, -200}) {
        SCOPED_TRACE(message);
        uint8_t block[sizeof(PluginInitBlockNewer)];
        // The bytes run from 0x40 to 0x5F, so each differs from its neighbours and none is zero. A
        // stray write of zeros or a shifted copy therefore shows up in the comparisons with the
        // saved copy.
        for (size_t i = 0; i < sizeof block; ++i)
            block[i] = static_cast<uint8_t>(0x40 + i);
        uint8_t before[sizeof block];
        std::memcpy(before, block, sizeof block);
        // The result starts at a value other than zero, so that an entry point which merely clears
        // it is caught as well.
        intptr_t data = 0, result = 0x5A5A;
        entryPoint(message, block, &data, &result);
        int32_t level = 0;
        std::memcpy(&level, block + kLevelOffset, sizeof level);
        EXPECT_EQ(level, 0x660);
        EXPECT_EQ(std::memcmp(block, before, kLevelOffset), 0);
        EXPECT_EQ(std::memcmp(block + kLevelOffset + 4, before + kLevelOffset + 4,
                              sizeof block - kLevelOffset - 4),
                  0);
        EXPECT_EQ(result, 0x5A5A);
        EXPECT_EQ(data, 0);
    }
}

TEST_F(KzPluginTemplate, CommandsAndOtherMessagesLeaveTheResultUntouched) {
    ASSERT_EQ(fFolder.Loaded(), 1);
    PluginEntry* entry = GetPluginEntry(1);
    for (int32_t routine : {1, 2, 100}) {
        SCOPED_TRACE(routine);
        intptr_t result = 0x1234;
        int32_t argument = 7;
        void* parameters[] = {&argument};
        // The routine gets the entry's own data slot and pointers to live locals, so a write
        // through the parameter list or the result pointer would change one of the two values
        // checked next.
        CallPluginRoutine(1, routine, parameters, &entry->fDataSlot, &result, true);
        EXPECT_EQ(result, 0x1234);
        EXPECT_EQ(argument, 7);
    }
    for (int32_t message : {-2, -3, -4, -10}) {
        SCOPED_TRACE(message);
        intptr_t result = 0x4321;
        uint8_t block[sizeof(PluginInitBlockNewer)] = {};
        entry->fEntryPoint(message, block, &entry->fDataSlot, &result);
        EXPECT_EQ(result, 0x4321);
        // The block went in all zero, so a level written for one of these messages would leave
        // bytes that differ from the zero vector.
        EXPECT_EQ(std::memcmp(block, std::vector<uint8_t>(sizeof block, 0).data(), sizeof block),
                  0);
    }
}

TEST(KzPluginTemplateModule, ItsOneExportIsKazenPackex) {
    const std::vector<std::string> exported =
        kztest::ExportedNames(std::string(KZ_TEMPLATE_BUNDLE) + "/Contents/MacOS/Kz Plugin");
    // Whole lists are compared, so an additional exported name fails the test just as a missing
    // one does.
    EXPECT_EQ(exported, (std::vector<std::string>{"KazenPackex"}));
}

} // namespace
