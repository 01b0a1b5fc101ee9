// Standard actions of record forms: the numbers buttons carry and the page change.
#pragma once

#include <cstdint>

class saisierec;

constexpr uint8_t kStandardActionNone = 0;
constexpr uint8_t kStandardActionCancel = 1;
constexpr uint8_t kStandardActionAccept = 2;
constexpr uint8_t kStandardActionNextRecord = 3;
constexpr uint8_t kStandardActionPreviousRecord = 4;
constexpr uint8_t kStandardActionFirstRecord = 5;
constexpr uint8_t kStandardActionLastRecord = 6;
constexpr uint8_t kStandardActionDeleteRecord = 7;

// Shows another page of the form. Now (until the standard actions come): the page becomes the
// current page with its objects; nothing is reset or redrawn.
void GoToPage(int16_t page, saisierec* context);
