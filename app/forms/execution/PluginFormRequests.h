// The form runtime's answers to the plug-in callback's form requests
// (pluginhost/PluginFormServices.h): the area navigation and the redraws of objects in the
// running process's form window, and the printing port. Installed and removed with the form
// objects' contexts, and with them the printing selectors' requests (PluginPrintRequests.h).
#pragma once

#include <cstdint>

// The record form context of the running process's form window, or null (no window, a window
// that is gone, or one that carries no form context).
class saisierec;
saisierec* ProcessFormContext();

void InstallPluginFormRequests();
void RemovePluginFormRequests();
