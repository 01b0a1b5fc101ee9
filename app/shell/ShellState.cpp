#include "shell/ShellState.h"

#include "access/AccessProcessState.h"
#include "dbfiles/PseudoResources.h"
#include "shell/AppSettings.h"
#include "shell/AppState.h"
#include "shell/GrowZone.h"
#include "shell/MemoryHelpers.h"
#include "shell/ProcessEvents.h"
#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Scheduler.h"
#include "shell/StringHelpers.h"
#include "shell/VKzMenuBar.h"
#include "shell/WindowTable.h"
#include "storage/StorageProcessState.h"

void ResetShellState() {
    ResetProcessRecords();
    ResetScheduler();
    ResetProcessEvents();
    gUpdateInhibitCount = 0;
    gHiddenMainWindow = nullptr;
    ResetProcessGlobalsRegistry();
    ResetGrowZone();
    ResetMemoryHelpers();
    DisposeMenuBarList();
    ResetIndStringCache();
    gTwoByteText = false;
    gLastTransformedLength = 0;
    DisposeAppSettings();
    ResetAppState();
    ResetStorageProcessState();
    ResetAccessProcessState();
    ResetPseudoResources();
}
