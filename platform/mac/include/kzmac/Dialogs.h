// Dialog Manager: dialogs and alerts made from 'DLOG', 'ALRT' and 'DITL' resources, their
// items, and the modal loop, which runs on the script of kzplat::ScriptDialog.
//
// Resource layouts (big-endian):
//   'DLOG': bounds (top, left, bottom, right: 8), procID 2, visible 1, filler 1, goAway 1,
//           filler 1, refCon 4, item list id 2, title (length byte, padded to even), and
//           optionally the position word.
//   'ALRT': bounds 8, item list id 2, stages 2, optionally the position word. Stage 1 is the
//           low four bits of the stages; its bit 3 makes item 2 the default item, else item 1.
//   'DITL': item count − 1 (2), then per item: 4 bytes not used, the box (8, in the dialog's
//           local coordinates), the type byte, the data length byte and the data, padded to
//           even. The data of buttons, check boxes, radio buttons and texts is their text; of
//           icons, pictures and resource controls a 2-byte resource id; user items have none.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

extern "C" {

typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef int16_t DialogItemIndex;
typedef int16_t DialogItemType;

// Draws a user item of a dialog.
typedef void (*UserItemProcPtr)(DialogRef theDialog, DialogItemIndex itemNo);
// In this native build a procedure pointer calls the procedure directly.
typedef UserItemProcPtr UserItemUPP;

UserItemUPP NewUserItemUPP(UserItemProcPtr userRoutine);
// Null is ignored.
void DisposeUserItemUPP(UserItemUPP userUPP);

// Sees each event of a modal dialog or alert first: answering true with *itemHit set ends the
// call with that item; answering false leaves the event to the standard handling.
typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRecord* theEvent,
                                      DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr userRoutine);
void DisposeModalFilterUPP(ModalFilterUPP userUPP);

// Item types; itemDisable is added to the type of an item that clicks do not hit.
enum : DialogItemType {
    userItem = 0,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128,
};

// Positions of a 'DLOG' or 'ALRT' on the screen (the word after the title or the stages).
enum : uint16_t {
    kWindowNoPosition = 0x0000,
    kWindowCenterMainScreen = 0x280A,
    kWindowAlertPositionMainScreen = 0x300A,
};

// Alerts: the result when the 'ALRT' or its item list is missing or malformed.
constexpr DialogItemIndex kAlertFailed = -1;

// A dialog from 'DLOG' dialogID and its item list, behind the window `behind`
// (kFirstWindowOfClass: in front of every window; null: behind every window). dStorage must be
// null. The dialog's window has kind kDialogWindowKind and is visible when the template says so.
// Its default item is 1 and it has no cancel item. The first edit text item has the focus, all of
// its text selected. Buttons are push-button controls; check boxes, radio buttons, resource
// controls and icons have no handle; a picture item's handle is its 'PICT' resource. Null when a
// template is missing (ResError) or malformed, or memory runs out.
DialogRef GetNewDialog(int16_t dialogID, void* dStorage, WindowRef behind);
// Disposes of the window, its controls and the items' text handles. Anything that is not a
// live dialog is ignored.
void DisposeDialog(DialogRef theDialog);
WindowRef GetDialogWindow(DialogRef dialog);
CGrafPtr GetDialogPort(DialogRef dialog);
// The dialog whose window this is, or null.
DialogRef GetDialogFromWindow(WindowRef window);
// The number of items.
DialogItemIndex CountDITL(DialogRef theDialog);

// An item's type, handle and box (local). An item that does not exist leaves the outputs
// as they were; null outputs are skipped.
void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType,
                   Handle* item, Rect* box);
// Sets them; a user item's handle is its UserItemUPP. The old handle is not disposed of.
void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType,
                   Handle item, const Rect* box);
// The text of a text item's handle (at most 255 bytes); anything that is not a live handle
// gives the empty text.
void GetDialogItemText(Handle item, Str255 text);
// Replaces the text of a live text handle; the dialog that shows it is drawn again.
void SetDialogItemText(Handle item, ConstStr255Param text);
// Gives an edit text item the focus with the selection [strtSel, endSel), clamped to its
// text. Items of other types are ignored.
void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, int16_t strtSel,
                          int16_t endSel);
// The item that Return and Enter hit (0: none), and the one Escape and Command-period hit.
// paramErr for an item the dialog lacks; -50 and nothing changed.
OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem);

// Draws every item into the dialog's port: user items by calling their procedures with the
// port current, the others logged as "DrawDialogItem <n> <kind> …" lines (see RecordPort).
void DrawDialog(DialogRef theDialog);

// The texts that stand for ^0 … ^3 in the static texts of dialogs and alerts (null: empty).
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);

// Runs the front window's dialog until an enabled item is hit; first it draws the dialog
// when an update is pending. Each step of the dialog script is one event, which the filter
// sees first. Standard handling: a click hits the first item whose box holds it, when that
// item is enabled;
// Return and Enter hit the default item, Escape and Command-period the cancel item, when
// they exist and are enabled; other keys edit the focused edit text item and hit it.
// Without a script step the request is reported as unscripted and Return is pressed (the
// default item, else the cancel item, else item 1 is the answer). Without a dialog in front,
// *itemHit is 0.
void ModalDialog(ModalFilterUPP filterProc, DialogItemIndex* itemHit);

// Shows alert alertID modally, as ModalDialog runs a dialog, and answers the item hit, or
// kAlertFailed. The three kinds differ only in their icon.
DialogItemIndex Alert(int16_t alertID, ModalFilterUPP filterProc);
DialogItemIndex StopAlert(int16_t alertID, ModalFilterUPP filterProc);
DialogItemIndex NoteAlert(int16_t alertID, ModalFilterUPP filterProc);
DialogItemIndex CautionAlert(int16_t alertID, ModalFilterUPP filterProc);

} // extern "C"
