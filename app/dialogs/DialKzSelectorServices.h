// The dialog service of the callback's dialog selectors (pluginhost/PluginDialogServices.h),
// served by the dialog engine (DialKzEngine.h) with the dialogs' variables and arrays
// (DialKzVariables.h, DialKzArrays.h); and the dialog whose variables the running process uses,
// for the area calls' handlers (pluginhost/PluginAreaCalls.h).
//
// Every dialog, save record, window and list reference that arrives from outside is looked up
// among the live objects of its kind (the engine's records and save records, the system's
// windows, the chain of live lists) before use; a stale or forged one does nothing.
#pragma once

// Installs both for the plug-in host; the removal puts the host's defaults back.
void InstallDialKzSelectorServices();
void RemoveDialKzSelectorServices();
// Installed, with no caller's procedure kept.
bool AreDialKzSelectorServicesAtStart();
