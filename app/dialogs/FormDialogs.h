// The built-in dialogs on forms, least form: a dialog is answered by the responder installed
// for it (a script, in tests), and cancelled when there is none, as the headless application
// does. The form engine replaces this with the real dialogs.
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

// Answers whether the dialog of the named form (a length-byte string) over `parent` was
// accepted.
using FormDialogResponder = bool (*)(const unsigned char* formName, WindowRef parent);
// Null removes the responder: every dialog is cancelled.
void SetFormDialogResponder(FormDialogResponder responder);

// Opens the form as a built-in dialog, runs it and closes it; true when accepted.
bool RunFormDialog(const unsigned char* formName, WindowRef parent);

// Lets the shell run form dialogs; the removal takes them away (and the responder).
void InstallDialogShellServices();
void RemoveDialogShellServices();
// kFormDialogs of the process-wide table: the two calls above; kAccessDialogs: the user lists of
// database access (dialogs/HierLists.h).
void RegisterDialogsState();
