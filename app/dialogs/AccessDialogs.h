// The user lists, alerts and login dialog of database access (access/AccessServices.h): lists
// through the hierarchical lists (dialogs/HierLists.h), their references stored in the list
// variables of the built-in dialogs on forms (dialogs/FormDialogs.h: the login dialogs
// "PassBootList" and "PassBootNoList"); only a dialog record the engine knows as live is used. The
// error alert of STR# 91 through ErrorAlertOS; the access-denied alert, items 5 and 6 of STR# 56,
// as an attention alert.
#pragma once

void InstallAccessDialogServices();
void RemoveAccessDialogServices();
// Whether the services in place are these (the state the entry makes).
bool AreAccessDialogServicesInstalled();
