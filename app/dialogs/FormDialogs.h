// The built-in dialogs on forms, least form: a dialog is answered by the responder installed
// for it (a script, in tests), and cancelled when there is none, as the headless application
// does; without a responder its texts go to standard error. A dialog of a process that is asked
// to abort ends at once, cancelled. The form engine replaces this with the real dialogs.
#pragma once

#include <cstdint>

#include "shell/globals/ShellServices.h"

typedef struct OpaqueWindowPtr* WindowRef;

// Answers whether the dialog of the named form (a length-byte string) over `parent` was
// accepted.
using FormDialogResponder = bool (*)(const unsigned char* formName, WindowRef parent);
// Null removes the responder: every dialog is cancelled.
void SetFormDialogResponder(FormDialogResponder responder);
// Whether a responder answers the dialogs (without one there is no screen to show them on).
bool HasFormDialogResponder();

// Opens the form as a built-in dialog, runs it and closes it; true when accepted. The texts
// are the form variables it receives first; the exchange (shell/globals/ShellServices.h), when
// given, sets the objects' states and receives the object hit (none unless the responder hits
// one).
bool RunFormDialog(const unsigned char* formName, WindowRef parent,
                   const FormDialogText* texts = nullptr, int32_t count = 0,
                   FormDialogExchange* exchange = nullptr);
// While a responder answers: it hits an object of its dialog (a button, by name); the dialog
// answers the last one hit. An object the dialog shows disabled cannot be hit: the dialog then
// answers none.
void HitFormDialogObject(const unsigned char* object);
// While a responder answers: whether the object is enabled (true for one the dialog does not
// name).
bool IsFormDialogObjectEnabled(const unsigned char* object);
// While a responder answers: the selection of the variable that has the focus; false for
// another variable.
bool GetFormDialogSelection(const unsigned char* variable, int16_t* start, int16_t* end);
// While a responder answers: the text of a variable of its dialog (a length-byte string into
// out, 256 bytes); false, and the empty text, for a variable the dialog did not receive.
bool GetFormDialogText(const unsigned char* variable, unsigned char* out);

// Lets the shell run form dialogs; the removal takes them away (and the responder).
void InstallDialogShellServices();
void RemoveDialogShellServices();
// kFormDialogs of the process-wide table: the two calls above; kAccessDialogs: the user lists of
// database access (dialogs/HierLists.h).
void RegisterDialogsState();
