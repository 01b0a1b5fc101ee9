// The commands on the records of the running process's tables, on named sets of records and on
// the forms of a table: the last sub-record of a subtable field (201), a set's membership of the
// current record (273, 561), a selection stored as a set (902), a table's form run as a dialog
// (40) and the check that a table's form may be used (807 to 810).
//
// A table parameter is a field reference naming a table alone (field 0); when it comes first
// the other parameters follow it, and without it the table is the running method's default
// table. Set names are read with at most 80 characters, form names with at most 255.
//
// The forms themselves (their lists, their definitions and their runs) sit above the commands:
// they are reached through the commands' interface to the dialogs (commands/CommandDialogs.h).
// A form may be used only by the members of its group (CurrentUserInGroup): 807 to 810 answer
// -9751 for anyone else, and 40 refuses to run it with the same code (shown as a runtime error
// alert, OK 0) before a window opens.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

// The runtime errors these commands raise.
constexpr int16_t kRecordCommandNoTable = 5;
constexpr int16_t kRecordCommandNotSubtable = 6;
constexpr int16_t kRecordCommandSetMissing = 39;
constexpr int16_t kRecordCommandNoDialog = 79;
// The answers of the form check, shown with the runtime error alert.
constexpr OSErr kFormCheckNotFound = -9753;
constexpr OSErr kFormCheckRefused = -9751;
constexpr OSErr kFormCheckUnreadable = -9750;
// The most characters of a form name.
constexpr int32_t kFormCommandNameChars = 255;

// 201: the field's last sub-record of the current record becomes the field's current sub-record
// (none for an empty chain) and the field's change counter moves on; a table without a loaded
// record changes nothing; a field that is no subtable field raises 6. The method context the
// command was called in is current again afterwards.
void LastSubrecordCommand(CommandCall* call);
// 273: whether the record at the current position of the selection of the set's table is in
// the set (a boolean result); false past the end of the selection, raises 39 for a missing set.
void RecordInSetCommand(CommandCall* call);
// 561: the table's current record (without one, the record at the current position) leaves the
// set; a missing set or a set of another table raises 39, no table raises 5.
void RemoveFromSetCommand(CommandCall* call);
// 902: the table's current selection stored as the set of that name (cut to 80 characters); the
// table is parameter 1 of two, or with one parameter the table of the running record form (none:
// nothing is stored). OK is 1 when the set was stored.
void StoreSelectionAsSetCommand(CommandCall* call);
// The form-as-dialog operation that the dispatcher runs for 40 (once it has seen no stop
// request): the table's form of that name run as a dialog, or inside a built-in dialog that
// runs in the process the form of that name as a nested dialog; OK is 1 when it was accepted.
// No table raises 5, a process that may not open dialogs 79. The method context the command
// was called in is current again afterwards.
void RunFormAsDialogCommand(CommandCall* call);
// 807 to 810: the form check (807 reads two texts after the name, 808 and 810 one, 809 none;
// the texts have no use): OK 1 for a form that may be used, else 0 with the code shown.
void CheckFormCommand(CommandCall* call);
