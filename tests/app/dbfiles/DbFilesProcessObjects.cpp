// The process-wide objects of the database files' tests: the toolbox, the storage engine and
// the database files' own entries, made and reset through the process-wide table as the
// start-up makes them, with the application's resources on the chain.
#include <kzmac/Test.h>

#include <cstdlib>

#include "TestSupport.h"
#include "dbfiles/DatabaseFilesState.h"
#include "language/LanguageState.h"
#include "storage/services/StorageState.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace kztest {

void StartProcessObjects() {
    // The international services read their tables from the application's resources.
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    kzplat::ResetForTest();
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterLanguageState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    MakeProcessWideState(ProcessWideStart{});
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
