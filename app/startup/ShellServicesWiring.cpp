/*
 * Runs the install steps of six layers in a fixed order and the matching removals in exact
 * reverse, so that a service goes before the ones installed ahead of it. A new step belongs in
 * both functions, at mirrored places.
 */
#include "startup/ShellServicesWiring.h"

#include "dialogs/FormDialogs.h"
#include "drawing/OffscreenBuffer.h"
#include "forms/definitions/AIconList.h"
#include "forms/execution/VFormContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "pluginhost/PluginProcessMessages.h"

void InstallShellServices() {
    RegisterLanguageProcessGlobals();
    InstallPluginHostShellServices();
    InstallDrawingShellServices();
    InstallFormDefinitionShellServices();
    InstallFormExecutionShellServices();
    InstallDialogShellServices();
}

void RemoveShellServices() {
    RemoveDialogShellServices();
    RemoveFormExecutionShellServices();
    RemoveFormDefinitionShellServices();
    RemoveDrawingShellServices();
    RemovePluginHostShellServices();
    UnregisterLanguageProcessGlobals();
}
