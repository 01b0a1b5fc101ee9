// The toolbox's process-wide objects for its tests, as the start-up makes them: the memory
// objects, the language's texts for the core, and the application's text globals that the
// language reads. The application's resource file is in every test's resource chain, as it is
// in the application's (unless a test names another one); a program that compiles this file
// without the resources' path keeps the environment it was given.
#include <cstdlib>

#include "TestSupport.h"
#include "language/CoreTextServices.h"
#include "shell/ApplicationTextGlobals.h"
#include "toolbox/core/ToolboxMemory.h"

namespace kztest {

void StartProcessObjects() {
    CreateToolboxMemory();
    InstallLanguageTextServices();
#ifdef KZ_APP_RESOURCES
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 0);
#endif
    InitApplicationTextGlobals();
}

void StopProcessObjects() {
    RemoveLanguageTextServices();
    DisposeToolboxMemory();
}

} // namespace kztest
