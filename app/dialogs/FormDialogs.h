// The built-in dialogs on forms of the application's resources, run modally through the dialog
// engine (dialogs/DialKzEngine.h) and serving the shell's IShellDialogs: a dialog is opened on
// its form with its own variables, receives its texts and object states, runs its modal steps
// until the form ends it (a button's accept or cancel action), answers whether it was accepted
// and the object hit last, and is closed. A dialog of a process that is asked to abort ends at
// once, cancelled. A form the application lacks shows nothing: its texts go to standard error
// after the form's name and the dialog counts as cancelled.
#pragma once

#include <cstdint>

#include "shell/globals/ShellServices.h"

struct DialKzRecord;
typedef struct OpaqueWindowPtr* WindowRef;

// Opens the form as a built-in dialog over `parent`, runs it and closes it; true when accepted.
// The texts are the form variables it receives first; the exchange, when given, names the
// objects shown disabled (a hit on one counts as none), the text variable that gets the focus
// with its selection, and receives the object hit last. With formFound given, a form the
// application lacks sets it false and writes nothing (the caller reports it).
bool RunFormDialog(const unsigned char* formName, WindowRef parent,
                   const FormDialogText* texts = nullptr, int32_t count = 0,
                   FormDialogExchange* exchange = nullptr, bool* formFound = nullptr);

// A built-in modal dialog on the named form (length-byte) over `parent` (may be null), opened on
// the record given (made by DialKzNewDialog with its own variables, which may be set already)
// or on a new one; null when the application has no such form, whose name then goes to
// standard error, and the record given is freed. Close it with DialKzCloseDialog (record,
// false).
DialKzRecord* OpenBuiltInDialog(const unsigned char* formName, WindowRef parent = nullptr,
                                DialKzRecord* record = nullptr);
// One modal step of a built-in dialog: true when it ended (cancelled tells how), with the hit
// name (256 bytes, may be null). A dialog of a process asked to abort ends cancelled without
// waiting; a record that is not live ends cancelled.
bool BuiltInDialogStep(DialKzRecord* record, unsigned char* hit, bool* cancelled);

// Enables or disables the object of the variable; a variable the dialog does not hold yet (a
// button's, before its form made it) is made first, a number 0, so that the state holds.
void SetBuiltInDialogEnable(DialKzRecord* record, const char* variable, bool enabled);

// Lets the shell run form dialogs; the removal takes them away.
void InstallDialogShellServices();
void RemoveDialogShellServices();
