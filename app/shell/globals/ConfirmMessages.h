// What the database files layer reaches of the shell through its services
// (dbfiles/DbFilesServices.h): the confirmation and the attention alert (ConfirmMessage and
// AlertMessage, shell/windows/MessageAlerts.h), the shared-permissions setting, the comparison of
// names (CompareNameStrings) and the memory calls of the value streams
// (shell/globals/MemoryHelpers.h). Least form: the shared-permissions setting is off.
#pragma once

#include <cstdint>

// Whether files made for all users of the machine are shared with the owner's group; off.
bool SharedPermissionsSetting();

// Puts these in place for the database files; a second call changes nothing.
void InstallShellDbFilesServices();
// Puts the database files' defaults back when these are the ones installed.
void RemoveShellDbFilesServices();
