/*
 * Checks how the keyboard mapping is loaded, saved and handed out, with KeyboardMapping.xml as the
 * meeting point. One test loads it through VKeyboardManager; the others pass EngineBlocks to
 * DispatchExternCall and judge the call by the block's fError and fHandle. The fixture builds a
 * small application tree in a temporary folder, and each test looks at the mapping file there to
 * learn whether a call wrote anything.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/KeyboardMappingFile.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 77 is a marker: when a test later finds 0 in fError, the call put it there and not the
// memset.
EngineBlock ClearedBlock() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fError = 77; // cleared on entry
    return block;
}

// The dispatcher as the engine callback, over an application in a fresh temporary folder.
class KeyboardSelectors : public ::testing::Test {
protected:
    void SetUp() override {
        // The application's resources give the language services their conversion tables.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        // Symbolic links in the temporary path are resolved first, as macOS reaches its temporary
        // folders through one, so all paths built on fRoot are real ones.
        fRoot = fs::canonical(fTemp.Path());
        fs::create_directories(fRoot / "App");
        fs::create_directories(fRoot / kExtensionsFolderName);
        // The stream is a temporary that closes at the end of the statement, so the file is on
        // disk before its path is registered as the application.
        std::ofstream(fRoot / "App" / "Kz") << "x";
        kzplat::SetApplicationFile((fRoot / "App" / "Kz").c_str());
        InstallFolderServices();
        CreateIntlManagerRoot(kLanguageNotSet);
        EngineCallback = DispatchExternCall;
    }
    void TearDown() override {
        // Teardown runs against the order of SetUp: the callback is unhooked before the manager
        // root and folder services go.
        EngineCallback = nullptr;
        DisposeIntlManagerRoot();
        RemoveFolderServices();
        ::unsetenv("KZ_APP_RSRC");
        kzplat::ResetForTest();
    }
    fs::path MappingPath() const { return fRoot / kExtensionsFolderName / "KeyboardMapping.xml"; }

    kztest::TempFolder fTemp{"kz-kbdsel"};
    fs::path fRoot;
};

TEST_F(KeyboardSelectors, AFirstStartWritesTheBuiltInMappingFile) {
    ASSERT_FALSE(fs::exists(MappingPath()));
    VKeyboardManager manager;
    manager.LoadSettings();
    ASSERT_NE(manager.GetSettings(), nullptr);
    EXPECT_EQ(manager.GetSettings()->fEntries.GetCount(), kDefaultKeyboardRowCount);
    const std::string golden =
        ReadBytes(fs::path(KZ_FIXTURES_DIR) / "keyboardmapping" / "FirstStart.xml");
    // ReadBytes gives an empty string for a file it cannot open, so without this check a missing
    // fixture would equal a missing mapping file.
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(ReadBytes(MappingPath()) == golden);

    // The next start reads the file back.
    VKeyboardManager again;
    again.LoadSettings();
    EXPECT_EQ(again.GetSettings()->fEntries.GetCount(), kDefaultKeyboardRowCount);
    EXPECT_EQ(again.GetSettings()->fVersion, 2);
    EXPECT_EQ(again.GetKeyboardSync(), -1);
}

TEST_F(KeyboardSelectors, TheFourKeyboardSelectorsAreServedWithEitherSign) {
    for (int32_t sign : {1, -1}) {
        // Without this, the file left by the pass with sign 1 would satisfy the existence check of
        // the pass with -1. On the first pass there is nothing to remove, which is no error.
        fs::remove(MappingPath());
        VKeyboardSettingsV2 settings;
        settings.fVersion = 3;
        settings.fKeyboardSync = 1;
        VText name;
        name.FromMacCString("French");
        VText dialect;
        dialect.FromMacCString("DC_FRENCH");
        settings.fEntries.AddTail(new VKeyboardInfo(name, 1, 1036, dialect, 1));

        EngineBlock save = ClearedBlock();
        save.fHandle = reinterpret_cast<PA_Handle>(&settings);
        DispatchExternCall(sign * kEngineSaveKeyboardSettings, &save);
        EXPECT_EQ(save.fError, 0);
        ASSERT_TRUE(fs::exists(MappingPath()));

        EngineBlock read = ClearedBlock();
        DispatchExternCall(sign * kEngineReadKeyboardMapping, &read);
        EXPECT_EQ(read.fError, 0);
        Handle record = reinterpret_cast<Handle>(read.fHandle);
        ASSERT_TRUE(kzplat::IsLiveHandle(record));
        // Version 3, sync 1 and the count of 1 are the values saved above, read here at offsets in
        // the record's memory.
        EXPECT_EQ(LoadS32Native(*record + kKeyboardMappingVersionOffset), 3);
        EXPECT_EQ(LoadS32Native(*record + kKeyboardMappingSyncOffset), 1);
        EXPECT_EQ(LoadS32Native(*record + kKeyboardMappingCountOffset), 1);
        // The record stores its entries handle as a 32-bit reference, which FromRef32 turns back
        // into a Handle before use.
        Handle entries = static_cast<Handle>(FromRef32(
            static_cast<uint32_t>(LoadS32Native(*record + kKeyboardMappingEntriesOffset))));
        ASSERT_TRUE(kzplat::IsLiveHandle(entries));
        EXPECT_EQ(LoadS32Native(*entries + kKeyboardMappingDialectCodeOffset), 1036);

        EngineBlock dispose = ClearedBlock();
        dispose.fHandle = read.fHandle;
        DispatchExternCall(sign * kEngineDisposeKeyboardMapping, &dispose);
        EXPECT_EQ(dispose.fError, 0);
        // One dispose call must release both handles, the record and the entries it refers to. The
        // copies taken earlier are only asked whether they are live, not dereferenced.
        EXPECT_FALSE(kzplat::IsLiveHandle(record));
        EXPECT_FALSE(kzplat::IsLiveHandle(entries));

        EngineBlock old = ClearedBlock();
        DispatchExternCall(sign * kEngineLoadOldKeyboardSettings, &old);
        EXPECT_EQ(old.fError, 0);
        VKeyboardSettings* older = VKeyboardSettings::FromLiveAddress(old.fHandle);
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(older->fVersion, 3);
        ASSERT_EQ(older->fEntries.GetCount(), 1);
        // List positions start at 1, so this is the sole entry.
        EXPECT_EQ(older->fEntries.GetItem(1)->GetDialectCode(), 1036);
        delete older;
    }
}

TEST_F(KeyboardSelectors, ForgedAddressesAreRefused) {
    // The earlier test saves a settings object that also lives on the stack, so the refusal here
    // turns on what the address holds, not on its being a stack address.
    int32_t onStack[8] = {};
    EngineBlock save = ClearedBlock();
    save.fHandle = reinterpret_cast<PA_Handle>(onStack);
    DispatchExternCall(-kEngineSaveKeyboardSettings, &save);
    EXPECT_EQ(save.fError, paramErr);
    EXPECT_FALSE(fs::exists(MappingPath()));

    // This handle has the header's size but did not come from the read selector. The dispose call
    // must leave it live, so the test still owns it and frees it.
    Handle foreign = NewHandleClear(kKeyboardMappingHeaderSize);
    EngineBlock dispose = ClearedBlock();
    dispose.fHandle = reinterpret_cast<PA_Handle>(foreign);
    DispatchExternCall(-kEngineDisposeKeyboardMapping, &dispose);
    EXPECT_TRUE(kzplat::IsLiveHandle(foreign));
    DisposeHandle(foreign);

    // The null fHandle of a cleared block answers 0, unlike the wrong address above, which answers
    // paramErr; neither creates the file.
    EngineBlock none = ClearedBlock();
    DispatchExternCall(-kEngineSaveKeyboardSettings, &none); // no settings: nothing to write
    EXPECT_EQ(none.fError, 0);
    EXPECT_FALSE(fs::exists(MappingPath()));
}

} // namespace
