// The maintenance window's loop as the shell sees it: installed at start-up it reads the
// maintenance settings; a compaction's result gives the run's status and its one line on
// standard error. The loop itself: which event sets which flag, the menu commands, the
// application's Preferences command, and whole cycles run on the platform's event queue.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "ShellTestSupport.h"
#include "dialogs/DialKzPressScript.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/DataCompaction.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceLoop.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "storage/Records.h"

namespace {

class MaintenanceLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The failure lines' texts are the application's.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        ResetRunStatus();
        InstallShellMaintenance();
    }
    void TearDown() override {
        RemoveShellMaintenance();
        ResetRunStatus();
        ::unsetenv("KZ_APP_RSRC");
    }
};

TEST_F(MaintenanceLoop, TheShellReadsTheMaintenanceSettingsThroughIt) {
    gToolsSettings.checkStructureAtOpen = 0;
    ShellMaintenance().LoadToolsSettings();
    EXPECT_EQ(gToolsSettings.checkStructureAtOpen, 1);
    RemoveShellMaintenance();
    gToolsSettings.checkStructureAtOpen = 0;
    ShellMaintenance().LoadToolsSettings(); // the shell's default keeps the settings
    EXPECT_EQ(gToolsSettings.checkStructureAtOpen, 0);
}

// Each result of the command line's compaction: 0 leaves the run a success and says nothing;
// every other gives status 1 and one line naming the file concerned, the cause in words and
// the code.
TEST_F(MaintenanceLoop, ACompactionsResultIsTheRunsStatus) {
    struct Case {
        OSErr err;
        bool damagedMode;
        const char* line;
        bool openFailure = false;
    };
    const Case cases[] = {
        {noErr, false, ""},
        {-128, false, "The compaction was stopped (error -128)\n"},
        {-48, false,
         "The compaction refused the new data file: it names a file of the database (error -48)\n"},
        {-50, true,
         "The compaction refused the data file: it is open in damaged mode (error -50)\n"},
        {-34, false, "Cannot write the new data file \"N.KzD\": the disk is full (error -34)\n"},
        {-36, false, "Cannot compact the data file \"D.KzD\": an input/output error (error -36)\n"},
        {-5000, false,
         "Cannot make the new data file \"N.KzD\": permission denied (error -5000)\n"},
        {-44, false,
         "Cannot make the new data file \"N.KzD\": the volume is read-only (error -44)\n"},
        {-50, true,
         "Cannot open the data file \"D.KzD\": the file is damaged: its index table is not valid "
         "(error -193)\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetRunStatus();
        CompactionRequest request;
        request.dataPath = "D.KzD";
        request.newDataPath = "N.KzD";
        DatabaseOpenState database;
        InitDatabaseOpenState(database);
        database.fDataFileUnusable = c.damagedMode;
        if (c.openFailure) {
            database.fFailure.fAction = FileAction::kOpenData;
            database.fFailure.fPath = "D.KzD";
            database.fFailure.fPart = FilePart::kIndexTable;
            database.fFailure.fCode = -193;
        }
        testing::internal::CaptureStderr();
        ReportCompactionResult(database, request, CompactionResult{c.err, {}});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(GetRunExitStatus(), c.err == noErr ? kRunSucceeded : kRunFailed);
        DisposeDatabaseOpenState(database);
    }
}

} // namespace

namespace {

constexpr int32_t Choice(int16_t menu, int16_t item) {
    return int32_t(menu) << 16 | uint16_t(item);
}

EventRecord Event(EventKind what, uint32_t message = 0, EventModifiers modifiers = 0,
                  Point where = {0, 0}) {
    EventRecord r{};
    r.what = what;
    r.message = message;
    r.modifiers = modifiers;
    r.where = where;
    r.when = TickCount();
    return r;
}

// The loop's flags and state as each test starts: no window, no compaction, every flag clear,
// menu bar set 1 with the maintenance menus, on screen.
class MaintenanceLoopEvents : public kztest::ShellTest {
protected:
    void SetUp() override {
        kztest::ShellTest::SetUp();
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        ResetRunStatus();
        ResetMaintenanceLoop();
        AppState().shuttingDown = AppState().firstProcessDone = AppState().restartRequested = false;
        fSource = DialKzHasEventSource();
        // A dialog a command opens ends by the headless rule at once.
        DialKzSetEventSource(false);
        // The menus are resources of the application's file.
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_NE(fResources, -1);
        auto* bar = new VKzMenuBar(VKzMenuBar::kNewEmpty);
        SetMenuBarListEntry(kMaintenanceMenuBarSet, bar);
        bar->Release();
        InstallMaintenanceMenuBar();
        GetMenuBarListEntry(kMaintenanceMenuBarSet)->Install();
    }
    void TearDown() override {
        DialKzSetEventSource(fSource);
        ResetMaintenanceLoop();
        AppState().shuttingDown = AppState().firstProcessDone = AppState().restartRequested = false;
        DisposeMenuBarList();
        if (fResources != -1) CloseResFile(fResources);
        ResetRunStatus();
        ::unsetenv("KZ_APP_RSRC");
        kztest::ShellTest::TearDown();
    }
    bool fSource = true;
    int16_t fResources = -1;
};

TEST_F(MaintenanceLoopEvents, TheMaintenanceMenusComeFromTheApplicationsResources) {
    VKzMenuBar* bar = GetMenuBarListEntry(kMaintenanceMenuBarSet);
    ASSERT_NE(bar, nullptr);
    MenuRef file = bar->GetMenuById(kMaintenanceFileMenu);
    MenuRef pages = bar->GetMenuById(kMaintenancePagesMenu);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(CountMenuItems(file), 3);
    EXPECT_EQ(CountMenuItems(pages), 4);
    EXPECT_FALSE(IsMenuItemEnabled(file, 2)); // the separator
    CharParameter key = 0;
    GetItemCmd(file, kMaintenanceQuitItem, &key);
    EXPECT_EQ(key, 'Q');
    // A second installation adds nothing.
    InstallMaintenanceMenuBar();
    EXPECT_EQ(CountMenuItems(bar->GetRootMenu()), 2);
}

uint32_t HiddenWindowMessage() {
    if (!gHiddenMainWindow)
        gHiddenMainWindow = kzplat::NewTestWindow(Rect{-2000, -2000, -1990, -1990});
    return uint32_t(reinterpret_cast<uintptr_t>(gHiddenMainWindow));
}

// Which event sets which flag. Start failed: the start failed or the window is gone; closing:
// the application is quitting already.
TEST_F(MaintenanceLoopEvents, EachEventSetsItsFlags) {
    struct Row {
        const char* what;
        EventRecord event;
        bool startFailed, closing;
        bool leave, restart, failedAfter;
    };
    const Row rows[] = {
        {"'QUIT' quits", Event(kCommandMessageKind, kQuitCommand), false, false, true, false,
         false},
        {"'PREF' leaves nothing", Event(kCommandMessageKind, kPreferencesCommand), false, false,
         false, false, false},
        {"another message goes to the shell", Event(kCommandMessageKind, 0x58585858), false, false,
         false, false, false},
        {"command-Q quits", Event(keyDown, 'q', kMaintenanceCommandKey), false, false, true, false,
         false},
        {"command-O opens another database", Event(autoKey, 'o', kMaintenanceCommandKey), false,
         false, true, true, false},
        {"a plain Q does nothing", Event(keyDown, 'q'), false, false, false, false, false},
        {"a plain O does nothing", Event(autoKey, 'o'), false, false, false, false, false},
        {"command with a key of no menu", Event(keyDown, 'z', kMaintenanceCommandKey), false, false,
         false, false, false},
        {"an update of the hidden window", Event(updateEvt, HiddenWindowMessage()), false, false,
         false, false, false},
        {"an activation of the hidden window", Event(activateEvt, HiddenWindowMessage()), false,
         false, false, false, false},
        {"the shell's activation of the hidden window",
         Event(kActivationMessageKind, HiddenWindowMessage()), false, false, false, false, false},
        {"a mouse-up", Event(mouseUp), false, false, false, false, false},
        {"a click on the desk", Event(mouseDown, 0, 0, Point{700, 900}), false, false, false, false,
         false},
        {"a failed start restarts", Event(mouseUp), true, false, true, true, true},
        {"a failed start while closing quits", Event(mouseUp), true, true, true, false, true},
        {"'QUIT' after a failed start keeps the restart", Event(kCommandMessageKind, kQuitCommand),
         true, false, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TheMaintenanceLoop().leave = false;
        AppState().restartRequested = false;
        AppState().shuttingDown = row.closing;
        EventRecord event = row.event;
        bool failed = row.startFailed;
        HandleMaintenanceEvent(event, &failed);
        EXPECT_EQ(TheMaintenanceLoop().leave, row.leave);
        EXPECT_EQ(AppState().restartRequested, row.restart);
        EXPECT_EQ(failed, row.failedAfter);
        EXPECT_EQ(kzplat::HilitedMenuID(), 0);
    }
    kzplat::DisposeTestWindow(gHiddenMainWindow);
    gHiddenMainWindow = nullptr;
}

// The 'QUIT' message is menu 8000 item 3 in every state of the loop.
TEST_F(MaintenanceLoopEvents, TheQuitMessageIsTheFileMenusQuit) {
    for (const bool failed : {false, true}) {
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(std::to_string(failed) + " " + std::to_string(closing));
            bool flags[2][3] = {};
            for (int way = 0; way < 2; ++way) {
                TheMaintenanceLoop().leave = AppState().restartRequested = false;
                AppState().shuttingDown = closing;
                bool startFailed = failed;
                if (way == 0) {
                    EventRecord quit = Event(kCommandMessageKind, kQuitCommand);
                    HandleMaintenanceEvent(quit, &startFailed);
                } else {
                    EventRecord click = Event(mouseDown, 0, 0, Point{5, 60});
                    kzplat::ScriptPopUp(kzplat::PopUpChoice{
                        kMaintenanceFileMenu, kMaintenanceQuitItem, false, {0, 0}});
                    HandleMaintenanceEvent(click, &startFailed);
                }
                flags[way][0] = TheMaintenanceLoop().leave;
                flags[way][1] = AppState().restartRequested;
                flags[way][2] = AppState().shuttingDown;
            }
            EXPECT_TRUE(flags[0][0]);
            for (int f = 0; f < 3; ++f)
                EXPECT_EQ(flags[0][f], flags[1][f]) << f;
        }
    }
}

// The engine ends the cycle (a data file opened damaged was rebuilt beside it) through the
// window's services: the loop leaves at the end of its pass.
TEST_F(MaintenanceLoopEvents, TheEngineEndsTheCycleThroughTheWindowServices) {
    InstallDamageRegisterServices();
    TheMaintenanceLoop().leave = false;
    MaintenanceWindowServices().EndMaintenanceCycle();
    EXPECT_TRUE(TheMaintenanceLoop().leave);
    TheMaintenanceLoop().leave = false;
}

// A click in a window's content or its update goes to the open dialogs; with the maintenance
// window gone the start counts as failed, so the next event ends the cycle with a restart, as
// after the close box.
TEST_F(MaintenanceLoopEvents, WithTheWindowGoneTheNextEventRestarts) {
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 300, 400});
    ASSERT_NE(window, nullptr);
    for (EventRecord event :
         {Event(mouseDown, 0, 0, Point{200, 250}),
          Event(updateEvt, uint32_t(reinterpret_cast<uintptr_t>(window))),
          Event(activateEvt, uint32_t(reinterpret_cast<uintptr_t>(window)), activeFlag),
          Event(kActivationMessageKind, uint32_t(reinterpret_cast<uintptr_t>(window)),
                activeFlag)}) {
        SCOPED_TRACE(event.what);
        TheMaintenanceLoop().leave = AppState().restartRequested = false;
        bool failed = false;
        HandleMaintenanceEvent(event, &failed);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(TheMaintenanceLoop().leave);
        EventRecord next = Event(mouseUp);
        HandleMaintenanceEvent(next, &failed);
        EXPECT_TRUE(TheMaintenanceLoop().leave);
        EXPECT_TRUE(AppState().restartRequested);
    }
    kzplat::DisposeTestWindow(window);
}

TEST_F(MaintenanceLoopEvents, TheMenuCommands) {
    struct Row {
        int16_t menu, item;
        bool leave, restart;
    };
    const Row rows[] = {
        {kMaintenanceFileMenu, kMaintenanceOpenOtherItem, true, true},
        {kMaintenanceFileMenu, 2, false, false},
        {kMaintenanceFileMenu, kMaintenanceQuitItem, true, false},
        {kMaintenanceFileMenu, 4, false, false},
        // Pages 1 to 4 without a window, and the items past them: nothing.
        {kMaintenancePagesMenu, 1, false, false},
        {kMaintenancePagesMenu, 4, false, false},
        {kMaintenancePagesMenu, 5, false, false},
        {kMaintenancePagesMenu, 0, false, false},
        // The preferences, even without a window, change no flag.
        {kMaintenanceEditMenu, kMaintenancePreferencesItem, false, false},
        {kMaintenanceEditMenu, 11, false, false},
        // The shell's standard ones: the about box and the help.
        {kAppleMenuId, kAboutItem, false, false},
        {kHelpMenuId, 1, false, false},
        {0, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.menu) + "/" + std::to_string(row.item));
        TheMaintenanceLoop().leave = AppState().restartRequested = false;
        HiliteMenu(kMaintenanceFileMenu);
        const ToolsSettings before = gToolsSettings;
        DoMaintenanceMenuCommand(Choice(row.menu, row.item));
        EXPECT_EQ(TheMaintenanceLoop().leave, row.leave);
        EXPECT_EQ(AppState().restartRequested, row.restart);
        EXPECT_EQ(kzplat::HilitedMenuID(), 0); // unhighlighted in every case
        EXPECT_EQ(std::memcmp(&before, &gToolsSettings, sizeof before), 0);
        EXPECT_EQ(MaintenanceWindow(), nullptr);
    }
}

// The 'pref' command of the application menu reaches the loop as the 'PREF' message; every
// other command is left to the system.
TEST_F(MaintenanceLoopEvents, OnlyThePreferencesCommandIsHandled) {
    const int16_t slot = kztest::StartYieldingProcess();
    ASSERT_NE(slot, 0);
    EventGlobals().defaultProcess = slot;
    struct Row {
        bool withCommand;
        MenuCommand command;
        OSStatus answer;
    };
    const Row rows[] = {
        {true, kHICommandPreferences, noErr},
        {true, kHICommandQuit, eventNotHandledErr},
        {true, kHICommandAbout, eventNotHandledErr},
        {false, 0, eventNotHandledErr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, 0x636D6473, 1, 0, kEventAttributeNone, &event), noErr);
        if (row.withCommand) {
            uint8_t command[kHICommandSize] = {};
            std::memcpy(command + kHICommandIdAt, &row.command, sizeof row.command);
            ASSERT_EQ(SetEventParameter(event, kEventParamDirectObject, kHICommandParamType,
                                        sizeof command, command),
                      noErr);
        }
        EXPECT_EQ(HandlePreferencesHICommand(nullptr, event), row.answer);
        ReleaseEvent(event);
        VKzEvent* posted = FindProcessEvent(slot, kKzEveryEventMask, true);
        if (row.answer == noErr) {
            ASSERT_NE(posted, nullptr);
            EXPECT_EQ(posted->GetEventRecord().what, kCommandMessageKind);
            EXPECT_EQ(OSType(posted->GetEventRecord().message), kPreferencesCommand);
            EXPECT_EQ(posted->GetEventRecord().modifiers, 0);
        } else {
            EXPECT_EQ(posted, nullptr);
        }
        VKzEvent::Release(posted);
    }
}

TEST_F(MaintenanceLoopEvents, EnablingThePreferencesCommand) {
    DisableMenuCommand(nullptr, kHICommandPreferences);
    EnablePreferencesCommand();
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
}

// The command line's compaction, given to the loop, runs in the cycle's start (here without a
// database: it did not run, and the run fails); the loop waits for one event and ends closing,
// without a restart, and forgets the request.
TEST_F(MaintenanceLoopEvents, TheCommandLinesCompactionRunsOnePass) {
    DatabaseRequest request;
    request.compaction = true;
    testing::internal::CaptureStderr();
    MaintenanceEventLoop(request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The compaction did not run (error -1)\n");
    EXPECT_EQ(GetRunExitStatus(), kRunFailed);
    EXPECT_FALSE(InCommandLineCompaction(TheMaintenanceContext()));
    EXPECT_TRUE(AppState().shuttingDown);
    EXPECT_TRUE(AppState().firstProcessDone);
    EXPECT_FALSE(AppState().restartRequested);
    EXPECT_EQ(MaintenanceWindow(), nullptr);
    EXPECT_FALSE(IsReportActive());
}

// Whole cycles in a process of their own, as the first process runs them. Without a window
// after the start the first event ends the loop with a restart (the closing flag clear).
// Headless with nothing to feed events, a pass without one ends the loop as a quit.
TEST_F(MaintenanceLoopEvents, ACycleWithoutAWindowEndsAtItsFirstEvent) {
    for (const bool source : {true, false}) {
        SCOPED_TRACE(source);
        AppState().shuttingDown = AppState().firstProcessDone = AppState().restartRequested = false;
        DialKzSetEventSource(source);
        bool ended = false;
        const int16_t process = kztest::StartScriptedProcess("cycle", [&ended] {
            MaintenanceEventLoop();
            ended = true;
            return false;
        });
        ASSERT_NE(process, 0);
        if (source)
            PostMessageToProcess(Event(keyDown, 'a'), GetLiveProcessRecord(process)->fiberSlot);
        kztest::RunPassesUntil([&ended] { return ended; }, 100000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(AppState().restartRequested, source);
        EXPECT_TRUE(AppState().shuttingDown);
        EXPECT_TRUE(AppState().firstProcessDone);
        EXPECT_EQ(MaintenanceWindow(), nullptr);
        EXPECT_EQ(GetRunExitStatus(), kRunSucceeded);
        kztest::EndAllScriptedProcesses();
    }
}

} // namespace
