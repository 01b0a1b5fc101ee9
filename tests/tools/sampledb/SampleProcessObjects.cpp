// The process-wide objects of the sample's tests, made through the process-wide table as the
// start-up makes them: the toolbox (its international services read their tables from the
// application's resources), the language's texts, the storage engine, the database files, the
// access layer and the shell; with KZ_TEST_OBJECTS_WITH_FORM_OBJECTS defined, the form objects'
// entry as well, which owns the controls' shared text engines and deletes them at the end (a
// test binary that makes form objects compiles this file with the definition).
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>

#include "TestSupport.h"
#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#ifdef KZ_TEST_OBJECTS_WITH_FORM_OBJECTS
#include "forms/objects/FormObjectsInstallation.h"
#endif
#include "language/LanguageState.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ShellState.h"
#include "storage/StorageServices.h"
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
#ifdef KZ_TEST_OBJECTS_WITH_FORM_OBJECTS
    RegisterFormObjectsState();
#endif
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
