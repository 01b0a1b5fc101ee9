// The plug-in host's side of process creation and ending: the process the host serves now and
// the plug-in messages sent to the loaded plug-ins. No plug-in is loaded yet: the messages
// reach nobody.
#pragma once

#include <cstdint>

// The process the host serves now (0: none).
extern int16_t gPluginHostCurrentProcess;

// Sends a plug-in message to every loaded plug-in (plugin 0) or to plug-in `plugin`.
void BroadcastPackMessage(int32_t message, int16_t plugin);

// Lets the shell reach the two above; the removal takes them away.
void InstallPluginHostShellServices();
void RemovePluginHostShellServices();
// kPluginHostProcesses of the process-wide table: the two calls above; kPluginHostTables: the
// tables of pluginhost/PluginTables.h.
void RegisterPluginHostState();
