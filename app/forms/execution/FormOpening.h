// Opening, loading and closing a record form: the sub-handlers of the structural event kinds
// (16 open, 21 load a record, 17 close) and the operations the event handler runs with them.
//
// These are the least forms the event handler needs until the record form's own opening code
// comes: they do what the handler reads back from them and no more, as each comment says.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

struct FormHandlerState;
class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;

// The refusals of the opening: no form ('STR#' 160 item 1); the form's access group ('STR#' 56
// items 5 and 6, last error -9991); the table's load group (the database alert of the record
// load, -9991); a form that cannot be loaded ('STR#' 91 item 14, last error -9988).
constexpr int16_t kNoFormList = 160;
constexpr int16_t kNoFormItem = 1;
constexpr int16_t kAccessRefusedList = 56;
constexpr int16_t kAccessRefusedItem = 5;
constexpr int16_t kAccessRefusedMoreItem = 6;
constexpr int16_t kStructureErrors = 91;
constexpr int16_t kFormLoadFailedItem = 14;
constexpr OSErr kErrFormAccessRefused = -9991;
constexpr OSErr kErrFormLoadFailed = -9988;

// Kind 16, with the window's updates suspended and its port clipped to the widest rectangle.
// A record form (not a dialog) notes whether a transaction runs and the record serial; a
// query gets one empty criterion per field. A form whose objects are not built yet takes the
// process's slot its window stands for (the top entry of the form stack, else the base form
// context) and is checked (form number, the form's group, the table's load group) and loaded
// with its methods; a refusal or a failed load shows its alert (memory that ran short as
// such, anything else as a damaged form) and ends the entry as refused: live 0, entryDone 1,
// entryCancelled 1. A built form skips the checks. Then: the form method and the table's entry
// mark, the start page, the content and view sizes, the scroll bars, the dialog's buttons,
// every object updated from its value, the plug-in areas opened, the page's objects attached,
// the command states; a list form unloads its table's current record; outside query mode the
// load event for the sub-record forms and the windows its methods opened closed again (down
// to the form's level); the window kept within the form's size limits and
// the form adapted to it; the initial focus (unless a page change is pending); the modal state,
// the refresh and the whole window invalidated.
void OpenForm(FormHandlerState& state);
// Kind 21, with the window's updates suspended until the load event has run: the drop marks,
// the previous focus and the saved value go; a record form (not a dialog) notes and sets its
// table's entry mark and takes the record serial; the entry's end marks are cleared; a record
// form scrolls to the top left; every object is updated from its value; the load event goes to
// the sub-record forms and the windows its methods opened above the form's level + 1 are closed
// again; a record form's active objects start unmodified; the refresh, the button strip (not
// for list or display-only forms) and the text scroll ranges; the first object
// in entry order that may take the focus (in a list form: for the current row) gets it unless
// a page change is pending; menu states dirty, button states clean; a window whose port changed
// meanwhile adapts the form to it.
void LoadRecord(FormHandlerState& state);
// Every text field with a scroll bar, and every text variable of display kind 0 or 1 with one,
// starts at the top of its text, the bar's maximum the lines that do not show plus one (0 for
// a variable that does not exist).
void ResetTextScrollRanges(FormHandlerState& state);
// Kind 17, with the window's updates suspended: the unload event goes to the sub-record forms
// of a built form; the window's position is kept as the current user's "POSW" entry (with a user
// interface, the preference on, not for dialogs); the table's entry mark goes unless the table was
// in entry before; a live form drops its saved value, deletes its detail context, closes its
// plug-in areas, removes its scroll bars, lets every object of the page go of its views and
// controls, and deletes its button strip and background; the process's slot is given back; a form
// opened during a stop lowers the count of such forms; the pending splitter moves go and the form
// timer stops; the window callbacks are put back (RestoreFormWindowCallbacks).
void CloseForm(FormHandlerState& state);
// Gives the focus to the object of the pending focus request when one matches it and takes the
// focus in entry order (the request is used up; with its argument, the object goes to that
// row), else to record's object, else to the page's first object in entry order that has a
// view.
void SetInitialFocus(saisierec* context, FormRecordHandle record);
// The window callbacks an opening form installs, data the form context (VFormContext*); both do
// nothing once that context is gone. The update callback sends an update event to the form
// (not while a dialog's variables are in use and the form serves no dialog); the event
// callback, the window's null-event work, adapts the form to its window with the resize event
// sent at once and redraws from the root, unless a method runs in the form. Now: neither
// switches to a dialog's variables (the dialog engine owns that switch).
void FormWindowUpdateCallback(WindowRef window, void* data);
void FormWindowEventCallback(WindowRef window, void* data);
// Installs both callbacks on the context's window with an update-suspension count of 0 and the
// context as the window's owner, keeping the previous values in the context.
void InstallFormWindowCallbacks(saisierec* context);
// Puts back what InstallFormWindowCallbacks replaced, where the window still holds this
// context's values.
void RestoreFormWindowCallbacks(saisierec* context);
// After the form's record was saved or reloaded elsewhere: nothing without a table state of the
// form's table; otherwise the record number becomes the state's current record, the opened
// windows above the form's level + 1 are closed (popContexts), the record serial follows the table
// context's (not for dialogs), menu and button states are marked dirty and the form adapts to
// its window without sending the resize event at once.
void RecordSaved(bool popContexts, saisierec* context);
// A dialog's buttons "bOK" and "bCancel" take the context's okTitle and cancelTitle (a missing
// title or button is skipped), cut to kDialogButtonTitleMax characters; a button narrower than
// its title's width (in its font, size and style) plus kDialogButtonMargin grows to the left,
// keeping its right edge; when "bOK" grew, "bCancel" moves left by as much. Only for a context
// serving a dialog.
constexpr const unsigned char kDialogOKName[] = "\x03"
                                                "bOK";
constexpr const unsigned char kDialogCancelName[] = "\x07"
                                                    "bCancel";
constexpr uint8_t kDialogButtonTitleMax = 81;
constexpr int32_t kDialogButtonMargin = 30;
void FitDialogButtons(saisierec* context);
// Before closing: every active object of every page whose variable still references a live
// hierarchical list (one it owns, or one nobody owns) lets go of it, and the list is disposed;
// a variable that still holds the reference then names no live list.
void DisposeFormHierLists(FormHandlerState& state);
// Delivers the pending drop: a plug-in area target first gets area event kAreaEventDrop, its
// message the drop description (dropInfo); then the drop's target object gets form event 16
// (with the list context of the subform dropTargetList names, when it is one). Without a
// target, the plug-in window the drop went to gets the same area event when that window is
// still open.
constexpr int32_t kFormEventDrop = 16;
constexpr uint16_t kAreaEventDrop = 82;
void DeliverDrop(FormHandlerState& state);
