// The run inside the test process, with the open of a database and the maintenance window's
// loop stood in for: the main loop with its first and cache processes, the quit on an
// interrupt, the restart on another database with a fresh pair of processes, and the order of
// the teardown.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PrivateDomains.h"
#include "TempFolder.h"
#include "access/VSecurityToken.h"
#include "dbfiles/SpecialFolders.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "startup/Application.h"
#include "startup/Toolbox.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/system/KeyboardMappingFile.h"

namespace {

constexpr OSType kQuitCommand = 0x51554954; // 'QUIT'
constexpr int16_t kCommandMessage = 40;

// The open dialog: it chooses the structure the test gives.
class ChoosingDialogs final : public IShellDialogs {
public:
    bool GetFileDialog(ConstStr255Param, OSType, FSSpec* chosen) override {
        ++shown;
        *chosen = structure;
        return true;
    }
    FSSpec structure{};
    int shown = 0;
};

// The open: the database is open and the process logged in, as the structure-open sequence
// leaves them. The start-up installed the maintenance window's loop and the built-in dialogs
// meanwhile: the test's take their place here.
class OpeningDatabase final : public IShellDatabase {
public:
    void OpenStructure(const DatabaseRequest&) override {
        ++opens;
        SetShellMaintenance(loop);
        SetShellDialogs(dialogs);
        AppState().databaseOpen = true;
        if (gCurrentProcessRecord && !gCurrentProcessRecord->securityToken)
            gCurrentProcessRecord->securityToken = new VSecurityToken_Kz(1, nullptr);
    }
    void CloseDatabase(bool) override { ++closes; }
    int opens = 0;
    int closes = 0;
    IShellMaintenance* loop = nullptr;
    IShellDialogs* dialogs = nullptr;
};

// What a cycle saw of its processes.
struct Cycle {
    int16_t firstNumber = 0;
    int16_t cacheNumber = 0;
    uint32_t firstId = 0;
    uint32_t cacheId = 0;
    bool cacheAlive = false;
};

// The loop: the test's step runs on its first turn; then it waits for a 'QUIT' message.
class Maintenance final : public IShellMaintenance {
public:
    void MaintenanceEventLoop(const DatabaseRequest&) override {
        Cycle c;
        c.firstNumber = gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
        c.firstId = gCurrentProcessRecord ? gCurrentProcessRecord->uniqueId : 0;
        c.cacheNumber = AppState().cacheProcessNumber;
        if (const taskuser* cache = GetLiveProcessRecord(AppState().cacheProcessNumber)) {
            c.cacheId = cache->uniqueId;
            c.cacheAlive = !cache->free && GetProcessState(cache->fiberSlot) >= 0;
        }
        cycles.push_back(c);
        if (step && step()) return;
        EventRecord event{};
        for (int n = 0; n < 100000; ++n) {
            if (WaitProcessEvent(0xFFFF, &event, 1) == 0) continue;
            if (event.what == kCommandMessage && event.message == kQuitCommand) {
                quitValues.push_back(event.modifiers);
                // Any other 'QUIT' already posted would come now.
                for (int more = 0; more < 50; ++more)
                    if (WaitProcessEvent(0xFFFF, &event, 1) != 0 && event.what == kCommandMessage &&
                        event.message == kQuitCommand)
                        quitValues.push_back(event.modifiers);
                return;
            }
        }
    }
    // Answers true to leave the loop at once.
    std::function<bool()> step;
    std::vector<Cycle> cycles;
    std::vector<int> quitValues;
};

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The run reads and writes its preferences in the test's folder, never the machine's.
        kztest::UsePrivateDomains(fFolder.Path("domains"));
        ResetSpecialFolders();
        kzplat::FakeIdentity identity;
        kzplat::UseFakeIdentity(identity);
        // The run is the bundle's program, with its resources and its extensions folder.
        kzplat::SetApplicationFile(
            (std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender").c_str());
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        const std::string path = fFolder.Path("Base.KzB");
        { std::ofstream(path) << ""; }
        FSRef ref;
        FSSpec spec;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdType = 0x42415335; // 'BAS5'
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
        fArgs = {"KzMender", path};
        SetShellDatabase(&fDatabase);
        fDatabase.loop = &fMaintenance;
        fDatabase.dialogs = &fDialogs;
        fDialogs.structure = spec;
    }
    void TearDown() override {
        SetShellDatabase(nullptr);
        SetShellMaintenance(nullptr);
        SetShellDialogs(nullptr);
        ResetSpecialFolders();
        kztest::UseDefaultDomains();
    }

    int Run() {
        std::vector<char*> argv;
        for (std::string& a : fArgs)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return RunApplication(static_cast<int>(fArgs.size()), argv.data());
    }

    std::vector<std::string> Teardown() const {
        std::vector<std::string> steps;
        for (int i = 0; i < CountTeardownSteps(); ++i)
            steps.emplace_back(GetTeardownStep(i));
        return steps;
    }

    const std::vector<std::string> kTeardown = {"icon images", "database contexts", "tips manager",
                                                "tool bar",    "security manager",  "toolbox"};

    kztest::TempFolder fFolder{"kzmain"};
    std::vector<std::string> fArgs;
    OpeningDatabase fDatabase;
    ChoosingDialogs fDialogs;
    Maintenance fMaintenance;
};

TEST_F(MainLoop, TheDatabaseOpensTheLoopRunsAndTheRunQuitsInOrder) {
    fMaintenance.step = [] { return true; };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(fDatabase.opens, 1);
    EXPECT_EQ(fDatabase.closes, 1);
    ASSERT_EQ(fMaintenance.cycles.size(), 1u);
    EXPECT_EQ(fMaintenance.cycles[0].firstNumber, 1);
    EXPECT_EQ(fMaintenance.cycles[0].cacheNumber, 2);
    EXPECT_TRUE(fMaintenance.cycles[0].cacheAlive);
    EXPECT_EQ(Teardown(), kTeardown);
    EXPECT_FALSE(AppState().databaseOpen);
}

// The handler only notes the signal; the event phase posts one 'QUIT' with the value 1 to the
// default process, however many signals came.
TEST_F(MainLoop, AThousandInterruptsGiveOneOrderlyQuit) {
    fMaintenance.step = [] {
        for (int i = 0; i < 1000; ++i)
            ::kill(::getpid(), SIGINT);
        return false;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(fMaintenance.quitValues, std::vector<int>{1});
    EXPECT_EQ(fDatabase.closes, 1);
    EXPECT_EQ(Teardown(), kTeardown);
}

// Another database chosen: the quit runs without ending the run, and the next cycle gets a new
// first process and a new cache process, which opens the database the dialog gives.
TEST_F(MainLoop, ARestartGetsAFreshFirstAndCacheProcess) {
    int cycle = 0;
    fMaintenance.step = [&cycle] {
        if (++cycle == 1) AppState().restartRequested = true;
        return true;
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(fMaintenance.cycles.size(), 2u);
    EXPECT_EQ(fDatabase.opens, 2);
    EXPECT_EQ(fDialogs.shown, 1); // the command line's structure is taken once per run
    EXPECT_EQ(fDatabase.closes, 2);
    const Cycle& a = fMaintenance.cycles[0];
    const Cycle& b = fMaintenance.cycles[1];
    EXPECT_TRUE(a.cacheAlive);
    EXPECT_TRUE(b.cacheAlive);
    EXPECT_NE(b.cacheNumber, 0);
    EXPECT_NE(a.firstId, b.firstId);
    EXPECT_NE(a.cacheId, b.cacheId);
    EXPECT_EQ(Teardown(), kTeardown);
}

// Byte-swap templates that cannot be read end the run with their line and 1 (no silent end),
// before any process is made; the teardown still runs.
TEST_F(MainLoop, TemplatesThatCannotBeLoadedEndTheRunWith1) {
    kztest::TempFolder bundle("kzbundle");
    std::filesystem::create_directories(bundle.Path("KzMender.app/Contents/MacOS"));
    const std::string exe = bundle.Path("KzMender.app/Contents/MacOS/KzMender");
    { std::ofstream(exe) << ""; }
    kzplat::SetApplicationFile(exe.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The byte-swap templates cannot be loaded (error -43)\n"), std::string::npos)
        << err;
    EXPECT_EQ(fDatabase.opens, 0);
    EXPECT_TRUE(fMaintenance.cycles.empty());
    EXPECT_EQ(Teardown(), kTeardown);
}

// The start-up maps the theme fonts, fills the standard colours, keeps the Appearance Manager's
// version, and the tool bar's creation saves the standard look colours after reading the
// resource ones, which are not left in force.
TEST_F(MainLoop, TheStartUpSetsTheStandardColoursFontsAndAppearance) {
    ResetStandardColorsForTest();
    ForgetAppearanceVersion();
    ResetMappedFontNumbers();
    SetMappedFontNumbers(77, 78);
    fMaintenance.step = [] { return true; };
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(HaveSavedLookColors());
    const int32_t table[] = {0x000000, 0x888888, 0xDDDDDD, 0xFFFFFF, 0x000000, 0x888888, 0xFFFFFF};
    for (int16_t i = 0; i < kLookColorTableSize; ++i)
        EXPECT_EQ(PackedColorValue(GetLookTableColor(i)), table[i]) << i;
    const RGBColor& mid = GetStandardColor(StandardColor::kMidGray);
    EXPECT_EQ(mid.red, 0xAAAA);
    EXPECT_TRUE(HasAppearance11());
    EXPECT_NE(GetMappedSystemFont(), 77);
    EXPECT_NE(GetMappedApplicationFont(), 78);
    ResetStandardColorsForTest();
    ForgetAppearanceVersion();
    ResetMappedFontNumbers();
}

// A look handler that the memory cannot hold ends the run with the memory error and 1 before
// the start-up goes on: no process is made and no database opened; the teardown still runs.
// The failing allocation is found by failing, one run at a time, those past the ones a start-up
// up to the look table takes (how many lie between depends on the paths and the environment).
TEST_F(MainLoop, ALookHandlerThatCannotBeMadeEndsTheRunWith1) {
    fMaintenance.step = [] { return true; };
    ASSERT_EQ(Run(), 0); // a whole run first: what a process keeps is then made
    RegisterProcessWideStateOfEveryLayer();
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    MakeProcessWideState(ProcessWideStart{DispatchExternCall, GetForcedDialect()},
                         ProcessWidePlace::kClipScrap);
    const long before = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    DestroyProcessWideState();
    bool ended = false;
    for (long step = before + 1; step <= before + 400 && !ended; ++step) {
        fDatabase.opens = 0;
        fMaintenance.cycles.clear();
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        testing::internal::CaptureStderr();
        const int status = Run();
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        ended = err.find("There is not enough memory to start (error -108)\n") != std::string::npos;
        if (!ended) continue;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(fDatabase.opens, 0);
        EXPECT_TRUE(fMaintenance.cycles.empty());
        EXPECT_EQ(Teardown(), kTeardown);
    }
    EXPECT_TRUE(ended);
}

} // namespace
