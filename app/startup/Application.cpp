#include "startup/Application.h"

#include <kzmac/Gestalt.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <cstdio>
#include <string>
#include <vector>

#include "access/VSecurityManager.h"
#include "dialogs/DialKzPressScript.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginLoader.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/lifecycle/StartFiles.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/HelpTips.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "startup/DatabaseOpening.h"
#include "startup/EventScript.h"
#include "startup/Toolbox.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/system/KeyboardMappingFile.h"
#include "toolbox/system/SystemVersion.h"

namespace {

// The least versions of the system and of Carbon the application runs on.
constexpr int32_t kLeastSystemVersion = 0x1020;
constexpr int32_t kMacOSXVersion = 0x1000;
constexpr int32_t kLeastCarbonOnTen = 0x130;
constexpr int32_t kLeastCarbon = 0x140;
constexpr OSType kCarbonSelector = 0x63626F6E; // 'cbon'

// The process names (STR# 170: 1 the cache process, 2 the first process) and the stack sizes.
constexpr int16_t kProcessNamesList = 170;
constexpr int16_t kCacheProcessNameItem = 1;
constexpr int16_t kFirstProcessNameItem = 2;
constexpr int16_t kFirstProcessStackId = 3;
constexpr int32_t kCacheProcessStackSize = 262144;
constexpr int32_t kProcessTimeSlice = 1;

// The hidden main window: its title (STR# 33 item 5), where it is made and where it lies.
constexpr int16_t kWindowTitlesList = 33;
constexpr int16_t kHiddenMainWindowTitleItem = 5;
constexpr Rect kMeasuringRect = {-20000, -20000, -19800, -19800};
constexpr int16_t kHiddenMainWindowCorner = -10000;
constexpr int32_t kHiddenMainWindowType = 8;
constexpr int32_t kDocumentLayer = 1;

// What the run keeps from its start to its end: the steps of its teardown, in order (for the
// tests), and the title bar's height, measured when the hidden main window is made.
struct ApplicationRun {
    std::vector<std::string> teardownSteps;
    int16_t titleBarHeight = 0;
};
ApplicationRun gRun;

WindowRef MakeWindow(const Rect& bounds, ConstStr255Param title) {
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window) != noErr) return nullptr;
    SetWTitle(window, title);
    ShowWindow(window);
    return window;
}

// A measuring window gives the title bar's height; the hidden main window lies far off the
// screens and is the current window and port. With a layer kind, the window is registered
// with it (after a restart, when the scheduler's tables exist).
void MakeHiddenMainWindow(int32_t layerKind) {
    const unsigned char empty[1] = {0};
    WindowRef measuring = MakeWindow(kMeasuringRect, empty);
    if (measuring) {
        Rect structure{}, content{};
        GetWindowBounds(measuring, kWindowStructureRgn, &structure);
        GetWindowBounds(measuring, kWindowContentRgn, &content);
        gRun.titleBarHeight = static_cast<int16_t>(content.top - structure.top);
    }
    Rect bounds = kMeasuringRect;
    OffsetRect(&bounds, static_cast<int16_t>(kHiddenMainWindowCorner - bounds.right),
               static_cast<int16_t>(kHiddenMainWindowCorner - bounds.bottom));
    Str255 title;
    GetIndString(title, kWindowTitlesList, kHiddenMainWindowTitleItem);
    gHiddenMainWindow = MakeWindow(bounds, title);
    if (gHiddenMainWindow) {
        BringToFront(gHiddenMainWindow);
        if (layerKind != 0) RegisterWindow(gHiddenMainWindow, 0, layerKind, nullptr, 0);
    }
    if (measuring) DisposeWindow(measuring);
    if (gHiddenMainWindow) {
        BringToFront(gHiddenMainWindow);
        SelectWindow(gHiddenMainWindow);
        SetPort(GetWindowPort(gHiddenMainWindow));
    }
    gCurrentWindow = gHiddenMainWindow;
}

// The system checks of the start-up; false with the cause reported.
bool SystemIsRecentEnough() {
    const int32_t system = GetSystemVersion();
    int32_t carbon = 0;
    const int32_t least = system >= 0x0A00 ? kLeastCarbonOnTen : kLeastCarbon;
    if (Gestalt(kCarbonSelector, &carbon) != noErr || carbon < least) {
        ReportRunFailure("The Carbon version is too old", carbon);
        return false;
    }
    if (system < kLeastSystemVersion) {
        ReportRunFailure(system >= kMacOSXVersion ? "Mac OS X 10.2 or later is needed"
                                                  : "Mac OS 10.2 or later is needed",
                         system);
        return false;
    }
    return true;
}

// The start-up from the system checks to the scheduler; false when the run must end (the
// cause reported).
bool StartApplication() {
    // The application's own resource file.
    AppState().applicationResFileRef = CurResFile();
    AppState().databaseOpen = false;

    // A system recent enough for this program.
    if (!SystemIsRecentEnough()) return false;

    // The theme's font numbers stand for fonts 0 and 1.
    ShellDrawing().MapThemeFonts();

    // The identity taken once at start-up, the standard colours.
    InitApplicationIdentity();
    ShellDrawing().FillStandardColors();

    // The byte-swap templates.
    if (const OSErr err = LoadSwapTemplates(); err != noErr) {
        ReportRunFailure("The byte-swap templates cannot be loaded", err);
        return false;
    }

    // The Appearance Manager's version; the run's state before the first process.
    ShellDrawing().RecordAppearanceVersion();
    AppState().quitRequested = false;
    AppGlobals().structureCreator = kDefaultStructureCreator;
    InstallDialogUserItemProcs();
    AppState().cacheProcessNumber = 0;
    AllocateEmergencyReserve();

    // The localized resources, the application's settings block, the memory floor.
    OpenLocalizedResourceFile();
    EnsureAppSettingsBlock();
    RaiseMemoryFloor();

    // The interface fonts, the number and date preferences, the tool bar; no document waits.
    LoadInterfaceFontSettings();
    StoreNumberAndDatePreferences();
    if (!gToolBar) {
        gToolBar = new ToolBarKz;
        // The resource colours are read and the standard ones saved once; the standard ones
        // stay in force.
        ShellDrawing().LoadResourceLookColors();
        ShellDrawing().RestoreDefaultLookColors();
    }
    ClearPendingOpenDocument();

    // The state the quit leaves behind.
    AppState().databaseOpen = false;
    InitApplicationGlobals();
    // The plug-ins of the application's folder, into the tables the globals left empty. A job
    // that shows nothing (the check, the command-line compaction) runs no method that could call
    // one, so it loads none, nor the libraries they stand on.
    if (!ShellMaintenance().ShowsNothing()) PluginStartupHook();
    MakeHiddenMainWindow(0);
    InitCursor();
    InitScheduler();
    return true;
}

// A fresh run's state, then its first process and its cache process.
void StartFirstProcesses() {
    AppState().quitRequested = false;
    AppState().shuttingDown = false;
    AppState().firstProcessDone = false;
    AppState().restartRequested = false;
    AppState().cacheProcessNumber = 0;
    Str255 name;
    GetIndString(name, kProcessNamesList, kFirstProcessNameItem);
    const int16_t first =
        CreateProcess(FirstProcessMain, kProcessTimeSlice,
                      GetProcessStackSize(kFirstProcessStackId), name, 0, kProcessKindDefault);
    if (first == 0) ReportRunFailure("The first process cannot be made", gLastError);
    SetProcessKind(first, kProcessKindFirst);
    GetIndString(name, kProcessNamesList, kCacheProcessNameItem);
    const int16_t cache = CreateProcess(CacheProcessMain, kProcessTimeSlice, kCacheProcessStackSize,
                                        name, 0, kProcessKindDefault);
    SetProcessKind(cache, kProcessKindCache);
    AppState().cacheProcessNumber = cache;
}

// The scheduler runs while processes live; then a quit under way runs to its end, or the run
// quits now (for good unless a restart was asked for).
void RunUntilQuit() {
    while ((!AppState().shuttingDown || !AppState().firstProcessDone) &&
           !AppState().quitRequested && gLiveProcessCount > 0) {
        RunDueEventScriptLines();
        RunSchedulerPass(true);
    }
    if (AppState().quitInProgress) {
        while (AppState().quitInProgress) {
            RunDueEventScriptLines();
            RunSchedulerPass(true);
        }
    } else {
        if (!AppState().restartRequested) AppState().finalQuit = true;
        QuitApplication(true);
    }
}

// A restart begins with a new scheduler, no process record and a new hidden window.
void PrepareRestart() {
    DisposeScheduler();
    FreeAllProcessRecords();
    if (gHiddenMainWindow) DisposeWindow(gHiddenMainWindow);
    gHiddenMainWindow = nullptr;
    gCurrentWindow = nullptr;
    InitScheduler();
    MakeHiddenMainWindow(kDocumentLayer);
}

void RunMainLoop() {
    do {
        StartFirstProcesses();
        RunUntilQuit();
        if (AppState().restartRequested) PrepareRestart();
    } while (AppState().restartRequested);
}

void Teardown() {
    gRun.teardownSteps.push_back("icon images");
    ShellFormDefinitions().PurgeIconCaches(0);
    // The loaded plug-ins get their last message, last first, before anything they use goes.
    PluginQuitHook();
    gRun.teardownSteps.push_back("database contexts");
    FreeAllProcessRecords();
    if (gHiddenMainWindow) DisposeWindow(gHiddenMainWindow);
    gHiddenMainWindow = nullptr;
    gCurrentWindow = nullptr;
    gRun.teardownSteps.push_back("tips manager");
    DeleteDesignTipsManager();
    gRun.teardownSteps.push_back("tool bar");
    delete gToolBar;
    gToolBar = nullptr;
    gRun.teardownSteps.push_back("security manager");
    DestroySecurityManager();
    gRun.teardownSteps.push_back("toolbox");
    ExitToolbox();
}

} // namespace

int RunApplication(int argc, char** argv, IShellMaintenance* session) {
    gRun.teardownSteps.clear();

    // The command line, read once and kept for the first process; the signals, the start
    // options, the identity of the run.
    ResetRunStatus();
    const RunRequest request = ParseCommandLine(argc, argv);
    KeepRunRequest(request);
    InstallSignalHandlers();
    if (HandleStartOptions(request)) return GetRunExitStatus();
    if (DropPrivileges(request) != kRunSucceeded) return GetRunExitStatus();

    // The toolbox, with the plug-in dispatcher. Without all of it (a look handler the memory
    // could not hold) nothing can be drawn, and the run ends with the memory error. A session
    // that shows nothing, and the command-line compaction (whose maintenance loop, installed by
    // the toolbox, shows nothing), need no fonts listed.
    const bool showsNothing =
        session ? session->ShowsNothing() : request.mode == RunMode::kCompaction;
    const bool toolbox = InitToolbox(DispatchExternCall, GetForcedDialect(), showsNothing);
    if (session) SetShellMaintenance(session);

    if (!toolbox)
        ReportRunFailure("There is not enough memory to start", memFullErr);
    else if (StartApplication())
        RunMainLoop();
    const int status = GetRunExitStatus();
    if (session && &ShellMaintenance() == session) SetShellMaintenance(nullptr);
    Teardown();
    return status;
}

int RunKzMender(int argc, char** argv, IShellMaintenance* session) {
    InstallDatabaseOpening();
    // Headless, nothing feeds the application events unless an event script does: without
    // one its dialogs answer at once by the headless rule instead of waiting for input that
    // cannot come.
    std::string scriptError;
    if (!LoadEventScriptFromEnvironment(&scriptError)) {
        std::fprintf(stderr, "%s\n", scriptError.c_str());
        return kRunFailed;
    }
    const bool eventSource = DialKzHasEventSource();
    DialKzSetEventSource(EventScriptActive());
    const int status = RunApplication(argc, argv, session);
    DialKzSetEventSource(eventSource);
    ClearEventScript();
    return status;
}

int CountTeardownSteps() {
    return static_cast<int>(gRun.teardownSteps.size());
}

const char* GetTeardownStep(int n) {
    return n >= 0 && n < CountTeardownSteps() ? gRun.teardownSteps[static_cast<size_t>(n)].c_str()
                                              : nullptr;
}
