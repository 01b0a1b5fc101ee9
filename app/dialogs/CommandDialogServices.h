// What the built-in commands ask of the dialogs (commands/CommandDialogs.h): the error alerts,
// the hierarchical lists that BLOB records hold, long file names and the file dialogs. Installed
// with the dialogs layer's services; the removal puts the commands' defaults back.
#pragma once

class ICommandDialogs;

void InstallCommandDialogServices();
void RemoveCommandDialogServices();
bool AreCommandDialogServicesInstalled();
// The services themselves (for callers that put their own in front of some of them).
ICommandDialogs& DialogsForCommands();
