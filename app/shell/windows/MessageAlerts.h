// The small modal alerts and confirmations that show a message from anywhere in the application:
// built-in dialogs on forms (through the dialogs the layer above installs, shell/globals/ShellServices.h),
// the system's note alert, and dialog 999 for a process out of stack. Headless, the form
// dialogs' texts go to standard error and confirmations answer no.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <initializer_list>

#include "toolbox/core/VString.h"

struct DataFileContext;

typedef struct OpaqueWindowPtr* WindowRef;

// The forms and their text variables.
constexpr const unsigned char kConfirmFormName[] = "\x07"
                                                   "daccord";
constexpr const unsigned char kAlertFormName[] = "\x09"
                                                 "attention";
constexpr const unsigned char kRecordInUseFormName[] = "\x0F"
                                                       "messdejaoccupe2";
constexpr const unsigned char kMessageVariable[] = "\x05"
                                                   "mess0";
constexpr const unsigned char kHolderVariable[] = "\x05"
                                                  "mess3";

// The record-in-use texts: 'STR#' 176 items 2 (read-only table), 3 (held by another process)
// and 4 (the record is gone).
constexpr int16_t kRecordInUseList = 176;
constexpr int16_t kRecordInUseReadOnlyItem = 2;
constexpr int16_t kRecordInUseHeldItem = 3;
constexpr int16_t kRecordInUseGoneItem = 4;

// The dialog of a process out of stack, the error it leaves (-9996, the 16-bit 55540 read
// unsigned), and the note alert of system messages.
constexpr int16_t kStackOverflowDialogId = 999;
constexpr int16_t kStackOverflowError = -9996;
constexpr int16_t kSystemNoteAlertId = 998;

// The confirmation "daccord" over the window with "mess0" = message; true when validated.
bool ConfirmMessage(WindowRef window, ConstStr255Param message);
// The same with item `item` of 'STR#' listId completed by the arguments: "%d" an integer, "%s"
// a zero-terminated byte string, "%S" a string object, "%%" a per-cent sign.
bool ConfirmIndexedMessage(WindowRef window, int16_t listId, int16_t item,
                           std::initializer_list<VFormatArgument> arguments = {});
// The form "attention" with "mess0" = message; the front window comes back to the front.
void AlertMessage(ConstStr255Param message);
// The system's note alert with the message (at most 255 characters) and its default button;
// the current port is restored.
void SystemAlertMessage(ConstStr255Param message);
// Dialog 999 until its item 1 is hit (or the running process is asked to abort), then the
// current error and the last error are -9996.
void ReportStackOverflow();
// Why the current record of the table of the open database cannot be changed: the table is
// read-only, the record is gone, or another process holds it (its name in "mess3").
void ReportRecordInUse(DataFileContext& db, int16_t table);
