// The drawing's answers to the plug-in callback's printing selectors
// (pluginhost/PluginPrintServices.h), over the current print job's record and the shared print
// session. Installed and removed with the plug-in form requests.
#pragma once

void InstallPluginPrintRequests();
void RemovePluginPrintRequests();
