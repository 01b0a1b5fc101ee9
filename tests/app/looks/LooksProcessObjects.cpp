// The process-wide objects of the looks' tests, made through the process-wide table as the
// start-up makes them: the toolbox (its international managers among them), the language's
// texts, the application's text globals, drawing (the framework look table) and the looks'
// own entry, with the application's resources on the chain while they are made.
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "TestSupport.h"
#include "drawing/DrawingState.h"
#include "language/LanguageState.h"
#include "looks/core/LooksInstallation.h"
#include "shell/globals/ApplicationTextGlobals.h"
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
    RegisterDrawingState();
    RegisterLooksState();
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
