#include "maintenancewindow/MaintenanceLoop.h"

#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "dbfiles/CompiledStructure.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "drawing/MenuKeys.h"
#include "forms/execution/StandardActions.h"
#include "maintenance/DataCompaction.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/AMaintainDial.h"
#include "maintenancewindow/ASetPrefDial.h"
#include "maintenancewindow/AToolsShowDamagesDial.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "toolbox/system/FileFailure.h"

namespace {

// The failure of the new data file (the command line's N), or of the compaction of the data
// file D when the code does not tell which file refused.
FileFailure CompactionFailure(const CompactionRequest& request, OSErr err) {
    FileFailure failure;
    failure.fCode = err;
    switch (err) {
    case dirNFErr:
    case fnfErr:
    case permErr:
    case wrPermErr:
    case afpAccessDenied:
    case wPrErr:
    case vLckdErr:
    case bdNamErr:
        failure.fAction = FileAction::kMakeNewData;
        failure.fPath = request.newDataPath;
        break;
    case dskFulErr:
        failure.fAction = FileAction::kWriteNewData;
        failure.fPath = request.newDataPath;
        break;
    default:
        failure.fAction = FileAction::kCompactData;
        failure.fPath = request.dataPath;
        break;
    }
    return failure;
}

} // namespace

void ReportCompactionResult(const DatabaseOpenState& database, const CompactionRequest& request,
                            const CompactionResult& result) {
    const CompactionState& last = result.fData;
    // What the new file lacks is said whatever the end, before the run's last line.
    if (!last.fLeftOut.empty()) {
        std::fprintf(stderr, "Note: %s\n", last.fLeftOut.c_str());
        std::fflush(stderr);
    }
    const OSErr err = result.fError;
    if (err == noErr) return;
    if (err == kErrCompactionDamagedMode && database.fFailure.IsSet() &&
        (database.fDataFileUnusable || database.fData.fUnusable)) {
        // What made the data file unusable, as the open found it.
        ReportFileFailure(database.fFailure);
        return;
    }
    std::string cause;
    if (!last.fRefusal.empty()) {
        cause = last.fRefusal;
    } else if (err == kErrCompactionStopped) {
        cause = "The compaction was stopped";
    } else if (err == kErrDamagedRecord && last.fDamagedRecord >= 0) {
        // The record, its table by number and name, the file and what is wrong; a repair of
        // the data file comes first.
        cause = "The compaction failed: record " + std::to_string(last.fDamagedRecord) +
                " of table " + std::to_string(last.fDamagedTable);
        if (!last.fDamagedTableName.empty()) cause += " [" + last.fDamagedTableName + "]";
        if (!last.fDamagedFile.empty()) cause += " in " + last.fDamagedFile;
        cause += " is damaged";
        if (!last.fDamagedCause.empty()) cause += " (" + last.fDamagedCause + ")";
        cause += "; repair the data file first";
    } else if (err == kErrDamagedRecordAddress && last.fDamagedTable > 0) {
        cause = "The compaction failed: the record addresses of table " +
                std::to_string(last.fDamagedTable) +
                " are damaged (fewer live records than the table counts; repair the data file)";
    } else if (err == kErrDamagedRecordAddress) {
        cause = "The compaction failed: the record addresses in " +
                FileFailurePath(database.fDataSpec) + " are damaged; repair the data file first";
    } else if (err == kErrCompactionDamagedMode &&
               (database.fDataFileUnusable || database.fData.fUnusable)) {
        cause = "The compaction refused the data file: it is open in damaged mode";
    } else if (err == dupFNErr && !last.fRefusedPlace.empty()) {
        cause = "The compaction refused the new file " + last.fRefusedPlace +
                ": it is not a regular file";
    } else if (err == dupFNErr) {
        cause = "The compaction refused the new data file: it names a file of the database";
    } else if (last.fStructureWriteFailed && !last.fFailure.IsSet()) {
        cause =
            "The compaction failed: the structure " + request.structurePath + " cannot be written";
    } else {
        ReportFileFailure(last.fFailure.IsSet() ? last.fFailure : CompactionFailure(request, err));
        return;
    }
    ReportRunFailure(cause.c_str(), err);
}

namespace {

constexpr ResType kMenuResourceType = 0x4D454E55;      // 'MENU'
constexpr ResType kCompiledVariablesType = 0x56415254; // 'VART'
// The command events of the application: class 'cmds', kind 1 (process the command).
constexpr uint32_t kCommandEventClass = 0x636D6473;
constexpr uint32_t kCommandProcessKind = 1;
// The 'MENU' resource: id, width, height, the definition id, a filler (16 bits each), the
// enable flags (32: bit 0 the menu, bit n item n), the title (a length-byte string), then per
// item its text (a length-byte string) and four bytes (icon, key, mark, style), ended by a zero
// byte.
constexpr size_t kMenuEnableFlagsAt = 10;
constexpr size_t kMenuTitleAt = 14;
constexpr size_t kMenuItemTail = 4;
constexpr int kMenuFlagItems = 31;

MaintenanceLoopState gLoop;

// The menu of a 'MENU' resource of the application; null when there is none or it does not
// read (a length running past the resource's end).
MenuRef NewMenuFromResource(MenuID id) {
    Handle h = GetResource(kMenuResourceType, id);
    if (!h || !*h) return nullptr;
    const size_t size = size_t(GetHandleSize(h));
    FieldReader in(*h, size);
    const uint32_t enabled = in.LoadU32BE(kMenuEnableFlagsAt);
    size_t at = kMenuTitleAt;
    const uint8_t titleLength = in.LoadU8(at);
    if (!in.ok() || !in.Fits(at, size_t(titleLength) + 1)) return nullptr;
    Str255 title;
    std::memcpy(title, in.data() + at, size_t(titleLength) + 1);
    at += size_t(titleLength) + 1;
    MenuRef menu = NewMenu(id, title);
    if (!menu) return nullptr;
    MenuItemIndex item = 0;
    for (;;) {
        const uint8_t length = in.LoadU8(at);
        if (!in.ok() || length == 0) break;
        if (!in.Fits(at, size_t(length) + 1 + kMenuItemTail)) break;
        Str255 text;
        std::memcpy(text, in.data() + at, size_t(length) + 1);
        const uint8_t key = in.LoadU8(at + size_t(length) + 2);
        at += size_t(length) + 1 + kMenuItemTail;
        if (InsertMenuItemText(menu, text, item) != noErr) break;
        ++item;
        if (key) SetItemCmd(menu, item, CharParameter(key));
        if (item <= kMenuFlagItems && !(enabled & (1u << item))) DisableMenuItem(menu, item);
    }
    if (!(enabled & 1u)) DisableMenuItem(menu, 0);
    return menu;
}

} // namespace

void InstallMaintenanceMenuBar() {
    if (VKzMenuBar* bar = GetMenuBarListEntry(kMaintenanceMenuBarSet)) {
        for (const MenuID id : {kMaintenanceFileMenu, kMaintenancePagesMenu}) {
            if (bar->GetMenuById(id)) continue;
            if (MenuRef menu = NewMenuFromResource(id)) {
                bar->InsertMenu(menu, 0);
                ReleaseMenu(menu); // the bar's item holds its own reference
            }
        }
    }
    InstallMenuBarByIndex(kMaintenanceMenuBarSet);
    RefreshMenuBar();
}

namespace {

// The window an update or activation names (the platform's windows live below 4 GiB).
WindowRef WindowOfEvent(const EventRecord& event) {
    return reinterpret_cast<WindowRef>(static_cast<uintptr_t>(event.message));
}

bool IsClipboardWindow(WindowRef window) {
    return window && window == FormClipboardWindow().ClipboardWindowRef();
}

// The command line's compaction in the cycle's start: its own report while it runs, so that
// the engine's closing texts go to the report stream, not to alerts.
void RunCommandLineCompactionCycle(MaintenanceContext& context) {
    const DatabaseRequest& request = context.fCompaction;
    if (!request.compaction) return;
    DatabaseOpenState* database = OpenDatabase();
    if (!database || !database->fHasDataFile) {
        ReportRunFailure("The compaction did not run", -1);
        return;
    }
    MaintenanceReport* report = NewMaintenanceReport(nullptr, 0, 0);
    context.fReport = report;
    MaintenanceStartState start;
    start.fCompiled = context.fCompiled;
    const CompactionResult result =
        RunCommandLineCompaction(*database, start, request.paths, request.newDataFile);
    context.fReport = nullptr;
    DisposeMaintenanceReport(report);
    ReportCompactionResult(*database, request.paths, result);
}

class MaintenanceForShell final : public IShellMaintenance {
public:
    void LoadToolsSettings() override { ::LoadToolsSettings(); }
    // The compaction the command line asks for shows nothing.
    bool ShowsNothing() override { return KeptRunRequest().mode == RunMode::kCompaction; }
    void MaintenanceEventLoop(const DatabaseRequest& request) override {
        // The application's Preferences command reaches the loop as a 'PREF' message.
        EventHandlerRef handler = nullptr;
        const EventTypeSpec commands = {kCommandEventClass, kCommandProcessKind};
        InstallEventHandler(
            GetApplicationEventTarget(),
            [](EventHandlerCallRef call, EventRef event, void*) {
                return HandlePreferencesHICommand(call, event);
            },
            1, &commands, nullptr, &handler);
        EnablePreferencesCommand();
        ::MaintenanceEventLoop(request);
        if (handler) RemoveEventHandler(handler);
    }
};

MaintenanceForShell gMaintenanceForShell;

} // namespace

MaintenanceLoopState& TheMaintenanceLoop() {
    return gLoop;
}

MaintenanceContext& TheMaintenanceContext() {
    return gLoop.context;
}

AMaintainDial* MaintenanceWindow() {
    return gLoop.window;
}

bool InCommandLineCompaction(const MaintenanceContext& context) {
    return context.fCompaction.compaction;
}

bool StartMaintenanceCycle() {
    MaintenanceContext& context = gLoop.context;
    // Every field but the run's compaction request starts anew.
    DatabaseRequest compaction = std::move(context.fCompaction);
    context = MaintenanceContext{};
    context.fDatabase = OpenDatabase();
    context.fCompaction = std::move(compaction);
    {
        // Only whether the resource is there counts: its contents are not read.
        const bool load = PseudoSetResLoad(false);
        context.fCompiled = PseudoGetResource(kCompiledVariablesType, 0, true) ? 1 : 0;
        PseudoSetResLoad(load);
    }
    // The compaction of the command line shows no dialog: it refuses a data file it cannot
    // compact itself, naming the cause.
    if (InCommandLineCompaction(context)) {
        RunCommandLineCompactionCycle(context);
        return false;
    }
    if (AssessDamage(context.fDatabase, context.fStructureLevel, context.fDataLevel,
                     context.fIndexLevel)) {
        const int32_t action = RunDamagesDialog(context);
        // The dialog notes a repair it ran in the context before it answers.
        const bool repaired = context.fStartupAction == kStartupRepaired;
        context.fStartupAction = action;
        if (action == kStartupQuit) {
            // Repairs that left nothing pending: the cycle starts again on the database still
            // open, which is assessed anew.
            if (repaired && !AppState().shuttingDown) return StartMaintenanceCycle();
            return false;
        }
    }
    return OpenMaintenanceWindow(context);
}

bool OpenMaintenanceWindow(MaintenanceContext& context) {
    gLoop.window = new AMaintainDial(nullptr, context);
    if (!gLoop.window->OpenModeless(0, false)) {
        // A window that did not open is no window: the start counts as failed.
        AMaintainDial* failed = gLoop.window;
        gLoop.window = nullptr;
        delete failed;
        return false;
    }
    return true;
}

void DispatchMaintenanceWindowEvent(const EventRecord& event, bool* windowGone) {
    EventRecord copy = event;
    int32_t result = 0;
    DialKzDispatchEvent(&copy, &result);
    if (windowGone) *windowGone = gLoop.window == nullptr;
}

void ForgetMaintenanceWindow() {
    gLoop.window = nullptr;
}

void ShowMaintenancePage(int16_t item) {
    if (item == kShowPreferencesItem) {
        EditToolsPreferences(gToolsSettings);
        return;
    }
    if (item < kShowFirstPageItem || item > kShowLastPageItem || !gLoop.window) return;
    // The report page hides the page list; the pages 1 to 4 show it again, as "bBack" does.
    gLoop.window->ShowHideVariable("vTab", true);
    gLoop.window->GotoPage(int16_t(item - kShowFirstPageItem + 1));
}

void DoMaintenanceMenuCommand(int32_t choice) {
    if (!HandleStandardMenuCommand(choice)) {
        const int16_t menu = int16_t(choice >> 16);
        const int16_t item = int16_t(choice & 0xFFFF);
        if (menu == kMaintenanceEditMenu && item == kMaintenancePreferencesItem) {
            ShowMaintenancePage(kShowPreferencesItem);
        } else if (menu == kMaintenanceFileMenu && item == kMaintenanceOpenOtherItem) {
            gLoop.leave = true;
            AppState().restartRequested = true;
        } else if (menu == kMaintenanceFileMenu && item == kMaintenanceQuitItem) {
            gLoop.leave = true;
        } else if (menu == kMaintenancePagesMenu && item >= 1 && item <= kMaintenanceLastPageItem) {
            ShowMaintenancePage(int16_t(item + 1));
        }
    }
    HiliteMenu(0);
}

void HandleMaintenanceEvent(EventRecord& event, bool* startFailed) {
    if (*startFailed) {
        gLoop.leave = true;
        AppState().restartRequested = !AppState().shuttingDown;
    }
    switch (event.what) {
    case mouseDown: {
        WindowRef window = nullptr;
        const WindowPartCode part = event.message == kToolBarChoiceMessage
                                        ? WindowPartCode(inMenuBar)
                                        : FindWindow(event.where, &window);
        if (part == inMenuBar) {
            DoMaintenanceMenuCommand(MenuSelectWithToolBar(&event));
        } else if (part == inContent) {
            if (window && window != GetFrontDocumentWindow()) SelectAppWindow(window);
            DispatchMaintenanceWindowEvent(event, startFailed);
        } else if (part == inGoAway) {
            DispatchMaintenanceWindowEvent(event, startFailed);
        }
        break;
    }
    case keyDown:
    case autoKey:
        if (event.modifiers & kMaintenanceCommandKey)
            DoMaintenanceMenuCommand(MenuEventForKey(&event));
        break;
    case updateEvt: {
        WindowRef window = WindowOfEvent(event);
        if (IsClipboardWindow(window)) {
            FormClipboardWindow().DrawClipboardWindow();
        } else if (window && window == gHiddenMainWindow) {
            BeginWindowUpdate(window);
            EndWindowUpdate(window);
        } else {
            DispatchMaintenanceWindowEvent(event, startFailed);
            // A window no dialog draws (a thermometer kept hidden between runs) has its update
            // emptied, or the update would come back at every event and the loop would take
            // nothing else.
            if (window && !DialKzFromWindow(window)) DiscardWindowUpdate(window);
        }
        break;
    }
    case activateEvt:
    case kActivationMessageKind: { // the shell's activation message of the process's windows
        WindowRef window = WindowOfEvent(event);
        if (!IsClipboardWindow(window) && window != gHiddenMainWindow)
            DispatchMaintenanceWindowEvent(event, startFailed);
        break;
    }
    case kCommandMessageKind:
        if (OSType(event.message) == kPreferencesCommand)
            DoMaintenanceMenuCommand(int32_t(kMaintenanceEditMenu) << 16 |
                                     kMaintenancePreferencesItem);
        else if (OSType(event.message) == kQuitCommand)
            DoMaintenanceMenuCommand(int32_t(kMaintenanceFileMenu) << 16 | kMaintenanceQuitItem);
        else
            HandleProcessCommand(&event);
        break;
    default:
        break;
    }
}

void MaintenanceEventLoop(const DatabaseRequest& request) {
    InstallMaintenanceMenuBar();
    // The command line's compaction travels in the context, for the cycle's start to run.
    gLoop.context.fCompaction = request.compaction ? request : DatabaseRequest{};
    const bool compaction = InCommandLineCompaction(gLoop.context);
    bool startFailed = !StartMaintenanceCycle();
    // The command line's compaction writes nothing beside the new data file: no log.
    if (!compaction) OpenMaintenanceLog();
    gLoop.leave = false;
    AppState().restartRequested = false;
    if (compaction) {
        // Done: the request is forgotten and the run ends.
        gLoop.context.fCompaction = DatabaseRequest{};
        gLoop.leave = true;
        AppState().shuttingDown = true;
    }
    do {
        EventRecord event{};
        if (!DialKzHasEventSource()) {
            // Nothing feeds events: nobody is left to wait for, and what the system alone
            // posts (updates, activations, messages) is no one's choice.
            gLoop.leave = true;
            AppState().shuttingDown = true;
        } else if (WaitProcessEvent(kMaintenanceEventMask, &event, kMaintenanceWaitTicks) != 0) {
            HandleMaintenanceEvent(event, &startFailed);
        }
        if (AppState().shuttingDown || AppState().firstProcessDone) gLoop.leave = true;
    } while (!gLoop.leave);
    AppState().shuttingDown = true;
    AppState().firstProcessDone = true;
    // The cycle ends with its window: closing it frees what its form holds.
    if (AMaintainDial* window = gLoop.window) window->CloseModeless(0);
    ForgetMaintenanceWindow();
    CloseMaintenanceLog();
}

OSStatus HandlePreferencesHICommand(EventHandlerCallRef, EventRef event) {
    uint8_t command[kHICommandSize] = {};
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamDirectObject, kHICommandParamType, nullptr,
                          sizeof command, &size, command) != noErr ||
        size < kHICommandIdAt + sizeof(MenuCommand))
        return eventNotHandledErr;
    MenuCommand id = 0;
    std::memcpy(&id, command + kHICommandIdAt, sizeof id);
    if (id != kHICommandPreferences) return eventNotHandledErr;
    PostCommandToProcess(0, kPreferencesCommand, 0);
    return noErr;
}

void EnablePreferencesCommand() {
    EnableMenuCommand(nullptr, kHICommandPreferences);
}

void InstallShellMaintenance() {
    SetShellMaintenance(&gMaintenanceForShell);
}

void RemoveShellMaintenance() {
    if (&ShellMaintenance() == &gMaintenanceForShell) SetShellMaintenance(nullptr);
}

void ResetMaintenanceLoop() {
    gLoop = MaintenanceLoopState{};
}

bool IsMaintenanceLoopAtStart() {
    return !gLoop.context.fDatabase && !gLoop.context.fReport &&
           !gLoop.context.fCompaction.compaction && gLoop.context.fStartupAction == kStartupQuit &&
           !gLoop.window && !gLoop.leave;
}
