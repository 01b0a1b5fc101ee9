/*
 * Brings the shell's globals back to their start and hooks that into the process-wide table.
 * Making the state resets everything, puts back what start-up had already read and then installs
 * the services for the lower layers. Destroying it removes those services in the opposite order
 * and resets again.
 */
#include "shell/ShellState.h"

#include "shell/AccessProcesses.h"
#include "shell/AppGlobals.h"
#include "shell/AppSettings.h"
#include "shell/AppState.h"
#include "shell/AppWindows.h"
#include "shell/AppleEventHandlers.h"
#include "shell/ApplicationTextGlobals.h"
#include "shell/CommandLine.h"
#include "shell/CommandLinePassword.h"
#include "shell/CommandLists.h"
#include "shell/ConfirmMessages.h"
#include "shell/DatabaseCache.h"
#include "shell/DialogHelpers.h"
#include "shell/GlobalWorkBlock.h"
#include "shell/GrowZone.h"
#include "shell/HelpTips.h"
#include "shell/IndexTextServices.h"
#include "shell/MemoryHelpers.h"
#include "shell/OpenPreferences.h"
#include "shell/PaletteColors.h"
#include "shell/PluginWindows.h"
#include "shell/ProcessEvents.h"
#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Quit.h"
#include "shell/RunStatus.h"
#include "shell/Scheduler.h"
#include "shell/StartFiles.h"
#include "shell/StartupPreferences.h"
#include "shell/StorageScheduling.h"
#include "shell/StringHelpers.h"
#include "shell/ToolBarKz.h"
#include "shell/VKzMenuBar.h"
#include "shell/WindowTable.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

void ResetShellState() {
    DisposePluginWindowTable();
    ResetProcessRecords();
    ResetScheduler();
    ResetProcessEvents();
    // These globals are defined with the window table, but DisposeWindowTable clears only
    // gModalFocusWindow of them, so the count and the hidden window are set here.
    gUpdateInhibitCount = 0;
    gHiddenMainWindow = nullptr;
    gModalFocusWindow = nullptr;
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
    ResetOpenPreferences();
    ResetCommandLists();
    ResetAppWindows();
    ResetInstalledMenuBar();
    ResetCommandLine();
    ResetCommandLinePassword();
    ResetRunStatus();
    ResetQuit();
    ResetStartFiles();
    FreeCacheMemory();
    // Clearing the pointer after the delete lets the reset run again, as it does at making and at
    // destroying.
    delete gToolBar;
    gToolBar = nullptr;
    // Only the references are dropped here; these two lines dispose no window.
    gSplashWindow = nullptr;
    gHelpTipWindow = nullptr;
    DeleteDesignTipsManager();
    ClearGlobalWorkBlock();
}

namespace {

// The state starts as the reset leaves it, but for what start-up read first; making it installs the
// shell's services for the storage engine, the database files and database access.
void MakeShellState(const ProcessWideStart&) {
    // The command line, the identity taken and the run's status come before the toolbox
    // starts: they stay.
    const CommandLineStartState commandLine = SaveCommandLineStartState();
    const int status = GetRunExitStatus();
    // The reset clears the command line and the run status too, so both are saved before it and
    // restored after it.
    ResetShellState();
    RestoreCommandLineStartState(commandLine);
    SetRunExitStatus(status);
    InstallStorageProcessServices();
    InstallShellDbFilesServices();
    InstallAccessProcessServices();
    InstallIndexTextServices();
}

void DestroyShellState() {
    // The services go first, so that the lower layers no longer call into the shell while its
    // process records and scheduler are being freed.
    RemoveIndexTextServices();
    RemoveAccessProcessServices();
    RemoveShellDbFilesServices();
    RemoveStorageProcessServices();
    ResetShellState();
}
// The bare reset in the last place differs from making: it preserves neither the command line nor
// the exit status, and it does not install the services again.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kShell, "shell", MakeShellState, DestroyShellState, ResetShellState},
};

} // namespace

void RegisterShellState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterApplicationTextState();
}
