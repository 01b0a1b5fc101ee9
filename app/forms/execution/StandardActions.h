// Standard actions of record forms: the numbers buttons carry, the actions themselves, the
// click event of an object and the page change.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;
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

protected:
    ~IFormClipboardWindow() = default;
};
// Installs the clipboard window (null: the default).
void SetFormClipboardWindow(IFormClipboardWindow* window);
IFormClipboardWindow& FormClipboardWindow();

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
// Now: 16 (splitter drag) only answers false, 25 (design return) does nothing, and 15 takes the
// page from the object's value (the hierarchical list's selection comes with the lists).
bool PerformStandardAction(uint8_t action, FormRecordHandle object, VFormContext* context);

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
