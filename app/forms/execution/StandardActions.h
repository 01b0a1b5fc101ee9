// Standard actions of record forms: the numbers buttons carry, the actions themselves, the
// click event of an object and the page change.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;
class VFormContext;

constexpr uint8_t kStandardActionNone = 0;
constexpr uint8_t kStandardActionCancel = 1;
constexpr uint8_t kStandardActionAccept = 2;
constexpr uint8_t kStandardActionNextRecord = 3;
constexpr uint8_t kStandardActionPreviousRecord = 4;
constexpr uint8_t kStandardActionFirstRecord = 5;
constexpr uint8_t kStandardActionLastRecord = 6;
constexpr uint8_t kStandardActionDeleteRecord = 7;
constexpr uint8_t kStandardActionNextPage = 8;
constexpr uint8_t kStandardActionPreviousPage = 9;
constexpr uint8_t kStandardActionFirstPage = 10;
constexpr uint8_t kStandardActionLastPage = 11;
constexpr uint8_t kStandardActionEditRow = 12;
constexpr uint8_t kStandardActionDeleteRows = 13;
constexpr uint8_t kStandardActionAddRow = 14;
constexpr uint8_t kStandardActionPagePopup = 15;
constexpr uint8_t kStandardActionSplitter = 16;
constexpr uint8_t kStandardActionUndo = 17;
constexpr uint8_t kStandardActionCut = 18;
constexpr uint8_t kStandardActionCopy = 19;
constexpr uint8_t kStandardActionPaste = 20;
constexpr uint8_t kStandardActionClear = 21;
constexpr uint8_t kStandardActionSelectAll = 22;
constexpr uint8_t kStandardActionShowClipboard = 23;
constexpr uint8_t kStandardActionDesignReturn = 25;
constexpr uint8_t kStandardActionQuit = 27;
constexpr uint8_t kStandardActionAddRowInDetail = 28;
constexpr uint8_t kStandardActionGoToRow = 29;
constexpr uint8_t kStandardActionDisplayRow = 30;
constexpr uint8_t kStandardActionRedo = 31;
constexpr uint8_t kStandardActionAddRowInList = 33;

// The confirmations of deleting records ('STR#' 27: item 11 one record, item 10 several) and
// the refusal of changing the rows of a list whose rows may not be entered ('STR#' 160 item 6).
constexpr int16_t kDeleteConfirmList = 27;
constexpr int16_t kDeleteSeveralItem = 10;
constexpr int16_t kDeleteOneItem = 11;
constexpr int16_t kRecordEntryList = 160;
constexpr int16_t kRowsNotEnterableItem = 6;

// The clipboard window, which the dialogs layer above shows. Default: nothing is shown.
class IFormClipboardWindow {
public:
    virtual void ShowClipboardWindow();
    // The clipboard window while it is open (default: none), its activation, its drawing on an
    // update and its close box.
    virtual WindowRef ClipboardWindowRef();
    virtual void ActivateClipboardWindow(bool active);
    virtual void DrawClipboardWindow();
    virtual void CloseClipboardWindow();

protected:
    ~IFormClipboardWindow() = default;
};
// Installs the clipboard window (null: the default).
void SetFormClipboardWindow(IFormClipboardWindow* window);
IFormClipboardWindow& FormClipboardWindow();

// The number of pages of the form the context shows (0 without a form header).
int16_t PageCountOf(saisierec* context);
// Ends the entry: done, cancelled or not, with the action that ends it.
void EndEntry(saisierec* context, bool cancelled, uint8_t action);

// Shows another page of the form: the focused object is left with validation, the page's objects
// are detached, the new page's attached, the view scrolled home, the command states applied,
// the form refreshed and the window invalidated; the page's initial focus is set while the
// window's updates are held.
void GoToPage(int16_t page, saisierec* context);

// Performs the standard action for the record context of the form context; false when the
// action was refused (validation failed, deletion or quit not confirmed, the rows of the list
// may not be changed) and for the splitter action; true otherwise, also for the numbers that do
// nothing. Without a record context nothing happens (true).
//
// 16 (splitter drag) only answers false: the splitters' drag belongs to the splitter objects.
// 15 takes the page from the object's value (the hierarchical lists' selection comes with the
// lists). 25 with the design-return switch on: a user with design access sets the
// design-return flag and brings the first process slot forward, any other sets the quit flag.
bool PerformStandardAction(uint8_t action, FormRecordHandle object, VFormContext* context);

// The record actions (1 to 11) of a click in the form's button strip: as the standard actions,
// with the form's click event (form event 4) run as part of ending the entry; a method that
// rejects it keeps the entry open.
void PerformStripAction(uint8_t action, saisierec* context);

// Whether the object refuses to be entered: a field or an active object whose extended
// properties exist with their enterable byte clear (an active object also in the display kind
// of a non-enterable variable), a subform whose flags have bit 3 or 4 set, a list box that can
// take the focus forwards.
bool ObjectRefusesEntry(FormRecordHandle object);

// Settings of a picture's compression: codec type, depth, a 16-bit value and quality.
struct PictureCompressionSettings {
    uint32_t codecType = 0;
    int16_t depth = 0;
    int16_t value = 0;
    int32_t quality = 0;
};
// The answer when there are no picture codecs or the dialog was cancelled.
constexpr int16_t kNoPictureCodecs = -9955;
// The largest picture value a pasted picture may make.
constexpr int32_t kPastedPictureLimit = 32767;
// Asks for compression settings. There are no picture codecs on this system: the settings
// stay as they are and the answer is kNoPictureCodecs.
int16_t AskPictureCompression(PictureCompressionSettings* settings);
// Fills the handle with the clipboard's picture ('PICT'); nothing there disposes the handle,
// sets it null and answers 0. There are no codecs, so the picture is never recompressed. Six
// bytes are appended (a 32-bit 0 and a 16-bit 1); the answer is the new size, or -1 when it
// passes kPastedPictureLimit (the handle keeps the picture).
int32_t PastePicture(bool compress, const PictureCompressionSettings* settings, Handle* picture);

// Runs the click event of an object and completes an entry the click ended: outside query mode,
// the navigation list validates its current row, the change marks are cleared (not for a
// dialog), the event runs; an accepted entry that a method rejected or that fails validation
// goes on, and a button-kind object of an entry that goes on gets the value 0 back.
void RunObjectClickEvent(saisierec* context, FormRecordHandle record, int32_t event);

// The page pop-up's action: an active object of display kind 15 asks for the page its value
// names (a long integer truncated to 16 bits, a real truncated toward zero, an array's current
// element), after the current event; 0 or below asks for nothing.
void ApplyPagePopup(FormRecordHandle object);

// The edit commands: the focused object's operation; after cut, paste and clear of a built-in
// dialog, form event 28 runs for the object. Nothing without a focused object.
void EditUndo(saisierec* context);
void EditRedo(saisierec* context);
void EditCut(saisierec* context);
void EditCopy(saisierec* context);
void EditPaste(saisierec* context);
void EditClear(saisierec* context);
void EditSelectAll(saisierec* context);
