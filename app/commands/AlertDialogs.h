// The commands that put a modal dialog in front of the user and wait for the answer: an alert
// (41, form "runAlert"), a confirmation (162, "doconfirm") and a request for one line of text
// (163, "Ask2"), and the request dialog as plug-ins reach it. The dialogs lie above the commands:
// they are asked for through ICommandDialogs (commands/CommandDialogs.h); without its service no
// dialog shows and each one answers cancelled.
//
// While the list form display draws its records (the process's drawing flag), none of the three
// shows a dialog: runtime error 79 is raised instead and the OK flag stays as it was.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kAlertCommand = 41;
constexpr int16_t kConfirmCommand = 162;
constexpr int16_t kRequestCommand = 163;

// The runtime error of a dialog asked for while a list form draws its records.
constexpr int16_t kErrorDialogWhileDrawing = 79;
// The most characters of an alert's or a confirmation's message, and of a request's message,
// default text, entered text and button titles.
constexpr uint8_t kAlertMessageMax = 255;
constexpr uint8_t kRequestTextMax = 80;

// The window type of a command's dialog: 5 when the first document-like window is of type 1 or
// there is none, else 1.
int16_t AlertDialogWindowType();

// The request dialog: the message (cut to 80 characters) above an entry that starts with
// `text` (cut to 80), non-empty titles on its buttons. True when accepted, false when cancelled;
// either way `text` then holds what the entry held at the end (at most 80 characters).
bool RunRequestDialog(ConstStr255Param message, Str255 text, ConstStr255Param acceptTitle,
                      ConstStr255Param cancelTitle);

// 41: the message (at most 255 characters) with the optional accept and cancel titles; the OK
// flag is left as it is.
void AlertCommand(CommandCall* call);
// 162: as 41 on the confirmation's form; OK 1 when accepted, 0 when cancelled.
void ConfirmCommand(CommandCall* call);
// 163: message; default text; accept title; cancel title (all but the message optional). The
// result is the entered text with OK 1, or the empty text with OK 0 when cancelled.
void RequestCommand(CommandCall* call);
