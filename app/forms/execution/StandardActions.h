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

// Shows another page of the form. Now (until the standard actions come): the page becomes the
// current page with its objects; nothing is reset or redrawn.
void GoToPage(int16_t page, saisierec* context);

// Performs the standard action for the record context of the form context; false when the
// action was refused. Now: 1 ends the entry cancelled; 2 to 6 end it accepted with the action
// stored (the record checks are not run yet); 7 ends it cancelled with action 7 (no
// confirmation is asked yet); 8 to 11 turn to the next, previous, first and last page; every
// other number does nothing and answers true. Without a record context nothing happens (true).
bool PerformStandardAction(uint8_t action, FormRecordHandle object, VFormContext* context);

// Runs the click event of an object. Now: outside query mode, entryRejected is cleared and the
// form event runs through the form event dispatch for the object; when the click ended the
// entry and a method rejected it, the entry goes on.
void RunObjectClickEvent(saisierec* context, FormRecordHandle record, int32_t event);
