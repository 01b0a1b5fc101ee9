// The process-wide objects of the tests of the database layers, made and reset through the
// process-wide table as the start-up makes them, with the application's resources on the chain:
// the toolbox, the language, the storage engine and the database files; with
// KZ_TEST_OBJECTS_THROUGH_MAINTENANCE_ENGINE defined, the access layer, the shell and the
// maintenance engine as well. A test binary compiles this file among its sources, with the
// definition when it stands on the maintenance engine.
#include <kzmac/Test.h>

#include <cstdlib>

#include "TestSupport.h"
#include "dbfiles/DatabaseFilesState.h"
#include "language/LanguageState.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"
#ifdef KZ_TEST_OBJECTS_THROUGH_MAINTENANCE_ENGINE
#include "access/AccessState.h"
#include "maintenance/MaintenanceEngineState.h"
#include "shell/globals/ShellState.h"
#endif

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
#ifdef KZ_TEST_OBJECTS_THROUGH_MAINTENANCE_ENGINE
    RegisterAccessState();
    RegisterShellState();
    RegisterMaintenanceEngineState();
#endif
    MakeProcessWideState(ProcessWideStart{});
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
