// The toolbox's process-wide objects for its tests, made through the process-wide table as
// the start-up makes them: the memory objects, the language's texts for the core, and the
// application's text globals that the language reads, taken from the application's resource
// file as the application's start-up takes them (a program that compiles this file without the
// resources' path takes them from the chain it has).
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "TestSupport.h"
#include "language/LanguageState.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"

namespace kztest {

void StartProcessObjects() {
    RegisterToolboxCoreState();
    RegisterLanguageState();
    RegisterApplicationTextState();
#ifdef KZ_APP_RESOURCES
    const short file = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
#endif
    MakeProcessWideState(ProcessWideStart{});
#ifdef KZ_APP_RESOURCES
    if (file > 0) CloseResFile(file);
#endif
}

void ResetProcessObjects() {
    ResetProcessWideStateForTest();
}

void StopProcessObjects() {
    DestroyProcessWideState();
}

} // namespace kztest
