#include "shell/ShellState.h"

#include "shell/AppSettings.h"
#include "shell/AppState.h"
#include "shell/ApplicationTextGlobals.h"
#include "shell/GrowZone.h"
#include "shell/LowerLayerServices.h"
#include "shell/MemoryHelpers.h"
#include "shell/PaletteColors.h"
#include "shell/ProcessEvents.h"
#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Scheduler.h"
#include "shell/StringHelpers.h"
#include "shell/VKzMenuBar.h"
#include "shell/WindowTable.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

void ResetShellState() {
    ResetProcessRecords();
    ResetScheduler();
    ResetProcessEvents();
    gUpdateInhibitCount = 0;
    gHiddenMainWindow = nullptr;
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
}

namespace {

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kShell, "shell", nullptr, ResetShellState, ResetShellState},
};

} // namespace

void RegisterShellState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterApplicationTextState();
    RegisterLowerLayerServices();
}
