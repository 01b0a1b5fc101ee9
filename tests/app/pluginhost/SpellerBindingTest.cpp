// The spell-check binding through the dispatcher: the kit is a bundle in the kit folder of the
// application's extensions folder and nowhere else; 'USID' with -1 only reports, 0 takes the
// default language of the host's list; the answer fields always report the binding.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SpellerBinding.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr intptr_t kUSID = 0x55534944;
constexpr int32_t kDefaultLanguage = 0x10000; // item 3 of the host's list

// What the test kit keeps of its calls.
struct SpellerState {
    int32_t sessions;
    uint32_t lastSession;
    int32_t option;
    int32_t optionValue;
    int32_t terminated;
};

template <typename T> T Value(T v) {
    return v;
}

class SpellerBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application's resources hold the kit's names and default language.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        fContents = fs::canonical(fTemp.Path()) / "App.app" / "Contents";
        fs::create_directories(fContents / "MacOS");
        std::ofstream(fContents / "MacOS" / "KzMender") << "x";
        kzplat::SetApplicationFile((fContents / "MacOS" / "KzMender").c_str());
        InstallFolderServices();
        CreateIntlManagerRoot(kLanguageNotSet); // folder names are texts
    }
    void TearDown() override {
        UnloadSpellKit();
        DisposeIntlManagerRoot();
        RemoveFolderServices();
        ::unsetenv("KZ_APP_RSRC");
        kzplat::ResetForTest();
    }
    // The built kit copied in as folder/name.bundle under the application's Contents.
    void PutKit(const char* built, const std::string& folder, const std::string& name) {
        fs::create_directories(fContents / folder);
        fs::copy(built, fContents / folder / (name + ".bundle"), fs::copy_options::recursive);
    }
    static EngineBlock Ask(intptr_t tag, intptr_t language) {
        EngineBlock block{};
        block.fParam1 = tag;
        block.fParam3 = language;
        block.fParam2 = 77;
        DispatchExternCall(-565, &block);
        return block;
    }
    static const SpellerState* KitState() {
        VLibrary* kit = CurrentSpellerBinding().kit;
        if (!kit) return nullptr;
        auto state =
            reinterpret_cast<const void* (*)()>(kit->GetSymbolByCString("TestSpellerState"));
        return state ? static_cast<const SpellerState*>(state()) : nullptr;
    }

    kztest::TempFolder fTemp{"kzspell"};
    fs::path fContents;
};

TEST_F(SpellerBindingTest, WithoutAKitTheAnswerReportsAnEmptyBinding) {
    const EngineBlock block = Ask(kUSID, 0);
    EXPECT_EQ(Value(block.fHandle), nullptr);
    EXPECT_EQ(Value(block.fParam1), 0);
    EXPECT_EQ(Value(block.fParam2), 0);
    EXPECT_EQ(Value(block.fParam3), 0);
}

TEST_F(SpellerBindingTest, AKitOutsideTheExtensionsFolderIsNeverLoaded) {
    for (const char* folder : {"Plugins/Spelling", "Spelling", "Kz Extensions"}) {
        PutKit(KZ_TEST_SPELLER_BUNDLE, folder, "KzSpeller");
        const EngineBlock block = Ask(kUSID, 0);
        EXPECT_EQ(Value(block.fHandle), nullptr) << folder;
        EXPECT_EQ(CurrentSpellerBinding().kit, nullptr) << folder;
    }
}

TEST_F(SpellerBindingTest, TheLanguageRulesAndTheReportedBinding) {
    const struct {
        intptr_t tag;
        intptr_t language;
        int32_t loadedFor; // 0: nothing loaded
    } rows[] = {
        {kUSID, -1, 0},                          // only reports
        {kUSID, 0, kDefaultLanguage},            // the default language
        {kUSID, 0x20000, 0x20000},               // the language asked
        {0x4F544852, 0x20000, kDefaultLanguage}, // another tag: the default
        {0, -1, kDefaultLanguage},
    };
    PutKit(KZ_TEST_SPELLER_BUNDLE, "Kz Extensions/Spelling", "KzSpeller");
    for (const auto& row : rows) {
        const EngineBlock block = Ask(row.tag, row.language);
        const SpellerBinding& binding = CurrentSpellerBinding();
        if (row.loadedFor == 0) {
            EXPECT_EQ(binding.kit, nullptr) << row.language;
            EXPECT_EQ(Value(block.fHandle), nullptr) << row.language;
            EXPECT_EQ(Value(block.fParam3), 0) << row.language;
            continue;
        }
        ASSERT_NE(binding.kit, nullptr) << row.language;
        const SpellerState* state = KitState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(reinterpret_cast<VLibrary*>(Value(block.fHandle)), binding.kit);
        EXPECT_NE(state->lastSession, 0u);
        EXPECT_EQ(Value(block.fParam1), intptr_t(state->lastSession)) << row.language;
        EXPECT_EQ(Value(block.fParam2), 0) << row.language;
        EXPECT_EQ(Value(block.fParam3), row.loadedFor) << row.language;
        EXPECT_EQ(state->option, 133);
        EXPECT_EQ(state->optionValue, 414);
        // Loaded once, the kit stays bound: a later question only reports it.
        const int32_t sessions = state->sessions;
        const EngineBlock again = Ask(kUSID, 0x30000);
        EXPECT_EQ(Value(again.fParam3), row.loadedFor);
        EXPECT_EQ(Value(again.fParam1), Value(block.fParam1));
        EXPECT_EQ(state->sessions, sessions);
        UnloadSpellKit();
        EXPECT_TRUE(SpellerBindingAtStart());
    }
}

TEST_F(SpellerBindingTest, TheSecondKitServesItsOwnLanguages) {
    PutKit(KZ_TEST_SPELLER_BUNDLE, "Kz Extensions/Spelling", "nlsapinb");
    EXPECT_EQ(Value(Ask(kUSID, 0).fHandle), nullptr); // the main kit is missing
    const EngineBlock block = Ask(kUSID, 0x90100);
    EXPECT_NE(Value(block.fHandle), nullptr);
    EXPECT_EQ(Value(block.fParam3), 0x90100);
}

TEST_F(SpellerBindingTest, AKitWithoutAllItsFunctionsIsUnloadedAndNothingIsBound) {
    PutKit(KZ_TEST_SPELLER_INCOMPLETE_BUNDLE, "Kz Extensions/Spelling", "KzSpeller");
    const EngineBlock block = Ask(kUSID, 0);
    EXPECT_EQ(Value(block.fHandle), nullptr);
    EXPECT_EQ(Value(block.fParam1), 0);
    EXPECT_TRUE(SpellerBindingAtStart());
}

TEST_F(SpellerBindingTest, UnloadingEndsTheSession) {
    PutKit(KZ_TEST_SPELLER_BUNDLE, "Kz Extensions/Spelling", "KzSpeller");
    Ask(kUSID, 0);
    ASSERT_NE(KitState(), nullptr);
    // A hold of our own on the kit's code, so that its counters outlive the unload.
    const fs::path code =
        fContents / "Kz Extensions/Spelling/KzSpeller.bundle/Contents/MacOS/TestSpeller";
    void* hold = dlopen(code.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(hold, nullptr);
    const SpellerState* state = KitState();
    EXPECT_EQ(state->terminated, 0);
    UnloadSpellKit();
    EXPECT_EQ(state->terminated, 1);
    dlclose(hold);
    EXPECT_TRUE(SpellerBindingAtStart());
    EXPECT_EQ(Value(Ask(kUSID, -1).fHandle), nullptr);
}

} // namespace
