// The toolbox's start-up makes every process-wide object through the one table and its
// shut-down releases each one. This binary only registers the table, so that the start-up owns
// every object.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordDeletion.h"
#include "access/Semaphores.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/ScrambleKeys.h"
#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "drawing/pictures/PictureFiles.h"
#include "language/ValueConversions.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "startup/Toolbox.h"
#include "storage/Records.h"
#include "storage/internal/records/RecordSaving.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/TextEngine.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/SystemTextSettings.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/AppFolders.h"
#include "toolbox/system/Colors.h"
#include "toolbox/system/DialogEngineServices.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VKeyboardManager.h"
#include "toolbox/system/VKzEvent.h"
#include "toolbox/system/VResourceFile.h"
#include "toolbox/system/VSystem.h"
#include "toolbox/system/VTip.h"
#include "ui/AppDragHandlers.h"
#include "ui/VCursor.h"
#include "ui/VEngine.h"
#include "ui/VFocusMgr.h"

namespace {

constexpr int32_t kUSEnglish = 1033;

int16_t gAppRefNum = 0;

// Serves the host information with the application's resource file; nothing else.
void TestHost(int32_t selector, EngineBlock* block) {
    if (selector == -kEngineGetHostInfo) {
        block->fLongint = gAppRefNum;
        return;
    }
    block->fError = eER_CallNotImplemented;
}

// The services the higher layers put in place for the lower ones.
struct InstalledServices {
    bool language, folders, engine, dialogs, tips, platformLook, applicationFile, lookColors,
        pictureScan, textSettings, pictureFiles, drawingShell, dragHandlers;
};

// Whether the application's drag handlers are in the Drag Manager; the probe leaves it as it was.
bool AppDragHandlersInstalled() {
    const OSErr tracking = InstallTrackingHandler(AppDragTrackingHandler, nullptr, nullptr);
    if (tracking == noErr) RemoveTrackingHandler(AppDragTrackingHandler, nullptr);
    const OSErr receive = InstallReceiveHandler(AppDragReceiveHandler, nullptr, nullptr);
    if (receive == noErr) RemoveReceiveHandler(AppDragReceiveHandler, nullptr);
    return tracking == duplicateHandlerErr && receive == duplicateHandlerErr;
}

InstalledServices Installed() {
    return {HasLanguageServices(),
            HasAppFolderServices(),
            GetEngineServices() != nullptr,
            GetDialogEngineServices() != nullptr,
            GetTipShowProc() != nullptr,
            GetPlatformLookSource() != nullptr,
            GetApplicationResFileSource() != nullptr,
            GetLookColorSource() != nullptr,
            GetClipPictureScanProc() != nullptr,
            GetSystemTextSettings().booleanWord != nullptr,
            ArePictureFileServicesInstalled(),
            AreDrawingShellServicesInstalled(),
            AppDragHandlersInstalled()};
}

void ExpectAllNull() {
    for (size_t i = 0; i < kProcessWidePlaceCount; ++i)
        EXPECT_FALSE(IsProcessWideEntryMade(static_cast<ProcessWidePlace>(i))) << i;
    const InstalledServices none = Installed();
    for (bool installed :
         {none.language, none.folders, none.engine, none.dialogs, none.tips, none.platformLook,
          none.applicationFile, none.lookColors, none.pictureScan, none.textSettings,
          none.pictureFiles, none.drawingShell, none.dragHandlers})
        EXPECT_FALSE(installed);
    EXPECT_EQ(gSmallBlockHeap, nullptr);
    EXPECT_EQ(gMemoryMgr, nullptr);
    EXPECT_EQ(gIntlManagerRoot, nullptr);
    EXPECT_EQ(gDefaultIntlMgr, nullptr);
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_EQ(EngineCallback, nullptr);
    EXPECT_EQ(GetApplicationResFile(), nullptr);
    EXPECT_EQ(gSystem, nullptr);
    EXPECT_EQ(gCursor, nullptr);
    EXPECT_EQ(gTip, nullptr);
    EXPECT_EQ(gClipScrap, nullptr);
    EXPECT_EQ(GetActiveFocusManager(), nullptr);
    for (int32_t look = 1; look <= 7; ++look)
        EXPECT_EQ(GetPainterLookHandler(MakeFrameworkLook(look)), nullptr);
    EXPECT_EQ(GetPlatformLookHandler(), nullptr);
    EXPECT_EQ(TextBoxFrames().singleLine, nullptr);
    EXPECT_EQ(TextBoxFrames().multiLine, nullptr);
    EXPECT_EQ(TextBoxFrames().current, nullptr);
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
    EXPECT_FALSE(HasTSMUpdateProcs());
    // The layers above the system services: what they make at start-up or while running.
    EXPECT_EQ(gPseudoResManager, nullptr);
    EXPECT_EQ(gAppSettingsBlock, nullptr);
    EXPECT_EQ(gEmergencyReserve, nullptr);
    EXPECT_EQ(gProcessTable, nullptr);
    EXPECT_EQ(GetSchedulerSlotCount(), 0);
    EXPECT_EQ(GetWindowTableCapacity(), 0);
    int16_t century = -1, pivot = -1;
    GetDefaultCentury(&century, &pivot);
    EXPECT_EQ(century, 0);
    EXPECT_EQ(pivot, 0);
}

// What the running application makes of the shell's and the language's state.
void UseTheLayersAboveTheSystem() {
    ASSERT_NE(gPseudoResManager, nullptr);
    InitScheduler();
    EXPECT_GT(GetWindowTableCapacity(), 0);
    EXPECT_TRUE(EnsureAppSettingsBlock());
    EXPECT_TRUE(AllocateEmergencyReserve());
    SetDefaultCentury(20, 50);
}

class Toolbox : public ::testing::Test {
protected:
    void SetUp() override {
        gAppRefNum = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(gAppRefNum, 0);
    }
    void TearDown() override { ExitToolbox(); }
};

TEST_F(Toolbox, StartsEveryObjectAndReleasesEachTwice) {
    ExpectAllNull();
    for (int run = 0; run < 2; ++run) {
        InitToolbox(TestHost, kUSEnglish);
        // Every layer has its entries in the table, and each is made.
        for (size_t i = 0; i < kProcessWidePlaceCount; ++i) {
            const auto place = static_cast<ProcessWidePlace>(i);
            const ProcessWideEntry* entry = GetProcessWideEntry(place);
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->place, place) << entry->name;
            EXPECT_TRUE(IsProcessWideEntryMade(place)) << entry->name;
        }
        const InstalledServices all = Installed();
        for (bool installed :
             {all.language, all.folders, all.engine, all.dialogs, all.tips, all.platformLook,
              all.applicationFile, all.lookColors, all.pictureScan, all.textSettings,
              all.pictureFiles, all.drawingShell, all.dragHandlers})
            EXPECT_TRUE(installed);
        ASSERT_NE(gSmallBlockHeap, nullptr) << run;
        EXPECT_NE(gSmallBlockHeap->Allocate(32), nullptr);
        ASSERT_NE(gMemoryMgr, nullptr);
        ASSERT_NE(gIntlManagerRoot, nullptr);
        ASSERT_NE(gDefaultIntlMgr, nullptr);
        ASSERT_NE(gEngine, nullptr);
        EXPECT_EQ(EngineCallback, &TestHost);
        ASSERT_NE(gEngine->GetApplicationResFile(), nullptr);
        EXPECT_EQ(GetApplicationResFile(), gEngine->GetApplicationResFile());
        ASSERT_NE(gSystem, nullptr);
        ASSERT_NE(gCursor, nullptr);
        EXPECT_EQ(gCursor->GetCursorId(), watchCursor);
        ASSERT_NE(gTip, nullptr);
        EXPECT_FALSE(gTip->IsShown());
        ASSERT_NE(gClipScrap, nullptr);
        for (int32_t look = 1; look <= 7; ++look)
            EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(look)), nullptr) << look;
        EXPECT_NE(GetPlatformLookHandler(), nullptr);
        EXPECT_NE(TextBoxFrames().singleLine, nullptr);
        EXPECT_NE(TextBoxFrames().multiLine, nullptr);
        EXPECT_TRUE(kzplat::IsTextEngineStarted());
        EXPECT_TRUE(HasTSMUpdateProcs());
        UseTheLayersAboveTheSystem();
        ExitToolbox();
        ExpectAllNull();
    }
}

// The order of making: the memory first; the international services before the bridge;
// gSystem made before the bridge, so that shut-down deletes the bridge first, and filled after
// it, since its maps come from the application's resource file; the framework's objects and
// then drawing's.
TEST(ProcessWideOrder, ThePlacesKeepTheStartUpOrder) {
    using P = ProcessWidePlace;
    const P order[] = {P::kMemory,
                       P::kEngineCallback,
                       P::kInternational,
                       P::kSystemObject,
                       P::kEngineBridge,
                       P::kEngineServices,
                       P::kSystemSettings,
                       P::kCursor,
                       P::kTip,
                       P::kClipScrap,
                       P::kLookHandlers,
                       P::kMenuSupport,
                       P::kTextServicesProcs,
                       P::kTextEngine,
                       P::kTextBoxFrames};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(static_cast<int>(order[i - 1]), static_cast<int>(order[i])) << i;
}

// The allocations a start-up takes up to a place, after a first whole start (what a process
// keeps from its first use is not counted again).
long StepsUpTo(ProcessWidePlace last) {
    EXPECT_TRUE(InitToolbox(TestHost, kUSEnglish));
    ExitToolbox();
    RegisterProcessWideStateOfEveryLayer();
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    MakeProcessWideState(ProcessWideStart{TestHost, kUSEnglish}, last);
    const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    DestroyProcessWideState();
    return steps;
}

// Each look handler that the memory cannot hold makes the start-up answer false; a whole start
// answers true, and its table has no null entry.
TEST_F(Toolbox, AStartWithoutALookHandlerAnswersFalse) {
    const long before = StepsUpTo(ProcessWidePlace::kClipScrap);
    const long through = StepsUpTo(ProcessWidePlace::kLookHandlers);
    ASSERT_GE(through - before, 7);
    int handlersFailed = 0;
    // A step or two of slack: a start from the first place may take one allocation more than
    // the count of a start made in two parts.
    for (long step = before + 1; step <= through + 2; ++step) {
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        const bool whole = InitToolbox(TestHost, kUSEnglish);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        int missing = 0;
        for (int32_t look = 1; look <= 7; ++look)
            if (!GetPainterLookHandler(MakeFrameworkLook(look))) ++missing;
        EXPECT_LE(missing, 1) << step;
        EXPECT_EQ(whole, missing == 0) << step;
        handlersFailed += missing;
        // A second call answers as the first did.
        EXPECT_EQ(InitToolbox(TestHost, kUSEnglish), whole) << step;
        ExitToolbox();
        ExpectAllNull();
    }
    // Objects may come from memory the small-block heap holds already, which is no step: at
    // least most handlers were failed.
    EXPECT_GE(handlersFailed, 5);
    EXPECT_TRUE(InitToolbox(TestHost, kUSEnglish));
    for (int32_t look = -1; look <= 8; ++look)
        EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(look)), nullptr) << look;
    EXPECT_NE(GetPlatformLookHandler(), nullptr);
    ExitToolbox();
}

// The active focus manager belongs to its window: the shut-down forgets it and deletes nothing.
TEST_F(Toolbox, TheShutDownForgetsTheActiveFocusManager) {
    ASSERT_TRUE(InitToolbox(TestHost, kUSEnglish));
    VFocusMgr manager(nullptr);
    manager.Activate();
    EXPECT_EQ(GetActiveFocusManager(), &manager);
    ExitToolbox();
    EXPECT_EQ(GetActiveFocusManager(), nullptr);
    EXPECT_EQ(manager.GetShares(), 1);
}

// The painters' serial counter is process-wide state of the table: every start counts from 0.
TEST_F(Toolbox, EachStartCountsPaintersFromZero) {
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(InitToolbox(TestHost, kUSEnglish));
        {
            VPainter first;
            VPainter second;
            EXPECT_EQ(first.GetSerialNumber(), 0) << run;
            EXPECT_EQ(second.GetSerialNumber(), 1) << run;
        }
        ExitToolbox();
    }
}

// The places whose entries answer whether they are at their start.
std::vector<std::string> EntriesNotAtStart() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kProcessWidePlaceCount; ++i) {
        const ProcessWideEntry* entry = GetProcessWideEntry(static_cast<ProcessWidePlace>(i));
        if (entry && entry->atStart && !entry->atStart()) names.push_back(entry->name);
    }
    return names;
}

// What a test can change of the state of the table's entries, by the ways a job changes it;
// the keyboard settings it makes are deleted once the reset forgot them.
struct LeftBehind {
    std::unique_ptr<VKeyboardSettings> settings = std::make_unique<VKeyboardSettings>();
    std::unique_ptr<VKeyboardSettingsV2> settingsV2 = std::make_unique<VKeyboardSettingsV2>();
};

void ChangeWhatTheEntriesHold() {
    AccessDefaultProcessValues& defaults = DefaultProcessValues();
    defaults.commandError = -1;
    defaults.stopRequest = 1;
    defaults.querySettings.fMaximum = 12;
    defaults.querySettings.fCountVariable.fName[0] = 1;
    defaults.okValue = 1;
    defaults.interrupted = 1;
    gAccessError = -9;
    gLastResolvedField = 3;
    gDeletionDepth = 2;
    gAccessErrorReported = 1;
    gToolsSettings.errorLimit = 5;
    gRecordLoadError = -108;
    gSaveNoRoom = 1;
    SetDefaultCentury(20, 50);
    AppState().quitRequested = true;
    AppState().designProcessNumber = 2;
    AppGlobals().doubleClickTime = 30;
    AppGlobals().structureFileSpec.parID = 2;
    InitScheduler();
    EventGlobals().mainWindowMoved = true;
    const unsigned char name[] = "\005lock1";
    EXPECT_FALSE(SemaphoreSet(name, 1));
    { VKzEvent event; }
    SetAppFolderServices(nullptr);
    const unsigned char key[] = "\003abc";
    SetPasswordTableKey(key);
}

// The whole table made as the start-up makes it, changed, then reset between tests: every entry
// that keeps something a test could change answers that it is back at its start.
TEST_F(Toolbox, TheTestResetBringsEveryEntryBackToItsStart) {
    ASSERT_TRUE(InitToolbox(TestHost, kUSEnglish));
    EXPECT_EQ(EntriesNotAtStart(), std::vector<std::string>{});
    auto left = std::make_unique<LeftBehind>();
    ChangeWhatTheEntriesHold();
    const std::vector<std::string> changed = EntriesNotAtStart();
    for (const char* name :
         {"system object", "system settings", "folder services", "pseudo resources", "storage",
          "access", "semaphores", "shell", "maintenance engine", "language services of the shell"})
        EXPECT_NE(std::find(changed.begin(), changed.end(), name), changed.end()) << name;
    ResetProcessWideStateForTest();
    EXPECT_EQ(EntriesNotAtStart(), std::vector<std::string>{});
    left.reset(); // while the memory manager is there
    ExitToolbox();
    ExpectAllNull();
}

TEST_F(Toolbox, ShutDownWithoutStartUpDoesNothing) {
    ExitToolbox();
    ExpectAllNull();
}

// A run that shows nothing lists no fonts; any other lists the fonts there are.
TEST_F(Toolbox, ARunThatShowsNothingListsNoFonts) {
    for (const bool showsNothing : {false, true}) {
        ASSERT_TRUE(InitToolbox(TestHost, kUSEnglish, showsNothing));
        ASSERT_NE(gSystem, nullptr);
        EXPECT_EQ(gSystem->GetFontNames()->GetCount() == 0, showsNothing);
        ExitToolbox();
    }
}

TEST_F(Toolbox, SecondStartUpKeepsTheObjects) {
    InitToolbox(TestHost, kUSEnglish);
    VMemoryMgr* memory = gMemoryMgr;
    VEngine* engine = gEngine;
    VCursor* cursor = gCursor;
    VSystem* system = gSystem;
    InitToolbox(TestHost, kUSEnglish);
    EXPECT_EQ(gSystem, system);
    EXPECT_EQ(gMemoryMgr, memory);
    EXPECT_EQ(gEngine, engine);
    EXPECT_EQ(gCursor, cursor);
    ExitToolbox();
    ExpectAllNull();
}

TEST_F(Toolbox, StartsWithoutAHostAnswer) {
    InitToolbox(nullptr, kLanguageNotSet);
    EXPECT_NE(gEngine, nullptr);
    EXPECT_EQ(GetApplicationResFile(), nullptr);
    EXPECT_NE(gDefaultIntlMgr, nullptr);
    ExitToolbox();
    ExpectAllNull();
}

// The character sets look for their tables only in the folder that start-up hands down.
TEST(LanguageSupport, FolderComesFromTheHandedDownPath) {
    kztest::TempFolder temp("kzstartup");
    const std::string root = temp.Path();
    const std::string extensions = root + "/Kz Extensions/";
    std::filesystem::create_directories(extensions + "Language Support");
    std::string folder;
    SetExtensionsFolderPath(nullptr);
    EXPECT_FALSE(GetLanguageSupportFolder(folder));
    SetExtensionsFolderPath(extensions.c_str());
    ASSERT_TRUE(GetLanguageSupportFolder(folder));
    EXPECT_EQ(folder, extensions + "Language Support");
    SetExtensionsFolderPath((root + "/Kz Extensions").c_str()); // without the final slash
    ASSERT_TRUE(GetLanguageSupportFolder(folder));
    EXPECT_EQ(folder, extensions + "Language Support");
    SetExtensionsFolderPath(root.c_str()); // no "Language Support" inside
    EXPECT_FALSE(GetLanguageSupportFolder(folder));
    SetExtensionsFolderPath("");
    EXPECT_FALSE(GetLanguageSupportFolder(folder));
}

} // namespace

namespace {

// With no arena memory to be had, the objects that cannot be made stay null, start-up goes on
// past every failure and shut-down still releases what was made.
TEST_F(Toolbox, StartsWhenNoArenaMemoryCanBeHad) {
    kzplat::SetMemoryBudget(1);
    InitToolbox(TestHost, kUSEnglish);
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_EQ(gSystem, nullptr);
    EXPECT_EQ(gCursor, nullptr);
    EXPECT_EQ(gTip, nullptr);
    EXPECT_EQ(gClipScrap, nullptr);
    EXPECT_TRUE(kzplat::IsTextEngineStarted());
    ExitToolbox();
    kzplat::SetMemoryBudget(0);
    ExpectAllNull();
}

} // namespace
