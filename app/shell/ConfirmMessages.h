// The confirmations the shell asks of the user, and what the database files layer reaches of
// the shell through its services (dbfiles/DbFilesServices.h): the confirmation, the shared-
// permissions setting and the comparison of names (CompareNameStrings). Least form: the
// confirmation runs the built-in form "daccord" through the built-in dialogs (whose message
// variable "mess0" comes with the dialogs' variables), and the shared-permissions setting is
// off.
#pragma once

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;

// The built-in confirmation form.
constexpr const unsigned char kConfirmFormName[] = "\x07"
                                                   "daccord";

// Shows the confirmation form over the window with the message (a length-byte string); true
// when the user accepts.
bool ConfirmMessage(WindowRef window, const unsigned char* message);
// Whether files made for all users of the machine are shared with the owner's group; off.
bool SharedPermissionsSetting();

// Puts these in place for the database files; a second call changes nothing.
void InstallShellDbFilesServices();
// Puts the database files' defaults back when these are the ones installed.
void RemoveShellDbFilesServices();
