// The process-wide objects of the sample's tests, made through the process-wide table as the
// start-up makes them: the toolbox (its international services read their tables from the
// application's resources), the language's texts, the storage engine, the database files, the
// access layer and the shell.
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>

#include "TestSupport.h"
#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "language/LanguageState.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ShellState.h"
#include "storage/services/StorageState.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace kztest {

void StartProcessObjects() {
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    kzplat::ResetForTest();
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterLanguageState();
    RegisterApplicationTextState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    RegisterShellState();
    const short file = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    MakeProcessWideState(ProcessWideStart{});
    if (file > 0) CloseResFile(file);
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
