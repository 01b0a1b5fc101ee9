// What the shell gives the storage engine for the index builder and the statistics: the running
// process's every-other-pass flag, its quit request held back for a while, and the switch of
// sorted index builds read from the preferences file.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <filesystem>

#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace {

namespace fs = std::filesystem;

class StorageSchedulingTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ShellTest::SetUp();
        InstallStorageProcessServices();
    }
    void TearDown() override {
        RemoveStorageProcessServices();
        ShellTest::TearDown();
        kzplat::SetDomainRoot(kUserDomain, nullptr);
        kzplat::SetDomainRoot(kLocalDomain, nullptr);
        ::unsetenv("KZ_APP_RSRC");
    }
    kztest::TempFolder fFolder{"storagesched"};
};

TEST_F(StorageSchedulingTest, TheRunningProcessChoosesEveryOrEveryOtherPass) {
    int16_t slot = 0;
    int16_t seen[4] = {-1, -1, -1, -1};
    kztest::StartScriptedProcess("statistic", [&] {
        slot = GetCurrentProcessSlot();
        IStorageProcessServices& process = StorageProcessServices();
        const int16_t values[4] = {1, 0, 7, -3}; // beyond the range: limited to it
        for (int i = 0; i < 4; ++i) {
            process.SetEveryOtherPass(values[i]);
            seen[i] = GetSchedulerSlot(slot)->alternatePasses;
        }
        return false;
    });
    kztest::RunPassesUntil([&] { return seen[3] != -1; }, 20);
    EXPECT_NE(slot, 0);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], 0);
    // Outside any process there is no slot to change.
    StorageProcessServices().SetEveryOtherPass(1);
}

TEST_F(StorageSchedulingTest, AQuitRequestIsHeldBackAndGivenBack) {
    bool during = true, after = false, untouched = true, done = false;
    kztest::StartScriptedProcess("builder", [&] {
        IStorageProcessServices& process = StorageProcessServices();
        // Without a request nothing is put back.
        const int32_t none = process.SuspendQuitRequest();
        process.RestoreQuitRequest(none);
        untouched = !process.ProcessAskedToQuit();
        gCurrentProcessRecord->abort = 1;
        const int32_t saved = process.SuspendQuitRequest();
        during = process.ProcessAskedToQuit();
        process.RestoreQuitRequest(saved);
        after = process.ProcessAskedToQuit();
        done = true;
        return false;
    });
    kztest::RunPassesUntil([&] { return done; }, 20);
    EXPECT_TRUE(untouched);
    EXPECT_FALSE(during);
    EXPECT_TRUE(after);
}

TEST_F(StorageSchedulingTest, SortedBuildsAreOffWhileThePreferencesHoldInsy1) {
    // The folder names are read through the international services.
    RegisterToolboxSystemState();
    MakeProcessWideState(ProcessWideStart{});
    const std::string home = fFolder.Path("home");
    fs::create_directories(home + "/.local/share/Kz/Preferences");
    kzplat::SetDomainRoot(kUserDomain, home.c_str());
    fs::create_directories(fFolder.Path("local"));
    kzplat::SetDomainRoot(kLocalDomain, fFolder.Path("local").c_str());
    struct Case {
        const char* name;
        ResType type;
        int16_t id;
        bool allowed;
    };
    for (const Case& c :
         {Case{"no such resource", 0, 0, true}, Case{"'insy' 2", kSortedBuildsOffType, 2, true},
          Case{"'insy' 1", kSortedBuildsOffType, 1, false}}) {
        SCOPED_TRACE(c.name);
        ResetPreferenceResources();
        ResetSpecialFolders();
        ResetStartupPreferences();
        fs::remove(home + "/.local/share/Kz/KzMender Preferences");
        ASSERT_TRUE(LocatePrefsFile(true));
        if (c.type != 0) {
            ASSERT_EQ(noErr, WritePrefValue(c.type, c.id, "", 0, false));
        }
        EXPECT_EQ(StorageProcessServices().SortedIndexBuildsAllowed(), c.allowed);
        // Remembered for the run: a change of the file is not seen.
        if (c.allowed) {
            ASSERT_EQ(noErr, WritePrefValue(kSortedBuildsOffType, 1, "", 0, false));
            EXPECT_TRUE(StorageProcessServices().SortedIndexBuildsAllowed());
        }
    }
}

} // namespace
