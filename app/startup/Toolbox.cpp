/*
 * Fills the process-wide table by calling each layer's register function, then has
 * MakeProcessWideState build the entries from the callback, the language and the display mode. The
 * gToolbox record remembers that a start was tried and how it ended, so a repeated start answers
 * the first result and an exit without a start does nothing.
 */
#include "startup/Toolbox.h"

#include "access/AccessState.h"
#include "commands/CommandState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "dialogs/DialogsInstallation.h"
#include "dialogs/FormDialogs.h"
#include "drawing/DrawingState.h"
#include "forms/definitions/AIconList.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "grid/GridState.h"
#include "language/LanguageState.h"
#include "looks/core/LooksInstallation.h"
#include "maintenance/MaintenanceEngineState.h"
#include "maintenancewindow/MaintenanceWindowState.h"
#include "pluginhost/PluginProcessMessages.h"
#include "shell/globals/ShellState.h"
#include "storage/StorageServices.h"
#include "textedit/TextState.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"
#include "ui/FrameworkState.h"

namespace {

// Whether the start-up ran and whether it made everything. Kept apart from the heap's global,
// so that a heap that could not be made does not leave the rest of start-up unreleased.
struct ToolboxRun {
    bool started = false;
    // Stays false until MakeProcessWideState answers true; it has a meaning only once started is
    // set.
    bool whole = false;
};
ToolboxRun gToolbox;

} // namespace

void RegisterProcessWideStateOfEveryLayer() {
    // The order of these calls is the order of the table, so a layer is registered after the
    // layers it builds on.
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    RegisterShellState();
    RegisterMaintenanceEngineState();
    RegisterLanguageState();
    RegisterCommandsState();
    RegisterPluginHostState();
    RegisterDrawingState();
    RegisterFrameworkState();
    RegisterTextState();
    RegisterLooksState();
    RegisterFormDefinitionsState();
    RegisterFormObjectsState();
    RegisterFormExecutionState();
    RegisterRecordFormState();
    RegisterGridState();
    RegisterDialogsState();
    RegisterMaintenanceWindowState();
}

bool InitToolbox(EngineProcPtr callback, int32_t languageId, bool showsNothing) {
    if (gToolbox.started) return gToolbox.whole;
    // Set before anything is made, so that a start that answers false still lets ExitToolbox
    // release what was made.
    gToolbox.started = true;
    RegisterProcessWideStateOfEveryLayer();
    gToolbox.whole = MakeProcessWideState(ProcessWideStart{callback, languageId, showsNothing});
    return gToolbox.whole;
}

void ExitToolbox() {
    if (!gToolbox.started) return;
    DestroyProcessWideState();
    // With both flags false again, a later InitToolbox runs the whole start instead of repeating
    // the old answer.
    gToolbox = ToolboxRun{};
}
