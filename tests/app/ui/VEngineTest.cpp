/*
 * Runs the engine bridge against a scripted callback, and in one test against the real dispatcher.
 * The callback records each request in gSeen, then answers with the handle and error a test has
 * put in gAnswer and gError. These globals are reset before each test, and the installed callback
 * is dropped after it. Building a VEngine already sends requests, so tests clear gSeen after
 * construction before they index into it.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"
#include "ui/VEngine.h"

namespace {

struct Seen {
    int32_t selector;
    PA_Handle handle;
    bool cleared;
};
std::vector<Seen> gSeen;
PA_Handle gAnswer = nullptr;
int16_t gError = 0;

// Blanks the handle in a copy and checks every remaining byte, so true means the request carried
// nothing but its handle. The caller's block stays unchanged.
bool RestCleared(const EngineBlock& block) {
    EngineBlock copy = block;
    copy.fHandle = nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&copy);
    for (size_t i = 0; i < sizeof copy; ++i)
        if (bytes[i]) return false;
    return true;
}

void Host(int32_t selector, EngineBlock* block) {
    // Recorded before the answer is written, since the answer overwrites fHandle.
    gSeen.push_back({selector, block->fHandle, RestCleared(*block)});
    block->fHandle = gAnswer;
    block->fError = gError;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        gAnswer = nullptr;
        gError = 0;
    }
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(Engine, KeepsTheCallbackForEveryRequest) {
    VEngine engine(Host);
    gSeen.clear(); // the host information asked at construction
    EXPECT_EQ(EngineCallback, &Host);
    Handle record = NewHandle(64);
    gAnswer = reinterpret_cast<PA_Handle>(record);
    Handle out = nullptr;
    EXPECT_EQ(engine.LoadKeyboardMapping(&out), 0);
    EXPECT_EQ(out, record);
    // The host's error has to come back unchanged as the method's result.
    gError = -1;
    EXPECT_EQ(engine.DisposeKeyboardMapping(record), -1);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].selector, -598);
    EXPECT_TRUE(gSeen[0].cleared);
    EXPECT_EQ(gSeen[0].handle, nullptr);
    EXPECT_EQ(gSeen[1].selector, -599);
    EXPECT_EQ(gSeen[1].handle, reinterpret_cast<PA_Handle>(record));
    EXPECT_TRUE(gSeen[1].cleared);
    // The scripted host frees nothing on a dispose request, so the record is still the test's to
    // release.
    DisposeHandle(record);
}

TEST_F(Engine, SettingsObjectsCrossOnlyWhenLive) {
    VEngine engine(Host);
    gSeen.clear();
    auto* old = new VKeyboardSettings;
    gAnswer = reinterpret_cast<PA_Handle>(old);
    EXPECT_EQ(engine.GetKeyboardMappingList(), old);
    delete old;
    // The host still answers the old address, so the null comes from the bridge's own check that
    // the object is live.
    EXPECT_EQ(engine.GetKeyboardMappingList(), nullptr); // stale
    gAnswer = reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(0x2000));
    EXPECT_EQ(engine.GetKeyboardMappingList(), nullptr); // forged
    VKeyboardSettingsV2 settings;
    gAnswer = nullptr;
    EXPECT_EQ(engine.SaveKeyboardMapping(&settings), 0);
    EXPECT_EQ(gSeen.back().selector, -592);
    EXPECT_EQ(gSeen.back().handle, reinterpret_cast<PA_Handle>(&settings));
    EXPECT_EQ(gSeen[0].selector, -591);
}

TEST_F(Engine, WithoutACallbackRequestsAreNotServed) {
    // Starts non-null to show that a failed request still clears the output. The test builds no
    // engine, so the callback stays null.
    Handle out = reinterpret_cast<Handle>(static_cast<uintptr_t>(1));
    EXPECT_EQ(EngineLoadKeyboardMapping(&out), eER_CallNotImplemented);
    EXPECT_EQ(out, nullptr);
}

// Through the real dispatcher an unread mapping file gives the keyboard manager the built-in
// table.
TEST_F(Engine, KeyboardManagerOverTheDispatcher) {
    // An application without an extensions folder: nothing to read, nowhere to write.
    kztest::TempFolder folder("kz-engine");
    const std::string pattern = folder.Path();
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "App");
    std::ofstream(root / "App" / "Kz") << "x";
    // Set before the first request, because the search for the mapping file starts from the
    // application's place.
    kzplat::SetApplicationFile((root / "App" / "Kz").c_str());

    VEngine engine(DispatchExternCall);
    Handle out = nullptr;
    EXPECT_EQ(engine.LoadKeyboardMapping(&out), 0);
    int32_t version = 0;
    ASSERT_TRUE(ReadKeyboardMappingVersion(out, &version));
    EXPECT_EQ(version, kKeyboardMappingUnreadable);
    engine.DisposeKeyboardMapping(out);
    EXPECT_FALSE(kzplat::IsLiveHandle(out));
    VKeyboardSettings* old = engine.GetKeyboardMappingList();
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->fEntries.IsEmpty());
    // The list returned belongs to the caller.
    delete old;
    CreateIntlManagerRoot(kLanguageNotSet);
    gIntlManagerRoot->InitKeyboards();
    ASSERT_NE(gIntlManagerRoot->GetKeyboardManager().GetSettings(), nullptr);
    // The dispatcher's list was empty, yet the manager holds the full set of built-in rows.
    EXPECT_EQ(gIntlManagerRoot->GetKeyboardManager().GetSettings()->fEntries.GetCount(),
              kDefaultKeyboardRowCount);
    // The manager root goes before the platform state is reset.
    DisposeIntlManagerRoot();
    kzplat::ResetForTest();
}

} // namespace
