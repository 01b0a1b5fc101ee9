// The process-wide objects of the maintenance engine's tests: the toolbox and the layers the
// engine stands on, and the engine's own entry, made and reset through the process-wide table
// as the start-up makes them, with the application's resources on the chain.
#include <kzmac/Test.h>

#include <cstdlib>

#include "TestSupport.h"
#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "language/LanguageState.h"
#include "maintenance/engine/MaintenanceEngineState.h"
#include "shell/globals/ShellState.h"
#include "storage/services/StorageState.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace kztest {

void StartProcessObjects() {
    // The application's resources on every fresh chain: the international services read their
    // tables from them when they are made.
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    kzplat::ResetForTest();
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterLanguageState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    RegisterShellState();
    RegisterMaintenanceEngineState();
    MakeProcessWideState(ProcessWideStart{});
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
