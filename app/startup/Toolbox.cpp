#include "startup/Toolbox.h"

#include <kzmac/MacTypes.h>

#include <new>

#include "dbfiles/SpecialFolders.h"
#include "drawing/LookHandlers.h"
#include "drawing/PictureScan.h"
#include "drawing/TextBoxFrames.h"
#include "drawing/TextEngine.h"
#include "language/CoreTextServices.h"
#include "startup/ShellServicesWiring.h"
#include "toolbox/core/ToolboxMemory.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/PictureCompression.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VSystem.h"
#include "toolbox/system/VTip.h"
#include "ui/MenuSupport.h"
#include "ui/VCursor.h"
#include "ui/VEngine.h"

namespace {

// Kept apart from the heap's global, so that a heap that could not be made does not leave
// the rest of start-up unreleased.
bool gToolboxStarted = false;

// The character sets find their table files in the extensions folder found here, once.
void HandDownExtensionsFolder() {
    InstallFolderServices();
    char path[kExtensionsFolderPathMax];
    if (GetExtensionsFolderPath(path, sizeof path) == noErr) SetExtensionsFolderPath(path);
}

void CreateSystemServices() {
    gSystem = new VSystem;
    if (gSystem) gSystem->LoadFileTypeMap();
    if (gIntlManagerRoot) gIntlManagerRoot->InitKeyboards();
    if (gSystem) gSystem->LoadFonts();
}

void DeleteSystemServices() {
    delete gSystem;
    gSystem = nullptr;
}

void CreateFrameworkObjects() {
    gCursor = new VCursor;
    gTip = new VTip;
    gClipScrap = new VClipScrap;
}

void DeleteFrameworkObjects() {
    delete gClipScrap;
    gClipScrap = nullptr;
    delete gTip;
    gTip = nullptr;
    delete gCursor;
    gCursor = nullptr;
    delete gEngine;
    gEngine = nullptr;
}

} // namespace

void InitToolbox(EngineProcPtr callback, int32_t languageId) {
    if (gToolboxStarted) return;
    gToolboxStarted = true;
    CreateToolboxMemory();
    InstallLanguageTextServices();
    EngineCallback = callback;
    HandDownExtensionsFolder();
    CreateIntlManagerRoot(languageId);
    gEngine = new VEngine(callback);
    CreateSystemServices();
    CreateFrameworkObjects();
    CreateLookHandlers();
    InstallClipPictureScan();
    ReadMenuManagerAttributes();
    CreateTSMUpdateProcs();
    InitTextEngine();
    ReadQuickTimeVersion();
    CreateTextBoxFrames();
    InstallShellServices();
}

void ExitToolbox() {
    if (!gToolboxStarted) return;
    DisposeTSMUpdateProcs();
    DeleteMenuObject();
    RemoveClipPictureScan();
    DisposeLookHandlers();
    // The shared frames go before the text engine they stand on.
    DeleteTextBoxFrames();
    TerminateTextEngine();
    DeleteFrameworkObjects();
    DeleteSystemServices();
    DisposeIntlManagerRoot();
    SetExtensionsFolderPath(nullptr);
    RemoveFolderServices();
    EngineCallback = nullptr;
    RemoveLanguageTextServices();
    DisposeToolboxMemory();
    gToolboxStarted = false;
}
