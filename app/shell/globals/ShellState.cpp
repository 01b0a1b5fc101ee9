#include "shell/globals/ShellState.h"

#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/GrowZoneState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/IndexTextServices.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/CommandLinePassword.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/lifecycle/DatabaseCache.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/lifecycle/StartFiles.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/HookProcesses.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/StorageScheduling.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/AppleEventHandlers.h"
#include "shell/windows/DialogHelpers.h"
#include "shell/windows/FormulaTextFont.h"
#include "shell/windows/HelpTips.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

void ResetShellState() {
    DisposePluginWindowTable();
    ResetProcessRecords();
    ResetScheduler();
    ResetProcessEvents();
    ResetWindowTable();
    gHiddenMainWindow = nullptr;
    gCurrentWindow = nullptr;
    gSuppressNextDialogShow = false;
    ResetProcessGlobalHomes();
    ResetGrowZone();
    ResetMemoryHelpers();
    DisposeMenuBarList();
    ReleaseApplicationPalette();
    ResetIndStringCache();
    gTwoByteText = false;
    gLastTransformedLength = 0;
    DisposeAppSettings();
    ResetAppState();
    ResetAppGlobals();
    ResetStartupPreferences();
    ResetSortTableChoice();
    ResetCommandLists();
    ResetAppWindows();
    ResetInstalledMenuBar();
    ResetFormulaTextFont();
    ResetCommandLine();
    ResetCommandLinePassword();
    ResetRunStatus();
    ResetQuit();
    ResetStartFiles();
    FreeCacheMemory();
    delete gToolBar;
    gToolBar = nullptr;
    gHelpTipWindow = nullptr;
    HideHelpTip();
    DeleteDesignTipsManager();
    ClearGlobalWorkBlock();
    ResetHookProcesses();
}

namespace {

// The state starts as the reset leaves it, but for what start-up read first; making it installs the
// shell's services for the storage engine, the database files and database access.
void MakeShellState(const ProcessWideStart&) {
    // The command line, the identity taken and the run's status come before the toolbox
    // starts: they stay.
    const CommandLineStartState commandLine = SaveCommandLineStartState();
    const int status = GetRunExitStatus();
    ResetShellState();
    RestoreCommandLineStartState(commandLine);
    SetRunExitStatus(status);
    InstallStorageProcessServices();
    InstallShellDbFilesServices();
    InstallAccessProcessServices();
    InstallIndexTextServices();
}

void DestroyShellState() {
    RemoveIndexTextServices();
    RemoveAccessProcessServices();
    RemoveShellDbFilesServices();
    RemoveStorageProcessServices();
    ResetShellState();
}
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kShell, "shell", MakeShellState, DestroyShellState, ResetShellState,
     [] {
         return AppStateAtStart() && AppGlobalsAtStart() && SchedulerAtStart() &&
                ProcessEventsAtStart() && WindowTableAtStart() && AppWindowsAtStart() &&
                GrowZoneAtStart() && HookProcessesAtStart();
     }},
};

} // namespace

void RegisterShellState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterApplicationTextState();
}
