// The dialogs layer's services as entries of the process-wide table: the shell's form dialogs,
// the error alerts, the progress window, the lists and choice lists, the index builder's stop
// dialog and the selector services.
#pragma once

// kFormDialogs of the process-wide table: the shell's form dialogs (dialogs/FormDialogs.h) and
// this layer's other services; kAccessDialogs: the user lists of database access
// (dialogs/AccessDialogs.h).
void RegisterDialogsState();
